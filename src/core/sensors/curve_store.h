#pragma once

#include "standard_curves.h"

#include <QString>

#include <array>

namespace trv::sensors {

// The eight tables of sender curves. Each has a row per point (0..7) and a column per
// position of the sender list it serves; a cell holds a number as decimal text.
enum class CurveTable {
    Oil_Res_Curve,    // Ohms, full sender list
    Oil_Val_Curve,    // kPa
    Temp_Res_Curve,   // Ohms, full sender list
    Temp_Val_Curve,   // °C
    Fuel_Res_Curve,   // Ohms, fuel sender list
    Fuel_Val_Curve,   // %
    Sensor_Res_Curve, // Ohms, programmable sensor: full list, or fuel list for fuel level
    Sensor_Val_Curve, // in the unit of the quantity the sensor measures
};
constexpr int CurveTableCount = 8;

// Column of "User defined resistive type", the one the curve editors write.
constexpr int UserDefinedColumn = 1;

// The programmable sensor's uses, the positions of Comb_Sensor_Type.
enum class SensorMode { DigitalInput = 0, Temperature = 1, OilPressure = 2, FuelLevel = 3 };

// The curve store of the main window: from start-up to the end of the run.
class CurveStore {
public:
    static constexpr int MaxColumns = 10;

    // 6 for the fuel tables, 10 for the others (the programmable sensor's tables use
    // only 0..5 while it measures fuel level).
    static int columnCount(CurveTable table);

    // Empty outside the table.
    QString cell(CurveTable table, int point, int column) const;
    // False, and nothing changes, outside the table.
    bool setCell(CurveTable table, int point, int column, const QString &text);

    // Loads standard curves. Sensor_type_select 0 loads every table; any other value
    // only the fuel-level tables and the programmable sensor's tables, the latter from
    // the curves of sensorMode (a position of Comb_Sensor_Type).
    void StandCurve_Value(int Sensor_type_select, int sensorMode);

private:
    // Columns 0..count-1 of the two tables from the standard curves of kind.
    void load(CurveTable resistances, CurveTable values, SenderKind kind);

    std::array<std::array<std::array<QString, MaxColumns>, CurvePoints>, CurveTableCount> m_cells;
};

} // namespace trv::sensors
