#include "serial_transport.h"

#include "serial_link.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace trv {
namespace {

// What Qt may hold between two reads of the link: several replies, never an unbounded
// stream from a line that babbles.
constexpr qint64 ReadBufferBytes = 4096;

// A terminal whose other end went away (adapter unplugged, pseudo-terminal
// closed) reads as end of file, which Qt reports as a plain read error.
bool hungUp(const QSerialPort &port)
{
#ifdef Q_OS_UNIX
    pollfd p{port.handle(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR));
#else
    Q_UNUSED(port);
    return false;
#endif
}

// The port's lock file is named after the device name it is opened by: a terminal
// opened under two names (a symbolic link and /dev/pts/N) would take two locks and
// be opened twice, so every open goes by the resolved name.
QString resolvedDevice(const QString &device)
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
bool isNotTerminal(const QString &device)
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

PortState stateFromError(QSerialPort::SerialPortError error, const QString &device)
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

} // namespace

SerialTransport::SerialTransport(QObject *parent) : Transport(parent)
{
    m_port.setReadBufferSize(ReadBufferBytes);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialTransport::handleError);
    connect(&m_port, &QIODevice::readyRead, this, &Transport::readyRead);
    connect(&m_port, &QIODevice::aboutToClose, this, &Transport::closing);
}

SerialTransport::~SerialTransport()
{
    // Closing from the destructor tells nobody: the link is going away with it.
    m_port.blockSignals(true);
    m_port.close();
}

PortState SerialTransport::probe(const QString &device)
{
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

PortState SerialTransport::open(const QString &device)
{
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
        m_port.blockSignals(true);
        m_port.close();
        m_port.blockSignals(false);
        return PortState::InUse;
    }
    return PortState::Usable;
}

void SerialTransport::close()
{
    m_unwatched.clear(); // closing drops the port's notifiers
    if (m_port.isOpen())
        m_port.close();
}

bool SerialTransport::send(const QByteArray &frame)
{
    if (m_port.write(frame) != frame.size())
        return false;
    m_port.flush();
    return true;
}

QByteArray SerialTransport::take(qint64 max)
{
    const QByteArray bytes = m_port.read(qMin(max, m_port.bytesAvailable()));
    return QByteArray(bytes.constData(), bytes.size());
}

qint64 SerialTransport::discardInput()
{
    if (!m_port.isOpen())
        return 0;
    const qint64 held = m_port.bytesAvailable();
    m_port.clear(QSerialPort::Input);
    return held + m_port.skip(m_port.bytesAvailable());
}

// How many unread bytes wake a waiting read of the terminal (its VMIN; VTIME stays 0, so
// a read still returns whatever has arrived). A reply comes a few bytes at a time at the
// line rate; waking only when it can be complete saves a trip through the event loop for
// every few bytes of every reply of the polling. 0 wakes on any byte, as Qt opened it.
void SerialTransport::setWakeCount(int bytes)
{
#ifdef Q_OS_UNIX
    if (!m_port.isOpen())
        return;
    termios tio{};
    if (::tcgetattr(m_port.handle(), &tio) != 0)
        return;
    const cc_t wanted = cc_t(qBound(0, bytes, 255));
    if (tio.c_cc[VMIN] == wanted || tio.c_cc[VTIME] != 0)
        return;
    tio.c_cc[VMIN] = wanted;
    ::tcsetattr(m_port.handle(), TCSANOW, &tio);
#else
    Q_UNUSED(bytes);
#endif
}

// Each few bytes a reply brings wake a poll of the terminal in the kernel, even when the
// wake count keeps the event loop asleep; that is dozens of wake-ups a reply at the line
// rate. The port's own read notifier is the only watch on it: turning it off takes the
// terminal out of the poll until the reply can be whole. Any read turns it on again.
void SerialTransport::setReadWatch(bool on)
{
    if (on) {
        const auto unwatched = std::exchange(m_unwatched, {});
        if (m_port.isOpen())
            for (const QPointer<QSocketNotifier> &notifier : unwatched)
                if (notifier)
                    notifier->setEnabled(true);
        return;
    }
    if (!m_port.isOpen())
        return;
    for (QSocketNotifier *notifier :
         m_port.findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly)) {
        if (notifier->type() == QSocketNotifier::Read && notifier->isEnabled() &&
            notifier->socket() == m_port.handle()) {
            notifier->setEnabled(false);
            m_unwatched.append(notifier);
        }
    }
}

void SerialTransport::handleError(QSerialPort::SerialPortError error)
{
    // A vanished device keeps signalling; close it so nothing spins, and any
    // waiting exchange ends through closing().
    const bool gone = error == QSerialPort::ResourceError ||
                      (error == QSerialPort::ReadError && hungUp(m_port));
    if (gone && m_port.isOpen()) {
        qCWarning(lcLink) << "port lost:" << m_port.portName() << m_port.errorString();
        m_unwatched.clear();
        m_port.close();
        emit lost();
    }
}

} // namespace trv
