#include "traffic_log.h"

#include <QDateTime>

namespace trv {

qint64 TrafficLog::cost(const Entry &entry) {
    return EntryOverhead + entry.bytes.size() + entry.text.size() * qint64(sizeof(QChar));
}

void TrafficLog::add(Entry entry) {
    if (m_max <= 0 || m_maxBytes <= 0)
        return;
    const qint64 oldest = entry.msecs - m_keepMs;
    m_bytes += cost(entry);
    m_entries.push_back(std::move(entry));
    while (!m_entries.empty() && (int(m_entries.size()) > m_max || m_bytes > m_maxBytes ||
                                  m_entries.front().msecs < oldest)) {
        m_bytes -= cost(m_entries.front());
        m_entries.pop_front();
    }
}

// A copy of its own: a slice shared with a port's read buffer would keep that whole
// buffer chunk alive for as long as the entry.
static QByteArray ownCopy(const QByteArray &bytes) {
    return QByteArray(bytes.constData(), bytes.size());
}

void TrafficLog::sent(const QByteArray &frame, qint64 msecs) {
    add({msecs, Kind::Sent, ownCopy(frame), {}});
}

void TrafficLog::received(const QByteArray &bytes, qint64 msecs) {
    add({msecs, Kind::Received, ownCopy(bytes), {}});
}

void TrafficLog::outcome(const QString &text, qint64 msecs) {
    add({msecs, Kind::Outcome, {}, text});
}

QByteArray TrafficLog::line(const Entry &e) {
    const QByteArray when = QDateTime::fromMSecsSinceEpoch(e.msecs)
                                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                .toLatin1();
    switch (e.kind) {
    case Kind::Sent:
        return when + "  TX  " + e.bytes.toHex(' ').toUpper();
    case Kind::Received:
        return when + "  RX  " + e.bytes.toHex(' ').toUpper();
    case Kind::Outcome:
        return when + "  ==  " + e.text.toUtf8();
    }
    return when;
}

QByteArray TrafficLog::text() const {
    QByteArray out;
    for (const Entry &e : m_entries)
        out += line(e) + '\n';
    return out;
}

} // namespace trv
