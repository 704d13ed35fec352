// The reading schema: keys and their decoding against the label decoders, staleness,
// and the JSON and CSV forms the command-line tool and the recorder write.
#include "monitor/measurement_display.h"
#include "monitor/reading_schema.h"
#include "register_reply.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace trv::monitor;
using Registers = QMap<int, int>;

namespace {

QByteArray measurementReply(const Registers &regs) {
    return trv::test::registerReply(0, 52, regs);
}

// A status bit reply (80 bits, 10 data bytes) with the given bits set.
using trv::test::statusReply;

const Registers Running{{7, 231},  {8, 229},   {9, 230},  {10, 400}, {11, 398}, {12, 401},
                        {13, 501}, {23, 1502}, {24, 243}, {25, 271}, {26, 26},  {27, 12},
                        {28, 13},  {30, 9},    {31, 5},   {32, 0},   {34, 9},   {36, 2},
                        {42, 1},   {43, 2345}, {44, 7},   {45, 5},   {46, 0},   {47, 42},
                        {50, 25}};

ReadingSnapshot decodeOnce(const QByteArray *m, const QByteArray *s,
                           trv::Language lang = trv::Language::English) {
    ReadingDecoder d;
    d.setLanguage(lang);
    return d.decode(QDateTime::currentDateTime(), QStringLiteral("answering"), m, s);
}

} // namespace

class TestMonitorSchema : public QObject {
    Q_OBJECT
private slots:
    void keysAreStableSnakeCase() {
        QSet<QString> seen;
        const QRegularExpression snake(QStringLiteral("^[a-z][a-z0-9]*(_[a-z0-9]+)*$"));
        for (const ReadingDef &d : readingSchema()) {
            const QString key = QLatin1String(d.key);
            QVERIFY2(snake.match(key).hasMatch(), d.key);
            QVERIFY2(!seen.contains(key), d.key);
            seen.insert(key);
            QVERIFY2(*d.meaning, d.key);
            // Found by its key in either kind of string, and nothing near it is.
            const int index = int(&d - readingSchema().data());
            QCOMPARE(readingIndex(QLatin1String(d.key)), index);
            QCOMPARE(readingIndex(key), index);
            QCOMPARE(readingIndex(key.chopped(1)), -1);
            QCOMPARE(readingIndex(key + u'_'), -1);
        }
        for (const QString &unknown : {QString(), QStringLiteral("0"), QStringLiteral("zzz")})
            QCOMPARE(readingIndex(unknown), -1);
        // What every line carries comes first and is no reading.
        QStringList line;
        for (const ReadingDef &d : lineKeys()) {
            QVERIFY2(!seen.contains(QLatin1String(d.key)), d.key);
            line << QLatin1String(d.key);
        }
        QCOMPARE(line, (QStringList{"time", "address", "link"}));
        QVERIFY(csvHeader().startsWith("time,address,link,"));
        // Every alarm of the state display has its key.
        int alarms = 0;
        for (const ReadingDef &d : readingSchema())
            alarms += d.kind == ReadingKind::Alarm;
        QCOMPARE(alarms, int(alarmTable().size()));
    }

