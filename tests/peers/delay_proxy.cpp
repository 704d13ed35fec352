#include "delay_proxy.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>

namespace trv::test {

// What a socket keeps unread before it stops taking from the system: the hold limit then
// stops the sender through TCP's own window.
constexpr qint64 SocketBufferBytes = 64 * 1024;

// One connection: the client's socket, the one to the target, and a leg each way.
class DelayProxy::Pair : public QObject {
public:
    Pair(QTcpSocket *client, DelayProxy *proxy)
        : QObject(proxy), m_proxy(proxy), m_client(client), m_upstream(new QTcpSocket(this)),
          m_up(client, m_upstream), m_down(m_upstream, client) {
        ++proxy->m_open;
        m_clock.start();
        client->setParent(this);
        for (QTcpSocket *s : {m_client, m_upstream}) {
            s->setReadBufferSize(SocketBufferBytes);
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        }
        for (Leg *leg : {&m_up, &m_down}) {
            leg->timer.setSingleShot(true);
            leg->timer.setTimerType(Qt::PreciseTimer);
            connect(&leg->timer, &QTimer::timeout, this, [this, leg] { release(*leg); });
            connect(leg->from, &QIODevice::readyRead, this, [this, leg] { take(*leg); });
            connect(leg->to, &QIODevice::bytesWritten, this, [this, leg] { release(*leg); });
            connect(leg->from, &QAbstractSocket::disconnected, this,
                    [this, leg] { fromClosed(*leg); });
        }
        connect(m_upstream, &QAbstractSocket::connected, this, [this] {
            m_targetReached = true;
            release(m_up);
        });
        connect(m_upstream, &QAbstractSocket::errorOccurred, this, [this] {
            if (!m_targetReached && m_upstream->state() == QAbstractSocket::UnconnectedState) {
                // The target refused or cannot be reached: the client learns it as a close.
                m_client->abort();
                deleteLater();
            }
        });
        m_upstream->connectToHost(proxy->m_host, proxy->m_targetPort);
        take(m_up); // bytes that came with the connection
    }

    ~Pair() override { --m_proxy->m_open; }

private:
    struct Held {
        QByteArray bytes;
        qint64 dueNs;
    };
    struct Leg {
        Leg(QTcpSocket *f, QTcpSocket *t) : from(f), to(t) {}
        QTcpSocket *from;
        QTcpSocket *to;
        std::deque<Held> held;
        qint64 heldBytes = 0;
        QTimer timer;
        bool fromClosed = false;
    };

    // Half the round trip each way; the odd millisecond on the way back.
    qint64 delayNs(const Leg &leg) const {
        const int rt = m_proxy->m_roundTripMs;
        const int ms = &leg == &m_up ? rt / 2 : rt - rt / 2;
        return qint64(ms) * 1000000;
    }

    void take(Leg &leg, bool all = false) {
        const qint64 room = all ? leg.from->bytesAvailable() : HoldLimit - leg.heldBytes;
        if (room <= 0 || leg.from->bytesAvailable() == 0)
            return;
        const QByteArray bytes = leg.from->read(room);
        if (bytes.isEmpty())
            return;
        leg.heldBytes += bytes.size();
        leg.held.push_back({bytes, m_clock.nsecsElapsed() + delayNs(leg)});
        if (!leg.timer.isActive())
            release(leg);
    }

    void release(Leg &leg) {
        const qint64 now = m_clock.nsecsElapsed();
        const bool sinkReady = leg.to->state() == QAbstractSocket::ConnectedState;
        while (sinkReady && !leg.held.empty() && leg.held.front().dueNs <= now &&
               leg.to->bytesToWrite() < HoldLimit) {
            const Held &h = leg.held.front();
            leg.to->write(h.bytes);
            leg.heldBytes -= h.bytes.size();
            leg.held.pop_front();
        }
        if (!leg.fromClosed)
            take(leg); // room again: what waited in the socket
        if (leg.held.empty()) {
            if (leg.fromClosed && leg.to->state() == QAbstractSocket::ConnectedState)
                leg.to->disconnectFromHost(); // after what it still has to write
            finishIfDone();
            return;
        }
        // Not due yet: wake when it is. Due but the sink is not ready: its connected or
        // bytesWritten signal comes back here.
        const qint64 wait = leg.held.front().dueNs - now;
        if (wait > 0)
            leg.timer.start(int((wait + 999999) / 1000000));
    }

    void fromClosed(Leg &leg) {
        if (leg.fromClosed)
            return;
        leg.fromClosed = true;
        take(leg, true); // what arrived before the close still goes
        // Nothing can reach the side that left.
        Leg &back = &leg == &m_up ? m_down : m_up;
        back.held.clear();
        back.heldBytes = 0;
        back.timer.stop();
        if (!leg.timer.isActive())
            release(leg);
        finishIfDone();
    }

    // Both sides closed: a socket still writing its last bytes is not cut short.
    void finishIfDone() {
        if (m_client->state() == QAbstractSocket::UnconnectedState &&
            m_upstream->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
    }

    DelayProxy *m_proxy;
    QElapsedTimer m_clock;
    QTcpSocket *m_client;
    QTcpSocket *m_upstream;
    Leg m_up;   // client -> target
    Leg m_down; // target -> client
    bool m_targetReached = false;
};

DelayProxy::DelayProxy(QString targetHost, quint16 targetPort, int roundTripMs, QObject *parent)
    : QObject(parent), m_host(std::move(targetHost)), m_targetPort(targetPort),
      m_roundTripMs(roundTripMs) {
    connect(&m_server, &QTcpServer::newConnection, this, &DelayProxy::accept);
}

DelayProxy::~DelayProxy() {
    m_server.close();
    qDeleteAll(children()); // the connections, while the counts they keep are still here
}

bool DelayProxy::listen(quint16 port, QString *error) {
    // Loopback only: a test tool, not a service for the network.
    if (m_server.listen(QHostAddress::LocalHost, port))
        return true;
    if (error)
        *error = m_server.errorString();
    return false;
}

void DelayProxy::accept() {
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        ++m_connections;
        new Pair(client, this);
    }
}

} // namespace trv::test
