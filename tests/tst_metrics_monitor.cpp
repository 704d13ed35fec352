// trv572ctl monitor --metrics against the virtual module: the page over HTTP, checked by
// promtool and scraped by a real Prometheus server where the Debian package prometheus is
// installed; the shipped scrape configuration checked by promtool.
#include "broker_process.h"
#include "ctl_process.h"
#include "sim_process.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

using trv::test::CtlRun;
using trv::test::SimProcess;

namespace {

struct Reply {
    int status = 0; // 0: no answer
    QByteArray contentType;
    QByteArray body;
};

// One GET, waiting in an event loop for its end (at most timeoutMs).
Reply get(const QUrl &url, int timeoutMs = 5000) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    r.body = reply->readAll();
    delete reply;
    return r;
}

void endWithTest(QProcess &process) {
#ifdef Q_OS_LINUX
    // A test that crashes must not leave a server behind.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#else
    Q_UNUSED(process);
#endif
}

// A monitor left running, its page found from what it says at the start.
class Monitor {
public:
    bool start(const QString &device, const QStringList &args) {
        m_process.setProcessEnvironment(trv::test::isolatedPorts("COM5=" + device));
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setReadChannel(QProcess::StandardError);
        endWithTest(m_process);
        m_process.start(QStringLiteral(TRV572CTL_PATH), QStringList{"--port", "COM5"} + args);
        static const QRegularExpression serving(QStringLiteral("metrics: serving (\\S+)"));
        QDeadlineTimer deadline(10000);
        while (m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            m_err += m_process.readAllStandardError();
            const auto match = serving.match(QString::fromUtf8(m_err));
            if (match.hasMatch()) {
                m_url = QUrl(match.captured(1));
                return true;
            }
        }
        m_err += m_process.readAllStandardError();
        return false;
    }
    ~Monitor() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QUrl url() const { return m_url; }
    QString said() const { return QString::fromUtf8(m_err); }
    QString page() const { return QString::fromUtf8(get(m_url).body); }
    // SIGTERM, as a service manager ends it; the exit code, -1 when it hung.
    int terminate() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            return -1;
        m_err += m_process.readAllStandardError();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    QProcess m_process;
    QByteArray m_err;
    QUrl m_url;
};

QString program(const char *name) {
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// promtool check metrics on text: "" when it passed, else what it said.
QString promtoolProblems(const QByteArray &text) {
    QProcess check;
    check.start(program("promtool"), {"check", "metrics"});
    if (!check.waitForStarted())
        return QStringLiteral("promtool did not start");
    check.write(text);
    check.closeWriteChannel();
    if (!check.waitForFinished(20000))
        return QStringLiteral("promtool hung");
    const QString said =
        QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    return check.exitCode() == 0 ? QString()
                                 : said + QStringLiteral(" (exit %1)").arg(check.exitCode());
}

} // namespace

class TestMetricsMonitor : public QObject {
    Q_OBJECT

    std::unique_ptr<SimProcess> m_sim;

private slots:
    // The default name carries the host's: one name for every machine that runs the test.
    void initTestCase() { qputenv("TRV572_TEST_HOST_NAME", "site"); }
    void cleanup() { m_sim.reset(); }

