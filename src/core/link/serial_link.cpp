#include "serial_link.h"

#include "crc.h"
#include "request_frame.h"
#include "tcp_target.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcLink, "trv572.link", QtWarningMsg)

namespace trv {

SerialLink::SerialLink(QObject *parent) : QObject(parent), m_portMap(PortMap::system())
{
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::handlePortError);
    connect(&m_socket, &QAbstractSocket::disconnected, this, &SerialLink::socketLost);
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, [this] {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            socketLost();
    });
}

SerialLink::~SerialLink()
{
    abort();
    closePort();
}

// A terminal whose other end went away (adapter unplugged, pseudo-terminal
// closed) reads as end of file, which Qt reports as a plain read error.
static bool hungUp(const QSerialPort &port)
{
#ifdef Q_OS_UNIX
    pollfd p{port.handle(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR));
#else
    Q_UNUSED(port);
    return false;
#endif
}

// How many unread bytes wake a waiting read of the terminal (its VMIN; VTIME stays 0, so
// a read still returns whatever has arrived). A reply comes a few bytes at a time at the
// line rate; waking only when it can be complete saves a trip through the event loop for
// every few bytes of every reply of the polling. 0 wakes on any byte, as Qt opened it.
static void setWakeCount(const QSerialPort &port, int bytes)
{
#ifdef Q_OS_UNIX
    termios tio{};
    if (::tcgetattr(port.handle(), &tio) != 0)
        return;
    const cc_t wanted = cc_t(qBound(0, bytes, 255));
    if (tio.c_cc[VMIN] == wanted || tio.c_cc[VTIME] != 0)
        return;
    tio.c_cc[VMIN] = wanted;
    ::tcsetattr(port.handle(), TCSANOW, &tio);
#else
    Q_UNUSED(port);
    Q_UNUSED(bytes);
#endif
}

void SerialLink::handlePortError(QSerialPort::SerialPortError error)
{
    // A vanished device keeps signalling; close it so nothing spins, and any
    // waiting exchange ends through aboutToClose.
    const bool lost = error == QSerialPort::ResourceError ||
                      (error == QSerialPort::ReadError && hungUp(m_port));
    if (lost && m_port.isOpen()) {
        qCWarning(lcLink) << "port lost:" << m_port.portName() << m_port.errorString();
        m_port.close();
        emit portLost();
        emit openChanged(false);
    }
}

// The port's lock file is named after the device name it is opened by: a terminal
// opened under two names (a symbolic link and /dev/pts/N) would take two locks and
// be opened twice, so every open goes by the resolved name.
static QString resolvedDevice(const QString &device)
{
#ifdef Q_OS_UNIX
    const QString canonical = QFileInfo(device).canonicalFilePath();
    return canonical.isEmpty() ? device : canonical;
#else
    return device;
#endif
}

// Whether an existing path is something other than a terminal: a regular file, a
// folder, /dev/null. Opening a character device without O_NOCTTY could make it our
// controlling terminal, and O_NONBLOCK keeps a modem line from holding the open.
static bool isNotTerminal(const QString &device)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    if (!S_ISCHR(st.st_mode))
        return true;
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false; // busy or not permitted: the open's own error says which
    const bool terminal = ::isatty(fd);
    ::close(fd);
    return !terminal;
#else
    Q_UNUSED(device);
    return false;
#endif
}

static PortState stateFromError(QSerialPort::SerialPortError error, const QString &device)
{
    switch (error) {
    case QSerialPort::NoError:
        return PortState::Usable;
    case QSerialPort::DeviceNotFoundError:
        return PortState::Missing;
    case QSerialPort::PermissionError:
#ifdef Q_OS_UNIX
        // Qt reports both "no access" and "locked by another program" as a
        // permission error; the file's access bits tell them apart.
        if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) != 0)
            return PortState::NoPermission;
#else
        Q_UNUSED(device);
#endif
        return PortState::InUse;
    default:
        if (!QFileInfo::exists(device))
            return PortState::Missing;
        return isNotTerminal(device) ? PortState::NotSerial : PortState::InUse;
    }
}

