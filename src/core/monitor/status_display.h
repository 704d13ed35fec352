#pragma once

#include "alarm_lists.h"
#include "monitor_texts.h"
#include "reading_schema.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace trv::monitor {

// Colours of the system palette the lamps use.
enum class LampColour { White, Red, Green, Yellow, ButtonFace };
QString lampColourName(LampColour colour); // "white", "red", ...

// What one good status read shows on the state display.
struct StatusView {
    bool normalLabelVisible = false;               // NORMAL_Label
    LampColour alarmLamp = LampColour::White;      // Test_Misc_Lamp_5
    LampColour gensNormalLamp = LampColour::White; // Test_Lamp_2
    LampColour gensLoadLamp = LampColour::White;   // Test_Lamp_3
    LampColour autoLamp = LampColour::White;       // Test_Misc_Lamp_0
    LampColour manualLamp = LampColour::White;     // Test_Misc_Lamp_1
    LampColour stopLamp = LampColour::White;       // Test_Misc_Lamp_4
    // The emergency-stop drawing shows its closed contact (bit clear) or open one.
    bool emergencyStopClosed = true;
    // Inputs 1..5: closed contact shown; nullopt when the drawing is left as the
    // input-mode choice made it (inputs 3 and 4 used for analogue senders).
    std::array<std::optional<bool>, 5> inputClosed{};
    // start_out_LED, fuel_out_LED, OUT1_LED..OUT4_LED: yellow when active.
    std::array<bool, 6> outputActive{};

    QStringList gensState;  // GENS_State_List
    QStringList mainsState; // MAINS_State_List
    QStringList warnings;   // WARN_List
    QStringList shutdowns;  // SHUTDOWN_List

    // Lamps and output LEDs by objectName.
    QList<std::pair<QString, LampColour>> lamps() const;
};

constexpr const char *OutputLedNames[6] = {"start_out_LED", "fuel_out_LED", "OUT1_LED",
                                           "OUT2_LED",      "OUT3_LED",     "OUT4_LED"};

// State kept between status reads: the lists and the blinking alarm lamp.
struct StatusState {
    AlarmLists lists;
    LampColour alarmLamp = LampColour::White;
};

struct StatusContext {
    Language lang = Language::English;
    int Comb_Fule_Type = 0;   // position 0: input 3 is a digital input
    int Comb_Sensor_Type = 0; // position 0: input 4 is a digital input
};

// The status readings of a tick -> the state display. Updates the lists and the alarm
// lamp in state. A snapshot whose status was not read at its tick changes nothing and
// returns nullopt.
std::optional<StatusView> Display_Status(const ReadingSnapshot &snapshot,
                                         const StatusContext &context, StatusState &state);
// The same for one status bit block reply (bits 0..79, 15 bytes), decoded alone.
std::optional<StatusView> Display_Status(const QByteArray &reply, const StatusContext &context,
                                         StatusState &state);

// The alarm housekeeping tick (every 500 ms): which lists and headings show, and
// the colours of the two blinking shutdown headings.
struct AlarmHeadings {
    bool gensStateVisible = false;  // GENS_State_List, GENS_State_Label
    bool mainsStateVisible = false; // MAINS_State_List, MAINS_State_Label
    bool warningVisible = false;    // WARN_List, WARN_Label_0, WARN_Label_1
    bool shutdownVisible = false;   // SHUTDOWN_List, SHUTDOWN_Label_0, SHUTDOWN_Label_1
    LampColour shutdownBack = LampColour::Red;
    LampColour shutdownText = LampColour::White;
};
AlarmHeadings alarmsTick(const AlarmLists &lists, bool &Shutdown_Blink);

// The PC clock tick: PCDate_Label "YYYY-MM-DD" and PCTime_Label "HH:MM:SS".
std::pair<QString, QString> pcClockTexts(const QDateTime &now);

} // namespace trv::monitor
