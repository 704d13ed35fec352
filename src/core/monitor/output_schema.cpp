#include "output_schema.h"

#include "event_log.h"
#include "reading_schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace trv::monitor {

namespace {

// A member of an event or record line. type: JSON Schema types joined by '|'; values: the
// only values, joined by '|' (empty: any).
struct OutputField {
    const char *key;
    const char *type;
    bool required;
    const char *meaning;
    const char *values = "";
};

// As eventJson() writes them; the schema tests compare these keys with real lines.
constexpr OutputField EventFields[] = {
    {"time", "string", true, "when it happened, RFC 3339 with milliseconds"},
    {"address", "integer", false,
     "the module's address (1..254), on a line watched for several modules"},
    {"kind", "string", true, "what happened", ""}, // values from eventKindKey()
    {"key", "string", true,
     "the alarm key, the new state or mode key, or the command's name; empty for the link"},
    {"text", "string", true, "what the module said, in the chosen language"},
};

// As productionRecordLine() writes them.
constexpr OutputField RecordFields[] = {
    {"time", "string", true, "when the write started, RFC 3339 with milliseconds"},
    {"port", "string", true, "the port the unit was written through"},
    {"address", "integer", true, "the module's address"},
    {"module_version", "string|null", true,
     "the module's software version as read (\"2.0\"); null when it was not read"},
    {"file", "string", true, "the configuration file written (\"-\": standard input)"},
    {"sha256", "string", true, "SHA-256 of the file's bytes, hex; empty when it was not read"},
    {"mode", "string", true, "how the file was written", "full|changed-only"},
    {"registers_written", "integer", true, "registers the module took"},
    {"verification", "string", true,
     "the read-back (partial-match: an older module, which holds fewer registers)",
     "match|partial-match|mismatch|read-failed|not-requested"},
    {"mismatches", "array", true, "the differing parameters, in English"},
    {"mismatch_parameters", "array", true,
     "the numbers of the differing parameters, in the order of mismatches"},
    {"result", "string", true,
     "whether the unit got the file (interrupted: a signal stopped the write)",
     "ok|failed|interrupted"},
    {"error", "string", false, "why the unit failed"},
    {"duration_s", "number", true, "seconds the command took, to the millisecond"},
};

QJsonValue typeOf(const char *types) {
    const QStringList list = QString::fromLatin1(types).split(u'|');
    return list.size() == 1 ? QJsonValue(list.first())
                            : QJsonValue(QJsonArray::fromStringList(list));
}

QJsonObject fieldsObject(std::span<const OutputField> fields, const QStringList &eventKinds) {
    QJsonObject properties;
    QJsonArray required;
    for (const OutputField &f : fields) {
        QJsonObject p{{QStringLiteral("type"), typeOf(f.type)},
                      {QStringLiteral("description"), QString::fromUtf8(f.meaning)}};
        QStringList values;
        if (*f.values)
            values = QString::fromLatin1(f.values).split(u'|');
        else if (QLatin1String(f.key) == QLatin1String("kind"))
            values = eventKinds;
        if (!values.isEmpty())
            p.insert(QStringLiteral("enum"), QJsonArray::fromStringList(values));
        if (QLatin1String(f.type) == QLatin1String("array"))
            p.insert(QStringLiteral("items"),
                     QJsonObject{{QStringLiteral("type"),
                                  QLatin1String(f.key) == QLatin1String("mismatch_parameters")
                                      ? "integer"
                                      : "string"}});
        if (QLatin1String(f.key) == QLatin1String("address"))
            p.insert(QStringLiteral("minimum"), 1), p.insert(QStringLiteral("maximum"), 254);
        properties.insert(QLatin1String(f.key), p);
        if (f.required)
            required.append(QLatin1String(f.key));
    }
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("required"), required},
            {QStringLiteral("additionalProperties"), false}};
}

QStringList eventKinds() {
    QStringList out;
    for (EventKind k :
         {EventKind::AlarmOn, EventKind::AlarmOff, EventKind::StateChanged, EventKind::ModeChanged,
          EventKind::Command, EventKind::CommandNotSent, EventKind::LinkLost, EventKind::LinkBack})
        out << eventKindKey(k);
    return out;
}

QString withUnit(const ReadingDef &d) {
    const QString meaning = QString::fromUtf8(d.meaning);
    return *d.unit ? meaning + QStringLiteral(" [") + QString::fromUtf8(d.unit) + u']' : meaning;
}

QJsonObject readingProperty(const ReadingDef &d, bool nullable) {
    const char *type = "string";
    if (d.kind == ReadingKind::Number)
        type = QLatin1String(d.key) == QLatin1String("address") ? "integer" : "number";
    else if (d.kind == ReadingKind::Flag)
        type = "boolean";
    QJsonObject p{{QStringLiteral("description"), withUnit(d)}};
    p.insert(QStringLiteral("type"),
             nullable ? QJsonValue(QJsonArray{QLatin1String(type), QStringLiteral("null")})
                      : QJsonValue(QLatin1String(type)));
    if (*d.unit)
        p.insert(QStringLiteral("x-unit"), QString::fromUtf8(d.unit));
    QStringList values = readingValues(QLatin1String(d.key));
    if (!values.isEmpty()) {
        QJsonArray e = QJsonArray::fromStringList(values);
        if (nullable)
            e.append(QJsonValue::Null);
        p.insert(QStringLiteral("enum"), e);
    }
    return p;
}

