#include "event_log.h"

#include "files/time_stamp.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace trv::monitor {

namespace {

struct KindRow {
    EventKind kind;
    const char *key;
    BiText text;
};

constexpr KindRow KindRows[] = {
    {EventKind::AlarmOn, "alarm_on", {"Alarm", "报警"}},
    {EventKind::AlarmOff, "alarm_off", {"Cleared", "解除"}},
    {EventKind::StateChanged, "state", {"State", "状态"}},
    {EventKind::ModeChanged, "mode", {"Mode", "模式"}},
    {EventKind::Command, "command", {"Command", "命令"}},
    {EventKind::CommandNotSent, "command_not_sent", {"Command not sent", "命令未发送"}},
    {EventKind::LinkLost, "link_lost", {"No answer", "通讯中断"}},
    {EventKind::LinkBack, "link_back", {"Answering", "通讯恢复"}},
};

const KindRow &row(EventKind kind) {
    for (const KindRow &r : KindRows)
        if (r.kind == kind)
            return r;
    return KindRows[0];
}

QByteArray csvField(const QString &text) {
    QByteArray s = text.toUtf8();
    if (s.contains(',') || s.contains('"') || s.contains('\n'))
        s = '"' + s.replace("\"", "\"\"") + '"';
    return s;
}

} // namespace

QString eventKindKey(EventKind kind) {
    return QLatin1String(row(kind).key);
}

QString eventKindText(EventKind kind, Language lang) {
    return pick(row(kind).text, lang);
}

QString eventLine(const Event &event, Language lang) {
    static constexpr BiText ModuleText{"Module %1", "模块 %1"};
    QString line =
        event.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ");
    if (event.address > 0)
        line += pick(ModuleText, lang).arg(event.address) + QStringLiteral("  ");
    line += eventKindText(event.kind, lang);
    const QString what = event.text.trimmed().isEmpty() ? event.key : event.text.trimmed();
    if (!what.isEmpty())
        line += QStringLiteral("  ") + what;
    return line;
}

Event EventLog::add(Event event) {
    event.address = m_address;
    m_events.push_back(event);
    while (int(m_events.size()) > m_capacity)
        m_events.pop_front();
    return event;
}

void EventLog::clear() {
    m_events.clear();
}

std::vector<Event> EventLog::observe(const ReadingSnapshot &s) {
    std::vector<Event> out;
    const Reading &state = s.at(u"module_state");
    if (state.current) {
        const QString key = state.value.toString();
        if (m_stateKnown && key != m_state)
            out.push_back(add({s.time, EventKind::StateChanged, key, state.text}));
        m_state = key;
        m_stateKnown = true;
    }
    const Reading &mode = s.at(u"mode");
    if (mode.current) {
        const QString key = mode.value.toString();
        if (m_modeKnown && key != m_mode)
            out.push_back(add({s.time, EventKind::ModeChanged, key, mode.text}));
        m_mode = key;
        m_modeKnown = true;
    }
    if (mode.current) { // the status read of this tick was good
        QStringList now = s.alarmKeys(AlarmList::Shutdown) + s.alarmKeys(AlarmList::Warning);
        for (const QString &key : now)
            if (!m_alarms.contains(key))
                out.push_back(add({s.time, EventKind::AlarmOn, key, s.at(key).text}));
        for (const QString &key : std::as_const(m_alarms))
            if (!now.contains(key))
                out.push_back(add({s.time, EventKind::AlarmOff, key, s.at(key).text}));
        m_alarms = now;
        m_statusKnown = true;
    }
    return out;
}

Event EventLog::command(const QDateTime &time, const QString &name, const QString &text) {
    return add({time, EventKind::Command, name, text});
}

Event EventLog::commandNotSent(const QDateTime &time, const QString &name, const QString &text) {
    return add({time, EventKind::CommandNotSent, name, text});
}

std::vector<Event> EventLog::link(const QDateTime &time, bool answering) {
    std::vector<Event> out;
    const int up = answering ? 1 : 0;
    if (m_linkUp != up && !(m_linkUp == -1 && answering))
        out.push_back(add({time, answering ? EventKind::LinkBack : EventKind::LinkLost, {}, {}}));
    m_linkUp = up;
    return out;
}

QByteArray eventCsvHeader(bool withAddress) {
    return withAddress ? "time,address,kind,key,text" : "time,kind,key,text";
}

QByteArray eventCsvRow(const Event &e) {
    QByteArray row = rfc3339(e.time).toLatin1() + ',';
    if (e.address > 0)
        row += QByteArray::number(e.address) + ',';
    return row + eventKindKey(e.kind).toLatin1() + ',' + csvField(e.key) + ',' + csvField(e.text) +
           '\n';
}

QByteArray eventJson(const Event &e) {
    QJsonObject o{{QStringLiteral("time"), rfc3339(e.time)},
                  {QStringLiteral("kind"), eventKindKey(e.kind)},
                  {QStringLiteral("key"), e.key},
                  {QStringLiteral("text"), e.text}};
    if (e.address > 0)
        o.insert(QStringLiteral("address"), e.address);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray EventLog::csv() const {
    QByteArray out = eventCsvHeader(m_address > 0) + '\n';
    for (const Event &e : m_events)
        out += eventCsvRow(e);
    return out;
}

} // namespace trv::monitor
