#pragma once

#include "base/failure.h"
#include "port_map.h"
#include "traffic_log.h"
#include "requests.h"
#include "transport.h"

#include <QByteArray>
#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcLink)

namespace trv {

// Unreachable: a network link that could not be connected (refused, no answer in time,
// unknown host); openError() says which. NotSerial: the path exists but is no terminal
// (/dev/null, a regular file).
enum class PortState { Usable, InUse, NoPermission, Missing, Unreachable, NotSerial };

enum class LinkError {
    None,
    Busy,        // another exchange is waiting; nothing was sent
    NotOpen,     // the port is closed
    BadArgument, // a count or value that does not fit its 16 bits; nothing was sent
    Timeout,     // not one byte arrived in time
    WrongLength, // bytes arrived in time, but not as many as the reply has
    Overrun,     // more bytes arrived than one reply has (a peer that streams)
    Exception,   // the module refused the request with a Modbus exception reply
    BadCrc,      // a reply of the right length with a wrong CRC
    PortLost,    // the port vanished or was closed while waiting
    Aborted,     // the program is closing
};

// How the last exchange ended, with what arrived when the reply was not usable.
struct LinkFault {
    LinkError error = LinkError::None;
    int received = 0;      // bytes that arrived (WrongLength, Overrun: at least)
    int expected = 0;      // bytes the reply has (WrongLength, Overrun)
    int exceptionCode = 0; // the code of an Exception reply (2: illegal data address ...)
};

struct LinkCounters {
    int sent = 0;
    int accepted = 0;
    int timeouts = 0;    // nothing arrived
    int rejected = 0;    // a reply arrived and was not usable: the four below
    int wrongLength = 0;
    int overruns = 0;    // more bytes than one reply
    int exceptions = 0;
    int badCrc = 0;
    int refused = 0;     // a second exchange asked for while one waited
    qint64 dropped = 0;  // bytes past one reply, drained or over the input's bound
};

// The one link to the module (or to the modules sharing its line). Every exchange is
// synchronous: it sends one frame and waits in a nested event loop woken by the
// transport, one timer, the transport closing or abort(), so the window stays alive and
// no CPU is used while waiting. Only one exchange may wait at a time; a second one is
// refused at once. The bytes move through a transport (serial port, TCP, a module in
// process); the exchange rules here are the same over each.
//
// Input is bounded: the link keeps at most one reply plus a small margin; whatever a
// peer sends beyond that is counted and dropped, and the input is drained before every
// request.
class SerialLink : public QObject {
    Q_OBJECT
public:
    static constexpr int ReadTimeoutMs = 1000;
    static constexpr int WriteTimeoutMs = 400;
    // A gateway that has not accepted the connection by then (name lookup included) is
    // taken as unreachable.
    static constexpr int ConnectTimeoutMs = 5000;
    // Bytes kept beyond the reply awaited, so a reply with a few extra bytes is still
    // seen whole in the traffic log.
    static constexpr int InputMargin = 64;
    // The largest reply of the catalogue is 205 bytes.
    static constexpr int IdleInputLimit = 256 + InputMargin;
    // The round trip a network link allows before it has measured one.
    static constexpr int InitialNetworkAllowanceMs = 2000;
    // The least a measured network link allows: a gateway's scheduling jitter.
    static constexpr int MinNetworkAllowanceMs = 250;

    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;

    // --- ports ---
    void setPortMap(const PortMap &map) { m_portMap = map; }
    const PortMap &portMap() const { return m_portMap; }
    // Opens and closes the port once: a port in use by another program and one we
    // lack permission for are listed too, so choosing them can say why they fail.
    PortState Probe_Port(int comNo) const;
    // "COM1".."COM16" for the ports that passed the probe (usable, in use or not
    // permitted), ascending.
    QStringList Enumerate_Ports() const;
    // Port choice: close, open comNo with the line settings. On failure the port
    // stays closed and the returned state says why.
    PortState choosePort(int comNo);
    // Opens the port named by a list entry ("COM3") unless one is open already.
    bool Open_Port(const QString &listEntry);
    bool Open_Port() { return Open_Port(comEntry(ComPortNo)); }
    // Opens a device path directly (the command-line tool's --port /dev/...).
    PortState openDevice(const QString &device);
    void closePort();
    // Drops whatever waits in the input buffer.
    void clearInput() { emptyInput(); }
    bool isOpen() const { return m_transport && m_transport->isOpen(); }
    // The open port is a network connection to a gateway ("tcp://HOST:PORT").
    bool isNetwork() const { return m_transport && m_transport->isNetwork(); }
    // Why the last network open failed, in one line.
    const Failure &openError() const { return m_openError; }
    int ComPortNo = 1;

    // --- the module ---
    // The address of the module the catalogue reads go to.
    void setModuleAddress(uint8_t address) { m_moduleAddress = address; }
    uint8_t moduleAddress() const { return m_moduleAddress; }

    // --- exchanges ---
    // A read of the request catalogue at the module's address.
    bool read(const requests::ReadRequest &request);
    bool Read(uint8_t Ats_Addr, uint8_t Ats_Func, int16_t Ats_Start_Addr, int32_t Byte_Count,
              int ComCount);
    bool WriteConfig_Value(uint8_t Ats_Addr, uint8_t Ats_Func, int16_t Ats_Start_Addr,
                           int32_t Byte_Count);

