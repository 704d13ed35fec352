// The service session against the virtual module, without any window: the page-entry
// rules of each activity (port, timers, caption read, re-synchronisation), the inner-page
// entry, the re-synchronising tick that enters the activity again, a page changed while
// an entry waits, the port choice, the address and version it keeps, and its signals.
#include "config/config_model.h"
#include "config/qcf_file.h"
#include "in_process_modules.h"
#include "link/serial_link.h"
#include "monitor/poll_cycle.h"
#include "session/service_session.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace trv;
using trv::test::InProcessModules;

namespace {

const char *const TimerNames[] = {"Sample_Timer", "Alarms_Timer", "PCTime_Timer", "TmrAdjust"};

// Which of Sample_Timer, Alarms_Timer, PCTime_Timer and TmrAdjust run: "SAPT" with "-"
// for a stopped one.
QString runningTimers(const ServiceSession &session) {
    QString out;
    for (const char *name : TimerNames) {
        auto *timer = session.findChild<QTimer *>(QLatin1String(name));
        out += timer && timer->isActive() ? QLatin1Char(name[0]) : QLatin1Char('-');
    }
    return out;
}

PortMap portsTo(const QString &device) {
    PortMap map;
    map.applyText("COM1=" + device);
    return map;
}

} // namespace

class TestSession : public QObject {
    Q_OBJECT

    std::unique_ptr<InProcessModules> m_sim;
    std::unique_ptr<ServiceSession> m_session;

    void startSim(const QStringList &args = {}) { startModule(QStringList{"--no-pacing"} + args); }
    // A virtual module started with exactly these options, and a session on it as COM1.
    void startModule(const QStringList &args) {
        m_sim = std::make_unique<InProcessModules>(args);
        QVERIFY(m_sim->start());
        m_session = std::make_unique<ServiceSession>(Language::English);
        m_session->link().setPortMap(portsTo(m_sim->device()));
        m_session->setPort(QStringLiteral("COM1"));
        m_session->config().Stand_Value();
    }
    // Runs one polling tick now, as Sample_Timer would.
    void tick() { m_session->poll().Sample_Timer_Tick(); }

private slots:
    void cleanup() {
        m_session.reset();
        m_sim.reset();
    }

    void pageEntry_data() {
        QTest::addColumn<Activity>("from");
        QTest::addColumn<Activity>("to");
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<QString>("timers");
        QTest::addColumn<int>("captionReads");
        using A = Activity;
        QTest::newRow("idle -> live") << A::Idle << A::Live << true << "SAP-" << 1;
        QTest::newRow("live -> idle") << A::Live << A::Idle << false << "----" << 0;
        QTest::newRow("live -> setup") << A::Live << A::Setup << true << "----" << 0;
        QTest::newRow("idle -> setup") << A::Idle << A::Setup << true << "----" << 0;
        QTest::newRow("setup -> calibration") << A::Setup << A::Calibration << true << "---T" << 0;
        QTest::newRow("calibration -> live") << A::Calibration << A::Live << true << "SAP-" << 1;
        QTest::newRow("live -> calibration") << A::Live << A::Calibration << true << "---T" << 0;
        QTest::newRow("calibration -> idle") << A::Calibration << A::Idle << false << "----" << 0;
        QTest::newRow("live -> live") << A::Live << A::Live << true << "SAP-" << 1;
        QTest::newRow("setup -> idle") << A::Setup << A::Idle << false << "----" << 0;
    }
    void pageEntry() {
        QFETCH(Activity, from);
        QFETCH(Activity, to);
        startSim();
        m_session->setActivity(from);
        QCOMPARE(m_session->activity(), from);
        QSignalSpy captions(&m_session->poll(), &monitor::PollCycle::captionsShown);
        m_session->setActivity(to);
        QCOMPARE(m_session->activity(), to);
        QTEST(m_session->link().isOpen(), "portOpen");
        QTEST(runningTimers(*m_session), "timers");
        QTEST(int(captions.count()), "captionReads");
        if (to == Activity::Live)
            QVERIFY(!m_session->resyncPending());
    }

