#pragma once

#include "app/texts.h"

#include <QString>

#include <array>
#include <span>

// The texts of the live pages, each with its English and Chinese form side by side.
namespace trv::monitor {

// The language chosen at login.

using trv::BiText;
using trv::pick;

// --- module state line ---

struct StateText {
    BiText text;
    bool hasTime;
    const char *separator; // between the state text and its time
};

// Indexed by the generator sequence state code 0..14.
std::span<const StateText> stateTexts();
extern const BiText StartDelayText;
extern const BiText StopDelayText;
extern const BiText SecondsUnit; // two blanks before the unit in both languages

// --- generator state list ---

extern const BiText GensNormalText;
extern const BiText GensLoadingText;

// --- warning and shutdown alarms ---

enum class AlarmList { Warning, Shutdown };

struct AlarmRow {
    int bit; // status bit number: data byte bit / 8, bit value 1 << bit % 8
    AlarmList list;
    BiText text;
};

// In the order they are applied: shutdowns 8..21, warnings 24..36, then the
// low-oil-level shutdown (46), which is applied after the mode lamps.
std::span<const AlarmRow> alarmTable();

// --- input and output captions ---

// Indexed by the function code of a digital input (0..16) or relay output (0..18).
std::span<const BiText> inputCaptions();
std::span<const BiText> outputCaptions();

// --- voltage view ---

inline const QString LN = QStringLiteral("L-N");
inline const QString LL = QStringLiteral("L-L");

// --- refused settings ---

extern const BiText RefuseNotANumber; // %1 = field name, %2 = text
extern const BiText RefuseTooLarge;   // %1 = field name, %2 = value, %3 = largest value
extern const BiText RefuseBadDate;    // %1 = the date and time as given
extern const BiText RefuseBefore2000; // %1 = the date
extern const BiText FieldRunHours;
extern const BiText FieldRunMinutes;
extern const BiText FieldStarts;

} // namespace trv::monitor
