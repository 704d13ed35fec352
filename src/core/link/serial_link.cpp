#include "serial_link.h"

#include "crc.h"
#include "request_frame.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcLink, "trv572.link", QtWarningMsg)

namespace trv {

SerialLink::SerialLink(QObject *parent) : QObject(parent), m_portMap(PortMap::system())
{
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::handlePortError);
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
    }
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
        return QFileInfo::exists(device) ? PortState::InUse : PortState::Missing;
    }
}

PortState SerialLink::Probe_Port(int comNo) const
{
    const QString device = m_portMap.device(comNo);
    if (device.isEmpty())
        return PortState::Missing;
#ifdef Q_OS_UNIX
    if (!QFileInfo::exists(device))
        return PortState::Missing;
#endif
    QSerialPort probe(device);
    if (probe.open(QIODevice::ReadWrite)) {
        probe.close();
        return PortState::Usable;
    }
    return stateFromError(probe.error(), device);
}

QStringList SerialLink::Enumerate_Ports() const
{
    QStringList list;
    for (int n = FirstComPort; n <= LastComPort; ++n) {
        if (Probe_Port(n) != PortState::Missing)
            list << comEntry(n);
    }
    return list;
}

PortState SerialLink::openPortDevice(const QString &device)
{
    if (device.isEmpty())
        return PortState::Missing;
    m_port.setPortName(device);
    if (!m_port.open(QIODevice::ReadWrite))
        return stateFromError(m_port.error(), device);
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
    emptyInput();
    return PortState::Usable;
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
    if (m_port.isOpen())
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
    if (m_port.isOpen())
        m_port.close();
}

void SerialLink::emptyInput()
{
    if (!m_port.isOpen())
        return;
    m_port.clear(QSerialPort::Input);
    m_port.readAll();
}

void SerialLink::abort() { emit abortRequested(); }

void SerialLink::setBusy(bool busy)
{
    m_busy = busy;
    emit busyChanged(busy);
}

LinkError SerialLink::exchange(const QByteArray &frame, int replySize, int timeoutMs)
{
    emptyInput();
    if (!m_port.isOpen())
        return LinkError::NotOpen;
    qCDebug(lcLink) << "tx" << frame.toHex(' ');
    if (m_port.write(frame) != frame.size())
        return LinkError::PortLost;
    ++m_counters.sent;
    m_port.flush();

    QEventLoop loop;
    bool aborted = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&m_port, &QSerialPort::readyRead, &loop, [&] {
        if (m_port.bytesAvailable() == replySize)
            loop.quit();
    });
    connect(&m_port, &QSerialPort::aboutToClose, &loop, &QEventLoop::quit);
    connect(this, &SerialLink::abortRequested, &loop, [&] {
        aborted = true;
        loop.quit();
    });
    timer.start(timeoutMs);
    if (m_port.bytesAvailable() != replySize)
        loop.exec();

    if (aborted)
        return LinkError::Aborted;
    if (!m_port.isOpen())
        return LinkError::PortLost;
    if (m_port.bytesAvailable() != replySize) {
        ++m_counters.timeouts;
        qCDebug(lcLink) << "time-out with" << m_port.bytesAvailable() << "of" << replySize
                        << "bytes";
        return LinkError::Timeout;
    }
    return LinkError::None;
}

bool SerialLink::Read(uint8_t Ats_Addr, uint8_t Ats_Func, int16_t Ats_Start_Addr,
                      int32_t Byte_Count, int ComCount)
{
    if (m_busy) {
        ++m_counters.refused;
        m_lastError = LinkError::Busy;
        return false;
    }
    const auto field = readCountField(Byte_Count);
    if (!field || ComCount < 3) {
        emptyInput();
        m_lastError = LinkError::BadArgument;
        return false;
    }
    setBusy(true);
    const auto done = qScopeGuard([this] { setBusy(false); });
    // Let events that queued before this exchange run now, not inside its wait.
    QCoreApplication::processEvents();

    m_lastError =
        exchange(buildRequest(Ats_Addr, Ats_Func, uint16_t(Ats_Start_Addr), *field), ComCount,
                 ReadTimeoutMs);
    if (m_lastError == LinkError::Timeout)
        return false; // what arrived stays until the next exchange empties it
    if (m_lastError != LinkError::None) {
        emptyInput();
        return false;
    }
    const QByteArray reply = m_port.read(ComCount);
    qCDebug(lcLink) << "rx" << reply.toHex(' ');
    Reply_Buf = reply;
    if (!hasValidCrc(reply)) {
        ++m_counters.rejected;
        emptyInput();
        m_lastError = LinkError::BadCrc;
        return false;
    }
    ++m_counters.accepted;
    return true;
}

bool SerialLink::WriteConfig_Value(uint8_t Ats_Addr, uint8_t Ats_Func, int16_t Ats_Start_Addr,
                                   int32_t Byte_Count)
{
    if (m_busy) {
        ++m_counters.refused;
        m_lastError = LinkError::Busy;
        return false;
    }
    setBusy(true);
    const auto done = qScopeGuard([this] { setBusy(false); });
    const auto field = writeValueField(Byte_Count);
    for (int attempt = 1;; ++attempt) {
        if (!field) {
            m_lastError = LinkError::BadArgument;
        } else {
            QCoreApplication::processEvents();
            m_lastError = exchange(buildRequest(Ats_Addr, Ats_Func, uint16_t(Ats_Start_Addr),
                                                *field),
                                   EchoSize, WriteTimeoutMs);
        }
        // The echo is not examined: eight bytes in time count as written.
        if (m_lastError == LinkError::None) {
            qCDebug(lcLink) << "echo" << m_port.peek(EchoSize).toHex(' ');
            ++m_counters.accepted;
        }
        emptyInput();
        if (m_lastError == LinkError::None)
            return true;
        if (m_lastError == LinkError::Aborted || m_lastError == LinkError::BadArgument ||
            !m_retry || !m_retry(attempt, m_lastError))
            return false;
    }
}

QString linkErrorText(LinkError error)
{
    switch (error) {
    case LinkError::None: return QStringLiteral("no error");
    case LinkError::Busy: return QStringLiteral("another exchange is in progress");
    case LinkError::NotOpen: return QStringLiteral("the port is not open");
    case LinkError::BadArgument: return QStringLiteral("value out of range");
    case LinkError::Timeout: return QStringLiteral("no reply from the module");
    case LinkError::BadCrc: return QStringLiteral("reply with a bad CRC");
    case LinkError::PortLost: return QStringLiteral("the port was lost");
    case LinkError::Aborted: return QStringLiteral("aborted");
    }
    return {};
}

} // namespace trv