    // The PC clock runs in the sample timer's phase, however long the entry's caption read
    // took, so the window wakes once for both. (The alarm timer starts with them, but a coarse
    // timer of 500 ms may move by 5 %.)
    void liveTimersRunInOnePhase() {
        startModule({"--latency", "150"});
        QElapsedTimer entry;
        entry.start();
        m_session->setActivity(Activity::Live);
        QVERIFY2(entry.elapsed() >= 150, "the caption read took no time");
        const auto left = [this](const char *name) {
            return m_session->findChild<QTimer *>(QLatin1String(name))->remainingTime();
        };
        const int sample = left("Sample_Timer");
        QVERIFY2(qAbs(left("PCTime_Timer") - sample) <= 20,
                 qPrintable(QString("%1 / %2").arg(left("PCTime_Timer")).arg(sample)));
    }

    void silentModuleAtLiveEntryLeavesResyncPending() {
        startSim();
        QCOMPARE(m_sim->control("fault silence 1"), QString("ok"));
        QSignalSpy captions(&m_session->poll(), &monitor::PollCycle::captionsShown);
        m_session->setActivity(Activity::Live);
        QCOMPARE(captions.count(), 0);
        QVERIFY(m_session->resyncPending());
        QCOMPARE(runningTimers(*m_session), QString("SAP-"));
        QVERIFY(m_session->link().isOpen());
    }

    // An inner live page starts Sample_Timer only; its first tick re-synchronises, which
    // is the page entry of the activity: port, captions, timers, then the version.
    void innerLivePageEntersOnItsFirstTick() {
        startSim({"--version", "19"});
        m_session->setActivity(Activity::Idle);
        QSignalSpy captions(&m_session->poll(), &monitor::PollCycle::captionsShown);
        QSignalSpy version(m_session.get(), &ServiceSession::moduleVersionRead);
        m_session->setActivity(Activity::Live, ServiceSession::Entry::WithinPage);
        QVERIFY(!m_session->link().isOpen());
        QCOMPARE(runningTimers(*m_session), QString("S---"));
        QCOMPARE(captions.count(), 0);
        QVERIFY(m_session->resyncPending()); // nothing was read yet

        tick();
        QVERIFY(m_session->link().isOpen());
        QCOMPARE(runningTimers(*m_session), QString("SAP-"));
        QCOMPARE(captions.count(), 1);
        QCOMPARE(version.count(), 1);
        QCOMPARE(m_session->moduleVersion(), 19);
        QVERIFY(!m_session->resyncPending());
    }

    // Leaving an inner live page changes nothing until a re-synchronising tick enters the
    // activity now shown, which closes the port and stops the polling.
    void innerPageLeftStopsAtTheNextResync() {
        startSim();
        m_session->setActivity(Activity::Live);
        m_session->setActivity(Activity::Idle, ServiceSession::Entry::WithinPage);
        QCOMPARE(runningTimers(*m_session), QString("SAP-"));
        QVERIFY(m_session->link().isOpen());
        QCOMPARE(m_sim->control("fault silence 1"), QString("ok"));
        tick(); // the measurement read fails: re-synchronise next time
        QVERIFY(m_session->resyncPending());
        tick();
        QVERIFY(!m_session->link().isOpen());
        QCOMPARE(runningTimers(*m_session), QString("----"));
    }

    // While the live entry waits for the caption block, the user moves to a configuration
    // page: that page's rules stand, the waiting entry does not start the polling again.
    void pageChangedWhileTheEntryWaits() {
        startSim();
        QCOMPARE(m_sim->control("delay 300"), QString("ok"));
        QTimer::singleShot(100, m_session.get(),
                           [this] { m_session->setActivity(Activity::Idle); });
        m_session->setActivity(Activity::Live);
        QCOMPARE(m_session->activity(), Activity::Idle);
        QVERIFY(!m_session->link().isOpen());
        QCOMPARE(runningTimers(*m_session), QString("----"));
    }

    void portChoiceStopsPolling() {
        startSim();
        m_session->setActivity(Activity::Live);
        QCOMPARE(m_session->choosePort(1), PortState::Usable);
        QVERIFY(m_session->link().isOpen());
        QCOMPARE(runningTimers(*m_session), QString("-AP-"));

        PortMap gone;
        gone.applyText("COM1=/nonexistent/trv572");
        m_session->link().setPortMap(gone);
        m_session->setActivity(Activity::Live);
        QCOMPARE(m_session->choosePort(1), PortState::Missing);
        QVERIFY(!m_session->link().isOpen());
        QCOMPARE(runningTimers(*m_session), QString("SAP-")); // a failed choice stops nothing
    }

