/*
 * Gives a virtual module its serial end. open() creates a pseudo-terminal pair, sets the slave to
 * raw 9600 baud with two stop bits, makes the master non-blocking and publishes the slave's path
 * as a symbolic link. A socket notifier on the master passes each batch of client bytes to
 * received() with its arrival time, while PacedLine pushes replies back through writeSome().
 * close() undoes open() in a fixed order, and the destructor and a failed open call it, so it must
 * cope with a half-built port.
 */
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

constexpr int ReadRetryMs = 100;

// Reads errno at the moment of the call, so each caller formats the message before ::close() or
// any other call can change errno.
QString errnoText(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

// Gives an empty string when the path is missing or is not a link; readlink() adds no terminating
// NUL, so the length n bounds the name.
QString readLink(const QByteArray &path)
{
    char target[4096];
    const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(target, int(n)));
}

} // namespace

PtyPort::PtyPort(QString linkPath, QObject *parent)
    : PacedLine(parent), m_linkPath(std::move(linkPath))
{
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
    // The slave can be opened only after grantpt() and unlockpt(); on failure the master is closed
    // here because no member owns it yet.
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
        // CSTOPB gives the two stop bits of 8N2, matching the 11-bit byte time used for pacing;
        // CLOCAL ignores the modem control lines.
        tio.c_cflag |= CSTOPB | CLOCAL | CREAD;
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    // From here close() can release both descriptors, which is why a failed publishLink() calls
    // it.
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
    // lstat() examines the link itself and not its target, so a dangling link from an earlier run
    // still counts as stale; a missing path passes.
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
    // The queue goes first so no pending reply is written after the master closes, and the
    // notifier is deleted before the descriptor it watches.
    dropQueue();
    m_readRetry.stop();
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
    // The master is non-blocking, so this drains everything waiting and emits it as one chunk with
    // one timestamp.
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

qsizetype PtyPort::writeSome(const char *data, qsizetype size)
{
    ssize_t n;
    do {
        // A full buffer gives -1 with EAGAIN, which pump() retries after a short wait; a short
        // count is returned as it is.
        n = ::write(m_master, data, size_t(size));
    } while (n < 0 && errno == EINTR);
    return n;
}

} // namespace trv::sim
