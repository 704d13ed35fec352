// The publisher against a real mosquitto broker on a loopback port: availability, state,
// events and discovery arrive; a refused login, a missing broker and a broker that comes
// late are reported once and never block.
#include "broker_process.h"
#include "mqtt_publisher.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace trv;
using namespace trv::mqtt;
using trv::test::BrokerProcess;
using trv::test::Subscriber;

namespace {

Settings settingsFor(int port, const QString &name = QStringLiteral("set1")) {
    Settings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.topics = {"trv572/" + name, name, "homeassistant"};
    return s;
}

} // namespace

class TestMqttPublisher : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (!BrokerProcess::available())
            QSKIP("mosquitto is not installed (scripts/install-deps.sh installs it)");
    }

    void publishesAvailabilityStateEventsAndDiscovery() {
        BrokerProcess broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port());
        QVERIFY(sub.start());

        Publisher publisher(settingsFor(broker.port()));
        QSignalSpy connected(&publisher, &Publisher::connected);
        QString error;
        QVERIFY2(publisher.start(&error), qPrintable(error));
        QVERIFY(connected.wait(10000));
        // Not answering yet: the module is unknown until its first reply.
        QVERIFY(
            sub.waitFor([](const QString &l) { return l == "trv572/set1/availability offline"; }));
        publisher.setAvailable(true);
        publisher.publishState(R"({"engine_speed":1500})");
        publisher.publishEvent(R"({"event":"alarm_on"})");
        QVERIFY(
            sub.waitFor([](const QString &l) { return l == "trv572/set1/availability online"; }));
        QVERIFY(sub.waitFor(
            [](const QString &l) { return l == R"(trv572/set1/state {"engine_speed":1500})"; }));
        QVERIFY(sub.waitFor(
            [](const QString &l) { return l == R"(trv572/set1/event {"event":"alarm_on"})"; }));
        QCOMPARE(publisher.counters().states, 1);
        QCOMPARE(publisher.counters().events, 1);

        // A subscriber that comes later still finds discovery and availability, retained.
        Subscriber late(broker.port());
        QVERIFY(late.start());
        QVERIFY(late.waitFor([](const QString &l) {
            return l.startsWith("homeassistant/sensor/set1/engine_speed/config {");
        }));
        QVERIFY(late.waitFor([](const QString &l) {
            return l.startsWith("homeassistant/binary_sensor/set1/shutdown_over_speed/config {");
        }));
        QVERIFY(late.payloads("trv572/set1/availability").contains("online"));

        // A clean stop says "offline" itself.
        publisher.stop();
        QVERIFY(
            sub.waitFor([](const QString &l) { return l == "trv572/set1/availability offline"; }));
    }

    void homeAssistantRestartGetsDiscoveryAgain() {
        BrokerProcess broker;
        QVERIFY(broker.start());
        Publisher publisher(settingsFor(broker.port()));
        QSignalSpy connected(&publisher, &Publisher::connected);
        QString error;
        QVERIFY(publisher.start(&error));
        QVERIFY(connected.wait(10000));
        Subscriber sub(broker.port(), "homeassistant/sensor/set1/starts/config");
        QVERIFY(sub.start());
        QVERIFY(sub.waitFor([](const QString &l) { return l.contains("/starts/config"); }));
        const int before = sub.payloads("homeassistant/sensor/set1/starts/config").size();
        QProcess::execute("mosquitto_pub", {"-h", "127.0.0.1", "-p", QString::number(broker.port()),
                                            "-t", "homeassistant/status", "-m", "online"});
        QTRY_VERIFY_WITH_TIMEOUT(
            sub.payloads("homeassistant/sensor/set1/starts/config").size() > before, 10000);
    }

    void refusedLoginIsSaidOnceAndRetried() {
        BrokerProcess broker;
        QVERIFY(broker.start({"monitor:right-one"}));
        Settings s = settingsFor(broker.port());
        s.user = "monitor";
        s.password = "wrong-one";
        Publisher publisher(s);
        QSignalSpy problems(&publisher, &Publisher::connectionProblem);
        QString error;
        QVERIFY(publisher.start(&error));
        QVERIFY(problems.wait(10000));
        const QString message = problems.first().first().toString();
        QVERIFY2(message.contains("refused") && message.contains("127.0.0.1:"),
                 qPrintable(message));
        QVERIFY2(!message.contains("wrong-one"), qPrintable(message));
        // Retries go on, but the same refusal is not repeated.
        QTest::qWait(2500);
        QCOMPARE(problems.size(), 1);
        QVERIFY(!publisher.isConnected());
        publisher.publishState("{}");
        QCOMPARE(publisher.counters().statesDropped, 1);
        QElapsedTimer clock;
        clock.start();
        publisher.stop();
        QVERIFY(clock.elapsed() < 3000);
    }

    void rightLoginConnects() {
        BrokerProcess broker;
        QVERIFY(broker.start({"monitor:right-one"}));
        Settings s = settingsFor(broker.port());
        s.user = "monitor";
        s.password = "right-one";
        Publisher publisher(s);
        QSignalSpy connected(&publisher, &Publisher::connected);
        QString error;
        QVERIFY(publisher.start(&error));
        QVERIFY(connected.wait(10000));
    }

    void missingBrokerThenLateBroker() {
        const int port = trv::test::freeLoopbackPort();
        Publisher publisher(settingsFor(port));
        QSignalSpy problems(&publisher, &Publisher::connectionProblem);
        QSignalSpy connected(&publisher, &Publisher::connected);
        QString error;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(publisher.start(&error));
        QVERIFY(clock.elapsed() < 500); // connecting is not the caller's wait
        QVERIFY(problems.wait(10000));
        QVERIFY2(problems.first().first().toString().contains("refused"),
                 qPrintable(problems.first().first().toString()));

        // Events wait for the broker; readings of the moment do not.
        publisher.publishState("{}");
        publisher.publishEvent(R"({"event":"link_lost"})");
        QCOMPARE(publisher.counters().statesDropped, 1);

        BrokerProcess broker;
        QVERIFY(startOnPort(broker, port));
        Subscriber sub(port);
        QVERIFY(sub.start());
        QVERIFY(connected.wait(40000));
        QVERIFY(sub.waitFor(
            [](const QString &l) { return l == R"(trv572/set1/event {"event":"link_lost"})"; }));
        QCOMPARE(publisher.counters().events, 1);
    }

    void brokerRestartIsSurvived() {
        BrokerProcess broker;
        QVERIFY(broker.start());
        Publisher publisher(settingsFor(broker.port()));
        QSignalSpy connected(&publisher, &Publisher::connected);
        QSignalSpy problems(&publisher, &Publisher::connectionProblem);
        QString error;
        QVERIFY(publisher.start(&error));
        QVERIFY(connected.wait(10000));
        publisher.setAvailable(true);
        broker.stop();
        QVERIFY(problems.wait(10000));
        QVERIFY2(problems.last().first().toString().contains("lost"),
                 qPrintable(problems.last().first().toString()));
        QVERIFY(broker.start());
        QVERIFY(connected.wait(40000));
        // The retained availability is sent again to the new broker.
        Subscriber sub(broker.port());
        QVERIFY(sub.start());
        QVERIFY(
            sub.waitFor([](const QString &l) { return l == "trv572/set1/availability online"; }));
    }

    // Two publishers of one name: the broker gives the client id to the newer connection.
    // Each says so once, however often they take it from each other, and their turns slow
    // down instead of flapping every second.
    void takeoverOfTheClientIdIsSaidOnce() {
        BrokerProcess broker;
        QVERIFY(broker.start());
        QElapsedTimer clock;
        clock.start();
        Publisher first(settingsFor(broker.port(), "twin"));
        QList<qint64> firstAt; // when each connection of the first was made
        connect(&first, &Publisher::connected, this, [&] { firstAt << clock.elapsed(); });
        QSignalSpy firstProblems(&first, &Publisher::connectionProblem);
        QString error;
        QVERIFY(first.start(&error));
        QTRY_COMPARE_WITH_TIMEOUT(firstAt.size(), 1, 10000);
        QVERIFY(first.everConnected());

        Publisher second(settingsFor(broker.port(), "twin"));
        QSignalSpy secondConnected(&second, &Publisher::connected);
        QSignalSpy secondProblems(&second, &Publisher::connectionProblem);
        QVERIFY(second.start(&error));
        const QString said = QStringLiteral("another monitor uses this name (trv572-twin)");
        const auto count = [](const QSignalSpy &spy, const QString &text) {
            int n = 0;
            for (const QList<QVariant> &args : spy)
                n += args.first().toString().contains(text);
            return n;
        };
        // A broker may end the connection without saying why (mosquitto 2.0 does): the
        // first loss reads as a lost connection, the second in a row as what it is.
        QTRY_COMPARE_WITH_TIMEOUT(count(firstProblems, said), 1, 15000);
        // They take it from each other until each has lost it three times (a connection is
        // made only after the loss before it was taken in).
        QTRY_VERIFY_WITH_TIMEOUT(firstAt.size() >= 4 && secondConnected.size() >= 4, 60000);
        QCOMPARE(count(firstProblems, said), 1);
        QCOMPARE(count(secondProblems, said), 1);
        QVERIFY(count(firstProblems, "lost the connection") <= 1);
        QVERIFY(count(secondProblems, "lost the connection") <= 1);
        // Once said, the waits grow: the last turn of the first is longer than a flap of a
        // second.
        const qint64 turn = firstAt[3] - firstAt[2];
        QVERIFY2(turn >= 3000, qPrintable(QString::number(turn)));
    }

    // The availability is said once: a stop of a module already offline sends nothing more.
    void stopSaysOfflineOnce_data() {
        QTest::addColumn<bool>("answering");
        QTest::addColumn<int>("offline");
        QTest::newRow("module answering") << true << 2; // at connection, at the stop
        QTest::newRow("module away") << false << 1;     // at connection only
    }
    void stopSaysOfflineOnce() {
        QFETCH(bool, answering);
        QFETCH(int, offline);
        BrokerProcess broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "trv572/set1/availability");
        QVERIFY(sub.start());
        Publisher publisher(settingsFor(broker.port()));
        QSignalSpy connected(&publisher, &Publisher::connected);
        QString error;
        QVERIFY(publisher.start(&error));
        QVERIFY(connected.wait(10000));
        QVERIFY(sub.waitFor([](const QString &l) { return l.endsWith(" offline"); }));
        if (answering) {
            publisher.setAvailable(true);
            QVERIFY(sub.waitFor([](const QString &l) { return l.endsWith(" online"); }));
        } else {
            publisher.setAvailable(false);
        }
        publisher.stop();
        // The broker has every message of a disconnected client: a late one would show here.
        Subscriber late(broker.port(), "trv572/set1/availability");
        QVERIFY(late.start());
        QVERIFY(late.waitFor([](const QString &l) { return l.endsWith(" offline"); }));
        QCOMPARE(sub.payloads("trv572/set1/availability").count("offline"), offline);
    }

    void unreadableCaFileIsRefusedAtStart() {
        Settings s = settingsFor(1);
        s.caFile = "/nonexistent/ca.crt";
        Publisher publisher(s);
        QString error;
        QVERIFY(!publisher.start(&error));
        QVERIFY2(error.contains("/nonexistent/ca.crt"), qPrintable(error));
    }

private:
    static bool startOnPort(BrokerProcess &broker, int port);
};

bool TestMqttPublisher::startOnPort(BrokerProcess &broker, int port) {
    broker.setPort(port);
    return broker.start();
}

QTEST_GUILESS_MAIN(TestMqttPublisher)
#include "tst_mqtt_publisher.moc"