QJsonObject alarmList(AlarmList list, const char *what) {
    const QJsonObject alarm{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("key"),
              QJsonObject{{QStringLiteral("enum"), QJsonArray::fromStringList(alarmKeysOf(list))}}},
             {QStringLiteral("text"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                          {QStringLiteral("description"),
                           QStringLiteral("the alarm's text, in the chosen language")}}}}},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("key"), QStringLiteral("text")}},
        {QStringLiteral("additionalProperties"), false}};
    return {{QStringLiteral("type"), QJsonArray{QStringLiteral("array"), QStringLiteral("null")}},
            {QStringLiteral("description"),
             QString::fromLatin1(what) +
                 QStringLiteral(" set at this tick; null when the status read failed")},
            {QStringLiteral("items"), alarm}};
}

QJsonObject readingObject() {
    QJsonObject properties;
    QJsonArray required;
    QJsonArray columns;
    for (const ReadingDef &d : lineKeys()) {
        properties.insert(QLatin1String(d.key), readingProperty(d, false));
        required.append(QLatin1String(d.key));
        columns.append(QLatin1String(d.key));
    }
    for (const ReadingDef &d : readingSchema()) {
        columns.append(QLatin1String(d.key));
        if (d.kind == ReadingKind::Alarm)
            continue; // JSON carries the alarms as the two lists
        properties.insert(QLatin1String(d.key), readingProperty(d, true));
        required.append(QLatin1String(d.key));
    }
    properties.insert(QStringLiteral("shutdowns"), alarmList(AlarmList::Shutdown, "shutdowns"));
    properties.insert(QStringLiteral("warnings"), alarmList(AlarmList::Warning, "warnings"));
    required << QStringLiteral("shutdowns") << QStringLiteral("warnings");
    return {{QStringLiteral("description"),
             QStringLiteral("The readings of one polling tick: a line of monitor --format json and "
                            "the MQTT topic PREFIX/state. A reading not read at the tick is null. "
                            "monitor --format csv and the window's recording have the columns "
                            "x-csv-columns, alarms as columns, booleans 1/0, null empty.")},
            {QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("required"), required},
            {QStringLiteral("additionalProperties"), false},
            {QStringLiteral("x-csv-columns"), columns}};
}

QString fieldTable(const char *heading, std::span<const OutputField> fields) {
    QString out =
        QStringLiteral("| %1 | type | meaning |\n|---|---|---|\n").arg(QLatin1String(heading));
    for (const OutputField &f : fields) {
        QString meaning = QString::fromUtf8(f.meaning);
        QStringList values = *f.values ? QString::fromLatin1(f.values).split(u'|') : QStringList();
        if (QLatin1String(f.key) == QLatin1String("kind"))
            values = eventKinds();
        if (!values.isEmpty())
            meaning += QStringLiteral(", one of `") + values.join(QStringLiteral("`, `")) + u'`';
        if (!f.required)
            meaning += QStringLiteral(" (only when set)");
        out += QStringLiteral("| `%1` | %2 | %3 |\n")
                   .arg(QLatin1String(f.key), QString::fromLatin1(f.type).replace(u'|', u' '),
                        meaning);
    }
    return out;
}

} // namespace

QByteArray outputSchemaJson() {
    QJsonObject events = fieldsObject(EventFields, eventKinds());
    events.insert(QStringLiteral("description"),
                  QStringLiteral("What happened while the module was watched: a line of monitor "
                                 "--events --format json and the MQTT topic PREFIX/event. "
                                 "monitor --events --format csv has the columns "
                                 "time,address,kind,key,text."));
    QJsonObject record = fieldsObject(RecordFields, {});
    record.insert(QStringLiteral("description"),
                  QStringLiteral("One unit written by write-config --record FILE: a line of "
                                 "FILE, also when the write failed."));
    const QJsonObject defs{{QStringLiteral("reading"), readingObject()},
                           {QStringLiteral("event"), events},
                           {QStringLiteral("record"), record}};
    auto ref = [](const char *name) {
        return QJsonObject{
            {QStringLiteral("$ref"), QStringLiteral("#/$defs/") + QLatin1String(name)}};
    };
    const QJsonObject schema{
        {QStringLiteral("$schema"), QStringLiteral("https://json-schema.org/draft/2020-12/schema")},
        {QStringLiteral("title"),
         QStringLiteral("TRV572 Service Tool: readings, events and records")},
        {QStringLiteral("description"),
         QStringLiteral("Every line trv572ctl writes for machines is one JSON object: the readings "
                        "of a tick, an event, or a production record.")},
        {QStringLiteral("oneOf"), QJsonArray{ref("reading"), ref("event"), ref("record")}},
        {QStringLiteral("$defs"), defs}};
    return QJsonDocument(schema).toJson(QJsonDocument::Indented);
}

QString outputSchemaMarkdown() {
    return schemaMarkdown() + u'\n' + fieldTable("event field", EventFields) + u'\n' +
           fieldTable("record field", RecordFields) + u'\n';
}

} // namespace trv::monitor
