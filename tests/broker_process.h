#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace trv::test {

// A private mosquitto broker on a free loopback port, for the MQTT tests. available() is
// false when the mosquitto program is not installed: such tests skip.
class BrokerProcess {
public:
    BrokerProcess();
    ~BrokerProcess();

    static bool available();
    // users: "name:password" pairs; when given, anonymous clients are refused.
    bool start(const QStringList &users = {});
    void stop();
    int port() const { return m_port; }
    // Before start(): listen on this port instead of a free one.
    void setPort(int port) { m_port = port; }
    // Before start(): configuration put before and after the broker's own (a listener of
    // its own, a bridge); persistent: keeps its database in its folder across a restart.
    void setConfig(const QByteArray &head, const QByteArray &tail) {
        m_head = head;
        m_tail = tail;
    }
    void setPersistent(bool persistent) { m_persistent = persistent; }
    QString folder() const { return m_dir.path(); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QByteArray m_head;
    QByteArray m_tail;
    bool m_persistent = false;
};

// mosquitto_sub on a topic filter, collecting "topic payload" lines as they come.
class Subscriber {
public:
    explicit Subscriber(int port, QString filter = QStringLiteral("#"));
    // Before start(): a session the broker keeps under this client id while the subscriber
    // is away (clean session off), so nothing sent meanwhile is lost to it.
    void setSession(const QString &clientId) { m_clientId = clientId; }
    ~Subscriber();
    bool start();
    // Lines received so far (reads what has arrived without waiting).
    QStringList lines();
    // Waits until a line (from line number from on) satisfies pred; true when one did.
    template <typename Pred> bool waitFor(Pred pred, int timeoutMs = 10000, qsizetype from = 0);
    // The payloads of one topic, in order.
    QStringList payloads(const QString &topic);

private:
    bool pump(int waitMs);

    int m_port;
    QString m_filter;
    QString m_clientId;
    QProcess m_process;
    QStringList m_lines;
};

// A free TCP port on 127.0.0.1 at the time of asking.
int freeLoopbackPort();

template <typename Pred> bool Subscriber::waitFor(Pred pred, int timeoutMs, qsizetype from) {
    QDeadlineTimer deadline(timeoutMs);
    qsizetype checked = from;
    for (;;) {
        for (; checked < m_lines.size(); ++checked) {
            if (pred(m_lines.at(checked)))
                return true;
        }
        if (deadline.hasExpired() || !pump(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    }
}

} // namespace trv::test
