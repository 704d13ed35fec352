// The Prometheus page built from snapshots, and the --metrics address; promtool checks the
// page where it is installed.
#include "metrics_server.h"
#include "metrics_text.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

using namespace trv;
using namespace trv::metrics;
using namespace trv::monitor;

namespace {

// A snapshot in which only the readings given were read at this tick.
ReadingSnapshot snapshotWith(int address, const QList<QPair<const char *, QVariant>> &values,
                             const QString &link = QStringLiteral("answering")) {
    ReadingSnapshot s;
    s.address = address;
    s.link = link;
    s.readings.resize(readingSchema().size());
    for (const auto &[key, value] : values) {
        Reading &r = s.readings[size_t(readingIndex(QLatin1String(key)))];
        r.value = value;
        r.current = true;
    }
    return s;
}

ModuleMetrics module(int address, std::optional<ReadingSnapshot> snapshot,
                     const QString &name = QStringLiteral("north")) {
    ModuleMetrics m;
    m.address = address;
    m.name = name;
    m.snapshot = std::move(snapshot);
    return m;
}

QStringList pageLines(std::span<const ModuleMetrics> modules) {
    return QString::fromUtf8(metricsText(modules)).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestMetricsText : public QObject {
    Q_OBJECT

private slots:
    void numbersCarryTheirUnit_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("V") << "generator_voltage_l1_n"
                           << "trv572_generator_voltage_l1_n_volts";
        QTest::newRow("V battery") << "battery_voltage"
                                   << "trv572_battery_voltage_volts";
        QTest::newRow("Hz") << "generator_frequency"
                            << "trv572_generator_frequency_hertz";
        QTest::newRow("s") << "run_time"
                           << "trv572_run_time_seconds";
        QTest::newRow("s delay") << "module_state_delay"
                                 << "trv572_module_state_delay_seconds";
        QTest::newRow("r/min") << "engine_speed"
                               << "trv572_engine_speed_revolutions_per_minute";
        QTest::newRow("count") << "starts"
                               << "trv572_starts";
        QTest::newRow("flag") << "input_3"
                              << "trv572_input_3";
    }
    void numbersCarryTheirUnit() {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(QString::fromLatin1(metricName(readingSchema()[size_t(readingIndex(key))])), name);
    }

    // A reading added to the schema with a unit of its own must be named here, or it would
    // be missing from the page without a word.
    void everyReadingOfTheSchemaHasAValidUniqueName() {
        static const QRegularExpression valid(QStringLiteral("^[a-zA-Z_:][a-zA-Z0-9_:]*$"));
        QSet<QByteArray> seen;
        for (const ReadingDef &def : readingSchema()) {
            if (def.kind == ReadingKind::Text || qstrcmp(def.key, "run_hours") == 0)
                continue;
            const QByteArray name = metricName(def);
            QVERIFY2(valid.match(QString::fromLatin1(name)).hasMatch(), def.key);
            QVERIFY2(!seen.contains(name), name);
            seen.insert(name);
        }
    }

    // What one answering module with a few readings shows, and what it must not show.
    void oneModule_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("present");
        const QString labels = QStringLiteral("{address=\"3\",name=\"north\"");
        QTest::newRow("tenths") << "trv572_battery_voltage_volts" + labels + "} 27.4" << true;
        QTest::newRow("whole") << "trv572_generator_voltage_l1_n_volts" + labels + "} 230" << true;
        QTest::newRow("counted") << "trv572_starts" + labels + "} 1234567" << true;
        QTest::newRow("flag on") << "trv572_common_alarm" + labels + "} 1" << true;
        QTest::newRow("flag off") << "trv572_input_1" + labels + "} 0" << true;
        QTest::newRow("alarm on") << "trv572_shutdown_over_speed" + labels + "} 1" << true;
        QTest::newRow("state now")
            << "trv572_module_state" + labels + ",state=\"running\"} 1" << true;
        QTest::newRow("state other")
            << "trv572_module_state" + labels + ",state=\"cooling\"} 0" << true;
        QTest::newRow("delay state")
            << "trv572_module_state" + labels + ",state=\"start_delay\"} 0" << true;
        QTest::newRow("mode now") << "trv572_mode" + labels + ",mode=\"manual\"} 1" << true;
        QTest::newRow("mode other") << "trv572_mode" + labels + ",mode=\"auto\"} 0" << true;
        QTest::newRow("answering") << "trv572_link_answering" + labels + "} 1" << true;
        QTest::newRow("counter") << "trv572_link_requests_sent_total" + labels + "} 7" << true;
        QTest::newRow("dropped") << "trv572_link_dropped_bytes_total" + labels + "} 5000000000"
                                 << true;
        QTest::newRow("counter type") << "# TYPE trv572_link_timeouts_total counter" << true;
        QTest::newRow("gauge type") << "# TYPE trv572_battery_voltage_volts gauge" << true;
        // Left out: not read at this tick, a text, hours (in run time), no network link.
        QTest::newRow("not read") << "trv572_engine_speed_revolutions_per_minute" << false;
        QTest::newRow("not read help")
            << "# HELP trv572_engine_speed_revolutions_per_minute" << false;
        QTest::newRow("null delay") << "trv572_module_state_delay_seconds" << false;
        QTest::newRow("date") << "trv572_module_date" << false;
        QTest::newRow("hours") << "trv572_run_hours" << false;
        QTest::newRow("serial") << "trv572_link_round_trip_seconds" << false;
    }
    void oneModule() {
        QFETCH(QString, line);
        QFETCH(bool, present);
        ModuleMetrics m = module(3, snapshotWith(3, {{"battery_voltage", 27.4},
                                                     {"generator_voltage_l1_n", 230LL},
                                                     {"starts", 1234567LL},
                                                     {"common_alarm", true},
                                                     {"input_1", false},
                                                     {"shutdown_over_speed", true},
                                                     {"module_state", QString("running")},
                                                     {"module_state_delay", QVariant()},
                                                     {"module_date", QString("2026-12-13")},
                                                     {"run_hours", 12LL},
                                                     {"mode", QString("manual")}}));
        m.counters.sent = 7;
        m.counters.dropped = 5000000000LL;
        const QStringList lines = pageLines({&m, 1});
        const bool found = std::any_of(lines.begin(), lines.end(),
                                       [&](const QString &l) { return l.startsWith(line); });
        QVERIFY2(found == present, qPrintable(lines.join(u'\n')));
    }

