#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>

namespace trv::sim {

// 9600 baud, 8N2: start bit, 8 data bits, 2 stop bits = 11 bits, 1.1458 ms a byte.
constexpr qint64 ByteTimeNs = 11LL * 1000000000LL / 9600;

// The module's side of a line, whatever carries it: replies leave at the line rate,
// after the request's own wire time and the module's latency, so an exchange lasts
// what it lasts on a real line (a gateway passes the serial bytes on as they come).
class PacedLine : public QObject {
    Q_OBJECT
public:
    explicit PacedLine(QObject *parent = nullptr);

    void setPacing(bool on) { m_pacing = on; }
    void setLatencyMs(int ms) { m_latencyMs = ms; }

    // Queues a reply to a request completed at requestDoneNs (see now()).
    void send(const QByteArray &reply, qint64 requestDoneNs, int extraDelayMs);
    qint64 now() const { return m_clock.nsecsElapsed(); }
    // Nothing queued: every reply has left.
    bool idle() const { return m_queue.empty(); }

signals:
    void received(const QByteArray &bytes, qint64 atNs);

protected:
    virtual bool canSend() const = 0;
    // Writes what the carrier takes now: the count written, or -1 when it takes nothing.
    virtual qsizetype writeSome(const char *data, qsizetype size) = 0;
    // Every queued reply has left.
    virtual void drained() {}
    // A reply was handed to send(), whether the carrier could take it or not.
    virtual void replyQueued() {}
    // The carrier closed: what was queued is gone with it.
    void dropQueue();

private:
    struct Outgoing {
        QByteArray bytes;
        qint64 startNs;
        qsizetype written = 0;
    };

    void pump();

    bool m_pacing = true;
    int m_latencyMs = 2;
    QElapsedTimer m_clock;
    QTimer m_txTimer;
    std::deque<Outgoing> m_queue;
    qint64 m_lineFreeNs = 0; // when the last queued byte has left
};

} // namespace trv::sim
