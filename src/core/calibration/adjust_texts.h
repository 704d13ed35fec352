#pragma once

#include "coefficient_math.h"
#include "editing/language.h"

#include <QString>

// The warnings of the "Adjust" page in both languages.
namespace trv::calibration {

// "Warn" / "警告"
QString warnTitle(Language lang);
// The text of a refused row; empty for Refusal::None.
QString refusalText(Refusal refusal, Language lang);

// A BiText of the row and group tables in lang.
inline QString pick(const BiText &text, Language lang) {
    return QString::fromUtf8(lang == Language::Chinese ? text.zh : text.en);
}

} // namespace trv::calibration
