// trv572ctl's link commands against the virtual module.
#include "ctl_process.h"
#include "sim_process.h"

#include <QTest>

using Run = trv::test::CtlRun;
using trv::test::runCtl;
using trv::test::SimProcess;

class TestCliLink : public QObject {
    Q_OBJECT
private slots:
    void versionAndPorts()
    {
        SimProcess sim({"--no-pacing", "--version", "17"});
        QVERIFY(sim.start());
        const QString ports = "COM4=" + sim.device();

        Run r = runCtl({"--port", "COM4", "version"}, ports);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("1.7\n"));
        // A device path works as well, and without --port the first listed port is used.
        QCOMPARE(runCtl({"--port", sim.device(), "version"}).out, QString("1.7\n"));
        QCOMPARE(runCtl({"version"}, ports).out, QString("1.7\n"));

        r = runCtl({"ports"}, ports);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, "COM4\t" + sim.device() + "\n");

        // Another module address gets no answer: a clean failure, not a hang.
        r = runCtl({"--port", "COM4", "--address", "7", "version"}, ports);
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("no reply"));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no port at all") << QStringList{"version"} << 1 << "no serial port";
        QTest::newRow("missing port") << QStringList{"--port", "COM3", "version"} << 1
                                      << "does not exist";
        QTest::newRow("COM17") << QStringList{"--port", "COM17", "version"} << 1
                               << "COM1..COM16";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "unknown command";
        QTest::newRow("bad address") << QStringList{"--address", "0", "version"} << 2
                                     << "bad value";
        QTest::newRow("option without value") << QStringList{"--port"} << 2 << "needs a value";
        QTest::newRow("extra argument") << QStringList{"version", "x"} << 2 << "no arguments";
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run r = runCtl(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count('\n'), 1); // one line
    }
};

QTEST_GUILESS_MAIN(TestCliLink)
#include "tst_cli_link.moc"
