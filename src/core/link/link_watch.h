#pragma once

#include "base/language.h"
#include "port_map.h"
#include "serial_link.h"

#include <QDateTime>
#include <QString>

// What the technician sees of the link: is the port open, does the module answer, since when.
namespace trv {

enum class LinkCondition {
    NotOpen,   // the port is closed
    Open,      // open, nothing exchanged since it opened
    Answering, // the last exchange had a reply from the module
    Silent,    // the module stopped answering (nothing, or nothing usable, came back)
    PortLost,  // the device vanished; it stays so until a port opens again
};

struct LinkStatus {
    LinkCondition condition = LinkCondition::NotOpen;
    QDateTime lastReply;   // the last good reply since the port opened
    QDateTime silentSince; // the first unanswered request after the last reply
    bool operator==(const LinkStatus &) const = default;
};

// Follows the port and the outcome of every exchange. Each call returns true when the
// status changed.
class LinkWatch {
public:
    bool opened();
    bool closed(bool lost);
    bool exchanged(LinkError error, const QDateTime &at);
    const LinkStatus &status() const { return m_status; }

private:
    bool set(const LinkStatus &status);
    LinkStatus m_status;
};

// "COM1 (/dev/ttyUSB0)" for a list entry, the entry itself for a path or a gateway address.
QString linkPortText(const QString &entry, const PortMap &map, Language lang);
// "no answer since 10:15:03".
QString linkStateText(const LinkStatus &status, Language lang);
// "COM1 (/dev/ttyUSB0): no answer since 10:15:03".
QString linkStatusText(const LinkStatus &status, const QString &portText, Language lang);
// "Sent 12, answered 10, time-outs 2, rejected 0".
QString linkCountersText(const LinkCounters &counters, Language lang);

// What the outcome of one failed exchange tells, in the terms of the diagnosis.
struct ProbeTally;
ProbeTally tallyOfFault(const LinkFault &fault);
// The diagnosis of a failed exchange in plain words with what to try, and the counters:
// the details of a "Communication failure!" message.
QString faultDetails(const LinkFault &fault, const QString &portText, int address,
                     const LinkCounters &counters, Language lang);

} // namespace trv
