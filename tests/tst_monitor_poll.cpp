// The polling tick against the virtual module: order of the exchanges, the pending
// slots, the settings and their refusal, and the re-synchronisation.
#include "in_process_modules.h"
#include "link/serial_link.h"
#include "monitor/poll_cycle.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace trv;
using namespace trv::monitor;
using trv::test::InProcessModules;

namespace {

// Frames the module took, in order, from the trace lines ("rx 0105...").
QStringList received(InProcessModules &sim) {
    sim.control("commands"); // flushes the trace lines printed before its answer
    QStringList frames;
    for (const QString &line : sim.trace()) {
        if (line.startsWith("rx "))
            frames << line.mid(3, 12); // address, function, start, count: the request's head
    }
    sim.clearTrace();
    return frames;
}

// Function 5 to module 1, the bit, value 0x00FF.
QString command(int bit) {
    return "010500" + QStringLiteral("%1").arg(bit, 2, 10, QLatin1Char('0')) + "00ff";
}
const QString Measurements = "010300000034";
const QString StatusBits = "010100000050";
const QString Captions = "010300340051";
const QString Version = "010300320001";

} // namespace

class TestMonitorPoll : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<InProcessModules> m_sim;
    std::unique_ptr<SerialLink> m_link;
    std::unique_ptr<PollCycle> m_poll;
    PollCycle::CounterInputs m_counterInputs;
    QDateTime m_pickers;

