// Several modules on one line: the bus polls each in turn over the session's one link, each
// module with its own polling state, in rounds that stretch to what the line carries; a
// configuration write taken by several modules at once stops at its garbled echo.
#include "config/config_model.h"
#include "in_process_modules.h"
#include "link/serial_link.h"
#include "monitor/poll_cycle.h"
#include "session/module_bus.h"
#include "session/service_session.h"
#include "sim_process.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace trv;
using trv::test::VirtualModules;

namespace {

// The requests the module took since the trace was last cleared, as "ADDR/FUNC/START".
QStringList requestsIn(VirtualModules &sim) {
    sim.control("writes"); // the trace lines come in ahead of an answer
    QStringList out;
    for (const QString &line : sim.trace()) {
        if (!line.startsWith("rx "))
            continue;
        const QByteArray f = QByteArray::fromHex(line.mid(3).toLatin1());
        out << QStringLiteral("%1/%2/%3")
                   .arg(uint8_t(f[0]))
                   .arg(uint8_t(f[1]))
                   .arg(uint8_t(f[2]) << 8 | uint8_t(f[3]));
    }
    sim.clearTrace();
    return out;
}

} // namespace

class TestModuleBus : public QObject {
    Q_OBJECT

    std::unique_ptr<VirtualModules> m_sim;
    std::unique_ptr<ServiceSession> m_session;

    // Where the modules run: in this process, or in trv572-sim behind a pseudo-terminal
    // where a test measures the time the line and the rounds take.
    enum class Where { InProcess, Trv572Sim };
    // The virtual modules listed, on one line behind COM1.
    bool startLine(const QStringList &args, Where where = Where::InProcess) {
        if (where == Where::InProcess)
            m_sim = std::make_unique<test::InProcessModules>(args);
        else
            m_sim = std::make_unique<test::SimProcess>(args);
        if (!m_sim->start())
            return false;
        m_session = std::make_unique<ServiceSession>(Language::English);
        PortMap map;
        map.applyText("COM1=" + m_sim->device());
        m_session->link().setPortMap(map);
        m_session->setPort(QStringLiteral("COM1"));
        return true;
    }
    // control line for the module at address.
    QString control(int address, const QString &line) {
        const QString chosen = m_sim->control(QStringLiteral("module %1").arg(address));
        return chosen.startsWith("ok") ? m_sim->control(line) : chosen;
    }

private slots:
    void cleanup() {
        m_session.reset();
        m_sim.reset();
    }

    // A round polls every module once, at its own address, and each module's readings come
    // from its own registers and carry its address.
    void aRoundPollsEachModuleOnce() {
        QVERIFY(startLine({"--no-pacing", "--trace", "--modules", "1,2,5"}));
        const QList<int> addresses{1, 2, 5};
        for (int a : addresses) {
            QCOMPARE(control(a, QStringLiteral("set 13 %1").arg(500 + a)), QString("ok"));
            QCOMPARE(control(a, QStringLiteral("set 24 %1").arg(240 + a)), QString("ok"));
        }
        ModuleBus bus(*m_session, addresses);
        std::vector<monitor::ReadingSnapshot> snapshots;
        for (int a : addresses)
            connect(&bus.poll(a), &monitor::PollCycle::snapshotTaken,
                    [&](const monitor::ReadingSnapshot &s) { snapshots.push_back(s); });
        bus.enter();
        for (int a : addresses)
            QCOMPARE(bus.entryFault(a).error, LinkError::None);
        QCOMPARE(requestsIn(*m_sim), (QStringList{"1/3/52", "2/3/52", "5/3/52"})); // captions

        bus.runRound();
        QCOMPARE(requestsIn(*m_sim),
                 (QStringList{"1/3/0", "1/1/0", "2/3/0", "2/1/0", "5/3/0", "5/1/0"}));
        QCOMPARE(int(snapshots.size()), 3);
        for (int i = 0; i < 3; ++i) {
            const monitor::ReadingSnapshot &s = snapshots[size_t(i)];
            QCOMPARE(s.address, addresses[i]);
            QCOMPARE(s.link, QString("answering"));
            QCOMPARE(s.at(u"generator_frequency").value.toDouble(), (500 + addresses[i]) / 10.0);
            QCOMPARE(s.at(u"battery_voltage").value.toDouble(), (240 + addresses[i]) / 10.0);
            const QJsonObject o = QJsonDocument::fromJson(monitor::snapshotJson(s)).object();
            QCOMPARE(o.value("address").toInt(), addresses[i]);
        }
        // Each address's counters hold its own exchanges: a caption read and two polls.
        for (int a : addresses) {
            const LinkCounters c = m_session->link().countersFor(uint8_t(a));
            QCOMPARE(c.sent, 3);
            QCOMPARE(c.accepted, 3);
        }
    }

