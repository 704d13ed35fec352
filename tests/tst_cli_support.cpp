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
};

QTEST_GUILESS_MAIN(TestCliSupport)
#include "tst_cli_support.moc"