private slots:
    void init() {
        m_sim = std::make_unique<InProcessModules>(QStringList{"--no-pacing", "--trace"});
        QVERIFY(m_sim->start());
        m_link = std::make_unique<SerialLink>();
        QCOMPARE(m_link->openDevice(m_sim->device()), PortState::Usable);
        m_link->setRetryHandler([](int, LinkError) { return false; }); // Cancel
        m_poll = std::make_unique<PollCycle>(*m_link);
        m_counterInputs = {};
        m_pickers = QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6));
        m_poll->setCounterInputs([this] { return m_counterInputs; });
        m_poll->setClockPickers([this] { return m_pickers; });
        // The page entry, as when the page is shown.
        QVERIFY(m_poll->readCaptions());
        QVERIFY(!m_poll->Resync_Pending);
        m_sim->control("writes");
        received(*m_sim);
    }
    void cleanup() {
        m_poll.reset();
        m_link.reset();
        m_sim.reset();
    }

    void commandGoesBeforeTheReads() {
        // Three clicks before a tick: only the last is sent.
        m_poll->Remote_Command_Click(0);
        m_poll->Remote_Command_Click(1);
        m_poll->Remote_Command_Click(4);
        QSignalSpy sent(m_poll.get(), &PollCycle::remoteCommandSent);
        m_poll->Sample_Timer_Tick();
        QCOMPARE(received(*m_sim), (QStringList{command(4), Measurements, StatusBits}));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0][0].toInt(), 4);
        QVERIFY(sent[0][1].toBool());
        QCOMPARE(m_poll->Remote_Command_Pending, int16_t(0));

        // Nothing pending: the tick only reads.
        m_poll->Sample_Timer_Tick();
        QCOMPARE(received(*m_sim), (QStringList{Measurements, StatusBits}));
    }

    void counterBeatsClock() {
        m_counterInputs = {"12", "30", ""};
        m_poll->Command_Dg_Click(0);
        m_poll->RuntimeSet_Command_Click();
        QSignalSpy written(m_poll.get(), &PollCycle::settingWritten);
        QSignalSpy dropped(m_poll.get(), &PollCycle::settingDropped);
        m_poll->Sample_Timer_Tick();
        QCOMPARE(m_sim->control("writes"), QString("ok 192=0 193=12 194=30 195=0"));
        QCOMPARE(written.size(), 1);
        QCOMPARE(written[0][0].value<PollCycle::Setting>(), PollCycle::Setting::RunTime);
        // The clock request was dropped, not kept for the next tick, and that is said.
        QCOMPARE(m_poll->Clock_Set_Pending, uint8_t(0));
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped[0][0].value<PollCycle::Setting>(), PollCycle::Setting::ClockFromPickers);
        QCOMPARE(dropped[0][1].value<PollCycle::Drop>(), PollCycle::Drop::Superseded);
        QCOMPARE(m_poll->Counter_Set_Pending, uint8_t(0));

        QSignalSpy shown(m_poll.get(), &PollCycle::measurementsShown);
        m_poll->Sample_Timer_Tick();
        QCOMPARE(m_sim->control("writes"), QString("ok"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].value<LabelTexts>().value("Run_Label_0"), QString("12:30:00"));
    }

    void settingsWrites_data() {
        QTest::addColumn<int>("click"); // 1 run time, 2 starts, 3 pickers, 4 PC clock
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("writes");
        QTest::addColumn<QString>("label"); // read back by the next tick
        QTest::addColumn<QString>("text");
        const QDateTime pickers(QDate(2031, 2, 3), QTime(4, 5, 6));
        QTest::newRow("run time 12345:07") << 1 << "12345"
                                           << "7"
                                           << "" << pickers << "ok 192=1 193=2345 194=7 195=0"
                                           << "Run_Label_0"
                                           << "12345:07:00";
        QTest::newRow("empty boxes count 0") << 1 << ""
                                             << ""
                                             << "" << pickers << "ok 192=0 193=0 194=0 195=0"
                                             << "Run_Label_0"
                                             << "0:00:00";
        QTest::newRow("starts 0") << 2 << ""
                                  << ""
                                  << "0" << pickers << "ok 196=0 197=0"
                                  << "Run_Label_1"
                                  << "0";
        QTest::newRow("starts 20001") << 2 << ""
                                      << ""
                                      << "20001" << pickers << "ok 196=2 197=1"
                                      << "Run_Label_1"
                                      << "20001";
        QTest::newRow("clock from pickers")
            << 3 << ""
            << ""
            << "" << pickers << "ok 200=31 201=2 202=3 203=4 204=5 205=6"
            << "Label2_104"
            << "2031-02-03";
        QTest::newRow("clock from the PC") << 4 << ""
                                           << ""
                                           << "" << QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))
                                           << "ok 200=24 201=5 202=6 203=7 204=8 205=9"
                                           << "Label2_104"
                                           << "2024-05-06";
        // One reading of the PC clock for all six: no minute or day lost at a rollover.
        QTest::newRow("PC clock at midnight")
            << 4 << ""
            << ""
            << "" << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))
            << "ok 200=24 201=12 202=31 203=23 204=59 205=59"
            << "Label2_104"
            << "";
    }
    void settingsWrites() {
        QFETCH(int, click);
        QFETCH(QString, hours);
        QFETCH(QString, minutes);
        QFETCH(QString, starts);
        QFETCH(QDateTime, when);
        QFETCH(QString, writes);
        QFETCH(QString, label);
        QFETCH(QString, text);
        int clockReads = 0;
        m_poll->setPcClock([&] {
            ++clockReads;
            return when;
        });
        m_pickers = when;
        switch (click) {
        case 1:
            m_poll->RuntimeSet_Command_Click();
            break;
        case 2:
            m_poll->RunNumSet_Command_Click();
            break;
        case 3:
            m_poll->Command_Dg_Click(0);
            break;
        case 4:
            m_poll->Command_Dg_Click(1);
            break;
        }
        // The boxes are read when the tick runs, not at the click.
        m_counterInputs = {hours, minutes, starts};
        m_poll->Sample_Timer_Tick();
        QCOMPARE(m_sim->control("writes"), writes);
        if (click == 4)
            QCOMPARE(clockReads, 1);
        if (text.isEmpty())
            return;
        QSignalSpy shown(m_poll.get(), &PollCycle::measurementsShown);
        m_poll->Sample_Timer_Tick();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].value<LabelTexts>().value(label), text);
    }

    void refusedSettingsSendNothing_data() {
        QTest::addColumn<int>("click");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<QDateTime>("pickers");
        QTest::addColumn<QString>("message");
        const QDateTime good(QDate(2031, 2, 3), QTime(4, 5, 6));
        QTest::newRow("date 1999-12-31")
            << 3 << ""
            << ""
            << "" << QDateTime(QDate(1999, 12, 31), QTime(23, 0)) << "before the year 2000";
        QTest::newRow("hours too large") << 1 << "655360000"
                                         << "0"
                                         << "" << good << "run hours: 655360000 is too large";
        QTest::newRow("hours not a number")
            << 1 << "-5"
            << "0"
            << "" << good << "run hours: \"-5\" is not a whole number";
        QTest::newRow("minutes 60") << 1 << "1"
                                    << "60"
                                    << "" << good << "run minutes: 60 is too large (at most 59)";
        QTest::newRow("starts with 30 digits")
            << 2 << ""
            << "" << QString(30, '9') << good << "number of starts";
    }
    void refusedSettingsSendNothing() {
        QFETCH(int, click);
        QFETCH(QString, hours);
        QFETCH(QString, minutes);
        QFETCH(QString, starts);
        QFETCH(QDateTime, pickers);
        QFETCH(QString, message);
        m_counterInputs = {hours, minutes, starts};
        m_pickers = pickers;
        if (click == 1)
            m_poll->RuntimeSet_Command_Click();
        else if (click == 2)
            m_poll->RunNumSet_Command_Click();
        else
            m_poll->Command_Dg_Click(0);
        QSignalSpy refused(m_poll.get(), &PollCycle::settingRefused);
        m_poll->Sample_Timer_Tick();
        QCOMPARE(m_sim->control("writes"), QString("ok"));
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused[0][1].toString().contains(message), qPrintable(refused[0][1].toString()));
        // A refused request is gone: the next tick sends nothing either.
        QCOMPARE(m_poll->Counter_Set_Pending + m_poll->Clock_Set_Pending, 0);
    }

    // Cancel in the retry dialog ends the chain; Retry resends the same register.
    void cancelledWriteEndsTheChain_data() {
        QTest::addColumn<bool>("retry");
        QTest::addColumn<QString>("writes");
        QTest::newRow("cancel") << false << "ok 192=0";
        QTest::newRow("retry") << true << "ok 192=0 192=0 193=12 194=30 195=0";
    }
    void cancelledWriteEndsTheChain() {
        QFETCH(bool, retry);
        QFETCH(QString, writes);
        int asked = 0;
        m_link->setRetryHandler([&](int, LinkError) {
            ++asked;
            return retry;
        });
        // No tick reads here, so the first reply the fault hits is the echo of 192.
        m_counterInputs = {"12", "30", ""};
        QSignalSpy written(m_poll.get(), &PollCycle::settingWritten);
        QCOMPARE(m_sim->control("fault silence 1"), QString("ok"));
        const WritePlan plan = runTimePlan(12, 30, Language::English);
        const int done = writeChain(*m_link, plan.writes);
        QCOMPARE(m_sim->control("writes"), writes);
        QCOMPARE(asked, 1);
        QCOMPARE(done, retry ? 4 : 0);
    }

    void displaysFollowTheModule() {
        m_sim->control("set 13 499");
        m_sim->control("set 24 0");
        m_sim->control("alarm over-speed 1");
        m_sim->control("alarm over-freq 1");
        m_sim->control("alarm gsm-error 1");
        m_sim->control("bit 49 1");
        QSignalSpy shown(m_poll.get(), &PollCycle::measurementsShown);
        QSignalSpy status(m_poll.get(), &PollCycle::statusShown);
        QSignalSpy lamps(m_poll.get(), &PollCycle::lampsChanged);
        m_poll->Sample_Timer_Tick();
        QCOMPARE(shown.size(), 1);
        const LabelTexts labels = shown[0][0].value<LabelTexts>();
        QCOMPARE(labels.value("GENS_Freq_Label"), QString("49.9"));
        QCOMPARE(labels.value("Bat_Label"), QString("0.0"));
        QCOMPARE(labels.value("ModInf_Ver_Label"), QString("Version 2.0"));
        QCOMPARE(status.size(), 1);
        StatusView view = status[0][0].value<StatusView>();
        QCOMPARE(view.shutdowns, (QStringList{"Over speed", "Gens over freq"}));
        QCOMPARE(view.warnings, QStringList{"GSM Err"});
        QCOMPARE(view.inputClosed[0], std::optional<bool>(true));

        m_sim->control("alarm over-speed 0");
        m_poll->Sample_Timer_Tick();
        view = status[1][0].value<StatusView>();
        QCOMPARE(view.shutdowns, QStringList{"Gens over freq"});

        // TXD green during the tick, white after it; RXD green at its end.
        QVERIFY(lamps.size() >= 2);
        QCOMPARE(lamps.first(), (QVariantList{true, false}));
        QCOMPARE(lamps.last(), (QVariantList{false, true}));
        m_poll->PCTime_Timer_Tick();
        QVERIFY(!m_poll->txdLamp() && !m_poll->rxdLamp());
    }

    void silentModuleResynchronises() {
        QSignalSpy stale(m_poll.get(), &PollCycle::staleChanged);
        QSignalSpy shown(m_poll.get(), &PollCycle::measurementsShown);
        // The measurement read times out; the status read still goes out.
        QCOMPARE(m_sim->control("fault silence 1"), QString("ok"));
        m_poll->Sample_Timer_Tick();
        QVERIFY(m_poll->Resync_Pending);
        QCOMPARE(received(*m_sim), (QStringList{Measurements, StatusBits}));
        QCOMPARE(stale.size(), 1);
        QCOMPARE(shown.size(), 0);

        // A command clicked now waits for the first polling tick.
        m_poll->Remote_Command_Click(1);
        QSignalSpy version(m_poll.get(), &PollCycle::moduleVersionChecked);
        m_poll->Sample_Timer_Tick();
        QCOMPARE(received(*m_sim), (QStringList{Captions, Version}));
        QCOMPARE(m_sim->control("commands"), QString("ok"));
        QCOMPARE(m_poll->Remote_Command_Pending, int16_t(2));
        QCOMPARE(version.size(), 1);
        QCOMPARE(version[0][0].toInt(), 20);
        QVERIFY(!m_poll->Resync_Pending);

        m_poll->Sample_Timer_Tick();
        QCOMPARE(received(*m_sim), (QStringList{command(1), Measurements, StatusBits}));
        QCOMPARE(stale.size(), 2);
        QCOMPARE(stale[1][0].toBool(), false);
    }

    // A request the module could not take within the bound is dropped unsent, with or
    // without a tick to notice it, and is said to be; one withdrawn goes nowhere either.
    void heldRequests_data() {
        QTest::addColumn<int>("click");   // 0 Stop, 1 run time, 2 clock from the PC
        QTest::addColumn<QString>("how"); // "bound": no tick comes; "overdue": a tick comes
                                          // after the bound; "cancel"
        for (int click : {0, 1, 2}) {
            const char *name = click == 0 ? "Stop" : click == 1 ? "run time" : "clock";
            for (const char *how : {"bound", "overdue", "cancel"})
                QTest::addRow("%s %s", name, how) << click << QString(how);
        }
    }
    void heldRequests() {
        QFETCH(int, click);
        QFETCH(QString, how);
        m_counterInputs = {"12", "30", ""};
        // Without time to wait, the tick itself must find the request overdue.
        m_poll->setRequestBound(how == "overdue" ? 0 : 200);
        QSignalSpy commandsDropped(m_poll.get(), &PollCycle::remoteCommandDropped);
        QSignalSpy settingsDropped(m_poll.get(), &PollCycle::settingDropped);
        QSignalSpy changed(m_poll.get(), &PollCycle::requestsChanged);
        const PollCycle::Slot slot = click == 0   ? PollCycle::Slot::RemoteCommand
                                     : click == 1 ? PollCycle::Slot::Counter
                                                  : PollCycle::Slot::Clock;
        if (click == 0)
            m_poll->Remote_Command_Click(1);
        else if (click == 1)
            m_poll->RuntimeSet_Command_Click();
        else
            m_poll->Command_Dg_Click(1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_poll->pendingCommand().has_value(), click == 0);
        QCOMPARE(m_poll->pendingSetting(slot).has_value(), click != 0);

        QSignalSpy &dropped = click == 0 ? commandsDropped : settingsDropped;
        if (how == "bound") {
            QVERIFY(dropped.wait(2000));
        } else if (how == "cancel") {
            QVERIFY(m_poll->cancelRequest(slot));
            QVERIFY(!m_poll->cancelRequest(slot)); // nothing left to withdraw
        }
        m_poll->Sample_Timer_Tick();
        QCOMPARE(received(*m_sim), (QStringList{Measurements, StatusBits}));
        QCOMPARE(m_sim->control("writes"), QString("ok"));
        QCOMPARE(m_poll->Remote_Command_Pending, int16_t(0));
        QCOMPARE(m_poll->Counter_Set_Pending, uint8_t(0));
        QCOMPARE(m_poll->Clock_Set_Pending, uint8_t(0));
        QCOMPARE(dropped.size(), how == "cancel" ? 0 : 1);
        if (how != "cancel") {
            if (click == 0) {
                QCOMPARE(dropped[0][0].toInt(), 1);
            } else {
                QCOMPARE(dropped[0][0].value<PollCycle::Setting>(),
                         click == 1 ? PollCycle::Setting::RunTime
                                    : PollCycle::Setting::ClockFromPc);
                QCOMPARE(dropped[0][1].value<PollCycle::Drop>(), PollCycle::Drop::NoAnswer);
            }
        }
        // The bound of a withdrawn request never fires.
        if (how == "cancel")
            QVERIFY(!dropped.wait(400));
    }

    // A click during the tick's send of its slot is the slot's next request, with a bound
    // of its own.
    void clickDuringTheSendKeepsItsBound() {
        // The tick's three exchanges take 0.6 s with the delay.
        m_poll->setRequestBound(1500);
        QCOMPARE(m_sim->control("delay 200"), QString("ok"));
        m_poll->Remote_Command_Click(0);
        QSignalSpy changed(m_poll.get(), &PollCycle::requestsChanged);
        QTimer::singleShot(100, m_poll.get(), [this] {
            QVERIFY(m_poll->isSending(PollCycle::Slot::RemoteCommand));
            QVERIFY(!m_poll->cancelRequest(PollCycle::Slot::RemoteCommand)); // on the line
            m_poll->Remote_Command_Click(4);
        });
        QSignalSpy sent(m_poll.get(), &PollCycle::remoteCommandSent);
        QSignalSpy dropped(m_poll.get(), &PollCycle::remoteCommandDropped);
        m_poll->Sample_Timer_Tick();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0][0].toInt(), 0);
        QCOMPARE(m_poll->pendingCommand(), std::optional<int>(4));
        QVERIFY(!m_poll->isSending(PollCycle::Slot::RemoteCommand));
        QVERIFY(dropped.wait(3000));
        QCOMPARE(dropped[0][0].toInt(), 4);
        QCOMPARE(received(*m_sim), (QStringList{command(0), Measurements, StatusBits}));
    }

    // Every tick while the port is gone says port_lost, not merely "not open", until a port
    // opens again.
    void lostPortStaysLostUntilItOpens() {
        QSignalSpy taken(m_poll.get(), &PollCycle::snapshotTaken);
        QCOMPARE(m_sim->control("unplug"), QString("ok"));
        for (int tick = 0; tick < 3; ++tick)
            m_poll->Sample_Timer_Tick();
        QCOMPARE(taken.size(), 3);
        for (const QList<QVariant> &snap : taken)
            QCOMPARE(snap[0].value<ReadingSnapshot>().link, QString("port_lost"));

        QVERIFY(m_sim->control("plug").startsWith("ok"));
        QCOMPARE(m_link->openDevice(m_sim->device()), PortState::Usable);
        m_poll->Sample_Timer_Tick();
        QCOMPARE(taken.last()[0].value<ReadingSnapshot>().link, QString("answering"));
        m_link->closePort();
        m_poll->Sample_Timer_Tick();
        QCOMPARE(taken.last()[0].value<ReadingSnapshot>().link, QString("not_open"));
    }

    void snapshotsAreCurrentOnlyWhereTheTickRead() {
        m_sim->control("set 13 499");
        m_sim->control("alarm over-speed 1");
        QSignalSpy taken(m_poll.get(), &PollCycle::snapshotTaken);
        m_poll->Sample_Timer_Tick();
        QCOMPARE(taken.size(), 1);
        auto snap = taken[0][0].value<ReadingSnapshot>();
        QCOMPARE(snap.link, QString("answering"));
        QVERIFY(snap.at("generator_frequency").current);
        QCOMPARE(snap.at("generator_frequency").value.toDouble(), 49.9);
        QCOMPARE(snap.alarmKeys(AlarmList::Shutdown), QStringList{"shutdown_over_speed"});

        // Measurements silent: their readings are not current, the status ones are.
        QCOMPARE(m_sim->control("fault silence 1"), QString("ok"));
        m_poll->Sample_Timer_Tick();
        QCOMPARE(taken.size(), 2);
        snap = taken[1][0].value<ReadingSnapshot>();
        QCOMPARE(snap.link, QString("answering"));
        QVERIFY(!snap.at("generator_frequency").current);
        QVERIFY(snap.at("mode").current);

        // The re-synchronising tick forgets what was read before it.
        m_poll->Sample_Timer_Tick();
        QCOMPARE(taken.size(), 3);
        snap = taken[2][0].value<ReadingSnapshot>();
        QVERIFY(!snap.at("generator_frequency").current);
        QVERIFY(!snap.at("generator_frequency").value.isValid());
        QVERIFY(!snap.at("mode").current);

        m_poll->Sample_Timer_Tick();
        snap = taken[3][0].value<ReadingSnapshot>();
        QVERIFY(snap.at("generator_frequency").current);
        QVERIFY(snap.at("mode").current);
    }

    void failedCaptionReadKeepsResynchronising() {
        QCOMPARE(m_sim->control("fault silence 2"), QString("ok")); // measurements and status
        m_poll->Sample_Timer_Tick();
        QCOMPARE(m_sim->control("fault silence 1"), QString("ok")); // the caption read
        m_poll->Sample_Timer_Tick();
        QVERIFY(m_poll->Resync_Pending);
        m_poll->Sample_Timer_Tick();
        QVERIFY(!m_poll->Resync_Pending);
        QCOMPARE(received(*m_sim),
                 (QStringList{Measurements, StatusBits, Captions, Version, Captions, Version}));
    }

    void tickSkipsWhileAnExchangeWaits() {
        QCOMPARE(m_sim->control("delay 300"), QString("ok"));
        QSignalSpy skipped(m_poll.get(), &PollCycle::tickSkipped);
        QSignalSpy finished(m_poll.get(), &PollCycle::tickFinished);
        // A timer tick falls due while the first tick waits for its reply.
        QTimer::singleShot(100, m_poll.get(), &PollCycle::Sample_Timer_Tick);
        m_poll->Sample_Timer_Tick();
        QCOMPARE(skipped.size(), 1);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][1].toBool(), true);
        QCOMPARE(received(*m_sim), (QStringList{Measurements, StatusBits}));
    }
};

QTEST_GUILESS_MAIN(TestMonitorPoll)
#include "tst_monitor_poll.moc"
