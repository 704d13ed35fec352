#pragma once

#include "coefficient_math.h"
#include "base/language.h"

#include <QString>

// The warnings of the "Adjust" page in both languages.
namespace trv::calibration {

// "Warn" / "警告"
QString warnTitle(Language lang);
// The text of a refused row; empty for Refusal::None.
QString refusalText(Refusal refusal, Language lang);

using trv::pick;

} // namespace trv::calibration
