// The version reads that tell what is wrong with a line; on a tcp:// port, replies that come
// late and gateways in Modbus TCP mode.
#include "line_probe.h"

#include "link/mbap_probe.h"
#include "link/port_map.h"
#include "link/request_frame.h"
#include "link/requests.h"
#include "link/serial_link.h"
#include "link/tcp_target.h"
#include "service_session.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace trv {
namespace {

// A version read on the line: the 8-byte request and the 7-byte reply, 11 bits a byte at
// 9600 baud: 17 ms.
constexpr int VersionWireMs = (RequestFrameSize + requests::Version.replySize) * 11 * 1000 / 9600;
// A gateway in Modbus TCP mode answers at once (with an exception of its own when no module
// answers on its line).
constexpr int MbapWaitMs = 2000;
// The longer wait for a late reply: round trips of up to about 5 s are measured.
constexpr int PatientReadMs = 5000;

int delayOf(qint64 exchangeMs) {
    return int(qMax<qint64>(0, exchangeMs - VersionWireMs));
}

bool answersModbusTcp(SerialLink &link, const TcpTarget &target, uint8_t address) {
    QByteArray sent, received;
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const MbapProbeResult r = probeModbusTcp(target, address, SerialLink::ConnectTimeoutMs,
                                             MbapWaitMs + target.latencyMs, &sent, &received);
    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    TrafficLog &log = link.traffic();
    if (!sent.isEmpty())
        log.sent(sent, start);
    if (!received.isEmpty())
        log.received(received, end);
    log.outcome(r == MbapProbeResult::Answered
                    ? QStringLiteral("Modbus TCP (MBAP) probe: answered")
                    : QStringLiteral("Modbus TCP (MBAP) probe: no MBAP answer"),
                end);
    return r == MbapProbeResult::Answered;
}

// The device behind a port entry: "COMn" through the link's port map, else the entry.
QString deviceOfEntry(const SerialLink &link, const QString &entry) {
    const int comNo = comNumberOf(entry);
    return comNo > 0 ? link.portMap().device(comNo) : entry;
}

// One exchange's outcome into the tally.
void count(ProbeTally &t, const LinkFault &fault) {
    ++t.tries;
    switch (fault.error) {
    case LinkError::None: ++t.answered; break;
    case LinkError::Timeout: ++t.silent; break;
    case LinkError::WrongLength:
    case LinkError::Overrun:
    case LinkError::BadCrc: ++t.garbled; break;
    case LinkError::Exception:
        ++t.refused;
        t.lastExceptionCode = fault.exceptionCode;
        break;
    case LinkError::PortLost: t.portLost = true; break;
    default: break;
    }
}

uint16_t versionOf(const SerialLink &link) {
    return replyRegister(link.Reply_Buf, requests::Version.start, requests::VersionRegister);
}

// Fills the tally's gateway fields. True when the last, patient read was answered: its
// reply is in link.Reply_Buf. Nothing is done for a device that is not tcp://.
bool probeGateway(SerialLink &link, const QString &device, uint8_t address, qint64 quickestReplyMs,
                  ProbeTally &tally) {
    Failure why;
    const auto target = isTcpUrl(device) ? parseTcpUrl(device, &why) : std::nullopt;
    if (!target)
        return false;
    if (tally.answered == tally.tries) {
        if (quickestReplyMs >= 0)
            tally.replyDelayMs = delayOf(quickestReplyMs);
        return false;
    }
    const bool nothingUsable = tally.answered == 0 && tally.refused == 0;
    if (nothingUsable) {
        // The gateway serves one connection at a time: the link's goes first.
        link.closePort();
        if (answersModbusTcp(link, *target, address)) {
            tally.modbusTcp = true;
            return false;
        }
    }
    // A reply later than the time-out shows as silence followed by "answers" that are the
    // earlier requests' replies; a line that gave none, or lost the connection, is not late.
    if (tally.portLost || tally.answered == 0)
        return false;
    link.closePort();
    if (link.openDevice(device) != PortState::Usable)
        return false;
    const auto &r = requests::Version;
    link.setReadTimeout(PatientReadMs);
    QElapsedTimer clock;
    clock.start();
    const bool answered = link.Read(address, r.func, int16_t(r.start), r.count, r.replySize) &&
                          uint8_t(link.Reply_Buf.at(0)) == address;
    const qint64 took = clock.elapsed();
    link.setReadTimeout(SerialLink::ReadTimeoutMs);
    if (!answered)
        return false;
    tally.replyDelayMs = delayOf(took);
    if (tally.replyDelayMs >= LateReplyMs)
        ++tally.lateAnswers;
    return true;
}

} // namespace

LineProbe probeLine(ServiceSession &session, int tries) {
    SerialLink &link = session.link();
    LineProbe out;
    qint64 quickestMs = -1;
    for (int i = 0; i < tries && !out.tally.portLost; ++i) {
        const auto &r = requests::Version;
        QElapsedTimer clock;
        clock.start();
        link.Read(session.moduleAddress(), r.func, int16_t(r.start), r.count, r.replySize);
        count(out.tally, link.lastFault());
        if (link.lastError() == LinkError::None) {
            out.version = versionOf(link);
            if (quickestMs < 0 || clock.elapsed() < quickestMs)
                quickestMs = clock.elapsed();
        }
    }
    if (probeGateway(link, deviceOfEntry(link, session.port()), session.moduleAddress(),
                     quickestMs, out.tally))
        out.version = versionOf(link);
    return out;
}

} // namespace trv
