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
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

// mosquitto_sub on a topic filter, collecting "topic payload" lines as they come.
class Subscriber {
public:
    explicit Subscriber(int port, QString filter = QStringLiteral("#"));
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
