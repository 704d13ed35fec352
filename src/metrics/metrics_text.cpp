#include "metrics_text.h"

#include <QLocale>

#include <vector>

namespace trv::metrics {

using namespace trv::monitor;

namespace {

// Units of the schema and their plural names in a metric name.
constexpr std::pair<const char *, const char *> UnitNames[] = {
    {"V", "volts"},
    {"Hz", "hertz"},
    {"s", "seconds"},
    {"r/min", "revolutions_per_minute"},
};

QByteArray escapeHelp(QByteArray text) {
    return text.replace('\\', "\\\\").replace('\n', "\\n");
}

QByteArray escapeLabel(const QString &value) {
    return value.toUtf8().replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n");
}

QByteArray number(double v) {
    return QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}

// One metric family: its header, then a sample per module that has one.
class Family {
public:
    Family(QByteArray name, const char *type, QByteArray help)
        : m_name(std::move(name)), m_type(type), m_help(std::move(help)) {}
    void add(const ModuleMetrics &m, const QByteArray &value, const QByteArray &extraLabel = {}) {
        m_samples += m_name + "{address=\"" + QByteArray::number(m.address) + "\",name=\"" +
                     escapeLabel(m.name) + '"' + extraLabel + "} " + value + '\n';
    }
    void writeTo(QByteArray &page) const {
        // A family without a sample (nothing read yet) is left out whole.
        if (m_samples.isEmpty())
            return;
        page += "# HELP " + m_name + ' ' + escapeHelp(m_help) + '\n';
        page += "# TYPE " + m_name + ' ' + m_type + '\n';
        page += m_samples;
    }

private:
    QByteArray m_name;
    const char *m_type;
    QByteArray m_help;
    QByteArray m_samples;
};

const Reading *currentReading(const ModuleMetrics &m, int index) {
    if (!m.snapshot || index >= int(m.snapshot->readings.size()))
        return nullptr;
    const Reading &r = m.snapshot->readings[size_t(index)];
    return r.current && !r.value.isNull() ? &r : nullptr;
}

// A text reading with a known set of values as one 0/1 sample per value, so a query
// selects by label and the series never change name.
void stateSet(QByteArray &page, std::span<const ModuleMetrics> modules, const char *key,
              const char *label, std::span<const char *const> values, const char *help) {
    Family f(QByteArray("trv572_") + key, "gauge", help);
    const int index = readingIndex(QLatin1String(key));
    for (const ModuleMetrics &m : modules) {
        const Reading *r = currentReading(m, index);
        if (!r)
            continue;
        const QString now = r->value.toString();
        for (const char *value : values)
            f.add(m, now == QLatin1String(value) ? "1" : "0",
                  QByteArray(",") + label + "=\"" + value + '"');
    }
    f.writeTo(page);
}

using CounterField = int LinkCounters::*;

} // namespace

QByteArray metricName(const ReadingDef &def) {
    QByteArray name = QByteArray("trv572_") + def.key;
    if (!*def.unit)
        return name;
    for (const auto &[unit, plural] : UnitNames) {
        if (qstrcmp(unit, def.unit) != 0)
            continue;
        return name + '_' + plural;
    }
    return {};
}

QByteArray metricsText(std::span<const ModuleMetrics> modules) {
    QByteArray page;

    Family answering("trv572_link_answering", "gauge",
                     "1 when the module answered at the last tick, 0 when it did not or was "
                     "not polled yet");
    Family roundTrip("trv572_link_round_trip_seconds", "gauge",
                     "smoothed round trip measured on the network link of the line");
    for (const ModuleMetrics &m : modules) {
        answering.add(m, m.snapshot && m.snapshot->answering() ? "1" : "0");
        if (m.roundTripMs >= 0)
            roundTrip.add(m, number(m.roundTripMs / 1000.0));
    }
    answering.writeTo(page);
    roundTrip.writeTo(page);

    const std::span<const ReadingDef> schema = readingSchema();
    for (int i = 0; i < int(schema.size()); ++i) {
        const ReadingDef &def = schema[size_t(i)];
        const QLatin1String key(def.key);
        if (key == QLatin1String("module_state")) {
            stateSet(page, modules, def.key, "state", moduleStateKeys(),
                     "module state: 1 for the state the module is in (all 0 for a code the "
                     "module does not define)");
            continue;
        }
        if (key == QLatin1String("mode")) {
            stateSet(page, modules, def.key, "mode", modeKeys(),
                     "operating mode: 1 for the mode lamp that is lit");
            continue;
        }
        // Dates and times of the module's clock are no measurement; the whole hours are in
        // trv572_run_time_seconds, in the base unit.
        if (def.kind == ReadingKind::Text || key == QLatin1String("run_hours"))
            continue;
        const QByteArray name = metricName(def);
        if (name.isEmpty())
            continue; // a unit without a name here; the tests hold every unit of the schema
        const bool flag = def.kind == ReadingKind::Flag || def.kind == ReadingKind::Alarm;
        // The meaning's first clause: what follows speaks of the display text or of null.
        const QByteArray meaning = QByteArray(def.meaning).split(';').first();
        Family f(name, "gauge", flag ? meaning + ": 1 when set, 0 when not" : meaning);
        for (const ModuleMetrics &m : modules) {
            if (const Reading *r = currentReading(m, i))
                f.add(m, flag ? QByteArray(r->value.toBool() ? "1" : "0")
                              : number(r->value.toDouble()));
        }
        f.writeTo(page);
    }

    // The exchanges with each address since the monitor started.
    const std::tuple<const char *, CounterField, const char *> counters[] = {
        {"trv572_link_requests_sent_total", &LinkCounters::sent, "requests sent"},
        {"trv572_link_replies_accepted_total", &LinkCounters::accepted, "replies accepted"},
        {"trv572_link_timeouts_total", &LinkCounters::timeouts,
         "requests that nothing answered in time"},
        {"trv572_link_replies_rejected_total", &LinkCounters::rejected,
         "replies that arrived and were not usable (wrong length, overrun, exception, bad "
         "CRC)"},
        {"trv572_link_replies_wrong_length_total", &LinkCounters::wrongLength,
         "replies of the wrong length"},
        {"trv572_link_replies_overrun_total", &LinkCounters::overruns,
         "replies with more bytes than one reply"},
        {"trv572_link_exception_replies_total", &LinkCounters::exceptions, "exception replies"},
        {"trv572_link_replies_bad_crc_total", &LinkCounters::badCrc, "replies with a bad CRC"},
        {"trv572_link_requests_refused_total", &LinkCounters::refused,
         "requests refused because another exchange was waiting"},
    };
    for (const auto &[name, field, help] : counters) {
        Family f(name, "counter", help);
        for (const ModuleMetrics &m : modules)
            f.add(m, QByteArray::number(m.counters.*field));
        f.writeTo(page);
    }
    Family dropped("trv572_link_dropped_bytes_total", "counter",
                   "bytes received past one reply, drained or over the input's bound");
    for (const ModuleMetrics &m : modules)
        dropped.add(m, QByteArray::number(m.counters.dropped));
    dropped.writeTo(page);
    return page;
}

} // namespace trv::metrics
