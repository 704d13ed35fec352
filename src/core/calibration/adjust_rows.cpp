#include "adjust_rows.h"

namespace trv::calibration {

namespace {

// clang-format off
constexpr AdjustRow Rows[RowCount] = {
    // group, shown, reading register, reading, target, max length, spinner, kind, coefficient
    {0, false, -1, "220", "220", 3, 100, 500, RowKind::Gain, 0},
    {0, false, -1, "220", "220", 3, 100, 500, RowKind::Gain, 1},
    {0, false, -1, "220", "220", 3, 100, 500, RowKind::Gain, 2},
    {1, true, 7, "220", "220", 3, 100, 500, RowKind::Gain, 3},
    {1, true, 8, "220", "220", 3, 100, 500, RowKind::Gain, 4},
    {1, true, 9, "220", "220", 3, 100, 500, RowKind::Gain, 5},
    {2, false, -1, "220", "220", 3, 100, 500, RowKind::Gain, 6},
    {2, false, -1, "220", "220", 3, 100, 500, RowKind::Gain, 7},
    {2, false, -1, "220", "220", 3, 100, 500, RowKind::Gain, 8},
    {3, false, -1, "300.0", "3000", 4, 1000, 6000, RowKind::Offset, 9},
    {3, false, -1, "300.0", "3000", 4, 1000, 6000, RowKind::Offset, 10},
    {3, false, -1, "300.0", "3000", 4, 1000, 6000, RowKind::Offset, 11},
    {3, true, 24, "27.6", "276", 3, 50, 400, RowKind::GainTenths, 12},
    {3, true, 25, "27.6", "276", 3, 50, 400, RowKind::GainTenths, 13},
    // Coefficients 14 and 15 belong to no row and are never written.
    {3, false, -1, "300.0", "3000", 4, 1000, 6000, RowKind::Offset, 16},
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
    {false, MainsRows, MainsDefaults},
    {true, GensRows, GensDefaults},
    {false, CurrentRows, CurrentDefaults},
    {true, EngineRows, EngineDefaults},
};

} // namespace

std::span<const AdjustRow> adjustRows() {
    return Rows;
}
std::span<const AdjustGroup> adjustGroups() {
    return Groups;
}

} // namespace trv::calibration
