// The calibration cycle against the virtual module: what "Set", "Set All" and
// "Default" write and in which order, the refused rows, the pending command that waits
// for a tick with two good reads, and ticks that never overlap.
#include "calibration/adjust_cycle.h"
#include "in_process_modules.h"
#include "link/serial_link.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace trv;
using namespace trv::calibration;
using trv::test::InProcessModules;

// Drives AdjustCycle by calling its click and tick handlers directly. Each tick has done its
// exchanges by the time it returns, and the checks that follow each tick rely on this.
class TestCalibrationCycle : public QObject {
    Q_OBJECT

    std::unique_ptr<InProcessModules> m_sim;
    // AdjustCycle is built on a reference to this link, so the cycle has to go before the link.
    std::unique_ptr<SerialLink> m_link;
    std::unique_ptr<AdjustCycle> m_cycle;
    QMap<int, QString> m_targets; // typed into TxtAdjDis; other rows keep their initial text

    // Register writes the module took since the last call, "87=952 88=956".
    QString writes() { return m_sim->control("writes").mid(3); }

    // Takes the word before the space to pick the handler: "set" calls Command2, "all" calls
    // Command3, and anything else calls Command4. The number after the space is passed as the
    // index.
    void click(const QString &button) {
        const QStringList parts = button.split(' ');
        const int index = parts[1].toInt();
        if (parts[0] == "set")
            m_cycle->Command2_Click(index);
        else if (parts[0] == "all")
            m_cycle->Command3_Click(index);
        else
            m_cycle->Command4_Click(index);
    }

private slots:
    void init() {
        m_sim = std::make_unique<InProcessModules>(QStringList{"--no-pacing"});
        QVERIFY(m_sim->start());
        m_link = std::make_unique<SerialLink>();
        QCOMPARE(m_link->openDevice(m_sim->device()), PortState::Usable);
        m_cycle = std::make_unique<AdjustCycle>(*m_link);
        m_targets.clear();
        // A row missing from m_targets falls back to that row's initialTarget text.
        m_cycle->setTargetSource([this](int row) {
            return m_targets.value(row, QString::fromLatin1(adjustRows()[row].initialTarget));
        });
    }
    // Torn down in reverse order of construction: the cycle uses the link, and the link uses the
    // module's device.
    void cleanup() {
        m_cycle.reset();
        m_link.reset();
        m_sim.reset();
    }

    // Generator stopped: battery 24.6 V, charger 24.1 V, phase voltages 0; every
    // coefficient neutral. Targets: 276 (27.6 V) on the voltage rows of the engine group.
    void commandWrites_data() {
        QTest::addColumn<QStringList>("setup"); // control lines before the tick
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QList<int>>("refusedRows");

        // Register 7 reads 231 and the row's target is 220, so 220 × 1000 / 231 = 952.4 truncates
        // to 952, written to register 87.
        QTest::newRow("Set of gens Ua reading 231, target 220")
            << QStringList{"set 7 231"} << "set 3"
            << "87=952" << QList<int>{};
        // Phase voltages read 0, so row 3 is refused and nothing at all is written.
        QTest::newRow("Set of gens Ua, generator stopped") << QStringList{} << "set 3"
                                                           << "" << QList<int>{3};
        // Battery 24.6 V is 246 tenths: 276 × 1000 / 246 = 1121.9, which truncates to 1121.
        QTest::newRow("Set of battery 24.6 V, target 27.6 V") << QStringList{} << "set 12"
                                                              << "96=1121" << QList<int>{};
        QTest::newRow("Set All gens, rows in order")
            << QStringList{"set 7 231", "set 8 230", "set 9 229"} << "all 1"
            << "87=952 88=956 89=960" << QList<int>{};
        QTest::newRow("Set All engine: offset rows keep c, then the voltages")
            << QStringList{"set 146 17", "set 152 65337"} << "all 3"
            << "93=0 94=17 95=0 100=65337 96=1121 97=1145" << QList<int>{};
        // Register 93 is missing from the writes because row 9 is refused; the rows after it are
        // still written in order.
        QTest::newRow("Set All engine: a refused row does not stop the others")
            << QStringList{"set 145 250"} << "all 3"
            << "94=0 95=0 100=0 96=1121 97=1145" << QList<int>{9};
        QTest::newRow("Set All mains: hidden rows write their coefficients back")
            << QStringList{} << "all 0"
            << "84=1000 85=1000 86=1000" << QList<int>{};
        // Default writes the neutral 1000 to every gain row, whatever it held; register 139 was
        // set to 952 beforehand.
        QTest::newRow("Default gens") << QStringList{"set 139 952"} << "default 1"
                                      << "87=1000 88=1000 89=1000" << QList<int>{};
        QTest::newRow("Default current") << QStringList{} << "default 2"
                                         << "90=1000 91=1000 92=1000" << QList<int>{};
        // Default on the engine group puts the offset rows to 0 and the voltage rows to 1000.
        QTest::newRow("Default engine")
            << QStringList{"set 145 65337", "set 148 1100"} << "default 3"
            << "93=0 94=0 95=0 100=0 96=1000 97=1000" << QList<int>{};
    }
    void commandWrites() {
        QFETCH(QStringList, setup);
        QFETCH(QString, button);
        m_targets = {{12, "276"}, {13, "276"}};
        for (const QString &line : setup)
            QCOMPARE(m_sim->control(line), QStringLiteral("ok"));
        // Created after setup, so only refusals from the click and the tick are counted.
        QSignalSpy refused(m_cycle.get(), &AdjustCycle::refused);

        // A click only sets the pending command; its writes happen inside the tick that follows.
        click(button);
        m_cycle->TmrAdjust_Tick();
        QTEST(writes(), "written");
        QList<int> rows;
        for (const auto &args : refused)
            rows << args[0].toInt();
        QTEST(rows, "refusedRows");
        // Adjust_Cmd back at 0 shows that the pending command was consumed.
        QCOMPARE(m_cycle->Adjust_Cmd, uint8_t(0));

        // The command ran once.
        m_cycle->TmrAdjust_Tick();
        QCOMPARE(writes(), QString());
    }

