// Many sites through a bridge: a site broker configured with the shipped bridge file, a
// central broker behind TLS with a login, two monitors on the site broker and a subscriber
// at the centre. The central broker goes away for a while; every reading published
// meanwhile reaches the centre once it is back.
#include "broker_process.h"
#include "ctl_process.h"
#include "sim_process.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace trv::test;

namespace {

// The shipped example with the central broker's address, CA and this site's login put in
// where it says to.
QByteArray siteBridgeConfig(int centralTlsPort, const QString &ca, QString *missing) {
    QFile file(QStringLiteral(TRV572_SOURCE_DIR "/packaging/mosquitto/trv572-bridge.conf.example"));
    if (!file.open(QIODevice::ReadOnly))
        return *missing = file.fileName(), QByteArray();
    QString text = QString::fromUtf8(file.readAll());
    const std::pair<QString, QString> fills[] = {
        {"central.example.net:8883", QStringLiteral("127.0.0.1:%1").arg(centralTlsPort)},
        {"/etc/mosquitto/ca_certificates/central-ca.crt", ca},
        {"PASSWORD-OF-SITE", "site-secret"},
        {"SITE", "north"},
    };
    for (const auto &[placeholder, value] : fills) {
        if (!text.contains(placeholder))
            return *missing = placeholder, QByteArray();
        text.replace(placeholder, value);
    }
    return text.toUtf8();
}

// The "time" of each reading of a state topic: which readings arrived.
QSet<QString> readingTimes(Subscriber &sub, const QString &topic) {
    QSet<QString> times;
    for (const QString &payload : sub.payloads(topic))
        times.insert(QJsonDocument::fromJson(payload.toUtf8()).object()["time"].toString());
    return times;
}

} // namespace

class TestMqttBridge : public QObject {
    Q_OBJECT
private slots:
    void centralOutageLosesNothing() {
        if (!BrokerProcess::available())
            QSKIP("mosquitto is not installed (scripts/install-deps.sh installs it)");
        QVERIFY2(!QStandardPaths::findExecutable("openssl").isEmpty(),
                 "openssl makes the central broker's certificate (scripts/install-deps.sh)");
        QTemporaryDir dir;
        const QString key = dir.filePath("central.key");
        const QString cert = dir.filePath("central.crt");
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.setStandardErrorFile(QProcess::nullDevice());
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                                  "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                  "subjectAltName=IP:127.0.0.1"});
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        const QString passwords = dir.filePath("central.passwords");
        QCOMPARE(
            QProcess::execute("mosquitto_passwd", {"-c", "-b", passwords, "north", "site-secret"}),
            0);

        // The centre: TLS with a login for the sites, plain loopback for its own consumers.
        BrokerProcess central;
        central.setPersistent(true);
        const int tlsPort = freeLoopbackPort();
        central.setConfig("per_listener_settings true\n",
                          "listener " + QByteArray::number(tlsPort) + " 127.0.0.1\n" + "certfile " +
                              QFile::encodeName(cert) + "\nkeyfile " + QFile::encodeName(key) +
                              "\nallow_anonymous false\npassword_file " +
                              QFile::encodeName(passwords) + '\n');
        QVERIFY(central.start());

        QString missing;
        const QByteArray bridge = siteBridgeConfig(tlsPort, cert, &missing);
        QVERIFY2(!bridge.isEmpty(), qPrintable("the example lacks " + missing));
        BrokerProcess site;
        site.setPersistent(true);
        site.setConfig({}, bridge);
        QVERIFY(site.start());

        // The centre's consumer keeps its session: what comes while it is away waits for it.
        const auto centre = [&] {
            auto sub = std::make_unique<Subscriber>(central.port(), "trv572/#");
            sub->setSession("trv572-test-centre");
            return sub;
        };
        std::unique_ptr<Subscriber> atCentre = centre();
        QVERIFY(atCentre->start());
        Subscriber atSite(site.port(), "trv572/#");
        QVERIFY(atSite.start());

        const QStringList names{"north-1", "north-2"};
        std::vector<std::unique_ptr<SimProcess>> sims;
        std::vector<std::unique_ptr<QProcess>> monitors;
        for (const QString &name : names) {
            sims.push_back(std::make_unique<SimProcess>(QStringList{"--no-pacing"}));
            QVERIFY(sims.back()->start());
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(isolatedPorts());
            p->setStandardOutputFile(QProcess::nullDevice());
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(TRV572CTL_PATH, {"--port", sims.back()->device(), "monitor", "--mqtt",
                                      site.address(), "--mqtt-name", name});
            QVERIFY(p->waitForStarted(5000));
            monitors.push_back(std::move(p));
        }
        // Through the bridge before the outage.
        for (const QString &name : names) {
            const QString head = "trv572/" + name + "/state ";
            QVERIFY2(atCentre->waitFor([&](const QString &l) { return l.startsWith(head); }, 30000),
                     qPrintable(head));
        }

        // The WAN goes down: the centre and its consumer away for several readings.
        QMap<QString, QSet<QString>> arrived; // by topic, what the centre's consumer took
        for (const QString &name : names) {
            const QString topic = "trv572/" + name + "/state";
            arrived[topic] = readingTimes(*atCentre, topic);
        }
        atCentre.reset();
        central.stop();
        const qsizetype outageFrom = atSite.lines().size();
        for (const QString &name : names) {
            const QString head = "trv572/" + name + "/state ";
            int seen = 0;
            QVERIFY(
                atSite.waitFor([&](const QString &l) { return l.startsWith(head) && ++seen >= 5; },
                               30000, outageFrom));
        }
        QVERIFY(central.start());
        atCentre = centre();
        QVERIFY(atCentre->start());

        // Every reading the site broker took, before, during and after the outage, arrives.
        for (auto &p : monitors) {
            p->terminate();
            QVERIFY(p->waitForFinished(10000));
            QCOMPARE(p->exitCode(), 0);
        }
        for (const QString &name : names) {
            const QString topic = "trv572/" + name + "/state";
            const QSet<QString> published = readingTimes(atSite, topic);
            QVERIFY(published.size() >= 6); // one before the outage, five during it
            QTRY_VERIFY2_WITH_TIMEOUT(
                (arrived[topic] + readingTimes(*atCentre, topic)).contains(published),
                qPrintable(topic), 60000);
        }
    }
};

QTEST_GUILESS_MAIN(TestMqttBridge)
#include "tst_mqtt_bridge.moc"
