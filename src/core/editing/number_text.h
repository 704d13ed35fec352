#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace trv::editing {

// What a caller takes as the number at the start of a text: digits with at most one
// decimal point, and what the rules add. Reading stops at the first character that
// cannot belong to the number; no number at the start gives 0.
struct NumberRules {
    enum class Blanks {
        None,     // none at all
        Leading,  // white space (space, tab, line feed, CR, VT, FF) before the number
        Anywhere, // space, tab and line feed ignored anywhere, even between digits
    };
    Blanks blanks = Blanks::Anywhere;
    bool sign = true;          // an optional + or - first
    bool exponent = true;      // E or D with an optional sign and digits ("1e" is 1)
    bool commaPoint = false;   // ',' is a decimal point as well as '.'
    bool hugeInfinite = false; // beyond a double: infinite (else 0)
};

// Number boxes and configuration files, as typed numbers are read.
inline constexpr NumberRules TypedNumber{};
// A curve editor's resistance boxes, which take only digits and a point: nothing else
// counts, and a number too large for a double is infinite, so the box clamps it.
inline constexpr NumberRules ResistanceNumber{NumberRules::Blanks::None, false, false, false, true};
// Calibration readings and targets: blanks before, a sign, '.' or ',' as the point.
inline constexpr NumberRules ReadingNumber{NumberRules::Blanks::Leading, true, false, true, false};

// The numeric value at the start of a text under rules.
double leadingNumber(QStringView text, const NumberRules &rules = TypedNumber);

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
