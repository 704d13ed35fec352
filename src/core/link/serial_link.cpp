#include "serial_link.h"

#include "crc.h"
#include "request_frame.h"
#include "serial_transport.h"
#include "tcp_target.h"
#include "tcp_transport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

#include <climits>


Q_LOGGING_CATEGORY(lcLink, "trv572.link", QtWarningMsg)

namespace trv {
namespace {

// 9600 baud, 8N2: 11 bits a byte.
constexpr double ByteTimeMs = 11.0 * 1000.0 / 9600.0;

// Not watching the port for less than this saves nothing.
constexpr int MinUnwatchedMs = 3;

// A Modbus exception reply: [addr, func | 0x80, code, CRC lo, CRC hi].
constexpr int ExceptionReplySize = 5;

bool isExceptionReply(const QByteArray &bytes, uint8_t func)
{
    return bytes.size() == ExceptionReplySize && uint8_t(bytes[1]) == (func | 0x80) &&
           hasValidCrc(bytes);
}

qint64 nowNs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed();
}

} // namespace

SerialLink::SerialLink(QObject *parent) : QObject(parent), m_portMap(PortMap::system()) {}

SerialLink::~SerialLink()
{
    abort();
    closePort();
}

PortState SerialLink::Probe_Port(int comNo) const
{
    const QString device = m_portMap.device(comNo);
    if (device.isEmpty())
        return PortState::Missing;
    // Not connected to try: a gateway serves one connection at a time, and may be slow.
    if (isTcpUrl(device) || transportFactoryFor(device))
        return PortState::Usable;
    return SerialTransport::probe(device);
}

QStringList SerialLink::Enumerate_Ports() const
{
    QStringList list;
    for (int n = FirstComPort; n <= LastComPort; ++n) {
        const PortState state = Probe_Port(n);
        if (state != PortState::Missing && state != PortState::NotSerial)
            list << comEntry(n);
    }
    return list;
}

PortState SerialLink::openPortDevice(const QString &device)
{
    m_openError = {};
    if (device.isEmpty())
        return PortState::Missing;
    if (const TransportFactory factory = transportFactoryFor(device)) {
        std::unique_ptr<Transport> transport = factory(device, &m_openError);
        if (!transport)
            return PortState::Missing;
        m_fixedAllowanceMs = -1;
        adopt(std::move(transport));
        return PortState::Usable;
    }
    if (isTcpUrl(device))
        return openTcp(device);
    auto serial = std::make_unique<SerialTransport>();
    const PortState state = serial->open(device);
    if (state != PortState::Usable)
        return state;
    m_fixedAllowanceMs = 0;
    adopt(std::move(serial));
    return PortState::Usable;
}

PortState SerialLink::openTcp(const QString &url)
{
    const auto target = parseTcpUrl(url, &m_openError);
    if (!target)
        return PortState::Missing;
    if (m_connecting) {
        m_openError = {FailureCode::TcpConnecting, {url}};
        return PortState::Unreachable;
    }
    m_connecting = true;
    const auto done = qScopeGuard([this] { m_connecting = false; });
    auto tcp = std::make_unique<TcpTransport>();
    const QMetaObject::Connection cancel =
        connect(this, &SerialLink::abortRequested, tcp.get(), &TcpTransport::cancel);
    const PortState state = tcp->open(*target, ConnectTimeoutMs, &m_openError);
    disconnect(cancel);
    if (state != PortState::Usable) {
        qCInfo(lcLink) << "connect failed:" << m_openError.text(Language::English);
        return state;
    }
    m_fixedAllowanceMs = target->latencyMs;
    adopt(std::move(tcp));
    return PortState::Usable;
}

void SerialLink::adopt(std::unique_ptr<Transport> transport)
{
    m_transport = std::move(transport);
    m_roundTrip = {};
    m_replyTimes.fill({});
    m_lateSentNs = -1;
    m_input.clear();
    m_inputLimit = IdleInputLimit;
    connect(m_transport.get(), &Transport::readyRead, this, &SerialLink::pull);
    connect(m_transport.get(), &Transport::lost, this, &SerialLink::transportLost);
    emptyInput();
    emit openChanged(true);
}

void SerialLink::transportLost()
{
    if (!m_transport)
        return;
    // Deleted later: the transport is still inside its own signal.
    m_transport.release()->deleteLater();
    m_input.clear();
    emit portLost();
    emit openChanged(false);
}

PortState SerialLink::choosePort(int comNo)
{
    ComPortNo = comNo;
    closePort();
    return openPortDevice(m_portMap.device(comNo));
}

bool SerialLink::Open_Port(const QString &listEntry)
{
    ComPortNo = comNumberOf(listEntry);
    if (isOpen())
        return true;
    return openPortDevice(m_portMap.device(ComPortNo)) == PortState::Usable;
}

