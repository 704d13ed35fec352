// The "Adjust" page in the main window against the virtual module: its rows and
// captions in both languages, a calibration seen end to end, the refusal warnings
// that write nothing, and the spinners.
#include "gui_support.h"
#include "in_process_modules.h"
#include "link/serial_link.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace trv;
using namespace trv::gui;
using trv::test::InProcessModules;
using trv::test::Messages;

namespace {

// Index of the Adjust tab in SSTab1; openOnAdjust switches to it and expects TmrAdjust to be
// running afterwards.
constexpr int AdjustPageIndex = 4;

} // namespace

class TestGuiAdjust : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // A fresh simulated module for each test, so its log of writes starts empty in every test
    // function.
    std::unique_ptr<InProcessModules> m_sim;
    app::AppValues m_values;
    std::unique_ptr<FrmMain> m_main;

    // Finds a widget of type T in the main window by object name, through test::child.
    template <typename T> T *child(const QString &name) {
        return test::child<T>(m_main.get(), name);
    }

    // The main window of a level-5 user in lang, on "Adjust", COM1 at the module.
    bool openOnAdjust(const QString &language) {
        // The old window is destroyed before the new one is built, so two windows never exist at
        // once.
        m_main.reset();
        m_values = test::userValues(5, language);
        m_main = test::loadMain(m_values, test::homePaths(m_dir), test::portsTo(m_sim->device()));
        m_main->show();
        m_main->SSTab1->setCurrentIndex(AdjustPageIndex);
        // True only when showing the tab has started TmrAdjust and the session's link to the
        // module is open.
        return child<QTimer>("TmrAdjust")->isActive() && m_main->session().link().isOpen();
    }

    void typeTarget(int row, const QString &text) {
        auto *box = child<QLineEdit>(QStringLiteral("TxtAdjDis_%1").arg(row));
        // Clearing first and typing key by key lets the box's input rules act on every character,
        // as they would for a user.
        box->clear();
        QTest::keyClicks(box, text);
    }
    void clickSet(int row) {
        QTest::mouseClick(child<QPushButton>(QStringLiteral("Command2_%1").arg(row)),
                          Qt::LeftButton);
    }

