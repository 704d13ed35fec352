// What a technician sends to support: the traffic trace of a run, and the line diagnosis.
#include "ctl_process.h"
#include "sim_process.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Run = trv::test::CtlRun;
using trv::test::runCtl;
using trv::test::SimProcess;

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// "2026-12-13 10:20:30.123  TX  01 03 ..." : a millisecond time, the direction, the bytes.
const QRegularExpression TxLine(
    QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  TX  01 03( [0-9A-F]{2}){6}$)"),
    QRegularExpression::MultilineOption);

} // namespace

class TestCliSupport : public QObject {
    Q_OBJECT
private slots:
    void traceHasFramesAndOutcomes_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("expected"); // lines of the trace, in this order
        QTest::newRow("answered") << "none" << 0 << QStringList{"  TX  01 03", "  RX  01 03 02",
                                                                "  ==  answered"};
        QTest::newRow("silence") << "silence" << 1
                                 << QStringList{"  TX  01 03", "  ==  no reply from the module"};
        QTest::newRow("truncated") << "truncate" << 1
                                   << QStringList{"  TX  01 03", "  RX  01 03 02",
                                                  "  ==  a reply of 6 bytes instead of 7"};
        QTest::newRow("bad CRC") << "badcrc" << 1
                                 << QStringList{"  TX  01 03", "  RX  01 03 02",
                                                "  ==  reply with a bad CRC"};
        QTest::newRow("exception") << "exception 4" << 1
                                   << QStringList{"  TX  01 03", "  RX  01 83 04",
                                                  "  ==  the module refused the request: "
                                                  "Modbus exception 4 (device failure)"};
    }
    void traceHasFramesAndOutcomes()
    {
        QFETCH(QString, fault);
        QFETCH(int, code);
        QFETCH(QStringList, expected);
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        QVERIFY(sim.control("fault " + fault).startsWith("ok"));
        QTemporaryDir dir;
        const QString trace = dir.filePath("trace.txt");
        const Run r = runCtl({"--port", sim.device(), "version", "--trace", trace});
        QCOMPARE(r.code, code);
        const QString text = readAll(trace);
        QVERIFY2(TxLine.match(text).hasMatch(), qPrintable(text));
        qsizetype at = 0;
        for (const QString &part : expected) {
            const qsizetype found = text.indexOf(part, at);
            QVERIFY2(found >= 0, qPrintable(part + " not after " + QString::number(at) +
                                             " in:\n" + text));
            at = found + part.size();
        }
    }

    void traceToStandardErrorAndErrors()
    {
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        Run r = runCtl({"--trace", "-", "--port", sim.device(), "version"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("2.0\n"));
        QVERIFY2(r.err.contains("  TX  01 03") && r.err.contains("  ==  answered"),
                 qPrintable(r.err));

        // A trace that cannot be written fails an otherwise good run, and says so.
        r = runCtl({"--trace", "/nonexistent/dir/t.txt", "--port", sim.device(), "version"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("traffic log not written"), qPrintable(r.err));
        r = runCtl({"--trace", "", "version"});
        QCOMPARE(r.code, 2);
    }

    void emptyPortListSaysHowToGetOne_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("en") << "en" << QStringList{"no serial port found", "adapter",
                                                   "dialout", "ports.conf"};
        QTest::newRow("zh") << "zh" << QStringList{"没有可用的串口", "dialout", "ports.conf"};
    }
    void emptyPortListSaysHowToGetOne()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, said);
        const Run r = runCtl({"--lang", lang, "ports"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString());
        for (const QString &part : said)
            QVERIFY2(r.err.contains(part), qPrintable(r.err));
    }

    void doctor_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("answering") << "none" << "en" << 0
                                   << QStringList{"The module at address 1 answers every request.",
                                                  "Version 2.0"};
        QTest::newRow("answering, Chinese") << "none" << "zh" << 0
                                            << QStringList{"地址 1 的模块应答每个请求。", "版本 2.0"};
        QTest::newRow("silent") << "silence" << "en" << 1
                                << QStringList{"Not one byte came back from address 1.",
                                               "  - Power:", "doctor --scan", "swap A and B"};
        QTest::newRow("silent, Chinese") << "silence" << "zh" << 1
                                         << QStringList{"地址 1 没有返回任何字节。", "对调 A 与 B"};
        QTest::newRow("bad CRC") << "badcrc" << "en" << 1
                                 << QStringList{"never form a valid reply (3 of 3 requests)",
                                                "2 stop bits", "Two masters", "Noise"};
        QTest::newRow("noise") << "noise" << "en" << 1
                               << QStringList{"never form a valid reply (3 of 3 requests)"};
        QTest::newRow("exception") << "exception 2" << "en" << 1
                                   << QStringList{"refuses the request (Modbus exception 2)"};
        QTest::newRow("one of three lost") << "silence 1" << "en" << 0
                                           << QStringList{"1 of 3 requests went unanswered",
                                                          "Version 2.0"};
    }
    void doctor()
    {
        QFETCH(QString, fault);
        QFETCH(QString, lang);
        QFETCH(int, code);
        QFETCH(QStringList, said);
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        QVERIFY(sim.control("fault " + fault).startsWith("ok"));
        const Run r = runCtl({"--port", sim.device(), "--lang", lang, "doctor"});
        QCOMPARE(r.code, code);
        for (const QString &part : said)
            QVERIFY2(r.out.contains(part), qPrintable(part + " not in:\n" + r.out));
    }

    void doctorPortProblems()
    {
        Run r = runCtl({"--port", "COM3", "doctor"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("does not exist"), qPrintable(r.err));
        r = runCtl({"--port", "/dev/null", "doctor"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("is not a serial port"), qPrintable(r.err));
        QCOMPARE(runCtl({"doctor", "--all"}).code, 2);
    }

    void scanFindsTheModule()
    {
        SimProcess sim({"--no-pacing", "--address", "7", "--version", "19"});
        QVERIFY(sim.start());
        Run r = runCtl({"--port", sim.device(), "doctor"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.contains("Not one byte came back from address 1."));

        // The estimate first, progress on stderr.
        r = runCtl({"--port", sim.device(), "doctor", "--scan", "5-9"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("address 7: version 1.9\n"));
        QVERIFY2(r.err.startsWith("scan: 5 addresses (5..9), about 1 s\n"), qPrintable(r.err));

        // --all changes nothing: the one module, found once.
        r = runCtl({"--port", sim.device(), "--quiet", "doctor", "--scan", "7,1-3", "--all"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("address 7: version 1.9\n"));
        QCOMPARE(r.err, QString());
    }

    void scanFindsNothing()
    {
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        QVERIFY(sim.control("fault silence").startsWith("ok"));
        const Run r = runCtl({"--port", sim.device(), "--quiet", "doctor", "--scan", "1-4"});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, QString("trv572ctl: no module answered at any address 1..4\n"));
        QCOMPARE(r.out, QString());
    }
};

QTEST_GUILESS_MAIN(TestCliSupport)
#include "tst_cli_support.moc"
