#include "curve_store.h"

namespace trv::sensors {

int CurveStore::columnCount(CurveTable table) {
    return table == CurveTable::Fuel_Res_Curve || table == CurveTable::Fuel_Val_Curve ? 6
                                                                                      : MaxColumns;
}

QString CurveStore::cell(CurveTable table, int point, int column) const {
    if (point < 0 || point >= CurvePoints || column < 0 || column >= columnCount(table))
        return {};
    return m_cells[std::size_t(table)][std::size_t(point)][std::size_t(column)];
}

bool CurveStore::setCell(CurveTable table, int point, int column, const QString &text) {
    if (point < 0 || point >= CurvePoints || column < 0 || column >= columnCount(table))
        return false;
    m_cells[std::size_t(table)][std::size_t(point)][std::size_t(column)] = text;
    return true;
}

void CurveStore::load(CurveTable resistances, CurveTable values, SenderKind kind) {
    const std::span<const StandardCurveText> curves = standardCurves(kind);
    const int width = valueFieldWidth(kind);
    for (int column = 0; column < int(curves.size()); ++column) {
        const StandardCurveText &curve = curves[std::size_t(column)];
        for (int point = 0; point < CurvePoints; ++point) {
            setCell(
                resistances, point, column,
                QString::number(fixedWidthField(curve.resistances, point, ResistanceFieldWidth)));
            setCell(values, point, column,
                    QString::number(fixedWidthField(curve.values, point, width)));
        }
    }
}

void CurveStore::StandCurve_Value(int Sensor_type_select, int sensorMode) {
    using T = CurveTable;
    if (Sensor_type_select == 0) {
        load(T::Oil_Res_Curve, T::Oil_Val_Curve, SenderKind::OilPressure);
        load(T::Temp_Res_Curve, T::Temp_Val_Curve, SenderKind::Temperature);
    }
    // A custom fuel or programmable-sensor curve gives way to the standard one on every
    // call: the sensor's unit may have changed with its mode.
    load(T::Fuel_Res_Curve, T::Fuel_Val_Curve, SenderKind::FuelLevel);
    switch (SensorMode(sensorMode)) {
    case SensorMode::OilPressure:
        load(T::Sensor_Res_Curve, T::Sensor_Val_Curve, SenderKind::OilPressure);
        break;
    case SensorMode::FuelLevel: // columns 6..9 keep what they hold
        load(T::Sensor_Res_Curve, T::Sensor_Val_Curve, SenderKind::FuelLevel);
        break;
    default:
        load(T::Sensor_Res_Curve, T::Sensor_Val_Curve, SenderKind::Temperature);
        break;
    }
}

} // namespace trv::sensors