private slots:
    void init() {
        // Started before each test function, so each window talks to a module in its starting
        // state.
        m_sim = std::make_unique<InProcessModules>(QStringList{"--no-pacing"});
        QVERIFY(m_sim->start());
    }
    void cleanup() {
        // The window goes first, while the module it talks to still exists.
        m_main.reset();
        m_sim.reset();
    }

    void rowsAndCaptions_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("gens");
        QTest::addColumn<QString>("battery");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("setAll");
        QTest::addColumn<QString>("comState");
        QTest::newRow("English") << "English"
                                 << "Gens Volt"
                                 << "Battery Volt"
                                 << "Set"
                                 << "Set All"
                                 << "Com State:";
        QTest::newRow("Chinese") << "Chinese"
                                 << "发电电压"
                                 << "电池电压"
                                 << "设置"
                                 << "设置全部"
                                 << "通讯状态：";
    }
    void rowsAndCaptions() {
        QFETCH(QString, language);
        Messages messages;
        QVERIFY(openOnAdjust(language));
        // QTEST compares against the column of the same name in the current data row.
        QTEST(child<QGroupBox>("Frame8_1")->title(), "gens");
        QTEST(child<QLabel>("LblCaption_12")->text(), "battery");
        QTEST(child<QPushButton>("Command2_13")->text(), "set");
        QTEST(child<QPushButton>("Command3_3")->text(), "setAll");
        QTEST(child<QLabel>("Label5")->text(), "comState");

        // Mains and load current hidden as a whole; in the engine group only the
        // battery and charger rows, but its group buttons stay.
        QString shownGroups, shownRows;
        // Groups 0 to 3 and rows 0 to 14 are scanned; a row counts as shown only when both its Set
        // button and its target box are visible.
        for (int g = 0; g < 4; ++g)
            if (child<QGroupBox>(QStringLiteral("Frame8_%1").arg(g))->isVisible())
                shownGroups += QString::number(g) + ' ';
        for (int r = 0; r < 15; ++r)
            if (child<QPushButton>(QStringLiteral("Command2_%1").arg(r))->isVisible() &&
                child<QLineEdit>(QStringLiteral("TxtAdjDis_%1").arg(r))->isVisible())
                shownRows += QString::number(r) + ' ';
        QCOMPARE(shownGroups, QStringLiteral("1 3 "));
        QCOMPARE(shownRows, QStringLiteral("3 4 5 12 13 "));
        QVERIFY(child<QPushButton>("Command4_3")->isVisible());
        // Row 14 is hidden yet keeps its own length limit of 4, against 3 for the battery row.
        QCOMPARE(child<QLineEdit>("TxtAdjDis_12")->maxLength(), 3);
        QCOMPARE(child<QLineEdit>("TxtAdjDis_14")->maxLength(), 4);
        // No message box may appear while the page opens and fills.
        QVERIFY(messages.seen.isEmpty());
    }

    void setMovesTheReadingToTheTarget() {
        Messages messages;
        QVERIFY(openOnAdjust("English"));
        auto *reading = child<QLabel>("LblAdjDis_12");
        // QTRY_COMPARE polls until a tick has read the module's value into the label.
        QTRY_COMPARE(reading->text(), QStringLiteral("24.6")); // the module's battery voltage
        // The receive indicator turning green confirms that a reply came back before the target is
        // set.
        QTRY_VERIFY(child<QLabel>("ShpRxd")->property("green").toBool());

        // Targets are typed with one implied decimal, so 276 means 27.6 V.
        typeTarget(12, "276");
        clickSet(12);
        // 276000 / 246 = 1121, and the module reads 24.6 x 1.121 = 27.6 V.
        QTRY_COMPARE_WITH_TIMEOUT(reading->text(), QStringLiteral("27.6"), 2000);
        // The exact quotient is 1121.95, so the factor is truncated, not rounded, before it
        // reaches the module.
        QCOMPARE(m_sim->control("get 148"), QStringLiteral("ok 1121"));
        // The write log shows a single write, so Set sent nothing besides the factor.
        QCOMPARE(m_sim->control("writes"), QStringLiteral("ok 96=1121"));
        QVERIFY(messages.seen.isEmpty());
    }

    void refusedTargetWritesNothing_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // 400 asks for 40.0 V from a reading of 24.6 V, a factor near 400000 / 246 = 1626, which
        // the page refuses as too large a margin.
        QTest::newRow("battery target 40.0 V") << "English" << 12 << "400"
                                               << "Warn"
                                               << "The error margin is too big,Can't adjust!";
        QTest::newRow("battery target 40.0 V, Chinese") << "Chinese" << 12 << "400"
                                                        << "警告"
                                                        << "误差太大，不能整定！";
        // An empty target draws the same margin warning as one that is out of range.
        QTest::newRow("empty target") << "English" << 13 << ""
                                      << "Warn"
                                      << "The error margin is too big,Can't adjust!";
        // With the generator stopped the row's reading is 0, so any target is refused with the
        // zero-voltage warning instead.
        QTest::newRow("generator stopped") << "English" << 3 << "220"
                                           << "Warn"
                                           << "voltage can't be 0!";
        QTest::newRow("generator stopped, Chinese") << "Chinese" << 3 << "220"
                                                    << "警告"
                                                    << "电压不能为0！";
    }
    void refusedTargetWritesNothing() {
        QFETCH(QString, language);
        QFETCH(int, row);
        QFETCH(QString, target);
        Messages messages;
        QVERIFY(openOnAdjust(language));
        typeTarget(row, target);
        clickSet(row);
        QTRY_COMPARE(messages.seen.size(), 1);
        QTEST(messages.seen[0].title, "title");
        QTEST(messages.seen[0].text, "text");
        QCOMPARE(messages.seen[0].icon, QMessageBox::Warning);
        // One more tick: the command ran once, and wrote nothing.
        QSignalSpy ticks(child<QTimer>("TmrAdjust"), &QTimer::timeout);
        // ticks.wait returns false if no timeout comes within 2000 ms, which fails the test.
        QVERIFY(ticks.wait(2000));
        QCOMPARE(messages.seen.size(), 1);
        // A bare ok from the write log means no register was written.
        QCOMPARE(m_sim->control("writes"), QStringLiteral("ok"));
    }

    void spinnerStepsTheBoxWithinItsRange() {
        QVERIFY(openOnAdjust("English"));
        // The timer is stopped so that only the clicks and keys below change the box.
        child<QTimer>("TmrAdjust")->stop();
        auto *box = child<QLineEdit>("TxtAdjDis_12");
        auto *spinner = child<QWidget>("UDAdjDis_12");
        auto arrows = spinner->findChildren<QToolButton *>();
        QCOMPARE(arrows.size(), 2);
        // The up arrow is picked by its arrow type, not by its place in the list.
        QToolButton *up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
        QToolButton *down = up == arrows[0] ? arrows[1] : arrows[0];

        QCOMPARE(box->text(), QStringLiteral("276"));
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(box->text(), QStringLiteral("277"));
        // The Down key steps the box as the down arrow does: two presses take 277 to 275.
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->text(), QStringLiteral("275"));
        box->setText("400"); // the top of 50..400
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(box->text(), QStringLiteral("400"));
        // From an empty box, a step down lands on 400, the top of the range.
        box->setText("");
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(box->text(), QStringLiteral("400"));
        // Only digits go into a target box.
        box->clear();
        // The letter and the point are dropped as they are typed, leaving 276.
        QTest::keyClicks(box, "2a7.6");
        QCOMPARE(box->text(), QStringLiteral("276"));
    }
};

// Needs a full QApplication because real widgets are shown and clicked.
QTEST_MAIN(TestGuiAdjust)
#include "tst_gui_adjust.moc"
