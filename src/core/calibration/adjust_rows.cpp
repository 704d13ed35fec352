#include "adjust_rows.h"

namespace trv::calibration {

namespace {

constexpr BiText Ua{"Ua", "Ua"}, Ub{"Ub", "Ub"}, Uc{"Uc", "Uc"};
constexpr BiText Ia{"Ia", "Ia"}, Ib{"Ib", "Ib"}, Ic{"Ic", "Ic"};

// clang-format off
constexpr AdjustRow Rows[RowCount] = {
    // group, caption, shown, reading register, reading, target, max length, spinner, kind, coefficient
    {0, Ua, false, -1, "220", "220", 3, 100, 500, RowKind::Gain, 0},
    {0, Ub, false, -1, "220", "220", 3, 100, 500, RowKind::Gain, 1},
    {0, Uc, false, -1, "220", "220", 3, 100, 500, RowKind::Gain, 2},
    {1, Ua, true, 7, "220", "220", 3, 100, 500, RowKind::Gain, 3},
    {1, Ub, true, 8, "220", "220", 3, 100, 500, RowKind::Gain, 4},
    {1, Uc, true, 9, "220", "220", 3, 100, 500, RowKind::Gain, 5},
    {2, Ia, false, -1, "220", "220", 3, 100, 500, RowKind::Gain, 6},
    {2, Ib, false, -1, "220", "220", 3, 100, 500, RowKind::Gain, 7},
    {2, Ic, false, -1, "220", "220", 3, 100, 500, RowKind::Gain, 8},
    {3, {"Water Temp", "水温"}, false, -1, "300.0", "3000", 4, 1000, 6000, RowKind::Offset, 9},
    {3, {"Oil pressure", "油压"}, false, -1, "300.0", "3000", 4, 1000, 6000, RowKind::Offset, 10},
    {3, {"Fuel level", "液位"}, false, -1, "300.0", "3000", 4, 1000, 6000, RowKind::Offset, 11},
    {3, {"Battery Volt", "电池电压"}, true, 24, "27.6", "276", 3, 50, 400, RowKind::GainTenths, 12},
    {3, {"Charge Volt", "充电机"}, true, 25, "27.6", "276", 3, 50, 400, RowKind::GainTenths, 13},
    // Coefficients 14 and 15 belong to no row and are never written.
    {3, {"Config Sensor", "编程传感器"}, false, -1, "300.0", "3000", 4, 1000, 6000, RowKind::Offset, 16},
};
// clang-format on

constexpr int MainsRows[] = {0, 1, 2};
constexpr int GensRows[] = {3, 4, 5};
constexpr int CurrentRows[] = {6, 7, 8};
// The offset rows first, then the two voltages.
constexpr int EngineRows[] = {9, 10, 11, 14, 12, 13};

constexpr RegisterValue MainsDefaults[] = {{84, 1000}, {85, 1000}, {86, 1000}};
constexpr RegisterValue GensDefaults[] = {{87, 1000}, {88, 1000}, {89, 1000}};
constexpr RegisterValue CurrentDefaults[] = {{90, 1000}, {91, 1000}, {92, 1000}};
constexpr RegisterValue EngineDefaults[] = {{93, 0},  {94, 0},    {95, 0},
                                            {100, 0}, {96, 1000}, {97, 1000}};

const AdjustGroup Groups[GroupCount] = {
    {{"Mains Volt", "市电电压"}, false, MainsRows, MainsDefaults},
    {{"Gens Volt", "发电电压"}, true, GensRows, GensDefaults},
    {{"Load Current", "负载电流"}, false, CurrentRows, CurrentDefaults},
    {{"Engine", "发动机"}, true, EngineRows, EngineDefaults},
};

} // namespace

std::span<const AdjustRow> adjustRows() {
    return Rows;
}
std::span<const AdjustGroup> adjustGroups() {
    return Groups;
}

} // namespace trv::calibration
