#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace trv::editing {

// The numeric value at the start of a text, as typed numbers are read: blanks
// (space, tab, line feed) are ignored anywhere, then an optional sign, digits,
// one decimal point and an exponent (E or D); reading stops at the first
// character that cannot belong to the number. No number at the start gives 0.
double leadingNumber(QStringView text);

// True when the text starts with a number beyond the range of a double ("9E999") or
// spells an infinity or a NaN ("inf", "-NaN"), which leadingNumber reads as 0.
bool startsWithNonFinite(QStringView text);

// The value of a text that is one number and nothing else (blanks ignored);
// nullopt for an empty text or one with anything after the number.
std::optional<double> wholeNumber(QStringView text);

// Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4), as the number boxes round.
double roundHalfEven(double v);

// Leaving a number box: the decimal text of its leading number ("abc" -> "0",
// " 3.5x" -> "3.5").
QString normaliseNumberText(QStringView text);

// Leaving a number box with limits: normalise, then above max gives max, below
// min gives min. A fraction inside the range stays.
QString clampNumberText(QStringView text, int min, int max);

} // namespace trv::editing