    // The schema's display texts are the label texts of the live pages.
    void measurementsAgreeWithLabels_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("L1-N") << "generator_voltage_l1_n" << "GENS_ULN_Label_0" << QVariant(231LL);
        QTest::newRow("frequency") << "generator_frequency" << "GENS_Freq_Label"
                                   << QVariant(50.1);
        QTest::newRow("speed") << "engine_speed" << "Speed_Label" << QVariant(1502LL);
        QTest::newRow("battery") << "battery_voltage" << "Bat_Label" << QVariant(24.3);
        QTest::newRow("charger") << "charger_voltage" << "D_Label" << QVariant(27.1);
        QTest::newRow("run time") << "run_time" << "GRunTime_Label"
                                  << QVariant(12345LL * 3600 + 7 * 60 + 5);
        QTest::newRow("starts") << "starts" << "Run_Label_1" << QVariant(42LL);
        QTest::newRow("date") << "module_date" << "Label2_104" << QVariant("2026-12-13");
        QTest::newRow("time") << "module_time" << "Label2_106" << QVariant("09:05:00");
        QTest::newRow("version") << "version" << "ModInf_Ver_Label" << QVariant(2.5);
        QTest::newRow("state") << "module_state" << "StateDelay_Label" << QVariant("running");
    }
    void measurementsAgreeWithLabels() {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(QVariant, value);
        const QByteArray reply = measurementReply(Running);
        for (auto lang : {trv::Language::English, trv::Language::Chinese}) {
            const ReadingSnapshot s = decodeOnce(&reply, nullptr, lang);
            MeasurementContext context;
            context.lang = lang;
            const LabelTexts labels = Set_Display_Value(s, context);
            const Reading &r = s.at(key);
            QVERIFY(r.current);
            QCOMPARE(r.text, labels.value(label));
            QCOMPARE(r.value, value);
        }
    }

    // The labels are the tick's readings in the window's number form: the decimal point
    // of the locale, and the voltage view the switch chose.
    void labelsFollowTheSnapshot_data() {
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("switchCaption");
        QTest::addColumn<QStringList>("expected"); // frequency, battery, charger, version, L1
        QTest::newRow("point, L-N") << "." << QString(LL)
                                    << QStringList{"50.1", "24.3", "27.1", "Version 2.5", "231"};
        QTest::newRow("comma, L-L") << "," << QString(LN)
                                    << QStringList{"50,1", "24,3", "27,1", "Version 2,5", "400"};
    }
    void labelsFollowTheSnapshot() {
        QFETCH(QString, point);
        QFETCH(QString, switchCaption);
        QFETCH(QStringList, expected);
        const QByteArray reply = measurementReply(Running);
        const ReadingSnapshot s = decodeOnce(&reply, nullptr);
        const LabelTexts labels =
            Set_Display_Value(s, {trv::Language::English, switchCaption, point});
        QCOMPARE((QStringList{labels.value("GENS_Freq_Label"), labels.value("Bat_Label"),
                              labels.value("D_Label"), labels.value("ModInf_Ver_Label"),
                              labels.value("GENS_ULN_Label_0")}),
                 expected);
        // A tick whose measurement read failed fills no label.
        const QByteArray status = statusReply({});
        QVERIFY(Set_Display_Value(decodeOnce(nullptr, &status), {}).isEmpty());
    }

    void stateLine_data() {
        QTest::addColumn<Registers>("regs");
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<QVariant>("delay");
        QTest::newRow("start delay") << Registers{{36, 0}, {37, 5}} << QVariant("start_delay")
                                     << QVariant(5LL);
        QTest::newRow("stop delay") << Registers{{36, 1}, {37, 30}} << QVariant("stop_delay")
                                    << QVariant(30LL);
        QTest::newRow("cranking") << Registers{{36, 2}, {34, 3}, {35, 4}} << QVariant("cranking")
                                  << QVariant(4LL);
        QTest::newRow("running has no time")
            << Registers{{36, 2}, {34, 9}} << QVariant("running") << QVariant();
        QTest::newRow("code out of table") << Registers{{36, 2}, {34, 15}} << QVariant("")
                                           << QVariant();
    }
    void stateLine() {
        QFETCH(Registers, regs);
        QFETCH(QVariant, state);
        QFETCH(QVariant, delay);
        const QByteArray reply = measurementReply(regs);
        const ReadingSnapshot s = decodeOnce(&reply, nullptr);
        QCOMPARE(s.at(u"module_state").value, state);
        QCOMPARE(s.at(u"module_state_delay").value, delay);
    }

    // A kind of delay the module does not define keeps the state, as the window's line.
    void unknownDelayKindKeepsState() {
        ReadingDecoder d;
        const QByteArray first = measurementReply({{36, 2}, {34, 9}});
        const QByteArray odd = measurementReply({{36, 3}, {34, 1}});
        d.decode(QDateTime::currentDateTime(), "answering", &first, nullptr);
        const ReadingSnapshot s = d.decode(QDateTime::currentDateTime(), "answering", &odd, nullptr);
        QCOMPARE(s.at(u"module_state").value, QVariant("running"));
        QVERIFY(s.at(u"module_state").current);
        // Never read: nothing to keep.
        ReadingDecoder fresh;
        const ReadingSnapshot f =
            fresh.decode(QDateTime::currentDateTime(), "answering", &odd, nullptr);
        QVERIFY(!f.at(u"module_state").current);
    }

    void statusBits() {
        const QByteArray status = statusReply({0, 5, 9, 12, 24, 41, 48, 49, 56, 61});
        for (auto lang : {trv::Language::English, trv::Language::Chinese}) {
            const ReadingSnapshot s = decodeOnce(nullptr, &status, lang);
            QCOMPARE(s.at(u"mode").value, QVariant("auto"));
            QCOMPARE(s.at(u"common_alarm").value, QVariant(true));
            QCOMPARE(s.at(u"generator_normal").value, QVariant(true));
            QCOMPARE(s.at(u"generator_on_load").value, QVariant(false));
            QCOMPARE(s.at(u"emergency_stop_open").value, QVariant(true));
            QCOMPARE(s.at(u"input_1").value, QVariant(true));
            QCOMPARE(s.at(u"input_2").value, QVariant(false));
            QCOMPARE(s.at(u"start_relay").value, QVariant(true));
            QCOMPARE(s.at(u"output_4").value, QVariant(true));
            QCOMPARE(s.alarmKeys(AlarmList::Shutdown),
                     QStringList({"shutdown_over_speed", "shutdown_over_frequency"}));
            QCOMPARE(s.alarmKeys(AlarmList::Warning), QStringList{"warning_high_temperature"});
            QCOMPARE(s.at(u"shutdown_over_speed").text,
                     lang == trv::Language::English ? QStringLiteral("Over speed")
                                                    : QStringLiteral("超速报警停机"));
            // Measurements were not read at this tick.
            QVERIFY(!s.at(u"battery_voltage").current);
        }
    }

    // A read that failed leaves the last value known but not current; the machine forms
    // show it as null / empty, never as a new value.
    void staleReadingsAreNull() {
        ReadingDecoder d;
        const QByteArray m = measurementReply(Running);
        const QByteArray st = statusReply({41});
        d.decode(QDateTime::currentDateTime(), "answering", &m, &st);
        ReadingSnapshot s = d.decode(QDateTime::currentDateTime(), "no_answer", nullptr, &st);
        s.address = 7;
        QVERIFY(!s.at(u"battery_voltage").current);
        QCOMPARE(s.at(u"battery_voltage").text, QStringLiteral("24.3"));

        const QJsonObject o = QJsonDocument::fromJson(snapshotJson(s)).object();
        QVERIFY(o.value("battery_voltage").isNull());
        QCOMPARE(o.value("mode").toString(), QStringLiteral("auto"));
        QCOMPARE(o.value("link").toString(), QStringLiteral("no_answer"));
        QCOMPARE(o.value("address").toInt(), 7);
        QVERIFY(o.value("shutdowns").isArray());

        const QList<QByteArray> header = csvHeader().split(',');
        const QList<QByteArray> row = snapshotCsv(s).split(',');
        QCOMPARE(row.size(), header.size());
        QCOMPARE(row[header.indexOf("battery_voltage")], QByteArray());
        QCOMPARE(row[header.indexOf("mode_auto")], QByteArray("1"));
        QCOMPARE(row[header.indexOf("link")], QByteArray("no_answer"));
        QCOMPARE(row[header.indexOf("address")], QByteArray("7"));
    }

    void jsonOfAGoodTick() {
        const QByteArray m = measurementReply(Running);
        const QByteArray st = statusReply({9});
        ReadingDecoder d;
        const QDateTime t(QDate(2026, 12, 13), QTime(10, 20, 30, 456), Qt::UTC);
        const QByteArray line = snapshotJson(d.decode(t, "answering", &m, &st));
        QVERIFY(!line.contains('\n'));
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(o.value("time").toString(), QStringLiteral("2026-12-13T10:20:30.456Z"));
        QCOMPARE(o.value("battery_voltage").toDouble(), 24.3);
        QCOMPARE(o.value("starts").toInteger(), 42);
        QCOMPARE(o.value("module_state_delay"), QJsonValue(QJsonValue::Null));
        QVERIFY(!o.contains("shutdown_over_speed")); // alarms come as lists
        const QJsonArray shutdowns = o.value("shutdowns").toArray();
        QCOMPARE(shutdowns.size(), 1);
        QCOMPARE(shutdowns[0].toObject().value("key").toString(),
                 QStringLiteral("shutdown_over_speed"));
        QCOMPARE(shutdowns[0].toObject().value("text").toString(), QStringLiteral("Over speed"));
    }

    // The README documents exactly the schema.
    void readmeDocumentsTheSchema() {
        QFile readme(QStringLiteral(TRV572_SOURCE_DIR "/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        QVERIFY2(text.contains(schemaMarkdown()),
                 "README's reading table differs from the schema; paste schemaMarkdown()");
    }
};

QTEST_GUILESS_MAIN(TestMonitorSchema)
#include "tst_monitor_schema.moc"