PortState SerialLink::openDevice(const QString &device)
{
    closePort();
    return openPortDevice(device);
}

void SerialLink::closePort()
{
    std::unique_ptr<Transport> transport = std::move(m_transport);
    m_input.clear();
    if (!transport)
        return;
    const bool wasOpen = transport->isOpen();
    transport->close(); // a waiting exchange ends through closing()
    transport->disconnect(this);
    // A waiting exchange may still hold the transport's signals; let it unwind first.
    if (m_waiting)
        transport.release()->deleteLater();
    if (wasOpen)
        emit openChanged(false);
}

void SerialLink::pull()
{
    if (!m_transport)
        return;
    const qint64 before = m_input.size();
    const qint64 room = m_inputLimit - before;
    if (room > 0)
        m_input += m_transport->take(room);
    // Only what the bound leaves over is dropped: a flush at any other time could take
    // bytes of the reply that are arriving now.
    const qint64 excess = m_transport->available() > 0 ? m_transport->discardInput() : 0;
    if (excess > 0) {
        m_counters.dropped += excess;
        m_perAddress[m_exchangeAddress].dropped += excess;
        if (m_waiting)
            m_droppedInExchange += excess;
    }
    if (m_input.size() == before && excess == 0)
        return;
    // A reply that came after its exchange gave up tells how long the network needs.
    if (!m_waiting && m_lateSentNs >= 0) {
        sampleRoundTrip((nowNs() - m_lateSentNs) / 1e6 - m_lateWireBytes * ByteTimeMs);
        m_lateSentNs = -1;
    }
    emit inputArrived();
}

void SerialLink::emptyInput()
{
    if (!m_transport)
        return;
    pull();
    const qint64 dropped = m_input.size() + m_transport->discardInput();
    m_input.clear();
    if (dropped > 0) {
        m_counters.dropped += dropped;
        m_perAddress[m_exchangeAddress].dropped += dropped;
    }
}

void SerialLink::abort() { emit abortRequested(); }

void SerialLink::setBusy(bool busy)
{
    m_busy = busy;
    emit busyChanged(busy);
}

int SerialLink::networkAllowanceMs() const
{
    if (!isNetwork())
        return 0;
    if (m_fixedAllowanceMs >= 0)
        return m_fixedAllowanceMs;
    if (m_roundTrip.ms < 0)
        return qMax(InitialNetworkAllowanceMs, 4 * m_transport->connectMs());
    const int allowance = int(m_roundTrip.ms + 4 * m_roundTrip.spreadMs + 0.5);
    return qBound(MinNetworkAllowanceMs, allowance, MaxLatencyAllowanceMs);
}

void SerialLink::SmoothedTime::add(double sample, double firstSpread)
{
    sample = qMax(0.0, sample);
    if (ms < 0) {
        ms = sample;
        spreadMs = sample * firstSpread;
    } else {
        spreadMs = 0.75 * spreadMs + 0.25 * qAbs(ms - sample);
        ms = 0.875 * ms + 0.125 * sample;
    }
}

void SerialLink::sampleRoundTrip(double ms)
{
    if (isNetwork() && m_fixedAllowanceMs < 0)
        m_roundTrip.add(ms, 0.5);
}

// Whole replies of one length take much the same time on a line polled with the same
// requests.
void SerialLink::sampleReply(int replySize, double ms)
{
    if (!isNetwork() && replySize >= 0 && replySize < int(m_replyTimes.size()))
        m_replyTimes[size_t(replySize)].add(ms, 0.25);
}

int SerialLink::replyDueMs(int replySize) const
{
    if (isNetwork() || replySize < 0 || replySize >= int(m_replyTimes.size()))
        return -1;
    const SmoothedTime &t = m_replyTimes[size_t(replySize)];
    return t.ms < 0 ? -1 : int(t.ms - 2 * t.spreadMs - 2);
}

