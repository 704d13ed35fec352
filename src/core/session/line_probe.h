#pragma once

#include "link/diagnosis.h"

#include <cstdint>
#include <optional>

namespace trv {

class ServiceSession;

// What a few version reads at the session's module address say about the line.
struct LineProbe {
    ProbeTally tally;
    // The version register of the last good reply; none when nothing answered.
    std::optional<uint16_t> version;
};

// Reads the version tries times (fewer when the port is lost), then, on a tcp:// port:
// - every read answered: how much later than the wire the quickest reply came;
// - nothing usable: whether the gateway answers a read framed as Modbus TCP (MBAP);
// - some replies but not every one in time: one more read on a fresh connection with a
//   long wait, for how late replies come (late replies to the old connection are gone
//   with it, so none is taken for this one's).
LineProbe probeLine(ServiceSession &session, int tries);

} // namespace trv