    // Asked after a failed write; true means Retry. attempt counts from 1.
    using RetryHandler = std::function<bool(int attempt, LinkError error)>;
    void setRetryHandler(RetryHandler handler) { m_retry = std::move(handler); }

    // How long a read waits for its reply; ReadTimeoutMs unless a scan asks for less.
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    int readTimeout() const { return m_readTimeoutMs; }

    // --- a network link's round trip ---
    // What the reply time-outs of this link get on top of the wire's: 0 on a serial
    // port, the ?latency= of the address when it names one, otherwise the round trip
    // measured from the connection and the answered exchanges (widened by its spread).
    int networkAllowanceMs() const;
    // The smoothed round trip measured on this network link; -1 before the first one.
    int measuredRoundTripMs() const
    {
        return m_roundTrip.ms < 0 ? -1 : int(m_roundTrip.ms + 0.5);
    }

    bool isBusy() const { return m_busy; }
    // Ends a waiting exchange as a failure (the program is closing).
    void abort();

    QByteArray Reply_Buf;
    LinkError lastError() const { return m_lastFault.error; }
    const LinkFault &lastFault() const { return m_lastFault; }
    const LinkCounters &counters() const { return m_counters; }
    // The same counts for the requests to one address (0: the broadcast writes), on a line
    // shared by several modules.
    LinkCounters countersFor(uint8_t address) const { return m_perAddress.value(address); }
    // The 8 bytes of the last write's echo, as they arrived (empty when none came).
    const QByteArray &lastEcho() const { return m_lastEcho; }
    // The echo of the last write came with a good CRC (a collision of several modules
    // answering one broadcast garbles it).
    bool lastEchoIntact() const;
    // Every frame sent, the bytes that came back and how each exchange ended.
    TrafficLog &traffic() { return *m_traffic; }
    // Records into log instead (a command line run keeps it past the link's life).
    void shareTraffic(std::shared_ptr<TrafficLog> log) { m_traffic = std::move(log); }

signals:
    void busyChanged(bool busy);
    // The port opened or closed (by a call or because it was lost).
    void openChanged(bool open);
    void abortRequested();
    // The port vanished (adapter unplugged, virtual module gone) and was closed.
    void portLost();
    // An exchange ended (lastFault() says how; the counters are up to date).
    void exchangeEnded();
    // Bytes were taken in from the transport (the waiting exchange looks at them).
    void inputArrived();

private:
    PortState openPortDevice(const QString &device);
    PortState openTcp(const QString &url);
    void adopt(std::unique_ptr<Transport> transport);
    void transportLost();
    // Takes what arrived into the bounded input; the excess is dropped and counted.
    void pull();
    void emptyInput();
    // Sends frame and waits for exactly replySize bytes; the reply stays in m_input.
    LinkFault exchange(const QByteArray &frame, int replySize, int timeoutMs);
    void fail(LinkError error) { m_lastFault = {error}; }
    // Counts for the whole link and for the address of the exchange under way.
    void count(int LinkCounters::*field);
    void setBusy(bool busy);
    // The bytes that arrived and the outcome of the last exchange, into the traffic log.
    void recordOutcome(const QByteArray &arrived);
    void sampleRoundTrip(double ms);
    // How long after its request a reply of this many bytes can be whole at the soonest,
    // from the ones before it on this line; -1 while none has come.
    int replyDueMs(int replySize) const;
    void sampleReply(int replySize, double ms);

    std::unique_ptr<Transport> m_transport;
    QByteArray m_input;          // what arrived, at most m_inputLimit bytes
    int m_inputLimit = IdleInputLimit;
    qint64 m_droppedInExchange = 0; // bytes past the limit during the exchange under way
    Failure m_openError;
    int m_fixedAllowanceMs = -1; // ?latency= of the address; -1: measured
    // A smoothed time and its spread, as TCP keeps round trips for its time-outs.
    struct SmoothedTime {
        double ms = -1; // -1: no sample yet
        double spreadMs = 0;
        // The first sample's spread is that share of it.
        void add(double sample, double firstSpread);
    };
    SmoothedTime m_roundTrip; // a network's
    // How long whole replies on a wire took from the request on, per reply length.
    std::array<SmoothedTime, 256> m_replyTimes{};
    // A network exchange that timed out: when its late reply shows up, the wait it needed
    // is a round-trip sample too.
    qint64 m_lateSentNs = -1;
    int m_lateWireBytes = 0;
    bool m_waiting = false;
    bool m_connecting = false;
    PortMap m_portMap;
    RetryHandler m_retry;
    LinkFault m_lastFault;
    LinkCounters m_counters;
    QHash<uint8_t, LinkCounters> m_perAddress;
    QByteArray m_lastEcho;
    uint8_t m_exchangeAddress = 0;
    std::shared_ptr<TrafficLog> m_traffic = std::make_shared<TrafficLog>();
    bool m_busy = false;
    int m_readTimeoutMs = ReadTimeoutMs;
    uint8_t m_moduleAddress = requests::DefaultModuleAddress;
};

QString linkErrorText(LinkError error);
// The error with what arrived: "a reply of 5 bytes instead of 7", "Modbus exception 2
// (illegal data address)".
QString linkFaultText(const LinkFault &fault);
QString modbusExceptionName(int code);

} // namespace trv
