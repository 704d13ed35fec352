// The event timeline: alarms appearing and clearing, state and mode changes, commands and
// the link, from successive snapshots; its bound and its CSV.
#include "monitor/event_log.h"
#include "register_reply.h"

#include <QTest>

using namespace trv::monitor;

namespace {

using trv::test::statusReply;

QByteArray stateReply(int sequenceState) {
    return trv::test::registerReply(0, 52, {{36, 2}, {34, sequenceState}});
}

struct Ticks {
    ReadingDecoder decoder;
    EventLog log;
    QDateTime t = QDateTime(QDate(2026, 12, 13), QTime(10, 0), Qt::UTC);
    QStringList tick(const QByteArray *m, const QByteArray *s) {
        t = t.addSecs(1);
        QStringList out;
        for (const Event &e : log.observe(decoder.decode(t, "answering", m, s)))
            out << eventKindKey(e.kind) + ':' + e.key;
        return out;
    }
};

} // namespace

class TestMonitorEvents : public QObject {
    Q_OBJECT
private slots:
    void alarmsComeAndGo() {
        Ticks ticks;
        const QByteArray none = statusReply({41});
        const QByteArray overSpeed = statusReply({41, 9});
        const QByteArray both = statusReply({41, 9, 12});
        const QByteArray freqOnly = statusReply({41, 12});
        QCOMPARE(ticks.tick(nullptr, &none), QStringList());
        QCOMPARE(ticks.tick(nullptr, &overSpeed), QStringList{"alarm_on:shutdown_over_speed"});
        QCOMPARE(ticks.tick(nullptr, &overSpeed), QStringList()); // still set: nothing new
        QCOMPARE(ticks.tick(nullptr, &both), QStringList{"alarm_on:shutdown_over_frequency"});
        // A failed status read knows nothing new: no alarm clears because of it.
        QCOMPARE(ticks.tick(nullptr, nullptr), QStringList());
        QCOMPARE(ticks.tick(nullptr, &freqOnly), QStringList{"alarm_off:shutdown_over_speed"});
        const Event &cleared = ticks.log.events().back();
        QCOMPARE(cleared.text, QStringLiteral("Over speed"));
        QCOMPARE(eventLine(cleared, trv::Language::English),
                 QStringLiteral("2026-12-13 10:00:06  Cleared  Over speed"));
    }

    // Alarms already set when watching starts are recorded; a state or mode seen for the
    // first time is not a change.
    void firstTickAndChanges() {
        Ticks ticks;
        const QByteArray alarmed = statusReply({42, 24});
        const QByteArray autoMode = statusReply({41, 24});
        const QByteArray running = stateReply(9);
        const QByteArray cooling = stateReply(10);
        QCOMPARE(ticks.tick(&running, &alarmed), QStringList{"alarm_on:warning_high_temperature"});
        QCOMPARE(ticks.tick(&cooling, &autoMode), QStringList({"state:cooling", "mode:auto"}));
    }

    void linkChangesOnly() {
        EventLog log;
        const QDateTime t = QDateTime::currentDateTime();
        QCOMPARE(log.link(t, true).size(), size_t(0)); // answering from the start
        QCOMPARE(log.link(t, false).size(), size_t(1));
        QCOMPARE(log.link(t, false).size(), size_t(0)); // still lost: one event
        const auto back = log.link(t, true);
        QCOMPARE(back.size(), size_t(1));
        QCOMPARE(back[0].kind, EventKind::LinkBack);
    }

    // A log that watches one module of a shared line names it in every form; one that
    // watches the only module names none.
    void eventsNameTheirModule_data() {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("one module")
            << 0 << "2026-12-13 10:00:00  No answer"
            << "2026-12-13 10:00:00  通讯中断"
            << QByteArray("time,kind,key,text\n"
                          "2026-12-13T10:00:00.000Z,link_lost,,\n")
            << QByteArray("{\"key\":\"\",\"kind\":\"link_lost\",\"text\":\"\","
                          "\"time\":\"2026-12-13T10:00:00.000Z\"}");
        QTest::newRow("module 5 of a line")
            << 5 << "2026-12-13 10:00:00  Module 5  No answer"
            << "2026-12-13 10:00:00  模块 5  通讯中断"
            << QByteArray("time,address,kind,key,text\n"
                          "2026-12-13T10:00:00.000Z,5,link_lost,,\n")
            << QByteArray("{\"address\":5,\"key\":\"\",\"kind\":\"link_lost\",\"text\":\"\","
                          "\"time\":\"2026-12-13T10:00:00.000Z\"}");
    }
    void eventsNameTheirModule() {
        QFETCH(int, address);
        QFETCH(QString, line);
        QFETCH(QString, chinese);
        QFETCH(QByteArray, csv);
        QFETCH(QByteArray, json);
        EventLog log;
        log.setModuleAddress(address);
        const QDateTime t(QDate(2026, 12, 13), QTime(10, 0), Qt::UTC);
        log.link(t, true);
        const auto lost = log.link(t, false);
        QCOMPARE(lost.size(), size_t(1));
        QCOMPARE(lost[0].address, address);
        QCOMPARE(eventLine(lost[0], trv::Language::English), line);
        QCOMPARE(eventLine(lost[0], trv::Language::Chinese), chinese);
        QCOMPARE(log.csv(), csv);
        QCOMPARE(eventCsvHeader(address > 0) + '\n' + eventCsvRow(lost[0]), csv);
        QCOMPARE(eventJson(lost[0]), json);
    }

    void boundedAndCsv() {
        EventLog log(3);
        const QDateTime t(QDate(2026, 12, 13), QTime(10, 0), Qt::UTC);
        for (int i = 0; i < 5; ++i)
            log.command(t.addSecs(i), QStringLiteral("cmd%1").arg(i));
        QCOMPARE(int(log.events().size()), 3);
        QCOMPARE(log.events().front().key, QStringLiteral("cmd2"));
        log.command(t, QStringLiteral("say \"hi\", twice"));
        const QList<QByteArray> lines = log.csv().trimmed().split('\n');
        QCOMPARE(lines.first(), QByteArray("time,kind,key,text"));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.last(),
                 QByteArray("2026-12-13T10:00:00.000Z,command,\"say \"\"hi\"\", twice\","));
    }
};

QTEST_GUILESS_MAIN(TestMonitorEvents)
#include "tst_monitor_events.moc"