PortState SerialLink::Probe_Port(int comNo) const
{
    const QString device = m_portMap.device(comNo);
    if (device.isEmpty())
        return PortState::Missing;
    // Not connected to try: a gateway serves one connection at a time, and may be slow.
    if (isTcpUrl(device))
        return PortState::Usable;
#ifdef Q_OS_UNIX
    if (!QFileInfo::exists(device))
        return PortState::Missing;
#endif
    const QString resolved = resolvedDevice(device);
    QSerialPort probe(resolved);
    if (probe.open(QIODevice::ReadWrite)) {
        probe.close();
        return PortState::Usable;
    }
    return stateFromError(probe.error(), resolved);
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
    if (isTcpUrl(device))
        return openTcp(device);
    const QString resolved = resolvedDevice(device);
    m_port.setPortName(resolved);
    if (!m_port.open(QIODevice::ReadWrite))
        return stateFromError(m_port.error(), resolved);
    // "9600,n,8,2"
    const bool ok = m_port.setBaudRate(QSerialPort::Baud9600) &&
                    m_port.setDataBits(QSerialPort::Data8) &&
                    m_port.setParity(QSerialPort::NoParity) &&
                    m_port.setStopBits(QSerialPort::TwoStop) &&
                    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        m_port.close();
        return PortState::InUse;
    }
    m_io = &m_port;
    m_latencyAllowanceMs = 0;
    emptyInput();
    emit openChanged(true);
    return PortState::Usable;
}

