#pragma once

#include <QString>

#include <optional>

namespace trv::sim {

struct Alarm {
    int bit;
    const char *name; // control-channel name
    bool shutdown;    // stops the engine and blocks a start; otherwise a warning
};

// The warning and shutdown bits of the status block.
extern const Alarm Alarms[24];

// By control-channel name or by bit number; nothing when it is neither.
std::optional<Alarm> findAlarm(const QString &nameOrBit);

} // namespace trv::sim
