#pragma once

#include "app/failure.h"
#include "port_map.h"
#include "traffic_log.h"
#include "requests.h"

#include <QByteArray>
#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QSerialPort>
#include <QTcpSocket>
#include <QStringList>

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
    Exception,   // the module refused the request with a Modbus exception reply
    BadCrc,      // a reply of the right length with a wrong CRC
    PortLost,    // the port vanished or was closed while waiting
    Aborted,     // the program is closing
};

// How the last exchange ended, with what arrived when the reply was not usable.
struct LinkFault {
    LinkError error = LinkError::None;
    int received = 0;      // bytes that arrived (WrongLength)
    int expected = 0;      // bytes the reply has (WrongLength)
    int exceptionCode = 0; // the code of an Exception reply (2: illegal data address ...)
};

struct LinkCounters {
    int sent = 0;
    int accepted = 0;
    int timeouts = 0;    // nothing arrived
    int rejected = 0;    // a reply arrived and was not usable: the three below
    int wrongLength = 0;
    int exceptions = 0;
    int badCrc = 0;
    int refused = 0;     // a second exchange asked for while one waited
};

// The one serial link to the module. Every exchange is synchronous: it sends one
// frame and waits in a nested event loop woken by the port, one timer, the port
// closing or abort(), so the window stays alive and no CPU is used while waiting.
// Only one exchange may wait at a time; a second one is refused at once.
class SerialLink : public QObject {
    Q_OBJECT
public:
    static constexpr int ReadTimeoutMs = 1000;
    static constexpr int WriteTimeoutMs = 400;
    // A gateway that has not accepted the connection by then is taken as unreachable.
    static constexpr int ConnectTimeoutMs = 5000;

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
    bool isOpen() const { return m_io && m_io->isOpen(); }
    // The open port is a TCP connection to a gateway ("tcp://HOST:PORT").
    bool isNetwork() const { return m_io == &m_socket; }
    // Why the last network open failed, in one line.
    const Failure &openError() const { return m_openError; }
    int ComPortNo = 1;

    // --- the module ---
    // The address of the module the catalogue reads go to: one module per link.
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

private:
    PortState openPortDevice(const QString &device);
    void emptyInput();
    // Sends frame and waits for exactly replySize bytes; the reply stays in the port.
    LinkFault exchange(const QByteArray &frame, int replySize, int timeoutMs);
    void fail(LinkError error) { m_lastFault = {error}; }
    // Counts for the whole link and for the address of the exchange under way.
    void count(int LinkCounters::*field);
    void setBusy(bool busy);
    void handlePortError(QSerialPort::SerialPortError error);
    PortState openTcp(const QString &url);
    void socketLost();
    // The bytes that arrived and the outcome of the last exchange, into the traffic log.
    void recordOutcome(const QByteArray &arrived);
    QByteArray arrivedBytes();

    QSerialPort m_port;
    QTcpSocket m_socket;
    QIODevice *m_io = nullptr; // the open one of the two
    Failure m_openError;
    int m_latencyAllowanceMs = 0; // added to the time-outs of a network link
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