PortState SerialLink::openTcp(const QString &url)
{
    m_openError = {};
    const auto target = parseTcpUrl(url, &m_openError);
    if (!target)
        return PortState::Missing;
    if (m_connecting) {
        m_openError = {FailureCode::TcpConnecting, {url}};
        return PortState::Unreachable;
    }
    m_connecting = true;
    const auto done = qScopeGuard([this] { m_connecting = false; });
    m_socket.abort();
    // The connect waits like an exchange: the window stays alive, abort() ends it.
    QEventLoop loop;
    bool aborted = false;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&m_socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
    connect(&m_socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    connect(this, &SerialLink::abortRequested, &loop, [&] {
        aborted = true;
        loop.quit();
    });
    timer.start(ConnectTimeoutMs);
    m_socket.connectToHost(target->host, target->port);
    if (m_socket.state() != QAbstractSocket::ConnectedState &&
        m_socket.state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    const QString where = QStringLiteral("%1:%2").arg(target->host).arg(target->port);
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        if (aborted)
            m_openError = {FailureCode::TcpAborted, {where}};
        else if (m_socket.error() == QAbstractSocket::ConnectionRefusedError)
            m_openError = {FailureCode::TcpRefused, {where}};
        else if (m_socket.error() == QAbstractSocket::HostNotFoundError)
            m_openError = {FailureCode::TcpHostNotFound, {target->host}};
        else if (m_socket.state() != QAbstractSocket::UnconnectedState)
            m_openError = {FailureCode::TcpNoAnswer,
                           {where, QString::number(ConnectTimeoutMs / 1000)}};
        else
            m_openError = {FailureCode::TcpOther, {where, m_socket.errorString()}};
        m_socket.abort();
        qCInfo(lcLink) << "connect failed:" << m_openError.text(Language::English);
        return PortState::Unreachable;
    }
    // Frames go out at once, not gathered for 40 ms; a gateway that vanished without a
    // word is noticed by keep-alive even while nothing is polled.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef Q_OS_LINUX
    const int fd = int(m_socket.socketDescriptor());
    const int idle = 10, interval = 5, count = 3;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
#endif
    m_io = &m_socket;
    m_latencyAllowanceMs = target->latencyMs;
    emit openChanged(true);
    return PortState::Usable;
}

void SerialLink::socketLost()
{
    if (m_io != &m_socket)
        return;
    qCWarning(lcLink) << "connection lost:" << m_socket.peerName() << m_socket.errorString();
    m_io = nullptr;
    m_socket.abort();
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
    QIODevice *io = std::exchange(m_io, nullptr);
    if (!io || !io->isOpen())
        return;
    if (io == &m_port)
        m_port.close();
    else
        m_socket.abort(); // aboutToClose ends a waiting exchange
    emit openChanged(false);
}

void SerialLink::emptyInput()
{
    if (!isOpen())
        return;
    if (m_io == &m_port)
        m_port.clear(QSerialPort::Input);
    m_io->readAll();
}

void SerialLink::abort() { emit abortRequested(); }

void SerialLink::setBusy(bool busy)
{
    m_busy = busy;
    emit busyChanged(busy);
}

// A Modbus exception reply: [addr, func | 0x80, code, CRC lo, CRC hi].
static constexpr int ExceptionReplySize = 5;

static bool isExceptionReply(const QByteArray &bytes, uint8_t func)
{
    return bytes.size() == ExceptionReplySize && uint8_t(bytes[1]) == (func | 0x80) &&
           hasValidCrc(bytes);
}

LinkFault SerialLink::exchange(const QByteArray &frame, int replySize, int timeoutMs)
{
    emptyInput();
    if (!isOpen())
        return {LinkError::NotOpen};
    QIODevice *io = m_io;
    m_exchangeAddress = uint8_t(frame[0]);
    if (isNetwork())
        timeoutMs += m_latencyAllowanceMs;
    qCDebug(lcLink) << "tx" << frame.toHex(' ');
    if (io->write(frame) != frame.size())
        return {LinkError::PortLost};
    count(&LinkCounters::sent);
    m_traffic->sent(frame, QDateTime::currentMSecsSinceEpoch());
    if (io == &m_port)
        m_port.flush();
    else
        m_socket.flush();

    const uint8_t func = uint8_t(frame[1]);
    // A refusal is complete at five bytes: waiting out the time-out would tell nothing more.
    auto complete = [&] {
        const qint64 n = io->bytesAvailable();
        return n == replySize || (n == ExceptionReplySize && isExceptionReply(io->peek(n), func));
    };

    QEventLoop loop;
    bool aborted = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // First wake at the size of a refusal, then when the rest of the reply can be there.
    const bool terminal = io == &m_port;
    if (terminal)
        setWakeCount(m_port, qMin(replySize, ExceptionReplySize));
    const auto wakeAnyByte = qScopeGuard([&] {
        if (terminal && m_io == io)
            setWakeCount(m_port, 0);
    });
    connect(io, &QIODevice::readyRead, &loop, [&] {
        if (complete())
            loop.quit();
        else if (terminal)
            setWakeCount(m_port, replySize - int(io->bytesAvailable()));
    });
    connect(io, &QIODevice::aboutToClose, &loop, &QEventLoop::quit);
    if (io == &m_socket)
        connect(&m_socket, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
    connect(this, &SerialLink::abortRequested, &loop, [&] {
        aborted = true;
        loop.quit();
    });
    timer.start(timeoutMs);
    if (!complete())
        loop.exec();

    if (aborted)
        return {LinkError::Aborted};
    if (!isOpen() || m_io != io)
        return {LinkError::PortLost};
    const int received = int(io->bytesAvailable());
    if (received == replySize)
        return {LinkError::None};
    const QByteArray arrived = io->peek(received);
    LinkFault fault;
    if (received == 0) {
        count(&LinkCounters::timeouts);
        fault = {LinkError::Timeout, 0, replySize};
    } else if (isExceptionReply(arrived, func)) {
        count(&LinkCounters::rejected);
        count(&LinkCounters::exceptions);
        fault = {LinkError::Exception, received, replySize, uint8_t(arrived[2])};
    } else {
        count(&LinkCounters::rejected);
        count(&LinkCounters::wrongLength);
        fault = {LinkError::WrongLength, received, replySize};
    }
    qCDebug(lcLink) << "rx" << arrived.toHex(' ');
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
        recordOutcome(arrivedBytes());
        return false; // what arrived stays until the next exchange empties it
    default:
        recordOutcome({});
        emptyInput();
        return false;
    }
    const QByteArray reply = m_io->read(ComCount);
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
        m_lastEcho = error == LinkError::None ? QByteArray(m_io->peek(EchoSize).constData(), EchoSize)
                                              : QByteArray();
        if (error == LinkError::None) {
            qCDebug(lcLink) << "echo" << m_lastEcho.toHex(' ');
            count(&LinkCounters::accepted);
        }
        if (field)
            recordOutcome(arrivedBytes());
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

QByteArray SerialLink::arrivedBytes()
{
    return isOpen() && m_io ? m_io->peek(m_io->bytesAvailable()) : QByteArray();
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