LinkFault SerialLink::exchange(const QByteArray &frame, int replySize, int timeoutMs)
{
    emptyInput();
    if (!isOpen())
        return {LinkError::NotOpen};
    Transport *transport = m_transport.get();
    m_exchangeAddress = uint8_t(frame[0]);
    timeoutMs += networkAllowanceMs();
    qCDebug(lcLink) << "tx" << frame.toHex(' ');
    m_lateSentNs = -1;
    const qint64 sentNs = nowNs();
    if (!transport->send(frame))
        return {LinkError::PortLost};
    count(&LinkCounters::sent);
    m_traffic->sent(frame, QDateTime::currentMSecsSinceEpoch());

    const uint8_t func = uint8_t(frame[1]);
    // A refusal is complete at five bytes: waiting out the time-out would tell nothing
    // more. More bytes than the reply can never come down to it again.
    auto complete = [&] {
        const qsizetype n = m_input.size();
        return n == replySize || n > replySize || m_droppedInExchange > 0 ||
               (n == ExceptionReplySize && isExceptionReply(m_input, func));
    };

    m_inputLimit = replySize + InputMargin;
    m_droppedInExchange = 0;
    m_waiting = true;
    const auto waited = qScopeGuard([&] {
        m_waiting = false;
        m_inputLimit = IdleInputLimit;
        // Wake on any byte again between exchanges.
        if (m_transport.get() == transport) {
            transport->setReadWatch(true);
            transport->setWakeCount(0);
        }
    });

    QEventLoop loop;
    bool aborted = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // First wake at the size of a refusal, then when the rest of the reply can be there.
    transport->setWakeCount(qMin(replySize, ExceptionReplySize));
    connect(this, &SerialLink::inputArrived, &loop, [&] {
        if (complete())
            loop.quit();
        else
            transport->setWakeCount(replySize - int(m_input.size()));
    });
    connect(transport, &Transport::closing, &loop, &QEventLoop::quit);
    connect(this, &SerialLink::abortRequested, &loop, [&] {
        aborted = true;
        loop.quit();
    });
    timer.start(timeoutMs);
    pull();
    // A reply of a length that came whole before comes at much the same time again: the
    // port is not watched until just before then, so that the bytes trickling in do not
    // wake the wait for nothing.
    QTimer due;
    due.setSingleShot(true);
    due.setTimerType(Qt::PreciseTimer);
    connect(&due, &QTimer::timeout, &loop, [&] { transport->setReadWatch(true); });
    const int dueMs = replyDueMs(replySize) - int((nowNs() - sentNs) / 1000000);
    if (dueMs >= MinUnwatchedMs && dueMs < timeoutMs && m_input.isEmpty() && !complete()) {
        transport->setReadWatch(false);
        due.start(dueMs);
    }
    if (!complete())
        loop.exec();

    if (aborted)
        return {LinkError::Aborted};
    if (!isOpen() || m_transport.get() != transport)
        return {LinkError::PortLost};
    const int received = int(m_input.size());
    if (received == replySize && m_droppedInExchange == 0) {
        const double tookMs = (nowNs() - sentNs) / 1e6;
        sampleRoundTrip(tookMs - (frame.size() + replySize) * ByteTimeMs);
        sampleReply(replySize, tookMs);
        return {LinkError::None};
    }
    LinkFault fault;
    if (received == 0) {
        count(&LinkCounters::timeouts);
        fault = {LinkError::Timeout, 0, replySize};
        if (isNetwork()) {
            m_lateSentNs = sentNs;
            m_lateWireBytes = frame.size();
        }
    } else if (received > replySize || m_droppedInExchange > 0) {
        count(&LinkCounters::rejected);
        count(&LinkCounters::overruns);
        fault = {LinkError::Overrun, int(qMin<qint64>(received + m_droppedInExchange, INT_MAX)),
                 replySize};
    } else if (isExceptionReply(m_input, func)) {
        count(&LinkCounters::rejected);
        count(&LinkCounters::exceptions);
        fault = {LinkError::Exception, received, replySize, uint8_t(m_input[2])};
    } else {
        count(&LinkCounters::rejected);
        count(&LinkCounters::wrongLength);
        fault = {LinkError::WrongLength, received, replySize};
    }
    qCDebug(lcLink) << "rx" << m_input.toHex(' ');
    qCInfo(lcLink).noquote() << linkFaultText(fault);
    return fault;
}

bool SerialLink::Read(uint8_t Ats_Addr, uint8_t Ats_Func, int16_t Ats_Start_Addr,
                      int32_t Byte_Count, int ComCount)
{
    if (m_busy) {
        ++m_counters.refused;
        ++m_perAddress[Ats_Addr].refused;
        fail(LinkError::Busy);
        return false;
    }
    const auto field = readCountField(Byte_Count);
    if (!field || ComCount < 3) {
        emptyInput();
        fail(LinkError::BadArgument);
        return false;
    }
    setBusy(true);
    const auto done = qScopeGuard([this] { setBusy(false); });
    // Let events that queued before this exchange run now, not inside its wait.
    QCoreApplication::processEvents();

    m_lastFault =
        exchange(buildRequest(Ats_Addr, Ats_Func, uint16_t(Ats_Start_Addr), *field), ComCount,
                 m_readTimeoutMs);
    switch (m_lastFault.error) {
    case LinkError::None:
        break;
    case LinkError::Timeout:
    case LinkError::WrongLength:
    case LinkError::Exception:
        recordOutcome(m_input);
        return false; // what arrived stays until the next exchange empties it
    default:
        recordOutcome(m_input);
        emptyInput();
        return false;
    }
    const QByteArray reply = std::exchange(m_input, {});
    qCDebug(lcLink) << "rx" << reply.toHex(' ');
    Reply_Buf = reply;
    if (!hasValidCrc(reply)) {
        count(&LinkCounters::rejected);
        count(&LinkCounters::badCrc);
        emptyInput();
        fail(LinkError::BadCrc);
        qCInfo(lcLink).noquote() << linkFaultText(m_lastFault);
        recordOutcome(reply);
        return false;
    }
    count(&LinkCounters::accepted);
    recordOutcome(reply);
    return true;
}

