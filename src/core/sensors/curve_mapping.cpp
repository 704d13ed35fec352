#include "curve_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace trv::sensors {

namespace {

int64_t floorDiv(int64_t a, int64_t b) // b > 0
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// A non-negative number of tenths as "##0.0".
QString tenths(int64_t t) {
    return QStringLiteral("%1.%2").arg(t / 10).arg(t % 10);
}

// Rounds num / den (den > 0, num >= 0) half up, as the displays round.
int64_t roundHalfUp(int64_t num, int64_t den) {
    return (2 * num + den) / (2 * den);
}

} // namespace

double CurveAxis::centreOf(int value) const {
    // One division of exact integers: exact whenever the result is a whole twip.
    return top + double(int64_t(fullScale - value) * height) / fullScale;
}

int CurveAxis::valueAt(double centre) const {
    // F - Int(c - T) / (H / F), rounded down, is F - ceil(Int(c - T) * F / H); kept in
    // integers so that H / F (2.7625 twips a kPa) brings in no rounding of its own.
    const int64_t d = int64_t(std::floor(centre - top));
    const int64_t scaled = d * fullScale;
    return int(fullScale + floorDiv(-scaled, height));
}

double CurveAxis::dragCentre(double y) const {
    if (y < top)
        return top;
    if (y > bottom())
        return bottom();
    return y;
}

QString barText(int kPa) {
    // Values below 0 do not occur: the spinner stops at 0.
    return tenths(roundHalfUp(std::max(kPa, 0), 10)) + QStringLiteral("Bar");
}

QString psiText(int kPa) {
    // 0.145 psi a kPa, in tenths: v * 1.45.
    return tenths(roundHalfUp(int64_t(std::max(kPa, 0)) * 145, 100)) + QStringLiteral("Psi");
}

QString fahrenheitText(int degC) {
    // v * 9 / 5 + 32 rounded to whole degrees; the plot reaches down to 0 °C only.
    return QString::number(roundHalfUp(int64_t(std::max(degC, 0)) * 9, 5) + 32) +
           QStringLiteral("°F");
}

} // namespace trv::sensors
