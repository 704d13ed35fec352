#include "pty_port.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace trv::sim {
namespace {

// While a reply is on the line the timer wakes this often and writes what is due:
// three or four bytes a tick at 9600 baud.
constexpr int PumpIntervalMs = 4;
// A write the pseudo-terminal refused (its buffer full) is tried again after this.
constexpr int BlockedRetryMs = 5;
constexpr int ReadRetryMs = 100;
constexpr qint64 TimerSlackNs = 500000;

QString errnoText(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

QString readLink(const QByteArray &path)
{
    char target[4096];
    const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(target, int(n)));
}

} // namespace

PtyPort::PtyPort(QString linkPath, QObject *parent)
    : QObject(parent), m_linkPath(std::move(linkPath))
{
    m_clock.start();
    m_txTimer.setSingleShot(true);
    m_txTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_txTimer, &QTimer::timeout, this, &PtyPort::pump);
    m_readRetry.setSingleShot(true);
    connect(&m_readRetry, &QTimer::timeout, this, [this] {
        if (m_notifier)
            m_notifier->setEnabled(true);
    });
}

PtyPort::~PtyPort()
{
    close();
}

bool PtyPort::open(QString *error)
{
    if (isOpen())
        return true;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        *error = errnoText("posix_openpt");
        return false;
    }
    char name[256];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        *error = errnoText("pseudo-terminal set-up");
        ::close(master);
        return false;
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        *error = errnoText("open slave");
        ::close(master);
        return false;
    }
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        tio.c_cflag |= CSTOPB | CLOCAL | CREAD;
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    m_master = master;
    m_slave = slave;
    m_slaveName = QFile::decodeName(name);
    if (!publishLink(error)) {
        close();
        return false;
    }
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyPort::readAvailable);
    return true;
}

bool PtyPort::publishLink(QString *error)
{
    const QByteArray path = QFile::encodeName(m_linkPath);
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        *error = QStringLiteral("%1 exists and is not a symbolic link; not replacing it")
                     .arg(m_linkPath);
        return false;
    }
    // A new link beside the old one, renamed over it: the path never goes missing
    // for a client that looks at the wrong moment.
    const QByteArray temp = path + ".new" + QByteArray::number(::getpid());
    ::unlink(temp.constData());
    if (::symlink(QFile::encodeName(m_slaveName).constData(), temp.constData()) != 0) {
        *error = errnoText("symlink");
        return false;
    }
    if (::rename(temp.constData(), path.constData()) != 0) {
        *error = errnoText("rename link");
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

void PtyPort::removeLink()
{
    // Only our own link: another module may have taken the path over since.
    const QByteArray path = QFile::encodeName(m_linkPath);
    if (!m_slaveName.isEmpty() && readLink(path) == m_slaveName)
        ::unlink(path.constData());
}

void PtyPort::close()
{
    if (!isOpen())
        return;
    m_txTimer.stop();
    m_readRetry.stop();
    m_queue.clear();
    m_lineFreeNs = 0;
    delete m_notifier;
    m_notifier = nullptr;
    removeLink();
    ::close(m_master);
    ::close(m_slave);
    m_master = m_slave = -1;
    m_slaveName.clear();
}

void PtyPort::readAvailable()
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        // End or error on the master; should not happen while we hold the slave.
        // Rest a moment rather than spin on a notifier that keeps firing.
        m_notifier->setEnabled(false);
        m_readRetry.start(ReadRetryMs);
        break;
    }
    if (!bytes.isEmpty())
        emit received(bytes, now());
}

void PtyPort::send(const QByteArray &reply, qint64 requestDoneNs, int extraDelayMs)
{
    if (!isOpen() || reply.isEmpty())
        return;
    qint64 start = requestDoneNs + qint64(extraDelayMs) * 1000000;
    if (m_pacing) {
        // The request itself took 8 byte times on the line before the module saw it.
        start += 8 * ByteTimeNs + qint64(m_latencyMs) * 1000000;
        start = std::max(start, m_lineFreeNs);
        m_lineFreeNs = start + reply.size() * ByteTimeNs;
    }
    m_queue.push_back({reply, start});
    if (!m_txTimer.isActive())
        pump();
}

void PtyPort::pump()
{
    while (!m_queue.empty()) {
        Outgoing &head = m_queue.front();
        // Timers wake with millisecond granularity; meeting a byte's time half a
        // millisecond early keeps the average on time instead of always late.
        const qint64 t = now() + TimerSlackNs;
        qsizetype due = 0;
        if (t >= head.startNs) {
            due = m_pacing ? std::min<qsizetype>(head.bytes.size(), (t - head.startNs) / ByteTimeNs)
                           : head.bytes.size();
        }
        if (due > head.written) {
            const ssize_t n = ::write(m_master, head.bytes.constData() + head.written,
                                      size_t(due - head.written));
            if (n < 0 && errno != EINTR) {
                m_txTimer.start(BlockedRetryMs);
                return;
            }
            if (n > 0)
                head.written += n;
        }
        if (head.written == head.bytes.size()) {
            m_queue.pop_front();
            continue;
        }
        if (head.written < due) {
            m_txTimer.start(BlockedRetryMs); // partial write: the buffer is full
            return;
        }
        // Sleep until the next byte is due, in slices that carry a few bytes, but never
        // past the last byte: the reply must end when the line would end it.
        const auto msUntil = [t](qint64 ns) { return int((ns - t + 999999) / 1000000); };
        if (!m_pacing) {
            m_txTimer.start(msUntil(head.startNs));
            return;
        }
        const int nextMs = msUntil(head.startNs + (head.written + 1) * ByteTimeNs);
        const int endMs = msUntil(head.startNs + head.bytes.size() * ByteTimeNs);
        m_txTimer.start(t < head.startNs ? nextMs
                                         : std::min(std::max(nextMs, PumpIntervalMs), endMs));
        return;
    }
}

} // namespace trv::sim
