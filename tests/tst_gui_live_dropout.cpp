// The live pages while the module is away: a command clicked then waits in view and goes
// only within its bound, the remote buttons wait for the first answer after a page entry,
// and the recording keeps a row every tick through a silence or a lost port.
#include "gui_support.h"
#include "live_monitor.h"
#include "monitor/event_log.h"
#include "sim_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace trv;
using namespace trv::app;
using namespace trv::gui;
using trv::test::Messages;

namespace {

// The rows of a recording as fields, the header first.
QList<QList<QByteArray>> csvRows(const QString &path) {
    QFile file(path);
    QList<QList<QByteArray>> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            rows << line.split(',');
    return rows;
}

int rowsWithLink(const QString &path, const QByteArray &link) {
    int n = 0;
    for (const QList<QByteArray> &row : csvRows(path))
        n += row.size() > 2 && row[2] == link;
    return n;
}

} // namespace

class TestGuiLiveDropout : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::SimProcess> m_sim;
    std::unique_ptr<Messages> m_messages;
    std::unique_ptr<AppValues> m_values;
    std::unique_ptr<FrmMain> m_main;

    template <typename T = QWidget> T *child(const QString &name) {
        return test::child<T>(m_main.get(), name);
    }
    QString text(const QString &name) { return child<QLabel>(name)->text(); }
    monitor::PollCycle &poll() { return m_main->session().poll(); }

    // The main window with COM1 at the virtual module, on " Remote supervision ": entered
    // as a page, or landed on at login as level 1 does.
    void openMain(Language lang = Language::English, int level = 5) {
        m_main.reset();
        m_values = std::make_unique<AppValues>(
            test::userValues(level, lang == Language::Chinese ? "Chinese" : "English"));
        m_main = test::loadMain(*m_values, test::homePaths(*m_dir), test::portsTo(m_sim->device()));
        m_main->show();
        if (level > 1)
            m_main->SSTab1->setCurrentIndex(2);
        QCOMPARE(m_main->SSTab1->currentWidget()->objectName(), QString("SSTab1_Page2"));
    }

    // Waits for a polling tick whose two reads both went through.
    bool goodTick(int timeoutMs = 6000) {
        QSignalSpy ticks(&poll(), &monitor::PollCycle::tickFinished);
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (!ticks.wait(int(deadline.remainingTime())))
                return false;
            const QList<QVariant> last = ticks.takeLast();
            if (last.at(0).toBool() && last.at(1).toBool() && last.at(2).toBool())
                return true;
        }
        return false;
    }

    // The module stops answering, and the window has seen it.
    bool silence() {
        if (m_sim->control("fault silence") != "ok")
            return false;
        QSignalSpy stale(&poll(), &monitor::PollCycle::staleChanged);
        return poll().isStale() || stale.wait(5000);
    }

    // The remote commands the module took until now (bits).
    QStringList commandsHeard() {
        return m_sim->control("commands").mid(3).split(' ', Qt::SkipEmptyParts);
    }

    // The last command event of the window's log, sent or not.
    std::optional<monitor::Event> lastCommandEvent() {
        const auto &events = m_main->liveMonitor->events().events();
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == monitor::EventKind::Command ||
                it->kind == monitor::EventKind::CommandNotSent)
                return *it;
        return std::nullopt;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_sim = std::make_unique<test::SimProcess>(QStringList{"--no-pacing"});
        QVERIFY(m_sim->start());
        m_messages = std::make_unique<Messages>();
    }
    void cleanup() {
        m_main.reset();
        m_messages.reset();
        m_sim.reset();
    }

    // A command clicked while the module is silent says it waits, with Cancel beside it;
    // it goes out when the module answers within the bound, and the Events list has the
    // time it went out, not the click's. Past the bound, or cancelled, it never goes.
    void commandClickedWhileSilent_data() {
        QTest::addColumn<Language>("lang");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("then"); // "silence", "answer" or "cancel"
        QTest::addColumn<int>("boundMs");
        QTest::addColumn<QString>("waiting"); // beside the buttons while it waits
        QTest::addColumn<QString>("outcome"); // afterwards; %1 the time it went out
        QTest::addColumn<QString>("event");   // the end of its line in the Events list
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("English, module stays silent")
            << Language::English << 0 << "silence" << 4500
            << "Start waits for the module… not sent unless it answers within 4.5 s"
            << "Start was not sent: the module did not answer within 4.5 s."
            << "Command not sent  Start (no answer within 4.5 s)" << QStringList();
        QTest::newRow("English, module answers in time")
            << Language::English << 1 << "answer" << 15000
            << "Stop waits for the module… not sent unless it answers within 15 s"
            << "Stop sent at %1"
            << "Command  Stop" << QStringList{"1"};
        QTest::newRow("English, cancelled")
            << Language::English << 3 << "cancel" << 15000
            << "Auto waits for the module… not sent unless it answers within 15 s"
            << "Auto cancelled: not sent."
            << "Command not sent  Auto (cancelled)" << QStringList();
        QTest::newRow("Chinese, module stays silent")
            << Language::Chinese << 0 << "silence" << 4500
            << QStringLiteral("“起动”等待模块应答……4.5 秒内无应答则不发送")
            << QStringLiteral("“起动”未发送：模块 4.5 秒内无应答。")
            << QStringLiteral("命令未发送  起动（4.5 秒内无应答）") << QStringList();
        QTest::newRow("Chinese, module answers in time")
            << Language::Chinese << 4 << "answer" << 15000
            << QStringLiteral("“手动”等待模块应答……15 秒内无应答则不发送")
            << QStringLiteral("“手动”已于 %1 发送") << QStringLiteral("命令  手动")
            << QStringList{"4"};
    }
    void commandClickedWhileSilent() {
        QFETCH(Language, lang);
        QFETCH(int, button);
        QFETCH(QString, then);
        QFETCH(int, boundMs);
        QFETCH(QString, waiting);
        QFETCH(QString, outcome);
        QFETCH(QString, event);
        QFETCH(QStringList, heard);
        openMain(lang);
        poll().setRequestBound(boundMs);
        QVERIFY(goodTick());
        commandsHeard(); // forget what came before
        QVERIFY(silence());

        auto *label = child<QLabel>("Remote_Wait_Label");
        auto *cancel = child<QPushButton>("Remote_Cancel_Command");
        QVERIFY(cancel->isHidden());
        QElapsedTimer held;
        held.start();
        QTest::mouseClick(child<QPushButton>(QStringLiteral("Remote_Command_%1").arg(button)),
                          Qt::LeftButton);
        QCOMPARE(label->text(), waiting);
        QVERIFY(cancel->isVisible());
        QCOMPARE(cancel->text(), lang == Language::Chinese ? QStringLiteral("取消(&C)") : "&Cancel");

        QDateTime answeredFrom;
        if (then == "silence") {
            QTRY_COMPARE_WITH_TIMEOUT(label->text(), outcome, 8000);
            // Held through the re-synchronising ticks (about 2 s each) until its bound.
            QVERIFY2(held.elapsed() >= boundMs - 50, qPrintable(QString::number(held.elapsed())));
        } else if (then == "cancel") {
            QTest::mouseClick(cancel, Qt::LeftButton);
            QCOMPARE(label->text(), outcome);
        } else {
            // A re-synchronising tick does not drop it.
            QSignalSpy ticks(&poll(), &monitor::PollCycle::tickFinished);
            QVERIFY(ticks.wait(5000));
            QCOMPARE(label->text(), waiting);
            answeredFrom = QDateTime::currentDateTime();
            QCOMPARE(m_sim->control("fault none"), QString("ok"));
            QTRY_VERIFY_WITH_TIMEOUT(lastCommandEvent().has_value(), 12000);
        }
        QVERIFY(cancel->isHidden());
        const std::optional<monitor::Event> logged = lastCommandEvent();
        QVERIFY(logged);
        QVERIFY2(monitor::eventLine(*logged, lang).endsWith(event),
                 qPrintable(monitor::eventLine(*logged, lang)));
        if (then == "answer") {
            QVERIFY2(logged->time >= answeredFrom,
                     qPrintable(logged->time.toString(Qt::ISODateWithMs) + " < " +
                                answeredFrom.toString(Qt::ISODateWithMs)));
            QCOMPARE(label->text(), outcome.arg(logged->time.toString("HH:mm:ss")));
        }

        // A command still held would go with the first polling tick of the module back.
        if (then != "answer") {
            QCOMPARE(m_sim->control("fault none"), QString("ok"));
            QVERIFY(goodTick(8000));
        }
        QCOMPARE(commandsHeard(), heard);
        QVERIFY(m_messages->seen.isEmpty());
    }

    // The run-time and clock settings share the slots and the ticks of the commands, and
    // so their bound and their waiting text.
    void settingClickedWhileSilent_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("run time") << "RuntimeSet_Command"
                                  << "RunSet_Wait_Label"
                                  << "Run time setting";
        QTest::newRow("clock from the PC") << "Command_Dg_1"
                                           << "ClockSet_Wait_Label"
                                           << "Clock setting";
    }
    void settingClickedWhileSilent() {
        QFETCH(QString, button);
        QFETCH(QString, label);
        QFETCH(QString, name);
        openMain();
        poll().setRequestBound(1500);
        QVERIFY(goodTick());
        m_sim->control("writes");
        QVERIFY(silence());
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(text(label),
                 name + " waits for the module… not sent unless it answers within 1.5 s");
        QTRY_COMPARE_WITH_TIMEOUT(
            text(label), name + " was not sent: the module did not answer within 1.5 s.", 5000);
        QCOMPARE(m_sim->control("fault none"), QString("ok"));
        QVERIFY(goodTick());
        QCOMPARE(m_sim->control("writes"), QString("ok"));
        QVERIFY(m_messages->seen.isEmpty());
    }

    // Before the first answer after a page entry the remote buttons take no click; so for
    // level 1, which lands on the page without an entry, until it is entered.
    void commandButtonsWaitForTheFirstAnswer_data() {
        QTest::addColumn<int>("level");
        QTest::newRow("page entered") << 5;
        QTest::newRow("level 1 lands on the page") << 1;
    }
    void commandButtonsWaitForTheFirstAnswer() {
        QFETCH(int, level);
        QCOMPARE(m_sim->control("fault silence"), QString("ok"));
        openMain(Language::English, level);
        const auto enabled = [&] {
            QList<bool> state;
            for (int i : {0, 1, 3, 4})
                state << child(QStringLiteral("Remote_Command_%1").arg(i))->isEnabled();
            return state;
        };
        const QList<bool> none{false, false, false, false}, all{true, true, true, true};
        QCOMPARE(enabled(), none);
        QCOMPARE(child("Remote_Command_0")->toolTip(),
                 QString("Usable once the module has answered on this page."));
        if (level > 1) {
            QSignalSpy ticks(&poll(), &monitor::PollCycle::tickFinished);
            QVERIFY(ticks.wait(5000)); // a tick that had no answer
            QCOMPARE(enabled(), none);
        }
        QCOMPARE(m_sim->control("fault none"), QString("ok"));
        if (level == 1) { // nothing polls until the page is entered
            m_main->SSTab1->setCurrentIndex(3);
            m_main->SSTab1->setCurrentIndex(2);
        }
        QTRY_COMPARE_WITH_TIMEOUT(enabled(), all, 8000);
        QVERIFY(child("Remote_Command_0")->toolTip().isEmpty());

        // Every entry waits again, even with the module answering.
        m_main->SSTab1->setCurrentIndex(3);
        m_main->SSTab1->setCurrentIndex(2);
        QCOMPARE(enabled(), none);
        QTRY_COMPARE_WITH_TIMEOUT(enabled(), all, 5000);
    }

    // The recording keeps its file through a silence or a lost port: a row every tick that
    // names the link with empty readings, the strip says so, and rows with readings come
    // back by themselves with the module.
    void recordingGoesOnWhileTheModuleIsAway_data() {
        QTest::addColumn<Language>("lang");
        QTest::addColumn<QString>("away"); // control line that takes the module away
        QTest::addColumn<QString>("back");
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QString>("strip"); // the end of Record_Label meanwhile
        QTest::newRow("English, unplugged")
            << Language::English << "unplug"
            << "plug" << QByteArray("port_lost") << "— port lost, rows continue";
        QTest::newRow("Chinese, unplugged")
            << Language::Chinese << "unplug"
            << "plug" << QByteArray("port_lost") << QStringLiteral("— 端口丢失，记录继续");
        QTest::newRow("English, silent")
            << Language::English << "fault silence"
            << "fault none" << QByteArray("no_answer") << "— module not answering, rows continue";
        QTest::newRow("Chinese, silent")
            << Language::Chinese << "fault silence"
            << "fault none" << QByteArray("no_answer") << QStringLiteral("— 模块无应答，记录继续");
    }
    void recordingGoesOnWhileTheModuleIsAway() {
        QFETCH(Language, lang);
        QFETCH(QString, away);
        QFETCH(QString, back);
        QFETCH(QByteArray, link);
        QFETCH(QString, strip);
        openMain(lang);
        const QString path = m_dir->filePath("night.csv");
        m_main->liveMonitor->setPathChooser([&](const QString &, const QString &) { return path; });
        QVERIFY(goodTick());
        QTest::mouseClick(child<QPushButton>("Record_Command"), Qt::LeftButton);
        QVERIFY(goodTick());
        const QString recording = text("Record_Label").section(' ', 0, 0); // "Recording"

        QVERIFY(m_sim->control(away).startsWith("ok"));
        QTRY_VERIFY2_WITH_TIMEOUT(text("Record_Label").endsWith(strip),
                                  qPrintable(text("Record_Label")), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(rowsWithLink(path, link) >= 2, 12000);
        QVERIFY(m_main->liveMonitor->recorder().isRecording());

        QVERIFY(m_sim->control(back).startsWith("ok"));
        QVERIFY(goodTick(8000));
        QVERIFY(goodTick());
        QVERIFY2(text("Record_Label").startsWith(recording + ' ') &&
                     !text("Record_Label").contains(QStringLiteral("—")),
                 qPrintable(text("Record_Label")));
        QTest::mouseClick(child<QPushButton>("Record_Command"), Qt::LeftButton);
        QVERIFY(!m_main->liveMonitor->recorder().isRecording());

        // Readings, the link's rows with none, then readings again; one column count.
        const QList<QList<QByteArray>> rows = csvRows(path);
        QVERIFY(rows.size() > 4);
        const qsizetype battery = rows[0].indexOf("battery_voltage");
        QVERIFY(battery > 2);
        QList<QByteArray> links;
        for (qsizetype r = 1; r < rows.size(); ++r) {
            const QList<QByteArray> &row = rows[r];
            QCOMPARE(row.size(), rows[0].size());
            if (links.isEmpty() || links.last() != row[2])
                links << row[2];
            if (row[2] == link) {
                for (qsizetype f = 3; f < row.size(); ++f)
                    QVERIFY2(row[f].isEmpty(), rows[r].join(',').constData());
            }
        }
        QCOMPARE(links, (QList<QByteArray>{"answering", link, "answering"}));
        QVERIFY(!rows[1][battery].isEmpty());
        QVERIFY(!rows.last()[battery].isEmpty());
        QVERIFY(m_messages->seen.isEmpty());
    }
};

QTEST_MAIN(TestGuiLiveDropout)
#include "tst_gui_live_dropout.moc"
