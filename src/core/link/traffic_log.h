#pragma once

#include <QByteArray>
#include <QString>

#include <deque>

// Every frame on the line with its time and the outcome of its exchange, kept for the
// last hour so a failure can be sent to support as it happened. Bounded in age, in count
// and in bytes: polling once a second costs about 560 bytes a tick (two exchanges), so the
// 4 MiB cap holds about two hours and the hour comes first; a peer that floods the line
// cannot grow it past the cap. Entries hold copies of their bytes, never views into a
// port's buffers.
namespace trv {

class TrafficLog {
public:
    enum class Kind { Sent, Received, Outcome };
    struct Entry {
        qint64 msecs; // since the epoch
        Kind kind;
        QByteArray bytes; // the frame (Sent, Received)
        QString text;     // what the exchange came to (Outcome)
    };

    static constexpr qint64 DefaultKeepMs = 3600 * 1000;
    static constexpr int DefaultMaxEntries = 200000;
    static constexpr qint64 DefaultMaxBytes = 4 * 1024 * 1024;
    // What one entry costs beside its bytes and text (time, kind, the deque's share).
    static constexpr qint64 EntryOverhead = 64;

    explicit TrafficLog(qint64 keepMs = DefaultKeepMs, int maxEntries = DefaultMaxEntries,
                        qint64 maxBytes = DefaultMaxBytes)
        : m_keepMs(keepMs), m_max(maxEntries), m_maxBytes(maxBytes) {}
    // A log that keeps nothing (a command-line run without --trace).
    static TrafficLog none() { return TrafficLog(0, 0, 0); }

    void sent(const QByteArray &frame, qint64 msecs);
    void received(const QByteArray &bytes, qint64 msecs);
    void outcome(const QString &text, qint64 msecs);

    const std::deque<Entry> &entries() const { return m_entries; }
    void clear()
    {
        m_entries.clear();
        m_bytes = 0;
    }
    // What the kept entries cost, by the measure of the byte cap.
    qint64 bytes() const { return m_bytes; }
    // "2026-12-13 10:20:30.123  TX  01 03 00 32 00 01 25 C5", one line per entry, local time.
    QByteArray text() const;
    static QByteArray line(const Entry &entry);

private:
    void add(Entry entry);
    static qint64 cost(const Entry &entry);

    qint64 m_keepMs;
    int m_max;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    std::deque<Entry> m_entries;
};

} // namespace trv
