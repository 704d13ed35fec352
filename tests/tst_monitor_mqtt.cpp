// trv572ctl monitor --mqtt against a real mosquitto broker: names taken as given or refused,
// what is published said at the start, a stop that is no link loss, a run that could never
// publish failing, and the broker password from a file or a systemd credential.
#include "broker_process.h"
#include "ctl_process.h"
#include "sim_process.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <vector>

using trv::test::BrokerProcess;
using trv::test::SimProcess;
using trv::test::Subscriber;

namespace {

struct Run {
    int code = -1;
    QString err;
};

// The monitor on the module's device; signal (when not 0) once stderr holds waitFor.
Run monitor(const QString &device, const QStringList &args,
            const QMap<QString, QString> &environment = {}, int signal = 0,
            const QString &waitFor = {}) {
    QProcess p;
    QProcessEnvironment env = trv::test::isolatedPorts();
    env.remove("TRV572_MQTT_PASSWORD");
    env.remove("CREDENTIALS_DIRECTORY");
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(TRV572CTL_PATH, QStringList{"--port", device, "monitor"} + args);
    p.closeWriteChannel();
    Run run;
    if (signal) {
        const bool came = QTest::qWaitFor(
            [&] {
                run.err += QString::fromUtf8(p.readAllStandardError());
                return run.err.contains(waitFor);
            },
            20000);
        if (came)
            ::kill(pid_t(p.processId()), signal);
    }
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.err += QString::fromUtf8(p.readAllStandardError());
    run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return run;
}

// Every message the broker took before now has reached sub: one published after them
// comes behind them.
bool drained(Subscriber &sub, int port) {
    const QString marker = QStringLiteral("drained/%1").arg(sub.lines().size());
    QProcess::execute("mosquitto_pub",
                      {"-h", "127.0.0.1", "-p", QString::number(port), "-t", marker, "-m", "x"});
    return sub.waitFor([&](const QString &l) { return l == marker + " x"; });
}

} // namespace

class TestMonitorMqtt : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString save(const QString &name, const QByteArray &content) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

