#include "traffic_log.h"

#include <QDateTime>

namespace trv {

void TrafficLog::add(Entry entry) {
    const qint64 oldest = entry.msecs - m_keepMs;
    m_entries.push_back(std::move(entry));
    while (!m_entries.empty() &&
           (int(m_entries.size()) > m_max || m_entries.front().msecs < oldest))
        m_entries.pop_front();
}

void TrafficLog::sent(const QByteArray &frame, qint64 msecs) {
    add({msecs, Kind::Sent, frame, {}});
}

void TrafficLog::received(const QByteArray &bytes, qint64 msecs) {
    add({msecs, Kind::Received, bytes, {}});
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