    // The requests go to the "Current" address of the configuration, whatever sets it.
    void addressFollowsTheConfiguration() {
        startSim({"--address", "7"});
        QCOMPARE(int(m_session->moduleAddress()), 1);
        m_session->setActivity(Activity::Live); // the module at 7 does not answer 1
        QVERIFY(m_session->resyncPending());
        QVERIFY(m_session->config().setValue(u"Soft_Addr_HScroll_0", 7));
        QCOMPARE(int(m_session->moduleAddress()), 7);
        m_session->setActivity(Activity::Live);
        QVERIFY(!m_session->resyncPending());
    }

    void configurationReadKeepsTheVersion() {
        startSim({"--version", "16"});
        QSignalSpy version(m_session.get(), &ServiceSession::moduleVersionRead);
        QVERIFY(m_session->openPort());
        ConfigReadResult read;
        QVERIFY(m_session->readConfiguration(&read));
        QCOMPARE(read.outcome, ConfigReadResult::Outcome::Ok);
        QCOMPARE(m_session->moduleVersion(), 16);
        QCOMPARE(version.count(), 1);

        // A failed read changes neither the version nor the model.
        QCOMPARE(m_sim->control("fault silence 1"), QString("ok"));
        QVERIFY(!m_session->readConfiguration(&read));
        QCOMPARE(read.outcome, ConfigReadResult::Outcome::VersionFailed);
        QCOMPARE(m_session->moduleVersion(), 16);
        QCOMPARE(version.count(), 1);
    }

    void snapshotsAndLinkStatus() {
        startSim();
        QList<LinkCondition> seen;
        connect(m_session.get(), &ServiceSession::linkStatusChanged, this, [&] {
            const LinkCondition c = m_session->linkStatus().condition;
            if (seen.isEmpty() || seen.last() != c)
                seen << c;
        });
        QSignalSpy snapshots(m_session.get(), &ServiceSession::snapshotTaken);
        m_session->setActivity(Activity::Live);
        QCOMPARE(m_session->linkStatus().condition, LinkCondition::Answering);
        tick();
        QCOMPARE(snapshots.count(), 1);
        auto good = snapshots.takeFirst().at(0).value<monitor::ReadingSnapshot>();
        QCOMPARE(good.link, QString("answering"));
        QVERIFY(good.answering());
        QCOMPARE(good.address, 1);
        QVERIFY(good.at("battery_voltage").current);

        QCOMPARE(m_sim->control("fault silence 1"), QString("ok"));
        tick();
        auto half = snapshots.takeFirst().at(0).value<monitor::ReadingSnapshot>();
        QVERIFY(!half.at("battery_voltage").current);
        QVERIFY(seen.contains(LinkCondition::Silent));
        tick(); // re-synchronising
        tick();
        QCOMPARE(m_session->linkStatus().condition, LinkCondition::Answering);

        m_session->setActivity(Activity::Idle);
        QCOMPARE(m_session->linkStatus().condition, LinkCondition::NotOpen);
        QCOMPARE(seen, (QList<LinkCondition>{LinkCondition::Open, LinkCondition::Answering,
                                             LinkCondition::Silent, LinkCondition::Answering,
                                             LinkCondition::NotOpen}));
    }

    // A configuration write goes to address 0, which every module on the line takes: with
    // several known to share it, or after an echo came garbled, nothing is sent.
    void broadcastWritesOnASharedLine() {
        startSim();
        QVERIFY(m_session->openPort());
        const auto items = m_session->config().encode();
        QVERIFY(items);
        m_session->setLineModules({1, 2, 5});
        const ConfigWriteResult full = m_session->writeConfiguration();
        QCOMPARE(full.outcome, ConfigWriteResult::Outcome::Refused);
        QCOMPARE(full.error.text(Language::English),
                 QString("several modules share this line (addresses 1, 2, 5): a configuration "
                         "write goes to address 0 and every module would take it; connect the "
                         "module alone and write again"));
        const ChangedWriteResult changed = m_session->writeChangedConfiguration(*items);
        QCOMPARE(changed.outcome, ChangedWriteResult::Outcome::Refused);
        QCOMPARE(changed.error.code, FailureCode::SharedLine);
        QCOMPARE(m_sim->control("writes"), QString("ok"));
        QCOMPARE(m_sim->control("commands"), QString("ok"));

        // One module known: the write goes, until an echo comes garbled (the version read,
        // then the second register).
        m_session->setLineModules({1});
        QCOMPARE(m_sim->control("fault badcrc 1 after 2"), QString("ok"));
        QCOMPARE(m_session->writeConfiguration().outcome, ConfigWriteResult::Outcome::Collision);
        QCOMPARE(m_sim->control("writes").split(' ').size(), 3); // "ok" and two registers
        const ConfigWriteResult after = m_session->writeConfiguration();
        QCOMPARE(after.outcome, ConfigWriteResult::Outcome::Refused);
        QCOMPARE(after.error.code, FailureCode::SharedLineEcho);
        QCOMPARE(m_session->writeChangedConfiguration(*items).outcome,
                 ChangedWriteResult::Outcome::Refused);
        QCOMPARE(m_sim->control("writes"), QString("ok"));
    }

