#pragma once

#include <QByteArray>
#include <QString>

#include <deque>

// Every frame on the line with its time and the outcome of its exchange, kept for the
// last hour so a failure can be sent to support as it happened. Bounded in age and in
// count (at the wire's pace an hour is about 30 000 exchanges; the cap holds more).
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

    explicit TrafficLog(qint64 keepMs = DefaultKeepMs, int maxEntries = DefaultMaxEntries)
        : m_keepMs(keepMs), m_max(maxEntries) {}

    void sent(const QByteArray &frame, qint64 msecs);
    void received(const QByteArray &bytes, qint64 msecs);
    void outcome(const QString &text, qint64 msecs);

    const std::deque<Entry> &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }
    // "2026-12-13 10:20:30.123  TX  01 03 00 32 00 01 25 C5", one line per entry, local time.
    QByteArray text() const;
    static QByteArray line(const Entry &entry);

private:
    void add(Entry entry);

    qint64 m_keepMs;
    int m_max;
    std::deque<Entry> m_entries;
};

} // namespace trv
