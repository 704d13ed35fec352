#include "tcp_transport.h"

#include "serial_link.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QTimer>

#include <mutex>
#include <thread>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace trv {
namespace {

// What Qt may read ahead of the link: a peer that streams is held at this much while the
// link takes and drops what exceeds one reply.
constexpr qint64 ReadBufferBytes = 4096;

// A name lookup on a thread of its own that nobody waits for: one that hangs past the
// connect time-out is left behind, and the program still ends at once (a lookup in Qt's
// pool would be waited for at exit).
struct Lookup {
    std::mutex lock;
    bool done = false;
    QList<QHostAddress> addresses;
};

std::shared_ptr<Lookup> startLookup(const QString &host)
{
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host] {
        const QHostInfo info = QHostInfo::fromName(host);
        std::lock_guard<std::mutex> guard(lookup->lock);
        lookup->addresses = info.addresses();
        lookup->done = true;
    }).detach();
    return lookup;
}

} // namespace

TcpTransport::TcpTransport(QObject *parent) : Transport(parent)
{
    m_socket.setReadBufferSize(ReadBufferBytes);
    connect(&m_socket, &QIODevice::readyRead, this, &Transport::readyRead);
    connect(&m_socket, &QAbstractSocket::disconnected, this, &TcpTransport::onDisconnected);
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, [this] {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            onDisconnected();
    });
}

TcpTransport::~TcpTransport()
{
    m_socket.blockSignals(true);
    m_socket.abort();
}

void TcpTransport::cancel() { emit cancelRequested(); }

PortState TcpTransport::open(const TcpTarget &target, int timeoutMs, Failure *error)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QString where = QStringLiteral("%1:%2").arg(target.host).arg(target.port);
    const QString noAnswerSeconds = QString::number(timeoutMs / 1000);
    bool cancelled = false;

    // The lookup and the connect wait like an exchange: the window stays alive, cancel()
    // ends them.
    auto waitUntil = [&](const std::function<bool()> &done) {
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done() || deadline.hasExpired())
                loop.quit();
        });
        connect(this, &TcpTransport::cancelRequested, &loop, [&] {
            cancelled = true;
            loop.quit();
        });
        connect(&m_socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
        connect(&m_socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        poll.start(10);
        if (!done() && !deadline.hasExpired())
            loop.exec();
    };

    QHostAddress address;
    if (!address.setAddress(target.host)) {
        const auto lookup = startLookup(target.host);
        auto finished = [&] {
            std::lock_guard<std::mutex> guard(lookup->lock);
            return lookup->done;
        };
        waitUntil(finished);
        if (cancelled) {
            *error = {FailureCode::TcpAborted, {where}};
            return PortState::Unreachable;
        }
        if (!finished()) {
            *error = {FailureCode::TcpNoAnswer, {where, noAnswerSeconds}};
            return PortState::Unreachable;
        }
        std::lock_guard<std::mutex> guard(lookup->lock);
        if (lookup->addresses.isEmpty()) {
            *error = {FailureCode::TcpHostNotFound, {target.host}};
            return PortState::Unreachable;
        }
        address = lookup->addresses.first();
    }

    QElapsedTimer handshake;
    handshake.start();
    m_socket.abort();
    m_socket.connectToHost(address, target.port);
    waitUntil([this] {
        return m_socket.state() == QAbstractSocket::ConnectedState ||
               m_socket.state() == QAbstractSocket::UnconnectedState;
    });
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        if (cancelled)
            *error = {FailureCode::TcpAborted, {where}};
        else if (m_socket.error() == QAbstractSocket::ConnectionRefusedError)
            *error = {FailureCode::TcpRefused, {where}};
        else if (m_socket.state() != QAbstractSocket::UnconnectedState)
            *error = {FailureCode::TcpNoAnswer, {where, noAnswerSeconds}};
        else
            *error = {FailureCode::TcpOther, {where, m_socket.errorString()}};
        m_socket.blockSignals(true);
        m_socket.abort();
        m_socket.blockSignals(false);
        return PortState::Unreachable;
    }
    m_connectMs = int(handshake.elapsed());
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
    m_open = true;
    return PortState::Usable;
}

bool TcpTransport::isOpen() const
{
    return m_open && m_socket.state() == QAbstractSocket::ConnectedState;
}

void TcpTransport::close()
{
    if (!m_open)
        return;
    m_open = false;
    emit closing();
    m_socket.blockSignals(true);
    m_socket.abort();
    m_socket.blockSignals(false);
}

void TcpTransport::onDisconnected()
{
    if (!m_open)
        return;
    qCWarning(lcLink) << "connection lost:" << m_socket.peerName() << m_socket.errorString();
    m_open = false;
    emit closing();
    m_socket.blockSignals(true);
    m_socket.abort();
    m_socket.blockSignals(false);
    emit lost();
}

bool TcpTransport::send(const QByteArray &frame)
{
    if (!isOpen() || m_socket.write(frame) != frame.size())
        return false;
    m_socket.flush();
    return true;
}

QByteArray TcpTransport::take(qint64 max)
{
    const QByteArray bytes = m_socket.read(qMin(max, m_socket.bytesAvailable()));
    return QByteArray(bytes.constData(), bytes.size());
}

qint64 TcpTransport::discardInput()
{
    return m_socket.skip(m_socket.bytesAvailable());
}

} // namespace trv
