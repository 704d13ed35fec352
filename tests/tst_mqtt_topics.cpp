// Topic names, broker addresses and the Home Assistant discovery messages.
#include "mqtt_topics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace trv;
using namespace trv::mqtt;
using monitor::ReadingKind;

class TestMqttTopics : public QObject {
    Q_OBJECT
private slots:
    void brokerAddresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::addColumn<int>("port");
        QTest::newRow("localhost") << "localhost"
                                   << "localhost" << 0;
        QTest::newRow("127.0.0.1:1884") << "127.0.0.1:1884"
                                        << "127.0.0.1" << 1884;
        QTest::newRow("broker.lan:8883") << "broker.lan:8883"
                                         << "broker.lan" << 8883;
        QTest::newRow("[::1]:1883") << "[::1]:1883"
                                    << "::1" << 1883;
        QTest::newRow("[::1]") << "[::1]"
                               << "::1" << 0;
        QTest::newRow("empty") << ""
                               << "" << 0;
        QTest::newRow(":1883") << ":1883"
                               << "" << 0;
        QTest::newRow("host:0") << "host:0"
                                << "" << 0;
        QTest::newRow("host:65536") << "host:65536"
                                    << "" << 0;
        QTest::newRow("host:x") << "host:x"
                                << "" << 0;
        QTest::newRow("host:") << "host:"
                               << "" << 0;
        QTest::newRow("::1 without brackets") << "::1"
                                              << "" << 0;
        QTest::newRow("[::1 unclosed") << "[::1"
                                       << "" << 0;
        QTest::newRow("[::1]x") << "[::1]x"
                                << "" << 0;
        QTest::newRow("host name with a space") << "bad host"
                                                << "" << 0;
        QTest::newRow("host;rm") << "a;rm"
                                 << "" << 0;
        QTest::newRow("user@host") << "u@h"
                                   << "" << 0;
    }
    void brokerAddresses() {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QString error;
        const auto address = parseBrokerAddress(text, &error);
        if (host.isEmpty()) {
            QVERIFY(!address);
            QVERIFY2(error.contains(u'"' + text + u'"'), qPrintable(error));
            return;
        }
        QVERIFY2(address, qPrintable(error));
        QCOMPARE(address->host, host);
        QCOMPARE(address->port, port);
    }

    void moduleNames_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("north COM5") << "north"
                                    << "COM5" << 1 << "north_com5";
        QTest::newRow("north COM5 address 7") << "north"
                                              << "COM5" << 7 << "north_com5_a7";
        QTest::newRow("fully qualified host") << "North.site-1.example"
                                              << "COM1" << 1 << "north_com1";
        QTest::newRow("host with odd characters") << "plant 4+#"
                                                  << "COM1" << 1 << "plant_4_com1";
        QTest::newRow("no host name") << ""
                                      << "COM5" << 1 << "com5";
        QTest::newRow("tcp://gateway7:4001") << "h"
                                             << "tcp://gateway7:4001" << 1 << "h_gateway7_4001";
        QTest::newRow("tcp://127.0.0.1:4001") << "h"
                                              << "tcp://127.0.0.1:4001" << 1 << "h_127_0_0_1_4001";
        QTest::newRow("tcp://[::1]:4001") << "h"
                                          << "tcp://[::1]:4001" << 1 << "h__1_4001";
        QTest::newRow("/dev/ttyUSB0") << "h"
                                      << "/dev/ttyUSB0" << 2 << "h_ttyusb0_a2";
        QTest::newRow("empty port") << "h"
                                    << "" << 1 << "h_module";
    }
    void moduleNames() {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(int, address);
        QFETCH(QString, name);
        const QString made = defaultModuleName(host, port, address);
        QCOMPARE(made, name);
        QVERIFY2(isModuleName(made), qPrintable(made));
    }

    // Two hosts watching their own COM1 publish apart: topics and client ids differ.
    void twoHostsOnCom1DoNotShare() {
        const QString a = defaultModuleName("site-a", "COM1", 1);
        const QString b = defaultModuleName("site-b", "COM1", 1);
        QVERIFY(a != b);
        QVERIFY(clientIdFor(a) != clientIdFor(b));
        QVERIFY(!a.startsWith(b) && !b.startsWith(a));
    }

    void topicNamesKeepOneLevel() {
        // '/', '+' and '#' would split or widen a topic.
        QCOMPARE(topicName("Set 1/+#"), QString("set_1___"));
        QCOMPARE(topicName("north-Hall_2"), QString("north-hall_2"));
    }

    void topicsOfAModule() {
        const Topics t{"trv572/set1", "set1", "homeassistant"};
        QCOMPARE(t.availability(), QString("trv572/set1/availability"));
        QCOMPARE(t.state(), QString("trv572/set1/state"));
        QCOMPARE(t.event(), QString("trv572/set1/event"));
        QCOMPARE(t.discoveryStatus(), QString("homeassistant/status"));
    }

    void discoveryCoversTheSchema() {
        const Topics t{"trv572/set1", "set1", "homeassistant"};
        const auto messages = discoveryMessages(t);
        const auto schema = monitor::readingSchema();
        QCOMPARE(messages.size(), schema.size());
        QSet<QString> ids;
        for (size_t i = 0; i < schema.size(); ++i) {
            const auto &def = schema[i];
            const Message &m = messages[i];
            const QString key = QLatin1String(def.key);
            const bool binary = def.kind == ReadingKind::Flag || def.kind == ReadingKind::Alarm;
            QCOMPARE(m.topic, QStringLiteral("homeassistant/%1/set1/%2/config")
                                  .arg(binary ? "binary_sensor" : "sensor", key));
            QVERIFY(m.retain);
            const QJsonObject o = QJsonDocument::fromJson(m.payload).object();
            QCOMPARE(o["state_topic"].toString(), t.state());
            QCOMPARE(o["availability_topic"].toString(), t.availability());
            QCOMPARE(o["payload_available"].toString(), QString("online"));
            QCOMPARE(o["payload_not_available"].toString(), QString("offline"));
            QCOMPARE(o["device"].toObject()["identifiers"].toArray().first().toString(),
                     QString("trv572_set1"));
            QVERIFY(o["value_template"].toString().contains(
                def.kind == ReadingKind::Alarm
                    ? QString(key.startsWith("shutdown_") ? "shutdowns" : "warnings")
                    : key));
            QVERIFY(o["value_template"].toString().contains(key));
            QCOMPARE(o["unit_of_measurement"].toString(), QString::fromUtf8(def.unit));
            QCOMPARE(o["unique_id"].toString(), "trv572_set1_" + key);
            QCOMPARE(
                o["default_entity_id"].toString(),
                QStringLiteral("%1.trv572_set1_%2").arg(binary ? "binary_sensor" : "sensor", key));
            QVERIFY(!o.contains("object_id"));
            QCOMPARE(o["name"].toString(), monitor::readingName(key, Language::English));
            QVERIFY2(!o["name"].toString().isEmpty() && o["name"].toString().size() <= 30, def.key);
            QCOMPARE(o["origin"].toObject()["name"].toString(), QString("trv572ctl"));
            QVERIFY(!o["origin"].toObject()["sw_version"].toString().isEmpty());
            QVERIFY2(!ids.contains(o["unique_id"].toString()), def.key);
            ids.insert(o["unique_id"].toString());
            if (def.kind == ReadingKind::Alarm) {
                QVERIFY2(key.startsWith("shutdown_") || key.startsWith("warning_"), def.key);
                QCOMPARE(o["device_class"].toString(), QString("problem"));
            }
        }
    }

    void discoveryClasses_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("deviceClass");
        QTest::addColumn<QString>("stateClass");
        QTest::addColumn<QString>("category");
        QTest::newRow("generator_voltage_l1_n") << "generator_voltage_l1_n"
                                                << "sensor"
                                                << "voltage"
                                                << "measurement"
                                                << "";
        QTest::newRow("generator_frequency") << "generator_frequency"
                                             << "sensor"
                                             << "frequency"
                                             << "measurement"
                                             << "";
        QTest::newRow("engine_speed") << "engine_speed"
                                      << "sensor"
                                      << ""
                                      << "measurement"
                                      << "";
        QTest::newRow("run_time") << "run_time"
                                  << "sensor"
                                  << "duration"
                                  << "total_increasing"
                                  << "";
        QTest::newRow("starts") << "starts"
                                << "sensor"
                                << ""
                                << "total_increasing"
                                << "";
        QTest::newRow("version") << "version"
                                 << "sensor"
                                 << ""
                                 << ""
                                 << "diagnostic";
        QTest::newRow("module_state") << "module_state"
                                      << "sensor"
                                      << "enum"
                                      << ""
                                      << "";
        QTest::newRow("mode") << "mode"
                              << "sensor"
                              << "enum"
                              << ""
                              << "";
        QTest::newRow("module_date") << "module_date"
                                     << "sensor"
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("mode_auto") << "mode_auto"
                                   << "binary_sensor"
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("shutdown_over_speed") << "shutdown_over_speed"
                                             << "binary_sensor"
                                             << "problem"
                                             << ""
                                             << "";
    }
    void discoveryClasses() {
        QFETCH(QString, key);
        QFETCH(QString, component);
        QFETCH(QString, deviceClass);
        QFETCH(QString, stateClass);
        QFETCH(QString, category);
        const auto messages = discoveryMessages({"trv572/x", "x", "ha"});
        const int i = monitor::readingIndex(key);
        QVERIFY(i >= 0);
        QCOMPARE(messages[i].topic, QStringLiteral("ha/%1/x/%2/config").arg(component, key));
        const QJsonObject o = QJsonDocument::fromJson(messages[i].payload).object();
        QCOMPARE(o["device_class"].toString(), deviceClass);
        QCOMPARE(o["state_class"].toString(), stateClass);
        QCOMPARE(o["entity_category"].toString(), category);
        // Home Assistant refuses an enum sensor with a unit or a state class, and any other
        // sensor with options.
        QCOMPARE(o.contains("options"), deviceClass == "enum");
        if (deviceClass == "enum")
            QVERIFY(!o.contains("unit_of_measurement") && !o.contains("state_class"));
    }

    // Every value the reading takes is an option, and so is "unknown", which the template
    // gives for anything else (an empty text: a code the module does not define).
    void enumOptions_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("module_state")
            << "module_state"
            << QStringList{"start_delay",    "stop_delay", "standby",      "preheat",
                           "fuel_output",    "cranking",   "crank_rest",   "safe_time",
                           "start_idle",     "warm_up",    "waiting_load", "running",
                           "cooling",        "stop_idle",  "ets_hold",     "wait_stop",
                           "failed_to_stop", "unknown"};
        QTest::newRow("mode") << "mode" << QStringList{"auto", "manual", "stop", "unknown"};
    }
    void enumOptions() {
        QFETCH(QString, key);
        QFETCH(QStringList, options);
        const auto messages = discoveryMessages({"trv572/x", "x", "ha"});
        const QJsonObject o =
            QJsonDocument::fromJson(messages[monitor::readingIndex(key)].payload).object();
        QStringList got;
        for (const QJsonValue &v : o["options"].toArray())
            got << v.toString();
        QCOMPARE(got, options);
        const QString t = o["value_template"].toString();
        QVERIFY2(t.contains("is none %}None") && t.contains("{% else %}unknown{% endif %}"),
                 qPrintable(t));
        for (const QString &option : options.mid(0, options.size() - 1))
            QVERIFY2(t.contains('\'' + option + '\''), qPrintable(option));
    }

    // The device block: the module's version once read, the maker when given, the language
    // of the names as chosen.
    void deviceBlock_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("nothing read yet") << ""
                                          << "" << false;
        QTest::newRow("version 2.0, maker given") << "2.0"
                                                  << "Acme Power" << false;
        QTest::newRow("Chinese names") << "1.3"
                                       << "" << true;
    }
    void deviceBlock() {
        QFETCH(QString, version);
        QFETCH(QString, manufacturer);
        QFETCH(bool, chinese);
        const Language lang = chinese ? Language::Chinese : Language::English;
        const auto messages =
            discoveryMessages({"trv572/n", "N-1", "homeassistant"}, {lang, version, manufacturer});
        for (const Message &m : messages) {
            const QJsonObject o = QJsonDocument::fromJson(m.payload).object();
            const QJsonObject d = o["device"].toObject();
            QCOMPARE(d["identifiers"].toArray(), QJsonArray{"trv572_N-1"});
            QCOMPARE(d["name"].toString(), QString("TRV572 N-1"));
            QCOMPARE(d["model"].toString(), QString("TRV572"));
            QCOMPARE(d.contains("sw_version"), !version.isEmpty());
            QCOMPARE(d["sw_version"].toString(), version);
            QCOMPARE(d.contains("manufacturer"), !manufacturer.isEmpty());
            QCOMPARE(d["manufacturer"].toString(), manufacturer);
            // An entity id is lower case, '_' for '-'; the unique id stays as it was.
            QVERIFY2(o["default_entity_id"].toString().contains(".trv572_n_1_"),
                     qPrintable(o["default_entity_id"].toString()));
            QVERIFY(o["unique_id"].toString().startsWith("trv572_N-1_"));
        }
        const QJsonObject state =
            QJsonDocument::fromJson(messages[monitor::readingIndex("module_state")].payload)
                .object();
        QCOMPARE(state["name"].toString(),
                 chinese ? QString::fromUtf8("模块状态") : QString("Module state"));
        const QJsonObject runTime =
            QJsonDocument::fromJson(messages[monitor::readingIndex("run_time")].payload).object();
        QCOMPARE(runTime["name"].toString(),
                 chinese ? QString::fromUtf8("运行时间") : QString("Run time"));
    }

    // Every reading has a short name in both languages.
    void everyReadingIsNamed() {
        for (const auto &def : monitor::readingSchema()) {
            for (const Language lang : {Language::English, Language::Chinese}) {
                const QString name = monitor::readingName(QLatin1String(def.key), lang);
                QVERIFY2(!name.isEmpty(), def.key);
                QVERIFY2(name != QString::fromUtf8(def.meaning), def.key);
            }
        }
        QVERIFY(monitor::readingName("no_such_key", Language::English).isEmpty());
    }

    // Forgetting empties every config topic discovery uses, and the availability.
    void forgetEmptiesEveryTopic_data() {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("discovery") << "homeassistant";
        QTest::newRow("no discovery") << "";
    }
    void forgetEmptiesEveryTopic() {
        QFETCH(QString, prefix);
        const Topics t{"trv572/set1", "set1", prefix};
        QStringList expected;
        for (const Message &m : discoveryMessages(t))
            expected << m.topic;
        expected << t.availability();
        QStringList got;
        for (const Message &m : forgetMessages(t)) {
            QVERIFY(m.payload.isEmpty());
            QVERIFY(m.retain);
            got << m.topic;
        }
        QCOMPARE(got, expected);
    }

    void noDiscoveryWithoutPrefix() { QVERIFY(discoveryMessages({"trv572/x", "x", ""}).empty()); }
};

QTEST_GUILESS_MAIN(TestMqttTopics)
#include "tst_mqtt_topics.moc"
