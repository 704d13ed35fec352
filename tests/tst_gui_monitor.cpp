// The live pages against the virtual module: a polling tick fills the labels by their
// objectName, commands and settings reach the module, a silent module greys the readings
// without a dialog, and the Engine Run and Date buttons refuse what cannot be sent.
#include "gui_support.h"
#include "in_process_modules.h"
#include "link_strip.h"
#include "live_monitor.h"
#include "monitor_widgets.h"
#include "page_edit_config.h"
#include "trend_chart.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QDir>
#include <QTest>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace trv;
using namespace trv::app;
using namespace trv::gui;
using trv::monitor::LampColour;
using trv::test::Messages;

class TestGuiMonitor : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::InProcessModules> m_sim;
    std::unique_ptr<Messages> m_messages;
    std::unique_ptr<AppValues> m_values;
    std::unique_ptr<FrmMain> m_main;

    template <typename T = QWidget> T *child(const QString &name) {
        return test::child<T>(m_main.get(), name);
    }
    QString text(const QString &name) { return child<QLabel>(name)->text(); }
    monitor::PollCycle &poll() { return m_main->session().poll(); }

    // The main window on " Remote supervision " with COM1 at the virtual module.
    void openMain(Language lang = Language::English) {
        m_main.reset();
        m_values = std::make_unique<AppValues>(
            test::userValues(5, lang == Language::Chinese ? "Chinese" : "English"));
        m_main = test::loadMain(*m_values, test::homePaths(*m_dir), test::portsTo(m_sim->device()));
        m_main->show();
        m_main->SSTab1->setCurrentIndex(2);
    }

    // Waits for a polling tick whose two reads both went through.
    bool goodTick(int timeoutMs = 5000) {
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

    // With TRV572_SHOT_DIR set, the trend page after a few ticks is saved there to look at.
    void saveTrendShot(const QString &name) {
        const QString shots = qEnvironmentVariable("TRV572_SHOT_DIR");
        if (shots.isEmpty())
            return;
        child<QTabWidget>("SSTab9")->setCurrentIndex(2);
        for (int i = 0; i < 8; ++i)
            QVERIFY(goodTick());
        m_main->grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
    }

    static bool hasEvent(const QListWidget *events, const QString &ending) {
        for (int i = 0; i < events->count(); ++i)
            if (events->item(i)->text().endsWith(ending))
                return true;
        return false;
    }

    // Everything the module heard as register writes or remote commands until it has
    // heard at least `atLeast` items or the time is up.
    QStringList heard(const char *what, int atLeast, int timeoutMs = 5000) {
        QStringList items;
        QDeadlineTimer deadline(timeoutMs);
        while (items.size() < atLeast && !deadline.hasExpired()) {
            const QString answer = m_sim->control(QLatin1String(what));
            items += answer.mid(3).split(' ', Qt::SkipEmptyParts);
            QTest::qWait(50);
        }
        return items;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_sim = std::make_unique<test::InProcessModules>(QStringList{"--no-pacing"});
        QVERIFY(m_sim->start());
        m_messages = std::make_unique<Messages>();
    }
    void cleanup() {
        m_main.reset();
        m_messages.reset();
        m_sim.reset();
    }

    // Record_Command writes one CSV row per tick to the chosen file until Stop.
    void recordWritesTheReadings() {
        openMain();
        const QString path = m_dir->filePath("run.csv");
        QStringList titles;
        m_main->liveMonitor->setPathChooser([&](const QString &title, const QString &) {
            titles << title;
            return path;
        });
        auto *record = child<QPushButton>("Record_Command");
        QCOMPARE(record->text(), QString("Recor&d"));
        QVERIFY(goodTick());
        QTest::mouseClick(record, Qt::LeftButton);
        QCOMPARE(titles.size(), 1);
        QVERIFY(m_main->liveMonitor->recorder().isRecording());
        QCOMPARE(record->text(), QString("Stop recor&ding"));
        QVERIFY(goodTick());
        QVERIFY(goodTick());
        QVERIFY2(text("Record_Label").startsWith("Recording 0:00:0"),
                 qPrintable(text("Record_Label")));
        QVERIFY(text("Record_Label").contains("bytes") || text("Record_Label").contains("KiB"));
        QTest::mouseClick(record, Qt::LeftButton);
        QVERIFY(!m_main->liveMonitor->recorder().isRecording());
        QCOMPARE(record->text(), QString("Recor&d"));
        const int rows = m_main->liveMonitor->recorder().rows();
        QVERIFY(rows >= 2);
        QCOMPARE(text("Record_Label").left(9), QString("Recorded "));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), rows + 2); // header, rows, nothing after the last line end
        QVERIFY(lines[0].startsWith("time,address,link,"));
        for (int i = 1; i <= rows; ++i) {
            QCOMPARE(lines[i].count(','), lines[0].count(','));
            QCOMPARE(lines[i].split(',').at(1), QByteArray("1")); // the window's one module
        }
        QVERIFY(goodTick()); // nothing more after Stop
        QCOMPARE(QFile(path).size(), file.size());

        // A cancelled file choice records nothing.
        m_main->liveMonitor->setPathChooser([](const QString &, const QString &) { return QString(); });
        QTest::mouseClick(record, Qt::LeftButton);
        QVERIFY(!m_main->liveMonitor->recorder().isRecording());
        QVERIFY(m_messages->seen.isEmpty());
    }

    // A file that cannot be opened is named in the message, with the system's reason.
    void recordingThatCannotStart_data() {
        QTest::addColumn<Language>("lang");
        QTest::addColumn<QString>("expected"); // %1 the file, %2 the system's words
        QTest::newRow("English") << Language::English
                                 << "The file %1 could not be opened for recording (%2).";
        QTest::newRow("Chinese") << Language::Chinese
                                 << "无法打开文件 %1 进行记录（系统提示：%2）。";
    }
    void recordingThatCannotStart() {
        QFETCH(Language, lang);
        QFETCH(QString, expected);
        openMain(lang);
        const QString path = m_dir->filePath("no/such/dir/run.csv");
        m_main->liveMonitor->setPathChooser([&](const QString &, const QString &) { return path; });
        QTest::mouseClick(child<QPushButton>("Record_Command"), Qt::LeftButton);
        QVERIFY(!m_main->liveMonitor->recorder().isRecording());
        QCOMPARE(m_messages->texts().size(), 1);
        // The system's words as Qt gives them in the window's language.
        const QString shown = m_messages->texts().constFirst();
        const QString prefix = expected.section(QStringLiteral("%1"), 0, 0) + path;
        QVERIFY2(shown.startsWith(prefix), qPrintable(shown));
        QVERIFY2(shown.endsWith(expected.section(QStringLiteral("%2"), 1)), qPrintable(shown));
    }

    // The trend takes every tick; the event list shows alarms, commands and the link,
    // newest first, and exports them as CSV.
    void trendAndEvents() {
        QCOMPARE(m_sim->control("alarm over-speed 1"), QString("ok"));
        openMain();
        QVERIFY(goodTick());
        auto *trend = child<TrendChart>("Trend_Chart");
        QVERIFY(trend->historySize() >= 1);
        auto *events = child<QListWidget>("Event_List");
        QTRY_VERIFY(events->count() >= 1);
        QVERIFY2(events->item(0)->text().endsWith("Alarm  Over speed"),
                 qPrintable(events->item(0)->text()));
        QTest::mouseClick(child<QPushButton>("Remote_Command_0"), Qt::LeftButton);
        // The command as its button calls it, once the tick sent it; its key goes into
        // the export.
        QTRY_VERIFY_WITH_TIMEOUT(hasEvent(events, "Command  Start"), 5000);
        QCOMPARE(m_sim->control("alarm over-speed 0"), QString("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(events->item(0)->text().endsWith("Cleared  Over speed"), 5000);

        const QString path = m_dir->filePath("events.csv");
        m_main->liveMonitor->setPathChooser([&](const QString &, const QString &) { return path; });
        QTest::mouseClick(child<QPushButton>("Export_Events_Command"), Qt::LeftButton);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(file.readAll());
        QVERIFY(csv.startsWith("time,kind,key,text\n"));
        QVERIFY(csv.contains(",alarm_on,shutdown_over_speed,Over speed\n"));
        QVERIFY(csv.contains(",command,start,Start\n"));
        QVERIFY(csv.contains(",alarm_off,shutdown_over_speed,Over speed\n"));
        saveTrendShot(QStringLiteral("English-trend"));
    }

    void recordAndTrendInChinese() {
        openMain(Language::Chinese);
        QCOMPARE(child<QPushButton>("Record_Command")->text(), QStringLiteral("记录(&D)"));
        QCOMPARE(child<QPushButton>("Export_Events_Command")->text(), QStringLiteral("导出事件(&X)"));
        auto *tabs = child<QTabWidget>("SSTab9");
        QCOMPARE(tabs->tabText(2), QStringLiteral(" 趋势(&R) "));
        QCOMPARE(tabs->tabText(3), QStringLiteral(" 事件(&V) "));
        QVERIFY(goodTick());
        auto *events = child<QListWidget>("Event_List");
        QTest::mouseClick(child<QPushButton>("Remote_Command_3"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(hasEvent(events, QStringLiteral("命令  自动")), 5000);
        saveTrendShot(QStringLiteral("Chinese-trend"));
    }

    void tickFillsLabelsByName_data() {
        QTest::addColumn<QStringList>("sets"); // REG=VALUE held in the module
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("frequency 499") << QStringList{"13=499"} << "GENS_Freq_Label"
                                       << "49.9";
        QTest::newRow("battery 0") << QStringList{"24=0"} << "Bat_Label"
                                   << "0.0";
        QTest::newRow("speed 1500") << QStringList{"23=1500"} << "Speed_Label"
                                    << "1500";
        QTest::newRow("phase 1 L-N") << QStringList{"7=231"} << "GENS_ULN_Label_0"
                                     << "231";
        QTest::newRow("run time mimic")
            << QStringList{"42=1", "43=2345", "44=7", "45=5"} << "GRunTime_Label"
            << "12345:07:05";
        QTest::newRow("run time Engine Run")
            << QStringList{"42=6", "43=5535", "44=59", "45=59"} << "Run_Label_0"
            << "65535:59:59";
        QTest::newRow("starts") << QStringList{"46=1", "47=2345"} << "Run_Label_1"
                                << "12345";
        QTest::newRow("module date") << QStringList{"26=5", "27=3", "28=9"} << "Label2_104"
                                     << "2005-03-09";
        QTest::newRow("module time") << QStringList{"30=9", "31=5", "32=0"} << "Label2_106"
                                     << "09:05:00";
        QTest::newRow("version 25") << QStringList{"50=25"} << "ModInf_Ver_Label"
                                    << "Version 2.5";
        QTest::newRow("state line wait stop")
            << QStringList{"36=2", "34=13", "35=4"} << "StateDelay_Label"
            << "Wait stop 4  s";
        QTest::newRow("state line start delay") << QStringList{"36=0", "37=5"} << "StateDelay_Label"
                                                << "Start delay  5  s";
    }
    void tickFillsLabelsByName() {
        QFETCH(QStringList, sets);
        QFETCH(QString, label);
        for (const QString &set : sets)
            QCOMPARE(m_sim->control("set " + QString(set).replace('=', ' ')), QStringLiteral("ok"));
        openMain();
        QFETCH(QString, shown);
        QTRY_COMPARE_WITH_TIMEOUT(text(label), shown, 5000);
    }

    void voltageSwitchChoosesTheRegisters() {
        m_sim->control("set 7 231");
        m_sim->control("set 10 400");
        openMain();
        QTRY_COMPARE_WITH_TIMEOUT(text("GENS_ULN_Label_0"), QStringLiteral("231"), 5000);
        auto *change = child<QPushButton>("Change_LN_Command_1");
        QCOMPARE(text("Test_LN_Label_1"), QStringLiteral("L-N"));
        QTest::mouseClick(change, Qt::LeftButton);
        QCOMPARE(change->text(), QStringLiteral("L-N"));
        QCOMPARE(text("Test_LN_Label_1"), QStringLiteral("L-L"));
        QTRY_COMPARE_WITH_TIMEOUT(text("GENS_ULN_Label_0"), QStringLiteral("400"), 5000);
        QTest::mouseClick(change, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(text("GENS_ULN_Label_0"), QStringLiteral("231"), 5000);
    }

    void statusShowsModeAlarmsAndContacts() {
        m_sim->control("manual");
        m_sim->control("bit 49 1");
        openMain();
        QTRY_COMPARE_WITH_TIMEOUT(lampOf(child("Test_Misc_Lamp_1")), LampColour::Red, 5000);
        QCOMPARE(lampOf(child("Test_Misc_Lamp_0")), LampColour::White);
        QVERIFY(child("NORMAL_Label")->isVisible());
        QVERIFY(!child("Input_Closed_Line_1")->isHidden());
        QVERIFY(child("Input_Open_Line_1")->isHidden());
        QVERIFY(child("Input_Closed_Line_2")->isHidden());
        // The emergency-stop input is a break contact: clear shows it closed.
        QVERIFY(!child("Input_Closed_Line_0")->isHidden());

        auto *shutdowns = child<QListWidget>("SHUTDOWN_List");
        auto *heading = child<ClickLabel>("SHUTDOWN_Label_1");
        QVERIFY(heading->isHidden());
        m_sim->control("alarm over-speed 1");
        QTRY_COMPARE_WITH_TIMEOUT(shutdowns->count(), 1, 5000);
        QCOMPARE(shutdowns->item(0)->text(), QStringLiteral("Over speed"));
        QTRY_VERIFY(!heading->isHidden());
        QVERIFY(!child("NORMAL_Label")->isVisible());
        // The page-header heading blinks every half second.
        QSet<QString> colours;
        QTRY_VERIFY_WITH_TIMEOUT(
            (colours << heading->property("lampColour").toString()).size() == 2, 3000);

        // A click on it brings the state display to the front.
        auto *tabs = child<QTabWidget>("SSTab9");
        QCOMPARE(tabs->currentIndex(), 0);
        QTest::mouseClick(heading, Qt::LeftButton);
        QCOMPARE(tabs->currentIndex(), 1);

        m_sim->control("alarm over-speed 0");
        QTRY_COMPARE_WITH_TIMEOUT(shutdowns->count(), 0, 5000);
        QTRY_VERIFY(heading->isHidden());
        QVERIFY(m_messages->seen.isEmpty());
    }

    // A reading whose text changes repaints itself, not the page around it: a tab set
    // that laid itself out again on every changed label repainted the whole window each
    // tick (2 % of a core on the mimic display).
    void changedReadingRepaintsOnlyItself() {
        openMain();
        for (const char *name : {"Sample_Timer", "Alarms_Timer", "PCTime_Timer"})
            m_main->session().findChild<QTimer *>(name)->stop();
        child<QTabWidget>("SSTab9")->setCurrentIndex(0);
        QTRY_VERIFY(child("Mimic_Diagram")->isVisible());
        struct Paints : QObject {
            int count = 0;
            bool eventFilter(QObject *, QEvent *e) override {
                count += e->type() == QEvent::Paint;
                return false;
            }
        };
        Paints page, reading;
        // The page entry left layouts and paints to do (a layout pass posts the paint it
        // needs); they are not what is counted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        child("SSTab9_Page0")->installEventFilter(&page);
        auto *label = child<QLabel>("GRunTime_Label");
        label->installEventFilter(&reading);
        QCoreApplication::processEvents();
        const QStringList texts = {"1:02:03", "12345:59:59", "0:00:01", "123:45:06"};
        for (const QString &text : texts) {
            const int before = reading.count;
            label->setText(text);
            QTRY_VERIFY(reading.count > before);
            QCoreApplication::processEvents();
        }
        QCOMPARE(page.count, 0);
        // The tab set's own measures still count: a longer caption gets room, and the strip
        // beside the tabs gives it up.
        auto *corner = child<QLabel>("LinkState_Label");
        QTabBar *bar = m_main->SSTab1->tabBar();
        const int before = corner->width();
        bar->setTabText(0, bar->tabText(0) + QStringLiteral("W").repeated(6));
        QTRY_VERIFY(bar->width() >= bar->sizeHint().width());
        QTRY_VERIFY(corner->width() < before);
    }

    // The texts that change on every tick (the PC clock, the link strip, the run time and
    // the module clock) repaint their labels and lay out nothing: a label that asked for a
    // layout had its box, its page and its tab set measured again each second.
    void tickTextsLayOutNothing_data() {
        QTest::addColumn<int>("innerPage"); // of Edit Config; -1: the mimic display
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("PC time") << -1 << "PCTime_Label" << QStringList{"00:00:01", "23:59:58"};
        QTest::newRow("PC date") << -1 << "PCDate_Label" << QStringList{"2026-12-31"};
        QTest::newRow("link strip")
            << -1 << "LinkState_Label"
            // Another port first: the strip may be cut after the hour's first digit, and
            // the live line of COM1 may show the same hour.
            << QStringList{"COM3 \u2014 answering, last reply 09:59:59",
                           "COM1 \u2014 answering, last reply 10:00:00",
                           "COM12 \u2014 no answer since 10:00:03"};
        QTest::newRow("run time") << int(EditConfigPage::EngineRunPage) << "Run_Label_0"
                                  << QStringList{"0:00:01", "123456:59:59"};
        QTest::newRow("starts") << int(EditConfigPage::EngineRunPage) << "Run_Label_1"
                                << QStringList{"7", "65535"};
        QTest::newRow("module time")
            << int(EditConfigPage::DatePage) << "Label2_106" << QStringList{"23:59:58"};
        QTest::newRow("module date")
            << int(EditConfigPage::DatePage) << "Label2_104" << QStringList{"2026-12-31"};
    }
    void tickTextsLayOutNothing() {
        QFETCH(int, innerPage);
        QFETCH(QString, label);
        QFETCH(QStringList, texts);
        openMain();
        for (const char *name : {"Sample_Timer", "Alarms_Timer", "PCTime_Timer"})
            m_main->session().findChild<QTimer *>(name)->stop();
        if (innerPage >= 0) {
            m_main->SSTab1->setCurrentIndex(1);
            m_main->editConfig->SSTab2->setCurrentIndex(innerPage);
        } else {
            child<QTabWidget>("SSTab9")->setCurrentIndex(0);
        }
        auto *shown = child<QLabel>(label);
        QTRY_VERIFY(shown->isVisible());
        struct Events : QObject {
            QWidget *window = nullptr;
            int layouts = 0, paints = 0;
            QObject *label = nullptr;
            bool eventFilter(QObject *o, QEvent *e) override {
                if (e->type() == QEvent::LayoutRequest && o->isWidgetType() &&
                    static_cast<QWidget *>(o)->window() == window)
                    ++layouts;
                paints += o == label && e->type() == QEvent::Paint;
                return false;
            }
        } events;
        events.window = m_main.get();
        events.label = shown;
        // The page entry left layouts and paints to do, a level of the page at a time;
        // they are not what is counted.
        qApp->installEventFilter(&events);
        for (int quiet = 0; quiet < 3;) {
            const int before = events.layouts;
            QCoreApplication::processEvents();
            quiet = events.layouts == before ? quiet + 1 : 0;
        }
        events.layouts = 0;
        for (const QString &text : texts) {
            const int before = events.paints;
            if (auto *strip = qobject_cast<LinkStrip *>(shown))
                strip->setLine(text);
            else
                shown->setText(text);
            QTRY_VERIFY(events.paints > before);
            QCoreApplication::processEvents();
            QVERIFY2(shown->text() == text || qobject_cast<LinkStrip *>(shown),
                     qPrintable(shown->text()));
        }
        qApp->removeEventFilter(&events);
        QCOMPARE(events.layouts, 0);
    }

    // A tick that changes nothing on the state display, shown and painted, keeps nothing:
    // no widget, no restyling of the output lamps, no heap. The plain lamp face used to
    // keep about 6 KB a paint (1.4 MB a minute with the module polling).
    void stateDisplayKeepsNothingPerTick() {
        openMain();
        for (const char *name : {"Sample_Timer", "Alarms_Timer", "PCTime_Timer"})
            m_main->session().findChild<QTimer *>(name)->stop();
        child<QTabWidget>("SSTab9")->setCurrentIndex(1);
        monitor::StatusView view;
        view.outputActive = {true, false, false, false, false, false}; // one lit, five plain
        view.warnings = {QStringLiteral("Charge fail")};
        view.gensState = {QStringLiteral("Normal running")};
        monitor::AlarmHeadings headings;
        headings.warningVisible = headings.gensStateVisible = true;
        const auto tick = [&] {
            emit poll().statusShown(view);
            emit poll().alarmHeadingsChanged(headings);
            m_main->repaint();
            QCoreApplication::processEvents();
        };
        tick();
        QVERIFY(child("OUT4_LED")->isVisible());
        QCOMPARE(lampOf(child("start_out_LED")), LampColour::Yellow);
        QCOMPARE(lampOf(child("fuel_out_LED")), LampColour::ButtonFace);

        struct StyleChanges : QObject {
            int count = 0;
            bool eventFilter(QObject *, QEvent *e) override {
                count += e->type() == QEvent::StyleChange;
                return false;
            }
        } restyled;
        for (const char *name : monitor::OutputLedNames)
            child(QLatin1String(name))->installEventFilter(&restyled);
        const qsizetype objects = m_main->findChildren<QObject *>().size();
        for (int i = 0; i < 20; ++i) // caches fill on the first paints
            tick();
#ifdef __GLIBC__
        const size_t heapBefore = mallinfo2().uordblks;
#endif
        for (int i = 0; i < 300; ++i)
            tick();
#ifdef __GLIBC__
        // 300 paints of five plain lamps kept about 10 MB before.
        const double grownKb = (double(mallinfo2().uordblks) - double(heapBefore)) / 1024;
        QVERIFY2(grownKb < 1024, qPrintable(QStringLiteral("heap grew by %1 KB").arg(grownKb)));
#endif
        QCOMPARE(m_main->findChildren<QObject *>().size(), objects);
        QCOMPARE(restyled.count, 0);

        // A lamp that changes colour is restyled, once.
        view.outputActive[1] = true;
        tick();
        tick();
        QCOMPARE(lampOf(child("fuel_out_LED")), LampColour::Yellow);
        QVERIFY(restyled.count > 0);
    }

    void commandButtonReachesModule_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("lamp");
        QTest::newRow("Auto") << QList<int>{3} << "3"
                              << "Test_Misc_Lamp_0";
        QTest::newRow("Manual") << QList<int>{4} << "4"
                                << "Test_Misc_Lamp_1";
        QTest::newRow("Start then Stop") << QList<int>{0, 1} << "1"
                                         << "Test_Misc_Lamp_4";
    }
    void commandButtonReachesModule() {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, lamp);
        openMain();
        QVERIFY(goodTick());
        m_sim->control("commands"); // forget what came before
        // Clicks between two ticks: only the last one is sent.
        child<QTimer>("Sample_Timer")->stop();
        for (int i : clicks)
            QTest::mouseClick(child<QPushButton>(QStringLiteral("Remote_Command_%1").arg(i)),
                              Qt::LeftButton);
        child<QTimer>("Sample_Timer")->start();
        QFETCH(QString, sent);
        QCOMPARE(heard("commands", 1), QStringList{sent});
        QTRY_COMPARE_WITH_TIMEOUT(lampOf(child(lamp)), LampColour::Red, 5000);
        // The ticks that follow send nothing more.
        QCOMPARE(heard("commands", 1, 5 * m_main->session().timerIntervals().sampleMs),
                 QStringList());
    }

    void silentModuleGreysReadingsUntilItAnswers() {
        m_sim->control("set 23 1234");
        openMain();
        auto *speed = child<QLabel>("Speed_Label");
        QTRY_COMPARE_WITH_TIMEOUT(speed->text(), QStringLiteral("1234"), 5000);
        QVERIFY(!speed->property("stale").toBool());

        QCOMPARE(m_sim->control("unplug"), QStringLiteral("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(speed->property("stale").toBool(), 5000);
        QVERIFY(child("WARN_List")->property("stale").toBool());
        QCOMPARE(speed->text(), QStringLiteral("1234")); // the last good value stays
        QVERIFY(m_main->session().resyncPending());

        QVERIFY(m_sim->control("plug").startsWith("ok"));
        QSignalSpy ticks(&poll(), &monitor::PollCycle::tickFinished);
        QElapsedTimer back;
        back.start();
        QTRY_VERIFY_WITH_TIMEOUT(!speed->property("stale").toBool(), 5000);
        // One re-synchronising tick and one polling tick, one period apart, and no time-out
        // waited on the way.
        QVERIFY2(ticks.count() <= 2, qPrintable(QString::number(ticks.count())));
        const int period = m_main->session().timerIntervals().sampleMs;
        QVERIFY2(back.elapsed() < 2 * period + 600, qPrintable(QString::number(back.elapsed())));
        QVERIFY(!m_main->session().resyncPending());
        QVERIFY(m_messages->seen.isEmpty());
    }

    // What was never read since the port opened is not shown as current: the readings, the
    // lists, the state banner and the mode lamps stay grey until the module answers, and
    // turn grey again when the port opens anew.
    void neverReadValuesAreNotCurrent() {
        QCOMPARE(m_sim->control("fault silence"), QStringLiteral("ok"));
        openMain();
        const QStringList greyed{"Speed_Label", "Bat_Label", "WARN_List", "NORMAL_Label",
                                 "Test_Misc_Lamp_0", "Test_Misc_Lamp_4"};
        const auto current = [&] {
            QStringList current;
            for (const QString &name : greyed)
                if (!child(name)->property("stale").toBool())
                    current << name;
            return current;
        };
        QCOMPARE(current(), QStringList());
        QCOMPARE(text("Bat_Label"), QStringLiteral("0"));
        QSignalSpy ticks(&poll(), &monitor::PollCycle::tickFinished);
        QVERIFY(ticks.wait(5000));
        QVERIFY(ticks.wait(5000));
        QCOMPARE(current(), QStringList());

        QCOMPARE(m_sim->control("fault none"), QStringLiteral("ok"));
        // The re-synchronising tick that is waiting out its time-outs, then a polling tick.
        QTRY_COMPARE_WITH_TIMEOUT(current(), greyed, 8000);
        // The banner takes its own colours back.
        QVERIFY(child("NORMAL_Label")->styleSheet().contains("#00a000"));

        // Another page closes the port; coming back opens it: grey until the next read.
        m_main->SSTab1->setCurrentIndex(0);
        m_main->SSTab1->setCurrentIndex(2);
        QCOMPARE(current(), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(current(), greyed, 5000);
        QVERIFY(m_messages->seen.isEmpty());
    }

    void counterAndClockSettings_data() {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("refusal"); // part of the message, empty when sent
        QTest::addColumn<QStringList>("writes");
        const QDate ok(2024, 5, 6);
        QTest::newRow("run time 12:30") << "12"
                                        << "30" << ok << "RuntimeSet_Command"
                                        << "" << QStringList{"192=0", "193=12", "194=30", "195=0"};
        QTest::newRow("run time pasted letters") << "12a"
                                                 << "30" << ok << "RuntimeSet_Command"
                                                 << "not a whole number" << QStringList();
        QTest::newRow("starts pasted sign") << "5x"
                                            << "0" << ok << "RunNumSet_Command"
                                            << "not a whole number" << QStringList();
        QTest::newRow("clock 2024-05-06")
            << "0"
            << "0" << ok << "Command_Dg_0"
            << "" << QStringList{"200=24", "201=5", "202=6", "203=7", "204=8", "205=9"};
        QTest::newRow("clock 1999-12-31") << "0"
                                          << "0" << QDate(1999, 12, 31) << "Command_Dg_0"
                                          << "2000" << QStringList();
    }
    void counterAndClockSettings() {
        QFETCH(QString, hours);
        QFETCH(QString, minutes);
        QFETCH(QDate, date);
        QFETCH(QString, button);
        QFETCH(QString, refusal);
        QFETCH(QStringList, writes);
        openMain();
        QVERIFY(goodTick());
        m_sim->control("writes");
        // Text put in as a paste would, past the key filter.
        child<QLineEdit>("RunText_0")->setText(hours);
        child<QLineEdit>("RunText_1")->setText(minutes);
        child<QLineEdit>("RunText_2")->setText(hours);
        child<QDateEdit>("DTPicker1_0")->setDate(date);
        child<QDateTimeEdit>("DTPicker1_1")->setTime(QTime(7, 8, 9));

        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
        if (refusal.isEmpty()) {
            QVERIFY(m_messages->seen.isEmpty());
            QCOMPARE(heard("writes", int(writes.size())), writes);
        } else {
            QCOMPARE(m_messages->seen.size(), 1);
            QVERIFY2(m_messages->seen[0].text.contains(refusal),
                     qPrintable(m_messages->seen[0].text));
            QCOMPARE(m_messages->seen[0].icon, QMessageBox::Warning);
            QCOMPARE(poll().Counter_Set_Pending, uint8_t(0));
            QCOMPARE(poll().Clock_Set_Pending, uint8_t(0));
            // Nothing is sent at the ticks that follow.
            QCOMPARE(heard("writes", 1, 5 * m_main->session().timerIntervals().sampleMs),
                     QStringList());
        }
    }

    void counterBoxesFilterKeysAndClamp_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hours digits only") << "RunText_0"
                                           << "1a2-3"
                                           << "123";
        QTest::newRow("hours above 9999") << "RunText_0"
                                          << "99999"
                                          << "9999";
        QTest::newRow("minutes above 59") << "RunText_1"
                                          << "75"
                                          << "59";
        QTest::newRow("starts above 9999") << "RunText_2"
                                           << "12345"
                                           << "9999";
    }
    void counterBoxesFilterKeysAndClamp() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        openMain();
        auto *edit = child<QLineEdit>(box);
        edit->clear();
        QTest::keyClicks(edit, typed);
        QTEST(edit->text(), "shown");
        // Backspace passes the filter; an empty box stays empty.
        while (!edit->text().isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString());
    }

    void chineseStateLineAndCaptions() {
        m_sim->control("set 36 2");
        m_sim->control("set 34 9");
        openMain(Language::Chinese);
        QTRY_COMPARE_WITH_TIMEOUT(text("StateDelay_Label"), QStringLiteral("发电机组正常运行"),
                                  5000);
        QCOMPARE(text("StateName_Label"), QStringLiteral("模块运行状态"));
        QCOMPARE(child<QPushButton>("Remote_Command_0")->text(), QStringLiteral("起动(&S)"));
    }
};

QTEST_MAIN(TestGuiMonitor)
#include "tst_gui_monitor.moc"
