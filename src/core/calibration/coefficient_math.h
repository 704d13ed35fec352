#pragma once

#include "adjust_rows.h"

#include <QString>

#include <cstdint>

// The arithmetic of a "Set": the coefficient that makes the module read the target.
namespace trv::calibration {

// Accepted coefficients, limits included.
constexpr int GainMin = 701, GainMax = 1299;
constexpr int OffsetMin = -199, OffsetMax = 199;
// For an offset row the module scales by (OffsetBase + coefficient) / OffsetBase.
constexpr int OffsetBase = 3000;

enum class Refusal {
    None,
    ZeroReading, // "voltage can't be 0!"
    OutOfRange,  // "The error margin is too big,Can't adjust!"
};

struct Computation {
    Refusal refusal = Refusal::None;
    int value = 0; // the coefficient to write when refusal is None
    bool ok() const { return refusal == Refusal::None; }
};

// The new coefficient of a row from its reading (as shown), its target (as typed)
// and its present coefficient c:
//   gain:   N(c * target) div N(reading), div truncating toward zero
//   tenths: N(c * target) div N(reading * 10)
//   offset: N(target * (c + 3000) / (reading * 10) - 3000)
// N rounds halves to even.
Computation computeCoefficient(RowKind kind, double reading, double target, int c);

// The number a reading label or a target box holds: the leading number of the text,
// with '.' or ',' as the decimal separator; 0 when there is none.
double numberIn(const QString &text);

} // namespace trv::calibration
