// trv572ctl on a line several virtual modules share: monitor --address LIST, doctor --scan
// over a range, and the broadcast writes that every module would take.
#include "ctl_process.h"
#include "sim_process.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using trv::test::CtlRun;
using trv::test::SimProcess;

class TestCliBus : public QObject {
    Q_OBJECT

    std::unique_ptr<SimProcess> m_sim;

    bool startLine(const QString &modules) {
        m_sim = std::make_unique<SimProcess>(QStringList{"--no-pacing", "--modules", modules});
        return m_sim->start();
    }
    QString control(int address, const QString &line) {
        const QString chosen = m_sim->control(QStringLiteral("module %1").arg(address));
        return chosen.startsWith("ok") ? m_sim->control(line) : chosen;
    }
    CtlRun run(const QStringList &args) {
        return trv::test::runCtl(QStringList{"--port", "COM5"} + args, "COM5=" + m_sim->device());
    }

private slots:
    void cleanup() { m_sim.reset(); }

    // Each module's readings in its own line, in the order listed, round after round.
    void monitorJsonAndCsvCarryTheAddress_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("json") << "json";
        QTest::newRow("csv") << "csv";
    }
    void monitorJsonAndCsvCarryTheAddress() {
        QFETCH(QString, format);
        QVERIFY(startLine("1,2,5"));
        for (int a : {1, 2, 5})
            QCOMPARE(control(a, QStringLiteral("set 13 %1").arg(500 + a)), QString("ok"));
        const CtlRun r = run({"--address", "1-2,5", "monitor", "--format", format, "--count", "2"});
        QVERIFY2(r.finished && r.code == 0, qPrintable(r.err));
        QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QList<int> addresses;
        QList<double> frequencies;
        if (format == "json") {
            for (const QString &line : lines) {
                const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
                QCOMPARE(o["link"].toString(), QString("answering"));
                addresses << o["address"].toInt();
                frequencies << o["generator_frequency"].toDouble();
            }
        } else {
            const QStringList header = lines.takeFirst().split(',');
            const int freq = header.indexOf("generator_frequency");
            QCOMPARE(header.indexOf("address"), 1);
            for (const QString &line : lines) {
                addresses << line.section(',', 1, 1).toInt();
                frequencies << line.section(',', freq, freq).toDouble();
            }
        }
        QCOMPARE(addresses, (QList<int>{1, 2, 5, 1, 2, 5}));
        QCOMPARE(frequencies, (QList<double>{50.1, 50.2, 50.5, 50.1, 50.2, 50.5}));
        // The line's counters, then each address's: a caption read and two rounds of two.
        for (int a : {1, 2, 5})
            QVERIFY2(r.err.contains(
                         QStringLiteral("address %1: Sent 5, answered 5, time-outs 0").arg(a)),
                     qPrintable(r.err));
        QVERIFY2(r.err.contains("Sent 15, answered 15"), qPrintable(r.err));
    }

    // Labels: a block per module under its address; a silent module is named and fails --once.
    void monitorTextOnceNamesEachModule() {
        QVERIFY(startLine("1,2,5"));
        for (int a : {1, 2})
            QCOMPARE(control(a, QStringLiteral("set 24 %1").arg(240 + a)), QString("ok"));
        CtlRun r = run({"--address", "1,2", "monitor", "--once", "--format", "labels"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList blocks = r.out.split("\n\n");
        QCOMPARE(blocks.size(), 2);
        QVERIFY2(blocks[0].startsWith("address 1:\n") && blocks[0].contains("\nBat_Label: 24.1\n"),
                 qPrintable(blocks[0]));
        QVERIFY2(blocks[1].startsWith("address 2:\n") && blocks[1].contains("\nBat_Label: 24.2\n"),
                 qPrintable(blocks[1]));

        QCOMPARE(control(2, "fault silence"), QString("ok"));
        r = run({"--address", "1,2,5", "monitor", "--once", "--format", "labels"});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out.count("address "), 2); // modules 1 and 5 printed
        QVERIFY(r.out.contains("address 5:\n"));
        QVERIFY2(r.err.contains("trv572ctl: no answer from module 2: no reply from the module"),
                 qPrintable(r.err));
    }

    // Events name their module; an alarm of one module is no alarm of another.
    void eventsNameTheModule() {
        QVERIFY(startLine("1,2"));
        QCOMPARE(control(2, "alarm over-speed 1"), QString("ok"));
        const CtlRun r =
            run({"--address", "1,2", "monitor", "--events", "--format", "json", "--count", "2"});
        QVERIFY2(r.finished && r.code == 0, qPrintable(r.err));
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        const QJsonObject o = QJsonDocument::fromJson(lines[0].toUtf8()).object();
        QCOMPARE(o["address"].toInt(), 2);
        QCOMPARE(o["key"].toString(), QString("shutdown_over_speed"));
    }

    // A module that stops answering is named in the notes; the others go on.
    void notesNameTheSilentModule() {
        QVERIFY(startLine("1,2"));
        QCOMPARE(control(2, "fault silence 2 after 3"), QString("ok"));
        const CtlRun r = run({"--address", "1,2", "monitor", "--format", "json", "--count", "4"});
        QVERIFY2(r.finished && r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QRegularExpression("no answer from module 2 \\(measurement read "
                                                   "failed: [^)]*\\); retrying every second")),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains("module 2 answers again"), qPrintable(r.err));
        QVERIFY(!r.err.contains("module 1"));
        int answering1 = 0;
        for (const QString &line : r.out.split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            answering1 += o["address"].toInt() == 1 && o["link"].toString() == "answering";
        }
        QCOMPARE(answering1, 4);
    }

    // Eight modules on a paced line take longer than a second a round: the readings come
    // as fast as the line carries them, and standard error says so once.
    void aStretchedRoundIsSaidOnce() {
        m_sim = std::make_unique<SimProcess>(QStringList{"--modules", "1-8"});
        QVERIFY(m_sim->start());
        const CtlRun r = run({"--address", "1-8", "monitor", "--format", "json", "--count", "3"});
        QVERIFY2(r.finished && r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.count('\n'), 24);
        const QRegularExpression said(
            "^the line carries 8 modules in ([0-9.]+) s: readings come every \\1 s, not every "
            "second$",
            QRegularExpression::MultilineOption);
        QCOMPARE(r.err.count(said), 1);
        QVERIFY(said.match(r.err).captured(1).toDouble() >= 1.0);
    }

    // The scan lists every module of the range and says that they share the line.
    void scanFindsEveryModuleOfTheRange() {
        QVERIFY(startLine("2,5"));
        const CtlRun r = run({"doctor", "--scan", "1-6"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("address 2: version 2.0\naddress 5: version 2.0\n"));
        QVERIFY2(r.err.startsWith("scan: 6 addresses (1..6), about 1 s\n"), qPrintable(r.err));
        QVERIFY2(r.err.contains("scan: 2 modules share this line (addresses 2, 5)"),
                 qPrintable(r.err));
    }

    // Two modules take one broadcast write and garble its echo: the write stops at the first
    // register and says why.
    void broadcastWritesStopAtTheCollision_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("write-config")
            << QStringList{"write-config", "DEFAULTS"}
            << "trv572ctl: the write stopped at register 0: its echo came garbled, so several "
               "modules may have answered the broadcast at once; connect the module alone and "
               "write again (0 registers written)\n";
        QTest::newRow("set-starts")
            << QStringList{"set-starts", "7"}
            << "trv572ctl: set-starts: the write stopped at register 196: its echo came garbled, "
               "so several modules may have answered the broadcast at once; connect the module "
               "alone and write again; 0 of 2 written\n";
    }
    void broadcastWritesStopAtTheCollision() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QVERIFY(startLine("1,2"));
        QTemporaryDir dir;
        const QString file = dir.filePath("defaults.Qcf");
        QCOMPARE(trv::test::runCtl({"defaults", "-o", file}).code, 0);
        args.replaceInStrings("DEFAULTS", file);
        const CtlRun r = run(QStringList{"--quiet"} + args);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, message);
        QCOMPARE(r.out, QString());
    }
};

QTEST_GUILESS_MAIN(TestCliBus)
#include "tst_cli_bus.moc"