bool SerialLink::read(const requests::ReadRequest &request)
{
    return Read(m_moduleAddress, request.func, int16_t(request.start), request.count,
                request.replySize);
}

bool SerialLink::WriteConfig_Value(uint8_t Ats_Addr, uint8_t Ats_Func, int16_t Ats_Start_Addr,
                                   int32_t Byte_Count)
{
    if (m_busy) {
        ++m_counters.refused;
        ++m_perAddress[Ats_Addr].refused;
        fail(LinkError::Busy);
        return false;
    }
    setBusy(true);
    const auto done = qScopeGuard([this] { setBusy(false); });
    const auto field = writeValueField(Byte_Count);
    for (int attempt = 1;; ++attempt) {
        if (!field) {
            fail(LinkError::BadArgument);
        } else {
            QCoreApplication::processEvents();
            m_lastFault = exchange(buildRequest(Ats_Addr, Ats_Func, uint16_t(Ats_Start_Addr),
                                                *field),
                                   EchoSize, WriteTimeoutMs);
        }
        const LinkError error = m_lastFault.error;
        // The echo is not examined: eight bytes in time count as written.
        m_lastEcho = error == LinkError::None ? m_input : QByteArray();
        if (error == LinkError::None) {
            qCDebug(lcLink) << "echo" << m_lastEcho.toHex(' ');
            count(&LinkCounters::accepted);
        }
        if (field)
            recordOutcome(m_input);
        emptyInput();
        if (error == LinkError::None)
            return true;
        if (error == LinkError::Aborted || error == LinkError::BadArgument || !m_retry ||
            !m_retry(attempt, error))
            return false;
    }
}

void SerialLink::count(int LinkCounters::*field)
{
    ++(m_counters.*field);
    ++(m_perAddress[m_exchangeAddress].*field);
}

bool SerialLink::lastEchoIntact() const
{
    return m_lastEcho.size() == EchoSize && hasValidCrc(m_lastEcho);
}

void SerialLink::recordOutcome(const QByteArray &arrived)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!arrived.isEmpty())
        m_traffic->received(arrived, now);
    m_traffic->outcome(m_lastFault.error == LinkError::None ? QStringLiteral("answered")
                                                            : linkFaultText(m_lastFault),
                       now);
    emit exchangeEnded();
}

QString linkErrorText(LinkError error)
{
    switch (error) {
    case LinkError::None: return QStringLiteral("no error");
    case LinkError::Busy: return QStringLiteral("another exchange is in progress");
    case LinkError::NotOpen: return QStringLiteral("the port is not open");
    case LinkError::BadArgument: return QStringLiteral("value out of range");
    case LinkError::Timeout: return QStringLiteral("no reply from the module");
    case LinkError::WrongLength: return QStringLiteral("a reply of the wrong length");
    case LinkError::Overrun: return QStringLiteral("more bytes than one reply");
    case LinkError::Exception: return QStringLiteral("the module refused the request");
    case LinkError::BadCrc: return QStringLiteral("reply with a bad CRC");
    case LinkError::PortLost: return QStringLiteral("the port was lost");
    case LinkError::Aborted: return QStringLiteral("aborted");
    }
    return {};
}

QString modbusExceptionName(int code)
{
    switch (code) {
    case 1: return QStringLiteral("illegal function");
    case 2: return QStringLiteral("illegal data address");
    case 3: return QStringLiteral("illegal data value");
    case 4: return QStringLiteral("device failure");
    case 5: return QStringLiteral("acknowledge");
    case 6: return QStringLiteral("device busy");
    }
    return {};
}

QString linkFaultText(const LinkFault &fault)
{
    switch (fault.error) {
    case LinkError::Timeout:
        return QStringLiteral("no reply from the module: nothing arrived");
    case LinkError::WrongLength:
        return QStringLiteral("a reply of %1 bytes instead of %2")
            .arg(fault.received)
            .arg(fault.expected);
    case LinkError::Overrun:
        return QStringLiteral("the module sent more bytes than one reply: at least %1 bytes "
                              "for a reply of %2")
            .arg(fault.received)
            .arg(fault.expected);
    case LinkError::Exception: {
        const QString name = modbusExceptionName(fault.exceptionCode);
        return QStringLiteral("the module refused the request: Modbus exception %1%2")
            .arg(fault.exceptionCode)
            .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name));
    }
    default:
        return linkErrorText(fault.error);
    }
}

} // namespace trv