    // A module that stops answering goes stale and re-synchronises at its own turn; the
    // others are polled as before.
    void aSilentModuleResynchronisesAlone() {
        QVERIFY(startLine({"--no-pacing", "--trace", "--modules", "1,2,5"}));
        ModuleBus bus(*m_session, {1, 2, 5});
        QSignalSpy stale2(&bus.poll(2), &monitor::PollCycle::staleChanged);
        QSignalSpy stale5(&bus.poll(5), &monitor::PollCycle::staleChanged);
        bus.enter();
        bus.runRound();
        requestsIn(*m_sim);

        QCOMPARE(control(2, "fault silence"), QString("ok"));
        bus.runRound();
        QCOMPARE(stale2.count(), 1);
        QVERIFY(bus.poll(2).isStale() && bus.poll(2).Resync_Pending);
        QVERIFY(!bus.poll(1).isStale() && !bus.poll(5).isStale());
        QCOMPARE(stale5.count(), 0);
        requestsIn(*m_sim); // module 2 took nothing it could answer; the trace shows what arrived

        QCOMPARE(control(2, "fault none"), QString("ok"));
        bus.runRound(); // module 2: its page entry again (captions, version)
        QCOMPARE(requestsIn(*m_sim),
                 (QStringList{"1/3/0", "1/1/0", "2/3/52", "2/3/50", "5/3/0", "5/1/0"}));
        bus.runRound();
        QVERIFY(!bus.poll(2).isStale());
        QCOMPARE(stale2.count(), 2);
        QCOMPARE(stale5.count(), 0);
    }

    // Rounds start every interval; a round longer than the interval is followed at once and
    // said once.
    void roundsKeepTheIntervalOrStretch() {
        QVERIFY(startLine({"--no-pacing"}, Where::Trv572Sim));
        ModuleBus bus(*m_session, {1});
        bus.setInterval(300);
        QSignalSpy rounds(&bus, &ModuleBus::roundFinished);
        QSignalSpy stretched(&bus, &ModuleBus::roundStretched);
        QElapsedTimer clock;
        bus.start();
        clock.start();
        QVERIFY(rounds.wait(2000)); // the first at once
        const qint64 first = clock.elapsed();
        QTRY_COMPARE_WITH_TIMEOUT(rounds.count(), 3, 3000);
        const qint64 third = clock.elapsed();
        QVERIFY2(third - first >= 2 * 300 - 20, qPrintable(QString::number(third - first)));
        QCOMPARE(stretched.count(), 0);
        bus.stop();
        QTest::qWait(400);
        QCOMPARE(rounds.count(), 3); // stopped: no round starts
    }
    void roundsStretchOnAPacedLine() {
        // At 9600 baud a tick of two reads takes about 0.16 s: 3 modules cannot be polled
        // every 100 ms.
        QVERIFY(startLine({"--modules", "1,2,5"}, Where::Trv572Sim));
        ModuleBus bus(*m_session, {1, 2, 5});
        bus.setInterval(100);
        QSignalSpy rounds(&bus, &ModuleBus::roundFinished);
        QSignalSpy stretched(&bus, &ModuleBus::roundStretched);
        QElapsedTimer clock;
        bus.start();
        QVERIFY(rounds.wait(5000));
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(rounds.count(), 4, 10000);
        bus.stop();
        QCOMPARE(stretched.count(), 1);
        QCOMPARE(stretched.at(0).at(0).toInt(), 3);
        const qint64 roundMs = stretched.at(0).at(1).toLongLong();
        QVERIFY2(roundMs > 100, qPrintable(QString::number(roundMs)));
        // Back to back: three rounds in little more than three rounds' time.
        QVERIFY2(clock.elapsed() < 3 * bus.lastRoundMs() + 300,
                 qPrintable(QString("%1 ms for 3 rounds of %2 ms")
                                .arg(clock.elapsed())
                                .arg(bus.lastRoundMs())));
    }

    // Two modules take one broadcast write and answer at once: the write stops at the first
    // register, says why, and the session refuses every later write.
    void broadcastWriteCollides() {
        QVERIFY(startLine({"--no-pacing", "--modules", "1,2"}));
        QVERIFY(m_session->openPort());
        m_session->config().Stand_Value();
        const auto items = m_session->config().encode();
        QVERIFY(items);
        const ConfigWriteResult r = m_session->writeConfiguration();
        QCOMPARE(r.outcome, ConfigWriteResult::Outcome::Collision);
        QCOMPARE(r.failedParameter, items->first().parameter);
        QCOMPARE(r.registersWritten, 0);
        QVERIFY(!m_session->link().lastEchoIntact());
        QCOMPARE(r.error.text(Language::English),
                 QStringLiteral("the write stopped at register %1: its echo came garbled, so "
                                "several modules may have answered the broadcast at once; "
                                "connect the module alone and write again")
                     .arg(items->first().parameter));
        QCOMPARE(m_session->writeConfiguration().outcome, ConfigWriteResult::Outcome::Refused);
    }
};

QTEST_GUILESS_MAIN(TestModuleBus)
#include "tst_module_bus.moc"
