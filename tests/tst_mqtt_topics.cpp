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
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("COM5") << "COM5" << 1 << "com5";
        QTest::newRow("COM5 address 7") << "COM5" << 7 << "com5_a7";
        QTest::newRow("tcp://gateway7:4001") << "tcp://gateway7:4001" << 1 << "gateway7_4001";
        QTest::newRow("tcp://127.0.0.1:4001") << "tcp://127.0.0.1:4001" << 1 << "127_0_0_1_4001";
        QTest::newRow("tcp://[::1]:4001") << "tcp://[::1]:4001" << 1 << "_1_4001";
        QTest::newRow("/dev/ttyUSB0") << "/dev/ttyUSB0" << 2 << "ttyusb0_a2";
        QTest::newRow("empty") << "" << 1 << "module";
    }
    void moduleNames() {
        QFETCH(QString, port);
        QFETCH(int, address);
        QFETCH(QString, name);
        QCOMPARE(defaultModuleName(port, address), name);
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
        QTest::newRow("generator_voltage_l1_n") << "generator_voltage_l1_n"
                                                << "sensor"
                                                << "voltage"
                                                << "measurement";
        QTest::newRow("generator_frequency") << "generator_frequency"
                                             << "sensor"
                                             << "frequency"
                                             << "measurement";
        QTest::newRow("engine_speed") << "engine_speed"
                                      << "sensor"
                                      << ""
                                      << "measurement";
        QTest::newRow("run_time") << "run_time"
                                  << "sensor"
                                  << "duration"
                                  << "total_increasing";
        QTest::newRow("starts") << "starts"
                                << "sensor"
                                << ""
                                << "total_increasing";
        QTest::newRow("module_state") << "module_state"
                                      << "sensor"
                                      << ""
                                      << "";
        QTest::newRow("mode_auto") << "mode_auto"
                                   << "binary_sensor"
                                   << ""
                                   << "";
        QTest::newRow("shutdown_over_speed") << "shutdown_over_speed"
                                             << "binary_sensor"
                                             << "problem"
                                             << "";
    }
    void discoveryClasses() {
        QFETCH(QString, key);
        QFETCH(QString, component);
        QFETCH(QString, deviceClass);
        QFETCH(QString, stateClass);
        const auto messages = discoveryMessages({"trv572/x", "x", "ha"});
        const int i = monitor::readingIndex(key);
        QVERIFY(i >= 0);
        QCOMPARE(messages[i].topic, QStringLiteral("ha/%1/x/%2/config").arg(component, key));
        const QJsonObject o = QJsonDocument::fromJson(messages[i].payload).object();
        QCOMPARE(o["device_class"].toString(), deviceClass);
        QCOMPARE(o["state_class"].toString(), stateClass);
    }

    void noDiscoveryWithoutPrefix() { QVERIFY(discoveryMessages({"trv572/x", "x", ""}).empty()); }
};

QTEST_GUILESS_MAIN(TestMqttTopics)
#include "tst_mqtt_topics.moc"
