// A fleet end to end: a real mosquitto broker on a loopback port, several virtual modules
// behind TCP "gateways", one monitor per module started with the command line of the
// systemd unit; a subscriber sees every module's readings, an alarm raised in one module,
// and the availability change when a module and when a monitor die.
#include "broker_process.h"
#include "ctl_process.h"
#include "sim_process.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <vector>

using namespace trv::test;

namespace {

// The unit's ExecStart with the instance's settings put in, the program taken from the build
// (the template's program path is filled in when installing).
QStringList unitCommand(const QString &name, const QString &port, const QString &mqtt,
                        const QString &address = QStringLiteral("1")) {
    QFile unit(QStringLiteral(TRV572_SOURCE_DIR "/packaging/trv572-monitor@.service.in"));
    if (!unit.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(unit.readAll());
    const auto m =
        QRegularExpression("^ExecStart=(.*)$", QRegularExpression::MultilineOption).match(text);
    if (!m.hasMatch())
        return {};
    QString line = m.captured(1);
    line.replace("${PORT}", port).replace("${ADDRESS}", address).replace("${MQTT}", mqtt);
    line.replace("%i", name).replace("$MONITOR_OPTIONS", "");
    QStringList args = line.split(u' ', Qt::SkipEmptyParts);
    args.removeFirst(); // /usr/bin/trv572ctl
    return args;
}

bool hasAlarm(const QString &stateJson, const QString &key) {
    const QJsonObject o = QJsonDocument::fromJson(stateJson.toUtf8()).object();
    for (const QJsonValue &v : o["shutdowns"].toArray())
        if (v.toObject()["key"].toString() == key)
            return true;
    return false;
}

} // namespace

class TestMqttFleet : public QObject {
    Q_OBJECT
private slots:
    void fleetReachesTheSubscriber() {
        if (!BrokerProcess::available())
            QSKIP("mosquitto is not installed (scripts/install-deps.sh installs it)");
        BrokerProcess broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "trv572/#");
        QVERIFY(sub.start());

        constexpr int Modules = 3;
        std::vector<std::unique_ptr<SimProcess>> sims;
        std::vector<std::unique_ptr<QProcess>> monitors;
        for (int i = 0; i < Modules; ++i) {
            sims.push_back(std::make_unique<SimProcess>(QStringList{"--tcp", "0"}));
            QVERIFY(sims.back()->start());
            const QStringList args = unitCommand(QStringLiteral("set%1").arg(i + 1),
                                                 sims.back()->tcpUrl(), broker.address());
            QVERIFY(args.contains("--mqtt"));
            auto monitor = std::make_unique<QProcess>();
            monitor->setProcessEnvironment(isolatedPorts());
            monitor->setStandardOutputFile(QProcess::nullDevice());
            monitor->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            monitor->start(TRV572CTL_PATH, args);
            QVERIFY(monitor->waitForStarted(5000));
            monitors.push_back(std::move(monitor));
        }

        for (int i = 1; i <= Modules; ++i) {
            const QString prefix = QStringLiteral("trv572/set%1/").arg(i);
            QVERIFY2(
                sub.waitFor([&](const QString &l) { return l == prefix + "availability online"; },
                            20000),
                qPrintable(prefix));
            QVERIFY(sub.waitFor([&](const QString &l) {
                if (!l.startsWith(prefix + "state "))
                    return false;
                const QJsonObject o =
                    QJsonDocument::fromJson(l.mid(prefix.size() + 6).toUtf8()).object();
                return o["link"].toString() == "answering" &&
                       o["battery_voltage"].toDouble() > 20 && o["version"].toDouble() == 2.0;
            }));
        }

        // An alarm raised in module 2 arrives as an event and in its readings.
        QCOMPARE(sims[1]->control("alarm over-speed 1"), QString("ok"));
        QVERIFY(sub.waitFor([](const QString &l) {
            return l.startsWith("trv572/set2/event ") && l.contains("\"kind\":\"alarm_on\"") &&
                   l.contains("shutdown_over_speed");
        }));
        QVERIFY(sub.waitFor([](const QString &l) {
            return l.startsWith("trv572/set2/state ") && hasAlarm(l.mid(18), "shutdown_over_speed");
        }));
        for (const QString &l :
             sub.payloads("trv572/set1/state") + sub.payloads("trv572/set3/state"))
            QVERIFY(!hasAlarm(l, "shutdown_over_speed"));

