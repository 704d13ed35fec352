#pragma once

#include "monitor_texts.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace trv {
class SerialLink;
}

namespace trv::monitor {

// Remote_Command elements; the element index is the bit number sent.
enum class RemoteCommand { Start = 0, Stop = 1, Test = 2, Auto = 3, Manual = 4 };

struct RegisterWrite {
    uint16_t reg;
    uint16_t value;
    bool operator==(const RegisterWrite &) const = default;
};

// The register writes of one counter or clock setting, or why it is refused.
struct WritePlan {
    QList<RegisterWrite> writes;
    QString error; // empty when the plan may be sent
    bool ok() const { return error.isEmpty(); }
};

// Largest hours or starts the ten-thousands/units split can carry in two registers.
constexpr int64_t MaxSplitValue = 65535LL * 10000 + 9999;
constexpr int64_t MaxRunMinutes = 59;

// A counter box as typed: digits only, blanks around are ignored, empty counts 0.
// nullopt for anything else (a sign, letters); a run of digits too long for 64 bits
// gives a value above MaxSplitValue.
std::optional<int64_t> parseCounterText(const QString &text);

// Registers 192..195: hours / 10000, hours % 10000, minutes, 0.
WritePlan runTimePlan(int64_t hours, int64_t minutes, Language lang);
WritePlan runTimePlan(const QString &hoursText, const QString &minutesText, Language lang);
// Registers 196..197: starts / 10000, starts % 10000.
WritePlan startsPlan(int64_t starts, Language lang);
WritePlan startsPlan(const QString &startsText, Language lang);
// Registers 200..205: year - 2000, month, day, hour, minute, second. The module
// counts years from 2000, so an earlier date is refused.
WritePlan clockPlan(const QDateTime &when, Language lang);
// "YYYY-MM-DD HH:MM:SS"; invalid QDateTime when the text is not one.
QDateTime parseClockText(const QString &text);

// Function 5 to the module: start = bit, value 0x00FF. True when echoed.
bool sendRemoteCommand(SerialLink &link, uint8_t address, int bit);
// Function 6 to address 0, in order; each write only if the one before was echoed
// (a cancelled retry ends the chain). Returns the number of writes that went through.
// An echo that came garbled (several modules answering the broadcast) ends the chain at
// that write and sets *collided.
// stopRequested, asked before each write, ends the chain there (a signal).
int writeChain(SerialLink &link, const QList<RegisterWrite> &writes, bool *collided = nullptr,
               const std::function<bool()> &stopRequested = {});

} // namespace trv::monitor
