#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

class QSocketNotifier;

namespace trv::sim {

// 9600 baud, 8N2: start bit, 8 data bits, 2 stop bits = 11 bits, 1.1458 ms a byte.
constexpr qint64 ByteTimeNs = 11LL * 1000000000LL / 9600;

// The module's end of the serial line: a pseudo-terminal whose slave is published
// as a symbolic link. Replies leave at the line rate, after the request's own wire
// time and the module's latency, so an exchange lasts what it lasts on a real line.
class PtyPort : public QObject {
    Q_OBJECT
public:
    explicit PtyPort(QString linkPath, QObject *parent = nullptr);
    ~PtyPort() override;

    // Creates the pseudo-terminal and the link (a stale link is replaced; any other
    // file at the path is left alone and the open fails).
    bool open(QString *error);
    // Closes the pseudo-terminal and removes the link, as an unplugged adapter.
    void close();
    bool isOpen() const { return m_master >= 0; }

    QString linkPath() const { return m_linkPath; }
    QString slaveName() const { return m_slaveName; }

    void setPacing(bool on) { m_pacing = on; }
    void setLatencyMs(int ms) { m_latencyMs = ms; }

    // Queues a reply to a request completed at requestDoneNs (see now()).
    void send(const QByteArray &reply, qint64 requestDoneNs, int extraDelayMs);
    qint64 now() const { return m_clock.nsecsElapsed(); }

signals:
    void received(const QByteArray &bytes, qint64 atNs);

private:
    struct Outgoing {
        QByteArray bytes;
        qint64 startNs;
        qsizetype written = 0;
    };

    bool publishLink(QString *error);
    void removeLink();
    void readAvailable();
    void pump();

    QString m_linkPath;
    QString m_slaveName;
    int m_master = -1;
    // Held open and never read: without it the master reports hang-up each time the
    // client closes the port, and the notifier would fire without end.
    int m_slave = -1;
    QSocketNotifier *m_notifier = nullptr;
    bool m_pacing = true;
    int m_latencyMs = 2;
    QElapsedTimer m_clock;
    QTimer m_txTimer;
    QTimer m_readRetry;
    std::deque<Outgoing> m_queue;
    qint64 m_lineFreeNs = 0; // when the last queued byte has left
};

} // namespace trv::sim