        // Module 3 dies: its monitor says so.
        sims[2]->kill();
        QVERIFY(
            sub.waitFor([](const QString &l) { return l == "trv572/set3/availability offline"; }));
        QVERIFY(sub.waitFor([](const QString &l) {
            return l.startsWith("trv572/set3/event ") && l.contains("\"kind\":\"link_lost\"");
        }));
        QCOMPARE(monitors[2]->state(), QProcess::Running); // it keeps trying

        // Monitor 1 dies without a word: the broker's last will says "offline".
        monitors[0]->kill();
        QVERIFY(
            sub.waitFor([](const QString &l) { return l == "trv572/set1/availability offline"; }));

        // Module 2 still answers, and a clean stop says "offline" too.
        const int before = sub.payloads("trv572/set2/state").size();
        QTRY_VERIFY_WITH_TIMEOUT(sub.payloads("trv572/set2/state").size() > before + 1, 10000);
        monitors[1]->terminate();
        QVERIFY(monitors[1]->waitForFinished(10000));
        QCOMPARE(monitors[1]->exitCode(), 0);
        QVERIFY(
            sub.waitFor([](const QString &l) { return l == "trv572/set2/availability offline"; }));
        monitors[2]->terminate();
        QVERIFY(monitors[2]->waitForFinished(10000));
    }

    // One instance of the unit watches a line of three modules: each is a device of its own,
    // NAME_aN, with its own availability, readings and events.
    void oneLineOfModules() {
        if (!BrokerProcess::available())
            QSKIP("mosquitto is not installed (scripts/install-deps.sh installs it)");
        BrokerProcess broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "#");
        QVERIFY(sub.start());
        SimProcess sim({"--no-pacing", "--modules", "1,2,5"});
        QVERIFY(sim.start());
        const QStringList args = unitCommand("plant", sim.device(), broker.address(), "1-2,5");
        QProcess monitor;
        monitor.setProcessEnvironment(isolatedPorts());
        monitor.setStandardOutputFile(QProcess::nullDevice());
        monitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        monitor.start(TRV572CTL_PATH, args);
        QVERIFY(monitor.waitForStarted(5000));

        for (int a : {1, 2, 5}) {
            const QString prefix = QStringLiteral("trv572/plant_a%1/").arg(a);
            QVERIFY2(
                sub.waitFor([&](const QString &l) { return l == prefix + "availability online"; },
                            20000),
                qPrintable(prefix));
            QVERIFY(sub.waitFor([&](const QString &l) {
                if (!l.startsWith(prefix + "state "))
                    return false;
                const QJsonObject o =
                    QJsonDocument::fromJson(l.mid(prefix.size() + 6).toUtf8()).object();
                return o["link"].toString() == "answering" && o["address"].toInt() == a;
            }));
            QVERIFY(sub.waitFor([&](const QString &l) {
                return l.startsWith(QStringLiteral("homeassistant/sensor/plant_a%1/").arg(a));
            }));
        }
        QVERIFY(!sub.waitFor([](const QString &l) { return l.startsWith("trv572/plant/"); }, 0));

        // An alarm of module 2 is an event of device plant_a2 only.
        QCOMPARE(sim.control("module 2"), QString("ok"));
        QCOMPARE(sim.control("alarm over-speed 1"), QString("ok"));
        QVERIFY(sub.waitFor([](const QString &l) {
            return l.startsWith("trv572/plant_a2/event ") && l.contains("\"address\":2") &&
                   l.contains("shutdown_over_speed");
        }));
        QVERIFY(!sub.waitFor(
            [](const QString &l) {
                return l.contains("shutdown_over_speed") && !l.startsWith("trv572/plant_a2/") &&
                       !l.startsWith("homeassistant/");
            },
            0));
        monitor.terminate();
        QVERIFY(monitor.waitForFinished(10000));
        QCOMPARE(monitor.exitCode(), 0);
        for (int a : {1, 2, 5}) {
            const QString offline = QStringLiteral("trv572/plant_a%1/availability offline").arg(a);
            QVERIFY2(sub.waitFor([&](const QString &l) { return l == offline; }),
                     qPrintable(offline));
        }
    }
};

QTEST_GUILESS_MAIN(TestMqttFleet)
#include "tst_mqtt_fleet.moc"