    void signedCoefficientsAndReadings() {
        // 65337 is read back as the signed coefficient −199 in Adjust_Coef[16].
        QCOMPARE(m_sim->control("set 152 65337"), QStringLiteral("ok")); // 0xFF39
        QCOMPARE(m_sim->control("set 25 0"), QStringLiteral("ok"));
        QSignalSpy finished(m_cycle.get(), &AdjustCycle::tickFinished);
        m_cycle->TmrAdjust_Tick();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished[0][0].toBool(), true);
        QCOMPARE(m_cycle->Adjust_Coef[16], int16_t(-199));
        QCOMPARE(m_cycle->Adjust_Coef[12], int16_t(1000));
        QCOMPARE(m_cycle->readingText(12), QStringLiteral("24.6"));
        // Register 25 at 0 makes row 13 read 0.0, shown with one decimal.
        QCOMPARE(m_cycle->readingText(13), QStringLiteral("0.0"));
        QCOMPARE(m_cycle->readingText(3), QStringLiteral("0"));
        // Hidden rows keep their initial texts.
        QCOMPARE(m_cycle->readingText(0), QStringLiteral("220"));
        QCOMPARE(m_cycle->readingText(9), QStringLiteral("300.0"));
        QVERIFY(!m_cycle->txdLamp());
        QVERIFY(m_cycle->rxdLamp());
    }

    void pendingCommandWaitsForTwoGoodReads_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("measurement read unanswered") << "fault silence 1";
        QTest::newRow("coefficient read with a bad CRC") << "fault badcrc 1 after 1";
        QTest::newRow("both reads unanswered") << "fault silence 2";
    }
    void pendingCommandWaitsForTwoGoodReads() {
        QFETCH(QString, fault);
        // Clicked before the fault is armed, so the command is already pending when the failing
        // tick runs.
        m_cycle->Command4_Click(3);
        QCOMPARE(m_sim->control(fault), QStringLiteral("ok"));
        QSignalSpy finished(m_cycle.get(), &AdjustCycle::tickFinished);
        m_cycle->TmrAdjust_Tick();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished[0][0].toBool(), false);
        QVERIFY(!m_cycle->rxdLamp());
        QVERIFY(!m_cycle->txdLamp());
        QCOMPARE(writes(), QString());
        // A failed tick leaves the pending command exactly as the click set it.
        QCOMPARE(m_cycle->Adjust_Cmd, uint8_t(53));

        // The most recent click is the one that runs, once, at the first good tick.
        m_cycle->Command4_Click(1);
        m_cycle->TmrAdjust_Tick();
        QCOMPARE(writes(), QStringLiteral("87=1000 88=1000 89=1000"));
        m_cycle->TmrAdjust_Tick();
        QCOMPARE(writes(), QString());
    }

    void clickDuringTheWritesWaitsForTheNextTick() {
        m_cycle->Command4_Click(3);
        // Clicked while the first default write waits for its echo.
        bool clicked = false;
        connect(m_cycle.get(), &AdjustCycle::coefficientWritten, this, [&] {
            if (!clicked) {
                clicked = true;
                // Runs inside the tick's first coefficient write, so this click lands while the
                // engine defaults are still being written.
                m_cycle->Command4_Click(1);
            }
        });
        m_cycle->TmrAdjust_Tick();
        QCOMPARE(writes(), QStringLiteral("93=0 94=0 95=0 100=0 96=1000 97=1000"));
        // The click made during the writes stays pending; the tick that was running does not clear
        // it.
        QCOMPARE(m_cycle->Adjust_Cmd, uint8_t(51));
        m_cycle->TmrAdjust_Tick();
        QCOMPARE(writes(), QStringLiteral("87=1000 88=1000 89=1000"));
    }

    void tickDueDuringAnExchangeSkips() {
        // Replies 300 ms late: the timer's next tick falls due inside this one.
        QCOMPARE(m_sim->control("delay 300"), QStringLiteral("ok"));
        QSignalSpy skipped(m_cycle.get(), &AdjustCycle::tickSkipped);
        QSignalSpy finished(m_cycle.get(), &AdjustCycle::tickFinished);
        QTimer timer;
        timer.setInterval(100);
        // While the direct call waits on its 300 ms replies, the timer's ticks re-enter the cycle
        // and are skipped.
        connect(&timer, &QTimer::timeout, m_cycle.get(), &AdjustCycle::TmrAdjust_Tick);
        timer.start();
        m_cycle->TmrAdjust_Tick();
        timer.stop();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished[0][0].toBool(), true);
        // At least three 100 ms ticks fall due while the exchanges wait out the delayed replies.
        QVERIFY(skipped.count() >= 3);
        QCOMPARE(m_link->counters().refused, 0); // no exchange was even attempted
    }
};

QTEST_GUILESS_MAIN(TestCalibrationCycle)
#include "tst_calibration_cycle.moc"