    // Every module of a shared line under its address, read live, in a page promtool takes;
    // nothing but /metrics is served.
    void servesEveryModuleOfTheLine() {
        m_sim = std::make_unique<SimProcess>(QStringList{"--no-pacing", "--modules", "1,2,5"});
        QVERIFY(m_sim->start());
        Monitor monitor;
        QVERIFY2(monitor.start(m_sim->device(), {"--address", "1,2,5", "monitor", "--metrics", ":0",
                                                 "--metrics-name", "hall"}),
                 qPrintable(monitor.said()));
        QCOMPARE(monitor.url().host(), QString("127.0.0.1"));
        for (int a : {1, 2, 5}) {
            QTRY_VERIFY_WITH_TIMEOUT(
                monitor.page().contains(
                    QStringLiteral("trv572_link_answering{address=\"%1\",name=\"hall\"} 1").arg(a)),
                10000);
        }
        QCOMPARE(m_sim->control("module 2"), QString("ok"));
        QCOMPARE(m_sim->control("set 13 502"), QString("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(
            monitor.page().contains(
                "trv572_generator_frequency_hertz{address=\"2\",name=\"hall\"} 50.2\n"),
            10000);

        const Reply page = get(monitor.url());
        QCOMPARE(page.status, 200);
        QVERIFY2(page.contentType.startsWith("text/plain; version=0.0.4"), page.contentType);
        const QString text = QString::fromUtf8(page.body);
        for (int a : {1, 2, 5}) {
            const QString labels = QStringLiteral("{address=\"%1\",name=\"hall\"").arg(a);
            // One state of the module and one mode are 1.
            QCOMPARE(text.count(QRegularExpression(
                         QRegularExpression::escape("trv572_module_state" + labels) +
                         ",state=\"[a-z_]+\"\\} 1\n")),
                     1);
            QVERIFY(text.contains("trv572_battery_voltage_volts" + labels + "} "));
            QVERIFY(text.contains(QRegularExpression(
                QRegularExpression::escape("trv572_link_replies_accepted_total" + labels) +
                "\\} [1-9]")));
        }
        if (!program("promtool").isEmpty()) {
            const QString problems = promtoolProblems(page.body);
            QVERIFY2(problems.isEmpty(), qPrintable(problems));
        }

        QUrl other = monitor.url();
        other.setPath("/");
        QCOMPARE(get(other).status, 404);
        QCOMPARE(monitor.terminate(), 0);
    }

    // A module gone: the page says so and shows none of its old readings; the monitor
    // keeps serving.
    void aModuleGoneLeavesItsReadingsOut() {
        m_sim = std::make_unique<SimProcess>(QStringList{"--no-pacing"});
        QVERIFY(m_sim->start());
        Monitor monitor;
        QVERIFY2(monitor.start(m_sim->device(), {"monitor", "--metrics", "127.0.0.1:0"}),
                 qPrintable(monitor.said()));
        QTRY_VERIFY_WITH_TIMEOUT(
            monitor.page().contains("trv572_link_answering{address=\"1\",name=\"site_com5\"} 1"), 10000);
        QVERIFY(monitor.page().contains("trv572_battery_voltage_volts{"));
        m_sim->kill();
        QTRY_VERIFY_WITH_TIMEOUT(
            monitor.page().contains("trv572_link_answering{address=\"1\",name=\"site_com5\"} 0"), 10000);
        const QString page = monitor.page();
        QVERIFY2(!page.contains("trv572_battery_voltage_volts"), qPrintable(page));
        QVERIFY(page.contains("trv572_link_requests_sent_total{"));
        QCOMPARE(monitor.terminate(), 0);
    }

    void refusesWhatItCannotServe_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        QTest::newRow("no port") << QStringList{"--metrics", "127.0.0.1:"} << 2
                                 << "--metrics takes a port from 0 to 65535";
        QTest::newRow("host name")
            << QStringList{"--metrics", "example.com:9572"} << 2 << "--metrics takes an IP address";
        QTest::newRow("once") << QStringList{"--metrics", ":0", "--once"} << 2
                              << "it does not go with --once";
        QTest::newRow("name alone")
            << QStringList{"--metrics-name", "hall"} << 2 << "--metrics-name needs --metrics";
        QTest::newRow("empty name") << QStringList{"--metrics", ":0", "--metrics-name", ""} << 2
                                    << "--metrics-name needs a value";
    }
    void refusesWhatItCannotServe() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, said);
        const CtlRun r = trv::test::runCtl(QStringList{"--port", "COM5", "monitor"} + args);
        QVERIFY(r.finished);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
    }

    // A port another program holds ends the run at once with the system's reason, module
    // or no module.
    void aPortTakenIsSaid() {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        const QString address = QStringLiteral("127.0.0.1:%1").arg(holder.serverPort());
        const CtlRun r = trv::test::runCtl({"--port", "COM5", "monitor", "--metrics", address});
        QVERIFY(r.finished);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("--metrics " + address + ": ") && r.err.contains("in use"),
                 qPrintable(r.err));
    }

    // A real Prometheus server scrapes the monitor every second; its query API returns the
    // module's sample with the labels of the page.
    void prometheusScrapesTheMonitor() {
        const QString prometheus = program("prometheus");
        if (prometheus.isEmpty())
            QSKIP("prometheus is not installed (Debian package prometheus)");
        m_sim = std::make_unique<SimProcess>(QStringList{"--no-pacing"});
        QVERIFY(m_sim->start());
        QCOMPARE(m_sim->control("set 13 499"), QString("ok"));
        Monitor monitor;
        QVERIFY2(monitor.start(m_sim->device(), {"monitor", "--metrics", ":0"}),
                 qPrintable(monitor.said()));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString config = dir.filePath("prometheus.yml");
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
                                  "scrape_configs:\n  - job_name: trv572\n"
                                  "    static_configs:\n      - targets: [\"127.0.0.1:%1\"]\n")
                       .arg(monitor.url().port())
                       .toUtf8());
        file.close();
        const int port = trv::test::freeLoopbackPort();
        QProcess server;
        endWithTest(server);
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.setWorkingDirectory(dir.path());
        server.start(prometheus,
                     {"--config.file=" + config, "--storage.tsdb.path=" + dir.filePath("data"),
                      QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port)});
        QVERIFY(server.waitForStarted());

        QUrl query(QStringLiteral("http://127.0.0.1:%1/api/v1/query").arg(port));
        query.setQuery(QUrlQuery{{"query", "trv572_generator_frequency_hertz"}});
        QJsonObject sample;
        const auto arrived = [&] {
            const QJsonArray result = QJsonDocument::fromJson(get(query, 2000).body)
                                          .object()["data"]
                                          .toObject()["result"]
                                          .toArray();
            sample = result.isEmpty() ? QJsonObject() : result.first().toObject();
            return !result.isEmpty();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(arrived(), qPrintable(server.readAll()), 60000);
        const QJsonObject metric = sample["metric"].toObject();
        QCOMPARE(metric["address"].toString(), QString("1"));
        QCOMPARE(metric["name"].toString(), QString("site_com5"));
        QCOMPARE(metric["job"].toString(), QString("trv572"));
        QCOMPARE(sample["value"].toArray().at(1).toString(), QString("49.9"));

        server.terminate();
        QVERIFY(server.waitForFinished(10000));
        QCOMPARE(monitor.terminate(), 0);
    }

    // The scrape configuration the README shows for several sites.
    void theShippedScrapeConfigurationIsValid() {
        const QString promtool = program("promtool");
        if (promtool.isEmpty())
            QSKIP("promtool is not installed (Debian package prometheus)");
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(promtool,
                    {"check", "config",
                     TRV572_SOURCE_DIR "/packaging/prometheus/trv572-scrape.yml.example"});
        QVERIFY(check.waitForFinished(20000));
        QVERIFY2(check.exitCode() == 0, check.readAll().constData());
    }
};

QTEST_GUILESS_MAIN(TestMetricsMonitor)
#include "tst_metrics_monitor.moc"
