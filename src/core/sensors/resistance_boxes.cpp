/*
 * Checks keys, normalises text and keeps order for the eight resistance boxes: each key is
 * filtered, a box's text is normalised when it is left, and orderResistances then compares it with
 * its neighbours' leading numbers.
 */
#include "resistance_boxes.h"

#include "editing/number_text.h"

#include <cmath>

namespace trv::sensors {

namespace {

constexpr char16_t Backspace = 8;

} // namespace

bool resistanceKeyPasses(char16_t code) {
    return (code >= 46 && code <= 57) || code == Backspace;
}

QString oilBackspaceText(const QString &boxText) {
    return boxText.size() < 2 ? QStringLiteral("0") : QString();
}

double resistanceValue(const QString &text) {
    return editing::leadingNumber(text, editing::ResistanceNumber);
}

QString normalisedResistance(const QString &text) {
    const double value = resistanceValue(text);
    if (value > MaxResistance)
        return QString::number(MaxResistance);
    if (value == std::floor(value))
        return QString::number(qint64(value));     // "007" -> "7"
    // Fixed notation with ten decimals, then trailing zeros trimmed: 12.5 gives "12.5000000000",
    // which becomes "12.5".
    QString out = QString::number(value, 'f', 10); // "12.50" -> "12.5", never an exponent
    while (out.endsWith(QLatin1Char('0')))
        out.chop(1);
    if (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out;
}

void orderResistances(std::array<QString, 8> &boxes, int left) {
    if (left < 0 || left >= int(boxes.size()))
        return;
    const auto at = [&](int i) { return resistanceValue(boxes[std::size_t(i)]); };
    QString &box = boxes[std::size_t(left)];
    // The second test reads the box's new value: with 10, 5, 20 and left 1, the box becomes "10",
    // and then 20 < 10 fails, so it stays.
    if (left > 0 && at(left - 1) > at(left))
        box = boxes[std::size_t(left - 1)];
    if (left < int(boxes.size()) - 1 && at(left + 1) < at(left))
        box = boxes[std::size_t(left + 1)];
}

} // namespace trv::sensors