private slots:
    void init() {
        if (!BrokerProcess::available())
            QSKIP("mosquitto is not installed (scripts/install-deps.sh installs it)");
    }

    // Rewritten, "a#b" and "a/b" would both be a_b: one topic and one client id for two
    // monitors, which then take the connection from each other.
    void namesOutsideTheRuleAreRefused_data() {
        QTest::addColumn<QString>("name");
        for (const char *name : {"a#b", "a+b", "a/b", "a b", "a.b", "kessel-ä"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    void namesOutsideTheRuleAreRefused() {
        QFETCH(QString, name);
        const Run r = monitor("/nonexistent/tty", {"--mqtt", "127.0.0.1:1", "--mqtt-name", name});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains("--mqtt-name takes letters, digits, '_' and '-' only "
                                "([A-Za-z0-9_-]), not \"" +
                                name + "\""),
                 qPrintable(r.err));
        QCOMPARE(r.err.count('\n'), 1);
    }

    // The name as given (case kept), its client id and topics, one module per line.
    void namesAndTopicsAreSaidAtStart_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("one module")
            << "1"
            << "North-Hall_2"
            << QStringList{"mqtt: the module publishes as North-Hall_2 (client id "
                           "trv572-North-Hall_2): trv572/North-Hall_2/state, "
                           "trv572/North-Hall_2/event, trv572/North-Hall_2/availability; "
                           "discovery under homeassistant/+/North-Hall_2/"};
        QTest::newRow("two modules")
            << "1,2"
            << "plant"
            << QStringList{"mqtt (plant_a1): module 1 publishes as plant_a1 (client id "
                           "trv572-plant_a1): trv572/plant_a1/state,",
                           "mqtt (plant_a2): module 2 publishes as plant_a2 (client id "
                           "trv572-plant_a2): trv572/plant_a2/state,"};
    }
    void namesAndTopicsAreSaidAtStart() {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QFETCH(QStringList, said);
        BrokerProcess broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "trv572/#");
        QVERIFY(sub.start());
        SimProcess sim({"--no-pacing", "--modules", "1,2"});
        QVERIFY(sim.start());
        const Run r = monitor(sim.device(), {"--address", address, "--count", "1", "--mqtt",
                                             broker.address(), "--mqtt-name", name});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        for (const QString &line : said)
            QVERIFY2(r.err.contains(line), qPrintable(r.err));
        const QString first = address == "1" ? name : name + "_a1";
        QVERIFY(sub.waitFor(
            [&](const QString &l) { return l.startsWith("trv572/" + first + "/state {"); }));
    }

    // Two monitors standing for two hosts, each watching its own COM1, on one broker: the
    // default names carry the host, so topics and client ids never meet and neither takes
    // the other's connection.
    void twoHostsOnCom1() {
        BrokerProcess broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "#");
        QVERIFY(sub.start());
        const QStringList hosts{"site-a", "Site-B.example.net"};
        const QStringList names{"site-a_com1", "site-b_com1"};
        std::vector<std::unique_ptr<SimProcess>> sims;
        std::vector<std::unique_ptr<QProcess>> monitors;
        for (const QString &host : hosts) {
            sims.push_back(std::make_unique<SimProcess>(QStringList{"--no-pacing"}));
            QVERIFY(sims.back()->start());
            QProcessEnvironment env = trv::test::isolatedPorts();
            env.insert("TRV572_PORTS", "COM1=" + sims.back()->device());
            env.insert("TRV572_TEST_HOST_NAME", host);
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->setStandardOutputFile(QProcess::nullDevice());
            p->start(TRV572CTL_PATH,
                     {"--port", "COM1", "monitor", "--count", "6", "--mqtt", broker.address()});
            monitors.push_back(std::move(p));
        }
        // A tick before the connection is up is not published (and counted so): each
        // monitor says how many it published, and every one of those must arrive.
        QList<int> published;
        QStringList errs;
        for (int i = 0; i < 2; ++i) {
            QProcess &p = *monitors[i];
            QVERIFY(p.waitForFinished(30000));
            const QString err = QString::fromUtf8(p.readAllStandardError());
            errs << err;
            QVERIFY2(p.exitCode() == 0, qPrintable(err));
            QVERIFY2(
                err.contains(QStringLiteral("the module publishes as %1 (client id trv572-%1): "
                                            "trv572/%1/state")
                                 .arg(names[i])),
                qPrintable(err));
            QVERIFY2(!err.contains("another monitor uses this name"), qPrintable(err));
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("mqtt: (\\d+) readings")).match(err);
            QVERIFY2(m.hasMatch(), qPrintable(err));
            published << m.captured(1).toInt();
            QVERIFY2(published.last() >= 5, qPrintable(err));
        }
        QVERIFY(drained(sub, broker.port()));
        for (int i = 0; i < 2; ++i) {
            const QString &name = names[i];
            // Every reading each published reached the broker: no connection was taken over.
            const QStringList states = sub.payloads("trv572/" + name + "/state");
            QVERIFY2(states.size() == published[i],
                     qPrintable(QStringLiteral("%1 of %2 arrived; the monitor said:\n%3")
                                    .arg(states.size())
                                    .arg(published[i])
                                    .arg(errs[i])));
            QCOMPARE(sub.payloads("trv572/" + name + "/availability").last(), QString("offline"));
        }
        QVERIFY(sub.payloads("trv572/com1/state").isEmpty());
    }

    // A monitor leaves its discovery retained, with the module's version once read;
    // --mqtt-forget with the same options removes it and the availability, without the port.
    void forgetRemovesDiscovery() {
        BrokerProcess broker;
        QVERIFY(broker.start());
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        const QStringList mqtt{"--mqtt",  broker.address(),      "--mqtt-name",
                               "old-set", "--mqtt-manufacturer", "Acme Power"};
        const Run ran = monitor(sim.device(), QStringList{"--count", "2"} + mqtt);
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        {
            Subscriber retained(broker.port(), "#");
            QVERIFY(retained.start());
            QVERIFY(drained(retained, broker.port()));
            const QStringList configs =
                retained.payloads("homeassistant/sensor/old-set/module_state/config");
            QCOMPARE(configs.size(), 1);
            const QJsonObject device =
                QJsonDocument::fromJson(configs.first().toUtf8()).object()["device"].toObject();
            QCOMPARE(device["sw_version"].toString(), QString("2.0"));
            QCOMPARE(device["manufacturer"].toString(), QString("Acme Power"));
        }
        sim.kill();
        const Run forgot = monitor("/nonexistent/tty", QStringList{"--mqtt-forget"} + mqtt);
        QVERIFY2(forgot.code == 0, qPrintable(forgot.err));
        QVERIFY2(forgot.err.contains("mqtt: old-set removed: discovery under "
                                     "homeassistant/+/old-set/, trv572/old-set/availability "
                                     "cleared"),
                 qPrintable(forgot.err));
        Subscriber after(broker.port(), "#");
        QVERIFY(after.start());
        QVERIFY(drained(after, broker.port()));
        for (const QString &l : after.lines())
            QVERIFY2(!l.contains("old-set"), qPrintable(l));
    }

    void forgetWithoutBrokerFails() {
        const Run r =
            monitor("/nonexistent/tty",
                    {"--mqtt", QStringLiteral("127.0.0.1:%1").arg(trv::test::freeLoopbackPort()),
                     "--mqtt-name", "x", "--mqtt-forget"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("mqtt: cannot connect to the broker 127.0.0.1:"),
                 qPrintable(r.err));
    }

    // Each reply comes 0.7 s late: a tick's two reads outlast the second between ticks, so
    // the signal lands in an exchange. The stop is no link loss: no link_lost event, and
    // "offline" once.
    void stopIsNoLinkLoss_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void stopIsNoLinkLoss() {
        QFETCH(int, signal);
        BrokerProcess broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "#");
        QVERIFY(sub.start());
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        QCOMPARE(sim.control("delay 700"), QString("ok"));
        QProcess p;
        p.setProcessEnvironment(trv::test::isolatedPorts());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(TRV572CTL_PATH, {"--port", sim.device(), "monitor", "--mqtt", broker.address(),
                                 "--mqtt-name", "slow"});
        QVERIFY(sub.waitFor([](const QString &l) { return l.startsWith("trv572/slow/state "); },
                            20000));
        QVERIFY(
            sub.waitFor([](const QString &l) { return l == "trv572/slow/availability online"; }));
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(drained(sub, broker.port()));
        const QStringList lines = sub.lines();
        const qsizetype online = lines.lastIndexOf("trv572/slow/availability online");
        QCOMPARE(lines.mid(online).count("trv572/slow/availability offline"), 1);
        for (const QString &l : lines)
            QVERIFY2(!l.contains("link_lost"), qPrintable(l));
    }

    // --mqtt asked for and never once possible: the run did not do its work.
    void nothingPublishedFails_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("login refused, --count")
            << QStringList{"--count", "2", "--mqtt-user", "monitor"} << "wrong" << 0 << 1
            << "nothing was published: the broker 127.0.0.1:";
        QTest::newRow("login refused, SIGTERM")
            << QStringList{"--mqtt-user", "monitor"} << "wrong" << SIGTERM << 1
            << "nothing was published: the broker 127.0.0.1:";
        QTest::newRow("CA file that holds no certificate")
            << QStringList{"--count", "2", "--mqtt-cafile", "GARBAGE"} << "" << 0 << 1
            << "nothing was published: the broker 127.0.0.1:";
        QTest::newRow("right login") << QStringList{"--count", "2", "--mqtt-user", "monitor"}
                                     << "right" << 0 << 0 << "connected to 127.0.0.1:";
    }
    void nothingPublishedFails() {
        QFETCH(QStringList, args);
        QFETCH(QString, password);
        QFETCH(int, signal);
        QFETCH(int, code);
        QFETCH(QString, message);
        BrokerProcess broker;
        QVERIFY(broker.start({"monitor:right"}));
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        args.replaceInStrings("GARBAGE", save("garbage.crt", "not a certificate\n"));
        QMap<QString, QString> env;
        if (!password.isEmpty())
            env.insert("TRV572_MQTT_PASSWORD", password);
        const Run r = monitor(sim.device(), args + QStringList{"--mqtt", broker.address()}, env,
                              signal, "mqtt: ");
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    // The password alone in its file, a line end stripped; the systemd credential when no
    // other source is given, empty meaning none.
    void passwordSources_data() {
        QTest::addColumn<QString>("file");       // --mqtt-password-file; "" for none
        QTest::addColumn<QString>("credential"); // $CREDENTIALS_DIRECTORY/mqtt-password
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("user"); // --mqtt-user monitor
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("file, line end")
            << "pw"
            << "" << QByteArray("right\n") << true << 0 << "connected to";
        QTest::newRow("file, CR LF")
            << "pw"
            << "" << QByteArray("right\r\n") << true << 0 << "connected to";
        QTest::newRow("file, no line end")
            << "pw"
            << "" << QByteArray("right") << true << 0 << "connected to";
        QTest::newRow("credential")
            << ""
            << "mqtt-password" << QByteArray("right\n") << true << 0 << "connected to";
        QTest::newRow("empty credential, anonymous")
            << ""
            << "mqtt-password" << QByteArray() << false << 0 << "connected to";
        QTest::newRow("credential without a user")
            << ""
            << "mqtt-password" << QByteArray("right\n") << false << 2
            << "a broker password needs --mqtt-user";
        QTest::newRow("empty file") << "pw"
                                    << "" << QByteArray() << true << 2 << "is empty";
        QTest::newRow("two lines")
            << "pw"
            << "" << QByteArray("right\nwrong\n") << true << 2 << "holds more than one line";
        QTest::newRow("missing file")
            << "/nonexistent/pw"
            << "" << QByteArray() << true << 2 << "cannot read the password file /nonexistent/pw";
        QTest::newRow("FIFO") << "fifo"
                              << "" << QByteArray() << true << 2 << "cannot read the password file";
    }
    void passwordSources() {
        QFETCH(QString, file);
        QFETCH(QString, credential);
        QFETCH(QByteArray, content);
        QFETCH(bool, user);
        QFETCH(int, code);
        QFETCH(QString, message);
        BrokerProcess broker;
        // Anonymous clients are refused when there are users.
        QVERIFY(user ? broker.start({"monitor:right"}) : broker.start());
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        // Two ticks: time for the connection to be said.
        QStringList args{"--count", "2", "--mqtt", broker.address()};
        if (user)
            args << "--mqtt-user"
                 << "monitor";
        QMap<QString, QString> env;
        if (file == "pw") {
            args << "--mqtt-password-file" << save("pw", content);
        } else if (file == "fifo") {
            const QString fifo = m_dir.filePath("fifo");
            QFile::remove(fifo);
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            args << "--mqtt-password-file" << fifo;
        } else if (!file.isEmpty()) {
            args << "--mqtt-password-file" << file;
        }
        if (!credential.isEmpty()) {
            QDir(m_dir.path()).mkpath("credentials");
            save("credentials/" + credential, content);
            env.insert("CREDENTIALS_DIRECTORY", m_dir.filePath("credentials"));
        }
        const Run r = monitor(sim.device(), args, env);
        QVERIFY2(r.code == code, qPrintable(r.err));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!r.err.contains("right"));
    }
};

QTEST_GUILESS_MAIN(TestMonitorMqtt)
#include "tst_monitor_mqtt.moc"
