#pragma once

#include "link/diagnosis.h"
#include "link/serial_link.h"

#include <QString>

namespace trv::cli {

// What doctor learns of a gateway on a tcp:// port once its version reads are done:
// - every read answered: how much later than the wire the quickest reply came;
// - nothing usable: whether the gateway answers a read framed as Modbus TCP (MBAP);
// - some replies but not every one in time: one more read on a fresh connection with a
//   long wait, for how late replies come (late replies to the old connection are gone
//   with it, so none is taken for this one's).
// Fills the tally's gateway fields. True when that last read was answered: its reply is
// in link.Reply_Buf. Nothing is done for a device that is not tcp://.
bool probeGateway(SerialLink &link, const QString &device, uint8_t address, qint64 quickestReplyMs,
                  ProbeTally &tally);

// The device behind a port entry: "COMn" through the link's port map, else the entry.
QString deviceOfEntry(const SerialLink &link, const QString &entry);

} // namespace trv::cli
