#pragma once

#include "base/language.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace trv::editing {

// Every fixed vocabulary of a drop-down list. A list's value is the position of
// its selected entry; the texts serve display only.
enum class Vocabulary {
    AcSystem,
    ModuleLanguage,
    FullSender,         // position 6 "DATCON"
    FullSenderOilPress, // the same, position 6 "DATCON(10Bar电阻型)" in Chinese
    FuelSender,
    OpenCircuitAction,
    FuelInputMode,
    SensorInputMode,
    DigitalInputFunction,
    InputPolarity,
    RelayOutputFunction,
    Weekday,
    DayOfMonth, // position = day - 1
    Hour,
    Minute,
};

struct VocabularyEntry {
    const char *english;
    const char *chinese; // UTF-8
};

// Entries of a vocabulary in the given language, in position order.
QStringList vocabulary(Vocabulary v, Language lang);
int vocabularySize(Vocabulary v);
// The constant pairs behind a text vocabulary; empty for the number lists.
std::span<const VocabularyEntry> vocabularyEntries(Vocabulary v);

// One list control filled by Fill_Option_Lists.
struct OptionListFill {
    const char *control; // objectName, "_N" for an array element
    Vocabulary vocabulary;
    int selected;        // position selected when filled
    bool analogueInputs; // on the hidden "Analogue inputs" page: never reaches the module
};

// The lists in the order Fill_Option_Lists fills them.
std::span<const OptionListFill> optionListFills();
const OptionListFill *optionListFill(QStringView control);

struct FilledList {
    QString control;
    QStringList entries;
    int selected;
};

// What Fill_Option_Lists puts into every list: entries in the language and the
// initial selection, in fill order. Edit_SenIn_Combo follows the sensor input
// mode's initial position (0), so it holds the full sender list.
std::vector<FilledList> Fill_Option_Lists(Language lang);

// Edit_SenIn_Combo by the position of Comb_Sensor_Type: the fuel sender list
// (selection 3) for fuel level, otherwise the full sender list (selection 8),
// in its oil-pressure form for oil pressure.
struct SensorSenderList {
    Vocabulary vocabulary;
    int selected;
};
SensorSenderList sensorSenderList(int sensorMode);

} // namespace trv::editing
