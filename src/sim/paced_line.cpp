#include "paced_line.h"

namespace trv::sim {
namespace {

// While a reply is on the line the timer wakes this often and writes what is due:
// three or four bytes a tick at 9600 baud.
constexpr int PumpIntervalMs = 4;
// A write the carrier refused (its buffer full) is tried again after this.
constexpr int BlockedRetryMs = 5;
constexpr qint64 TimerSlackNs = 500000;

} // namespace

PacedLine::PacedLine(QObject *parent) : QObject(parent)
{
    m_clock.start();
    m_txTimer.setSingleShot(true);
    m_txTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_txTimer, &QTimer::timeout, this, &PacedLine::pump);
}

void PacedLine::dropQueue()
{
    m_txTimer.stop();
    m_queue.clear();
    m_lineFreeNs = 0;
}

void PacedLine::send(const QByteArray &reply, qint64 requestDoneNs, int extraDelayMs)
{
    if (!canSend() || reply.isEmpty()) {
        replyQueued();
        return;
    }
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
    replyQueued();
}

void PacedLine::pump()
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
            const qsizetype n =
                writeSome(head.bytes.constData() + head.written, due - head.written);
            if (n < 0) {
                m_txTimer.start(BlockedRetryMs);
                return;
            }
            head.written += n;
        }
        if (head.written == head.bytes.size()) {
            m_queue.pop_front();
            if (m_queue.empty())
                drained(); // may close the carrier and drop the queue: nothing follows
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
