#include "coefficient_math.h"

#include "editing/number_text.h"

#include <cmath>

namespace trv::calibration {

using editing::roundHalfEven;

namespace {

// Far beyond any coefficient, small enough for exact integer arithmetic.
constexpr double Huge = 1e15;

bool inRange(RowKind kind, double value) {
    if (kind == RowKind::Offset)
        return value >= OffsetMin && value <= OffsetMax;
    return value >= GainMin && value <= GainMax;
}

} // namespace

Computation computeCoefficient(RowKind kind, double reading, double target, int c) {
    if (reading == 0 || !std::isfinite(reading) || !std::isfinite(target))
        return {Refusal::ZeroReading, 0};

    double value = 0;
    if (kind == RowKind::Offset) {
        value = roundHalfEven(target * (c + OffsetBase) / (reading * 10) - OffsetBase);
    } else {
        const double divisor = roundHalfEven(kind == RowKind::GainTenths ? reading * 10 : reading);
        // A reading below half a unit rounds to a zero divisor: as good as no reading.
        if (divisor == 0)
            return {Refusal::ZeroReading, 0};
        const double dividend = roundHalfEven(double(c) * target);
        if (std::abs(dividend) > Huge || std::abs(divisor) > Huge)
            return {Refusal::OutOfRange, 0};
        value = double(int64_t(dividend) / int64_t(divisor)); // truncates toward zero
    }
    if (!std::isfinite(value) || !inRange(kind, value))
        return {Refusal::OutOfRange, 0};
    return {Refusal::None, int(value)};
}

double numberIn(const QString &text) {
    return editing::leadingNumber(text, editing::ReadingNumber);
}

} // namespace trv::calibration