    // A state the module does not define (empty key): every state 0, none made up.
    void anUndefinedStateIsNoneOfThem() {
        const ModuleMetrics m = module(1, snapshotWith(1, {{"module_state", QString()}}));
        const QStringList lines = pageLines({&m, 1}).filter(u"trv572_module_state{");
        QCOMPARE(lines.size(), qsizetype(moduleStateKeys().size()));
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("} 1$"))).size(), 0);
    }

    // A module that stopped answering shows that and no reading at all, not its last ones.
    void aModuleAwayShowsNoReading_data() {
        QTest::addColumn<bool>("polled");
        QTest::newRow("not answering") << true;
        QTest::newRow("not polled yet") << false;
    }
    void aModuleAwayShowsNoReading() {
        QFETCH(bool, polled);
        ModuleMetrics m = module(1, std::nullopt);
        if (polled) {
            ReadingSnapshot s = snapshotWith(1, {{"battery_voltage", 24.0}}, "no_answer");
            s.readings[size_t(readingIndex(u"battery_voltage"))].current = false;
            m.snapshot = s;
        }
        m.counters.timeouts = 3;
        const QStringList samples = pageLines({&m, 1}).filter(QRegularExpression("^[^#]"));
        QVERIFY(samples.contains("trv572_link_answering{address=\"1\",name=\"north\"} 0"));
        QVERIFY(samples.contains("trv572_link_timeouts_total{address=\"1\",name=\"north\"} 3"));
        QCOMPARE(samples.filter(QRegularExpression("^trv572_link_")).size(), samples.size());
    }

    // Modules of one line: each family once, all its samples together under its header
    // (Prometheus refuses a family that comes back), one sample per module.
    void modulesOfALineShareEachFamily() {
        const QList<QPair<const char *, QVariant>> values{
            {"battery_voltage", 24.5}, {"mode", QString("auto")}, {"input_2", true}};
        ModuleMetrics ms[] = {module(1, snapshotWith(1, values)),
                              module(2, snapshotWith(2, values)),
                              module(5, snapshotWith(5, values))};
        for (ModuleMetrics &m : ms)
            m.roundTripMs = 40;
        QSet<QString> typed;
        QString family;
        QMap<QString, QSet<QString>> addressesOf;
        static const QRegularExpression sample(
            QStringLiteral("^([a-z0-9_]+)\\{address=\"(\\d+)\",name=\"north\"[^}]*\\} \\S+$"));
        for (const QString &line : pageLines(ms)) {
            if (line.startsWith(u"# TYPE ")) {
                family = line.section(u' ', 2, 2);
                QVERIFY2(!typed.contains(family), qPrintable(family));
                typed.insert(family);
                continue;
            }
            if (line.startsWith(u'#'))
                continue;
            const auto match = sample.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            QCOMPARE(match.captured(1), family);
            addressesOf[family].insert(match.captured(2));
        }
        QVERIFY(typed.contains("trv572_link_round_trip_seconds"));
        for (auto it = addressesOf.cbegin(); it != addressesOf.cend(); ++it)
            QCOMPARE(it.value(), (QSet<QString>{"1", "2", "5"}));
        QVERIFY(pageLines(ms).contains(
            "trv572_link_round_trip_seconds{address=\"2\",name=\"north\"} 0.04"));
    }

    void labelValuesAreEscaped() {
        const ModuleMetrics m = module(1, std::nullopt, QStringLiteral("a\"b\\c\nd"));
        QVERIFY(pageLines({&m, 1}).contains(
            "trv572_link_answering{address=\"1\",name=\"a\\\"b\\\\c\\nd\"} 0"));
    }

    // The page as Prometheus' own checker sees it, with every reading read.
    void promtoolAcceptsThePage() {
        const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
        if (promtool.isEmpty())
            QSKIP("promtool is not installed (Debian package prometheus)");
        QList<QPair<const char *, QVariant>> all;
        for (const ReadingDef &def : readingSchema()) {
            const QLatin1String key(def.key);
            all.append({def.key, key == "module_state"             ? QVariant(QString("cranking"))
                                 : key == "mode"                   ? QVariant(QString("stop"))
                                 : def.kind == ReadingKind::Text   ? QVariant(QString("x"))
                                 : def.kind == ReadingKind::Number ? QVariant(12.5)
                                                                   : QVariant(true)});
        }
        ModuleMetrics ms[] = {module(1, snapshotWith(1, all)), module(2, snapshotWith(2, all))};
        ms[0].roundTripMs = 12;
        QProcess check;
        check.start(promtool, {"check", "metrics"});
        QVERIFY(check.waitForStarted());
        check.write(metricsText(ms));
        check.closeWriteChannel();
        QVERIFY(check.waitForFinished(20000));
        const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
        QVERIFY2(check.exitCode() == 0, said.constData());
    }

    void listenAddress_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::addColumn<int>("port");
        QTest::newRow("port alone") << "9572"
                                    << "127.0.0.1" << 9572;
        QTest::newRow(":port") << ":9572"
                               << "127.0.0.1" << 9572;
        QTest::newRow("localhost") << "localhost:9572"
                                   << "127.0.0.1" << 9572;
        QTest::newRow("every IPv4") << "0.0.0.0:9572"
                                    << "0.0.0.0" << 9572;
        QTest::newRow("one address") << "192.168.1.20:80"
                                     << "192.168.1.20" << 80;
        QTest::newRow("IPv6") << "[::1]:9572"
                              << "::1" << 9572;
        QTest::newRow("every IPv6") << "[::]:9572"
                                    << "::" << 9572;
        QTest::newRow("free port") << ":0"
                                   << "127.0.0.1" << 0;
        QTest::newRow("no port") << "127.0.0.1:"
                                 << "" << 0;
        QTest::newRow("empty") << ""
                               << "" << 0;
        QTest::newRow("port too big") << ":65536"
                                      << "" << 0;
        QTest::newRow("signed port") << ":+80"
                                     << "" << 0;
        QTest::newRow("words") << "metrics"
                               << "" << 0;
        QTest::newRow("host name") << "example.com:9572"
                                   << "" << 0;
        QTest::newRow("IPv6 bare") << "::1:9572"
                                   << "" << 0;
        QTest::newRow("IPv6 unclosed") << "[::1:9572"
                                       << "" << 0;
        QTest::newRow("IPv6 no port") << "[::1]"
                                      << "" << 0;
        QTest::newRow("bad IPv4") << "300.1.1.1:9572"
                                  << "" << 0;
    }
    void listenAddress() {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QString error;
        const auto parsed = parseListenAddress(text, &error);
        if (host.isEmpty()) {
            QVERIFY(!parsed);
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY2(parsed, qPrintable(error));
        QCOMPARE(parsed->host, QHostAddress(host));
        QCOMPARE(int(parsed->port), port);
    }
};

QTEST_GUILESS_MAIN(TestMetricsText)
#include "tst_metrics_text.moc"
