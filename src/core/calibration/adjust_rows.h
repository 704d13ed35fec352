#pragma once

#include <cstdint>
#include <span>

// The rows and groups of the "Adjust" page: what each row reads, which coefficient it
// corrects and how, and what the group buttons write. Their captions are in the text table.
namespace trv::calibration {

constexpr int RowCount = 15;
constexpr int GroupCount = 4;
constexpr int CoefficientCount = 17;

// Coefficient i is read back at 136 + i and written at 84 + i.
constexpr int CoefficientReadFirst = 136;
constexpr int CoefficientWriteFirst = 84;

enum class RowKind {
    Gain,       // thousandths: 1000 is 1.000
    GainTenths, // a gain whose reading is shown in tenths and typed in tenths
    Offset,     // 3000 + coefficient scales the reading; 0 is neutral
};

struct AdjustRow {
    int group;
    bool shown;                 // fixed for the whole run
    int readingRegister;        // measurement-block register; -1: never updated
    const char *initialReading; // LblAdjDis
    const char *initialTarget;  // TxtAdjDis
    int targetMaxLength;        // characters TxtAdjDis takes
    int spinMin, spinMax;       // UDAdjDis
    RowKind kind;
    int coefficient; // index into Adjust_Coef
};

struct RegisterValue {
    int reg;
    int value;
};

struct AdjustGroup {
    bool shown;                              // the whole group with its buttons
    std::span<const int> setAllOrder;        // rows "Set All" computes, in this order
    std::span<const RegisterValue> defaults; // what "Default" writes, in this order
};

std::span<const AdjustRow> adjustRows();
std::span<const AdjustGroup> adjustGroups();

inline int coefficientReadRegister(int index) {
    return CoefficientReadFirst + index;
}
inline int coefficientWriteRegister(int index) {
    return CoefficientWriteFirst + index;
}

// Neutral coefficients, the values "Default" writes.
constexpr int NeutralGain = 1000;
constexpr int NeutralOffset = 0;

// Adjust_Cmd codes: "Set" of row r is r + 1, "Set All" of group g is 40 + g,
// "Default" of group g is 50 + g; 0 is nothing pending.
constexpr uint8_t setCode(int row) {
    return uint8_t(row + 1);
}
constexpr uint8_t setAllCode(int group) {
    return uint8_t(40 + group);
}
constexpr uint8_t defaultCode(int group) {
    return uint8_t(50 + group);
}

} // namespace trv::calibration