    // One last verification for every view; what the technician does next may leave it
    // behind, and then it speaks for the module it read, not for what is shown.
    void verificationIsLeftBehind_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("stale"); // VerificationStale
        QTest::addColumn<QString>("said");
        QTest::newRow("read") << "read" << int(VerificationStale::ModuleRead)
                              << "Not verified: a module was read after the last verification (";
        QTest::newRow("another port") << "port" << int(VerificationStale::PortChanged)
                                      << "Not verified: another port or module address";
        QTest::newRow("another address") << "address" << int(VerificationStale::AddressChanged)
                                         << "Not verified: another port or module address";
        QTest::newRow("file") << "file" << int(VerificationStale::FileLoaded)
                              << "Not verified: a configuration file was loaded after";
        QTest::newRow("the same port") << "same port" << int(VerificationStale::No) << "Verified";
    }
    void verificationIsLeftBehind() {
        QFETCH(QString, action);
        QFETCH(int, stale);
        QFETCH(QString, said);
        startSim();
        QVERIFY(m_session->openPort());
        const QByteArray sent = *m_session->config().image();
        const ConfigWriteResult written = m_session->writeConfiguration();
        QCOMPARE(written.outcome, ConfigWriteResult::Outcome::Completed);
        QSignalSpy changed(m_session.get(), &ServiceSession::verificationChanged);
        QCOMPARE(m_session->verifyConfiguration(sent).outcome, VerifyResult::Outcome::Match);
        QCOMPARE(changed.size(), 1);
        QVERIFY(m_session->verificationText(sent).startsWith("Verified: all 177"));
        if (action == "read")
            QVERIFY(m_session->readConfiguration());
        else if (action == "port")
            m_session->setPort(QStringLiteral("COM2"));
        else if (action == "same port")
            m_session->setPort(QStringLiteral("COM1"));
        else if (action == "address")
            m_session->setModuleAddress(5);
        else
            QCOMPARE(m_session->loadConfigurationFile(*SaveConfigVal1(m_session->config())).result,
                     QcfLoadResult::Loaded);
        QCOMPARE(int(m_session->lastVerification()->stale), stale);
        QCOMPARE(changed.size(), stale ? 2 : 1);
        const QString text = m_session->verificationText(sent);
        QVERIFY2(text.startsWith(said), qPrintable(text));
        // A write without a proof leaves none.
        m_session->forgetVerification();
        QCOMPARE(m_session->verificationText(sent), QString("Not verified"));
    }

    // Inputs 3 and 4 start digital; only a change of their use is signalled.
    void digitalInputUseOfInputs3And4() {
        ServiceSession session(Language::English);
        QSignalSpy changed(&session, &ServiceSession::digitalInputUseChanged);
        QVERIFY(session.digitalInputUse(3) && session.digitalInputUse(4));
        session.setDigitalInputUse(4, false);
        session.setDigitalInputUse(4, false);
        session.setDigitalInputUse(5, false); // inputs 1, 2 and 5 are always digital
        QVERIFY(session.digitalInputUse(3) && !session.digitalInputUse(4));
        QVERIFY(session.digitalInputUse(5));
        session.setDigitalInputUse(3, false);
        session.setDigitalInputUse(4, true);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.at(0), (QVariantList{4, false}));
        QCOMPARE(changed.at(1), (QVariantList{3, false}));
        QCOMPARE(changed.at(2), (QVariantList{4, true}));
    }

    void endStopsEverything() {
        startSim();
        m_session->setActivity(Activity::Live);
        m_session->end();
        QVERIFY(!m_session->link().isOpen());
        QCOMPARE(runningTimers(*m_session), QString("----"));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
