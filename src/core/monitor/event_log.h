#pragma once

#include "reading_schema.h"

#include <QDateTime>
#include <QString>

#include <deque>
#include <vector>

// What happened while the module was watched: alarms appearing and clearing, state and
// mode changes, commands sent, the link lost and back. Bounded, oldest dropped first.
namespace trv::monitor {

enum class EventKind {
    AlarmOn,
    AlarmOff,
    StateChanged,
    ModeChanged,
    Command,        // a command went out to the module
    CommandNotSent, // a command left its slot unsent: cancelled, or no answer in time
    LinkLost,
    LinkBack,
};

struct Event {
    QDateTime time;
    EventKind kind;
    QString key;  // alarm key, new state or mode key, command name; empty for the link
    QString text; // what the module said, in the chosen language (alarm or state text)
    int address = 0; // the module's, on a line watched for several; 0: not named
};

// "alarm_on", "alarm_off", "state", "mode", "command", "command_not_sent", "link_lost",
// "link_back".
QString eventKindKey(EventKind kind);
// The kind as a person reads it, in the chosen language.
QString eventKindText(EventKind kind, Language lang);
// "2026-12-13 10:20:30  Alarm  Over speed"; with an address "2026-12-13 10:20:30  Module 2
// Alarm  Over speed".
QString eventLine(const Event &event, Language lang);
// The header row of eventCsvRow(): time,kind,key,text, or time,address,kind,key,text for
// events that name their module.
QByteArray eventCsvHeader(bool withAddress);
// One row of EventLog::csv(), with its line end; the address column only for an event that
// names its module.
QByteArray eventCsvRow(const Event &event);
// {"time", "kind", "key", "text"} on one line, without a line end; "address" too for an
// event that names its module.
QByteArray eventJson(const Event &event);

class EventLog {
public:
    static constexpr int DefaultCapacity = 10000;
    explicit EventLog(int capacity = DefaultCapacity) : m_capacity(capacity) {}
    // Every event recorded from now on names this module (0: none, one module watched).
    void setModuleAddress(int address) { m_address = address; }

    // Compares a tick's snapshot with what was known and records the differences; returns
    // the events it added, oldest first. Readings that are not current change nothing, and
    // the first current value of a reading is a start, not a change (alarms already set are
    // recorded as appearing).
    std::vector<Event> observe(const ReadingSnapshot &snapshot);
    // name is the command's key ("start"), text its caption in the chosen language; time
    // when it went out.
    Event command(const QDateTime &time, const QString &name, const QString &text = {});
    Event commandNotSent(const QDateTime &time, const QString &name, const QString &text = {});
    // Records a change of the link only; repeated losses are one event.
    std::vector<Event> link(const QDateTime &time, bool answering);

    const std::deque<Event> &events() const { return m_events; }
    void clear();
    // time,kind,key,text (with address when the log names its module) and a header row.
    QByteArray csv() const;

private:
    Event add(Event event);

    int m_capacity;
    int m_address = 0;
    std::deque<Event> m_events;
    QStringList m_alarms; // set at the last current status read
    QString m_state;
    QString m_mode;
    bool m_stateKnown = false;
    bool m_modeKnown = false;
    bool m_statusKnown = false;
    int m_linkUp = -1; // unknown until the first report
};

} // namespace trv::monitor
