// trv572-bench against the virtual module: it leaves the module as it found it, so a
// second run works as the first.
#include "sim_process.h"

#include <QProcess>
#include <QTest>

using trv::test::SimProcess;

class TestBench : public QObject {
    Q_OBJECT
private slots:
    void leavesTheModuleAsItFoundIt()
    {
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        // A configuration that is not the factory's: parameter 5 and a 60 Hz value.
        QCOMPARE(sim.control("set 57 1234"), QString("ok"));
        QCOMPARE(sim.control("set 510 77"), QString("ok"));
        const QString address = sim.control("get 123"); // parameter 71
        for (int run = 1; run <= 2; ++run) {
            QProcess bench;
            bench.start(TRV572_BENCH_PATH, {sim.device()});
            QVERIFY(bench.waitForFinished(60000));
            const QString out = QString::fromUtf8(bench.readAllStandardOutput());
            QVERIFY2(bench.exitCode() == 0,
                     qPrintable(QStringLiteral("run %1:\n%2").arg(run).arg(out)));
            QVERIFY2(out.contains("module configuration unchanged"), qPrintable(out));
            QVERIFY2(!out.contains("FAILED"), qPrintable(out));

            // Every write put back the value the module held; the address was not written.
            const QStringList writes = sim.control("writes").split(' ').mid(1);
            QCOMPARE(writes.size(), 177);
            for (const QString &w : writes) {
                const int reg = w.section('=', 0, 0).toInt();
                QVERIFY2(reg != 71, qPrintable(w));
                const int readAt = reg >= 500 ? reg : reg + 52;
                QCOMPARE("ok " + w.section('=', 1),
                         sim.control(QStringLiteral("get %1").arg(readAt)));
            }
        }
        QCOMPARE(sim.control("get 57"), QString("ok 1234"));
        QCOMPARE(sim.control("get 510"), QString("ok 77"));
        QCOMPARE(sim.control("get 123"), address);
    }
};

QTEST_GUILESS_MAIN(TestBench)
#include "tst_bench.moc"
