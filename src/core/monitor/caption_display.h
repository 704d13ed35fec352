#pragma once

#include "label_texts.h"
#include "monitor_texts.h"
#include "voltage_column.h"

#include <QByteArray>

#include <cstdint>

namespace trv::monitor {

// Caption of a digital input / relay output for its function code; a code
// outside the vocabulary gives the empty text.
QString Display_InputConfig(uint16_t InVal, Language lang);
QString outConfig(uint16_t outVal, Language lang);

// The caption block reply (registers 52..132, 167 bytes) -> Out_Label_1..4 and
// Input_Label_1..5, and the voltage-column layout for the module's AC system
// applied to column. Only low bytes count. A reply too short for the block
// changes nothing and returns no captions.
LabelTexts Set_Display_Caption(const QByteArray &reply, Language lang, VoltageColumn &column);

} // namespace trv::monitor
