#pragma once

#include "monitor_texts.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QAnyStringView>
#include <QVariant>

#include <span>
#include <vector>

// Every live reading under a stable key, with its unit and meaning. Labels, the
// command-line formats, the recorder and the publishers all read snapshots built from
// this one table, so no two of them decode a register on their own.
namespace trv::monitor {

enum class ReadingKind {
    Number, // a measured or counted value
    Text,   // a value that is not a number (date, time, state)
    Flag,   // one status bit: an input, an output or a lamp
    Alarm,  // one alarm bit; its text is the alarm's text
};

enum class ReadingSource { Measurement, Status };

struct ReadingDef {
    const char *key;  // stable English snake_case
    const char *unit; // "" when the value has none
    ReadingKind kind;
    ReadingSource source;
    const char *meaning; // one line for the README and --help
};

// In the order of the columns of the CSV and the members of the JSON.
std::span<const ReadingDef> readingSchema();
// time, address and link: what every line carries before the readings (kind and source
// mean nothing for them).
std::span<const ReadingDef> lineKeys();
// Every value module_state and mode take (besides empty), in the module's order.
std::span<const char *const> moduleStateKeys();
std::span<const char *const> modeKeys();
// The values a text reading (or the line's "link") can take, "" included where the module
// may leave it empty; empty for a free text such as a date.
QStringList readingValues(QAnyStringView key);
// The alarm keys of one list (shutdowns or warnings), in table order.
QStringList alarmKeysOf(AlarmList list);
// The key of the alarm on status bit bitNo; empty for a bit that carries none.
QLatin1String alarmKeyOfBit(int bitNo);
// Index of key in readingSchema(), -1 when unknown.
int readingIndex(QAnyStringView key);
// A reading's short name in lang ("Module state", "Run time"), for a dashboard that shows it
// beside the module's name; empty for a key not in the schema.
QString readingName(QAnyStringView key, Language lang);

struct Reading {
    QVariant value;     // double, qlonglong, bool or QString as decoded
    QString text;       // the display text, in the snapshot's language
    bool current = false; // read at this tick; otherwise value and text are the last known
};

// The readings of one polling tick.
struct ReadingSnapshot {
    QDateTime time;
    int address = 0; // the module's address (1..254): on a shared line, whose readings these are
    QString link; // "answering", "no_answer", "not_open" or "port_lost"
    std::vector<Reading> readings; // indexed like readingSchema()

    // The module answered at this tick's reads.
    bool answering() const { return link == QLatin1String("answering"); }
    const Reading &at(QAnyStringView key) const;
    // Alarms set at this tick, in table order; empty when the status read failed.
    QStringList alarmKeys(AlarmList list) const;
};

// Builds snapshots tick by tick. A reading keeps its last value between good reads but
// is current only at a tick whose read carried it.
class ReadingDecoder {
public:
    ReadingDecoder();
    void setLanguage(Language lang) { m_lang = lang; }
    // The port was (re)opened: nothing is current and nothing is known yet.
    void reset();
    // measurement/status: the replies of this tick's reads, nullptr for a read that failed
    // or was not made.
    ReadingSnapshot decode(const QDateTime &time, const QString &link,
                           const QByteArray *measurement, const QByteArray *status);
    const ReadingSnapshot &last() const { return m_last; }

private:
    void decodeMeasurement(const QByteArray &reply);
    void decodeStatus(const QByteArray &reply);
    void set(int index, const QVariant &value, const QString &text);

    Language m_lang = Language::English;
    ReadingSnapshot m_last;
};

// One JSON object on one line: "time" (RFC 3339 with milliseconds), "address", "link", every
// reading that is not an alarm (null when not current), and "shutdowns" / "warnings"
// as lists of {key, text} (null when the status read failed).
QByteArray snapshotJson(const ReadingSnapshot &snapshot);

// CSV: time, address, link, then every reading; booleans as 0/1, empty when not current.
QByteArray csvHeader();
QByteArray snapshotCsv(const ReadingSnapshot &snapshot);

// The table of keys, units and meanings, as documented in the README.
QString schemaMarkdown();

} // namespace trv::monitor
