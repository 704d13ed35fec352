#pragma once

#include "label_texts.h"
#include "monitor_texts.h"
#include "reading_schema.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace trv::monitor {

struct MeasurementContext {
    Language lang = Language::English;
    // Caption of Change_LN_Command_1: "L-L" offers the other view, so the
    // phase-to-neutral voltages are shown; anything else shows phase to phase.
    QString voltageSwitchCaption = LL;
    QString decimalPoint = QStringLiteral(".");
};

// The measurement readings of a tick -> the text of every label they fill:
// GENS_ULN_Label_0..2, GENS_Freq_Label, Speed_Label, Bat_Label, D_Label, Label2_104,
// Label2_106, StateDelay_Label (absent when the state line keeps its text),
// GRunTime_Label, Run_Label_0, Run_Label_1, ModInf_Ver_Label. The labels show the decoded
// readings, so they cannot disagree with what the other outputs of the tick say. A
// snapshot whose measurements were not read at its tick fills nothing.
LabelTexts Set_Display_Value(const ReadingSnapshot &snapshot, const MeasurementContext &context);
// The same for one measurement block reply (registers 0..51, 109 bytes), decoded alone; a
// reply too short to hold the block fills nothing.
LabelTexts Set_Display_Value(const QByteArray &reply, const MeasurementContext &context);

// What those labels show before the first good read.
LabelTexts initialMeasurementTexts();

// The module state line from the low bytes of registers 36 (k) and 34 (s) and the
// times of registers 35 (t) and 37 (d); nullopt when the line keeps its text.
std::optional<QString> stateLineText(int k, int s, uint16_t t, uint16_t d, Language lang);

// "12345:07:05" from the run-hour parts, minutes and seconds.
QString runTimeText(uint16_t hoursHigh, uint16_t hoursLow, uint16_t minutes, uint16_t seconds);
// "2005-03-09" from years after 2000, month and day.
QString moduleDateText(uint16_t year, uint16_t month, uint16_t day);
// "09:05:00"
QString moduleTimeText(uint16_t hour, uint16_t minute, uint16_t second);
// "Version 2.5"
QString versionText(uint16_t tenths, const QString &decimalPoint = QStringLiteral("."));
// A value split into a ten-thousands part and a units part.
inline int64_t splitValue(uint16_t high, uint16_t low) {
    return int64_t(high) * 10000 + low;
}

} // namespace trv::monitor
