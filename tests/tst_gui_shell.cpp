#include "app/password_file.h"
#include "app/password_hash.h"
#include "app/texts.h"
#include "captions.h"
#include "file_faults.h"
#include "frm_access.h"
#include "frm_password.h"
#include "gui_support.h"
#include "link/crc.h"
#include "link/serial_link.h"
#include "live_monitor.h"
#include "monitor/caption_display.h"
#include "monitor/measurement_display.h"
#include "monitor/poll_cycle.h"
#include "page_edit_config.h"
#include "page_engine_run.h"
#include "page_module_date.h"
#include "page_remote_supervision.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace trv;
using namespace trv::app;
using namespace trv::gui;
using trv::test::child;
using trv::test::Messages;

namespace {

const QString Master5 = QStringLiteral("ABCDE");
const QString Master6 = QStringLiteral("ABCDEF");

// The module end of a pseudo-terminal: COM1 of the tool. It answers the caption-block
// read when asked to, and stays silent otherwise.
class FakeModule {
public:
    FakeModule() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        m_slave = QString::fromLocal8Bit(ptsname(m_master));
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { take(); });
    }
    ~FakeModule() {
        m_notifier.reset();
        if (m_master >= 0)
            ::close(m_master);
    }
    QString device() const { return m_slave; }
    PortMap portMap() const { return test::portsTo(m_slave); }

    bool answerCaptions = true;
    int captionReads = 0;

private:
    void take() {
        char buf[256];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            return;
        m_in.append(buf, n);
        while (m_in.size() >= 8) {
            const QByteArray frame = m_in.left(8);
            m_in.remove(0, 8);
            if (frame[1] == 3 && frame[2] == 0 && frame[3] == 52 && frame[5] == 81) {
                ++captionReads;
                if (answerCaptions)
                    reply(81);
            }
        }
    }
    void reply(int registers) {
        QByteArray out;
        out.append(char(1)).append(char(3)).append(char(2 * registers));
        out.append(QByteArray(2 * registers, '\0'));
        const uint16_t crc = crc16Modbus(out);
        out.append(char(crc & 0xFF)).append(char(crc >> 8));
        [[maybe_unused]] auto written = ::write(m_master, out.constData(), size_t(out.size()));
    }

    int m_master = -1;
    QString m_slave;
    QByteArray m_in;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString hiddenPages(QTabWidget *tabs) {
    QString hidden;
    for (int i = 0; i < tabs->count(); ++i)
        if (!tabs->isTabVisible(i))
            hidden += QString::number(i);
    return hidden;
}

bool active(QWidget *w, const char *timer) {
    return w->findChild<QTimer *>(QLatin1String(timer))->isActive();
}

// What Alt+letter can reach in one view of the main window (a page with its inner pages
// chosen): the captions of visible buttons and tabs.
struct KeyboardView {
    QString where;
    QStringList captions; // buttons and page tabs that must carry a mnemonic
    QStringList others;   // captions that may carry one (inner tab sets, repeated captions)
};

void collectView(QWidget *window, const QString &where, QList<KeyboardView> &views) {
    static const QStringList tabSetsWithKeys{"SSTab1", "SSTab2", "SSTab9"};
    KeyboardView view{where, {}, {}};
    QStringList buttonTexts;
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(window) && !b->text().isEmpty() &&
            !qobject_cast<QToolButton *>(b)) { // tab scroll arrows, steppers
            buttons << b;
            buttonTexts << withoutMnemonic(b->text());
        }
    // A caption that repeats on a view (a "Set" per row) cannot say which one a key means;
    // check and option boxes may carry a key; the L-L switch shows the reading it selects.
    for (QAbstractButton *b : buttons)
        (qobject_cast<QPushButton *>(b) && buttonTexts.count(withoutMnemonic(b->text())) == 1 &&
                 !b->objectName().startsWith(QLatin1String("Change_LN_Command"))
             ? view.captions
             : view.others)
            << b->text();
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                (tabSetsWithKeys.contains(tabs->objectName()) ? view.captions : view.others)
                    << tabs->tabText(i);
    }
    views << view;
}

// Every view of the main window: each page, and within it each page of its tab sets.
void visitViews(QWidget *window, QTabWidget *tabs, const QString &where,
                QList<KeyboardView> &views) {
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        const QString here = where + QLatin1Char('/') + withoutMnemonic(tabs->tabText(i)).trimmed();
        QList<QTabWidget *> inner;
        for (QTabWidget *t : tabs->currentWidget()->findChildren<QTabWidget *>())
            if (t->isVisibleTo(window) && t->parentWidget() && [&] {
                    for (QWidget *p = t->parentWidget(); p; p = p->parentWidget())
                        if (auto *up = qobject_cast<QTabWidget *>(p))
                            return up == tabs;
                    return false;
                }())
                inner << t;
        if (inner.isEmpty())
            collectView(window, here, views);
        for (QTabWidget *t : inner)
            visitViews(window, t, here, views);
    }
}

} // namespace

class TestGuiShell : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    AppPaths paths() const { return test::homePaths(*m_dir); }

    // Logs in through the real login window; true when the window let us in.
    bool login(AppValues &values, const QString &password, bool english = true) {
        FrmAccess access(values, paths());
        access.show();
        QSignalSpy in(&access, &FrmAccess::loggedIn);
        if (english)
            QTest::mouseClick(child<QLabel>(&access, "Image1_0"), Qt::LeftButton);
        auto *box = child<QLineEdit>(&access, "txtPassword");
        QTest::keyClicks(box, password);
        QTest::keyClick(box, Qt::Key_Return);
        return in.count() == 1 && !access.isVisible();
    }

    std::unique_ptr<FrmMain> openMain(AppValues &values, const PortMap &ports) {
        auto main = test::loadMain(values, paths(), ports);
        main->show();
        return main;
    }

private slots:
    void initTestCase() { setHashLimits(minimumHashLimits()); }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        const PasswordLines lines{*hashPassword("op1"), *hashPassword("tech2"),
                                  *hashPassword("eng3")};
        QFile pw(m_dir->filePath("pw.dat"));
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write(passwordFileText(lines, randomFiller()));
        pw.close();
        QFile masters(paths().mastersFile());
        QVERIFY(masters.open(QIODevice::WriteOnly));
        masters.write("level4=" + *hashPassword(Master5) + "\nlevel5=" + *hashPassword(Master6) +
                      "\n");
    }

    // Alt+letter reaches every button and page of the main window in both languages: each
    // caption carries a mnemonic ("&Read", "读取(&R)") and no two on one view share a letter.
    void mnemonicsReachEveryButtonAndPage_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Chinese") << "Chinese";
    }
    void mnemonicsReachEveryButtonAndPage() {
        QFETCH(QString, language);
        AppValues values = test::userValues(5, language);
        const auto main = openMain(values, PortMap());
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QList<KeyboardView> views;
        visitViews(main.get(), main->SSTab1, QString(), views);
        QVERIFY(views.size() > 10);
        QStringList faults;
        for (const KeyboardView &view : views) {
            QMap<QString, QString> byKey;
            for (const QString &caption : view.captions + view.others) {
                const QString key = QKeySequence::mnemonic(caption).toString();
                if (key.isEmpty()) {
                    if (view.captions.contains(caption))
                        faults << QStringLiteral("%1: \"%2\" has no mnemonic")
                                      .arg(view.where, caption);
                    continue;
                }
                if (byKey.contains(key))
                    faults << QStringLiteral("%1: \"%2\" and \"%3\" share %4")
                                  .arg(view.where, byKey[key], caption, key);
                byKey[key] = caption;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Titles and messages that quote a caption show it without its mnemonic.
    void captionsQuotedWithoutMnemonic_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("plain");
        QTest::newRow("English") << "Save &traffic log"
                                 << "Save traffic log";
        QTest::newRow("Chinese") << "保存通信记录(&T)"
                                 << "保存通信记录";
        QTest::newRow("Chinese, dots after") << "比较(&O)..."
                                             << "比较...";
        QTest::newRow("ampersand kept") << "Save && E&xit"
                                        << "Save & Exit";
        QTest::newRow("none") << "Default"
                              << "Default";
    }
    void captionsQuotedWithoutMnemonic() {
        QFETCH(QString, caption);
        QFETCH(QString, plain);
        QCOMPARE(withoutMnemonic(caption), plain);
    }

    // Every caption row of a window finds a control that takes it: a renamed control
    // would otherwise keep its caption in the other language without a word.
    void everyCaptionRowFindsItsControl() {
        AppValues values = test::userValues(5, QStringLiteral("English"));
        const auto main = openMain(values, PortMap());
        FrmAccess access(values, paths());
        FrmPassword password(Language::Chinese);
        const std::pair<QWidget *, QString> windows[] = {
            {main.get(), "FrmMain"}, {&access, "FrmAccess"}, {&password, "FrmPassword"}};
        for (const auto &[window, key] : windows) {
            for (const Language lang : {Language::English, Language::Chinese}) {
                QStringList unmatched;
                QVERIFY(applyCaptions(window, key, lang, &unmatched) > 0);
                QVERIFY2(unmatched.isEmpty(), qPrintable(unmatched.join(", ")));
            }
        }
    }

    void loginLandsOnItsPage_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("accessLabel");
        QTest::addColumn<bool>("changePasswordShown");
        QTest::newRow("op1") << "op1" << 1 << 2 << "014"
                             << "operator" << false;
        QTest::newRow("tech2") << "tech2" << 2 << 0 << "4"
                               << "Technician" << false;
        QTest::newRow("eng3") << "eng3" << 3 << 0 << "4"
                              << "Engineer" << true;
        QTest::newRow("five-letter master") << Master5 << 4 << 0 << "4"
                                            << "Superuser" << true;
        QTest::newRow("six-letter master") << Master6 << 5 << 0 << ""
                                           << "Superuser" << true;
    }
    void loginLandsOnItsPage() {
        QFETCH(QString, password);
        Messages messages;
        AppValues values;
        QVERIFY(login(values, password));
        QTEST(int(values.AccessLevel), "level");
        QCOMPARE(values.UserLanguage, QStringLiteral("English"));

        auto main = openMain(values, PortMap());
        QTEST(main->SSTab1->currentIndex(), "page");
        QTEST(hiddenPages(main->SSTab1), "hidden");
        QTEST(child<QLabel>(main.get(), "Access_Label")->text(), "accessLabel");
        QTEST(!child<QGroupBox>(main.get(), "Frame2_83")->isHidden(), "changePasswordShown");
        QVERIFY(!active(main.get(), "Sample_Timer"));
        QVERIFY(messages.seen.isEmpty());
    }

    // Every way a user steps through pages: none may land on a page hidden from him (the
    // pages above his level, "Analogue inputs"), from any page he can see.
    void hiddenPagesOutOfReach_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QString>("hidden");
        QTest::newRow("operator's main pages") << 1 << "SSTab1"
                                               << "014";
        QTest::newRow("technician's main pages") << 2 << "SSTab1"
                                                 << "4";
        QTest::newRow("Analogue inputs on Inputs/Outputs") << 5 << "SSTab3"
                                                           << "0";
    }
    void hiddenPagesOutOfReach() {
        QFETCH(int, level);
        QFETCH(QString, tabs);
        QFETCH(QString, hidden);
        Messages messages;
        AppValues values = test::userValues(level, QStringLiteral("English"));
        auto main = openMain(values, PortMap());
        auto *set = child<QTabWidget>(main.get(), tabs);
        QVERIFY(set);
        QCOMPARE(hiddenPages(set), hidden);
        if (tabs == QLatin1String("SSTab3")) {
            main->SSTab1->setCurrentIndex(1);
            main->editConfig->SSTab2->setCurrentIndex(2);
        }
        QTabBar *bar = set->tabBar();
        const auto wheel = [bar](int delta) {
            const QPointF at = bar->tabRect(bar->currentIndex()).center();
            QWheelEvent event(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(bar, &event);
        };
        // Keys go where the user types: a control on the page, so they travel up to the
        // nearest tab set as they do in use.
        const auto key = [set](Qt::Key k, Qt::KeyboardModifiers modifiers) {
            QWidget *page = set->currentWidget();
            QWidget *control = page->findChild<QWidget *>();
            QTest::keyClick(control ? control : page, k, modifiers);
        };
        const auto barKey = [bar](Qt::Key k) { QTest::keyClick(bar, k); };
        const std::pair<const char *, std::function<void()>> steps[] = {
            {"wheel up", [&] { wheel(120); }},
            {"wheel down", [&] { wheel(-120); }},
            {"Ctrl+Tab", [&] { key(Qt::Key_Tab, Qt::ControlModifier); }},
            {"Ctrl+Shift+Tab", [&] { key(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier); }},
            {"Ctrl+Shift+Backtab",
             [&] { key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); }},
            {"Left", [&] { barKey(Qt::Key_Left); }},
            {"Right", [&] { barKey(Qt::Key_Right); }},
            {"Home", [&] { barKey(Qt::Key_Home); }},
            {"End", [&] { barKey(Qt::Key_End); }},
        };
        int moves = 0;
        for (int start = 0; start < set->count(); ++start) {
            if (hidden.contains(QString::number(start)))
                continue;
            for (const auto &[name, step] : steps) {
                set->setCurrentIndex(start);
                for (int i = 0; i < set->count(); ++i) {
                    const int before = set->currentIndex();
                    step();
                    moves += set->currentIndex() != before;
                    QVERIFY2(set->isTabVisible(set->currentIndex()),
                             qPrintable(QStringLiteral("%1 from page %2 opened hidden page %3")
                                            .arg(QLatin1String(name))
                                            .arg(start)
                                            .arg(set->currentIndex())));
                }
            }
        }
        QVERIFY(moves > 0); // the steps do step through the pages the user may see
    }

    void wrongPasswordStaysOnLogin() {
        Messages messages;
        AppValues values;
        values.AccessLevel = 3;
        FrmAccess access(values, paths());
        access.show();
        QSignalSpy in(&access, &FrmAccess::loggedIn);
        auto *box = child<QLineEdit>(&access, "txtPassword");
        QTest::keyClicks(box, "ENG3");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(in.count(), 0);
        QCOMPARE(int(values.AccessLevel), 0);
        QVERIFY(access.isVisible());
        QVERIFY(box->text().isEmpty());
        QCOMPARE(messages.seen.size(), 1);
        // The window opened in Chinese.
        QCOMPARE(messages.seen[0].text, QStringLiteral("口令错误！ 请重试！"));
        QCOMPARE(messages.seen[0].title, QStringLiteral("Error"));
        QCOMPARE(messages.seen[0].icon, QMessageBox::Information);
    }

    void languageChoiceOnLogin() {
        AppValues values;
        FrmAccess access(values, paths());
        access.show();
        QCOMPARE(access.windowTitle(), QStringLiteral("登录"));
        QCOMPARE(values.UserLanguage, QStringLiteral("Chinese"));
        QTest::mouseClick(child<QLabel>(&access, "Image1_0"), Qt::LeftButton);
        QCOMPARE(values.UserLanguage, QStringLiteral("English"));
        QCOMPARE(access.windowTitle(), QStringLiteral("Security Access"));
        QCOMPARE(child<QPushButton>(&access, "cmdCancel")->text(), QStringLiteral("&EXIT"));
        QTest::mouseClick(child<QLabel>(&access, "Image1_1"), Qt::LeftButton);
        QCOMPARE(values.UserLanguage, QStringLiteral("Chinese"));
        QCOMPARE(child<QLabel>(&access, "Label1")->text(), QStringLiteral("输入口令："));
        child<QAbstractButton>(&access, "Language_Option_0")->click();
        QCOMPARE(values.UserLanguage, QStringLiteral("English"));
    }

    // Qt's own standard buttons follow the language chosen on the login window.
    void standardButtonsFollowTheLanguage() {
        AppValues values;
        FrmAccess access(values, paths());
        auto cancelText = [] {
            QMessageBox box(QMessageBox::Question, "t", "x",
                            QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Retry);
            return box.button(QMessageBox::Cancel)->text();
        };
        QCOMPARE(values.UserLanguage, QStringLiteral("Chinese"));
        QCOMPARE(cancelText(), QStringLiteral("取消"));
        child<QAbstractButton>(&access, "Language_Option_0")->click();
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    }

    void exitBeforeLoginTouchesNoFile_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("EXIT button") << false;
        QTest::newRow("Esc key") << true;
    }
    void exitBeforeLoginTouchesNoFile() {
        QFETCH(bool, escape);
        QTemporaryDir empty;
        AppValues values;
        FrmAccess access(values, test::homePaths(empty));
        access.show();
        QSignalSpy exit(&access, &FrmAccess::exitRequested);
        if (escape)
            QTest::keyClick(child<QLineEdit>(&access, "txtPassword"), Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(&access, "cmdCancel"), Qt::LeftButton);
        QCOMPARE(exit.count(), 1);
        QVERIFY(!access.isVisible());
        QVERIFY(QDir(empty.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void captionsOfBothLanguages() {
        AppValues values;
        values.AccessLevel = 5;
        auto main = openMain(values, PortMap());
        QCOMPARE(main->windowTitle(), QStringLiteral("TRV572 V1.0.0.4"));
        // The pages' own size, wider and a little higher where the Chinese captions need it
        // (the eleven inner Edit Config tabs, each with its key in brackets, in one row).
        QCOMPARE(main->size(), main->leastSize());
        QVERIFY(main->size().width() >= 625 && main->size().width() <= 800);
        QVERIFY(main->size().height() >= 425 && main->size().height() <= 445);
        QCOMPARE(main->SSTab1->tabText(2), QStringLiteral("远程监控(&P)"));
        QCOMPARE(child<QPushButton>(main.get(), "Read_Command")->text(),
                 QStringLiteral("读取配置(&R)"));
        QCOMPARE(child<QLabel>(main.get(), "Label66_0")->text(), QStringLiteral("波特率"));
        QCOMPARE(child<QLabel>(main.get(), "Label66_5")->text(), QStringLiteral("9600"));
        QCOMPARE(child<QTabWidget>(main.get(), "SSTab6_1")->tabText(0), QStringLiteral("速度控制"));

        values.UserLanguage = QStringLiteral("English");
        auto english = openMain(values, PortMap());
        QCOMPARE(english->SSTab1->tabText(0), QStringLiteral(" Config &Manager "));
        QCOMPARE(child<QTabWidget>(english.get(), "SSTab2")->tabText(5),
                 QStringLiteral("En&gine  Run"));
        QCOMPARE(child<QGroupBox>(english.get(), "Frame2_81")->title(),
                 QStringLiteral("Communications settings"));
        QCOMPARE(child<QLabel>(english.get(), "Label66_8")->text(), QStringLiteral("2"));
        // "Analogue inputs" is hidden for every level, the other inner pages start at 0.
        auto *sstab3 = child<QTabWidget>(english.get(), "SSTab3");
        QCOMPARE(hiddenPages(sstab3), QStringLiteral("0"));
        QCOMPARE(child<QTabWidget>(english.get(), "SSTab2")->currentIndex(), 0);
        QCOMPARE(child<QLabel>(english.get(), "Module_Label")->text(), QStringLiteral("TRV572"));
        QCOMPARE(child<QLabel>(english.get(), "Label55_0")->text(), QStringLiteral("TRV572"));
    }

    // The periods the program runs its four timers at. Every other window test shortens
    // them (test::loadMain), so a wrong period shows here and only here.
    void timersRunAtTheProgramsPeriods_data() {
        QTest::addColumn<QString>("timer");
        QTest::addColumn<int>("ms");
        QTest::newRow("Sample_Timer") << "Sample_Timer" << 1000;
        QTest::newRow("Alarms_Timer") << "Alarms_Timer" << 500;
        QTest::newRow("PCTime_Timer") << "PCTime_Timer" << 1000;
        QTest::newRow("TmrAdjust") << "TmrAdjust" << 500;
    }
    void timersRunAtTheProgramsPeriods() {
        QFETCH(QString, timer);
        QFETCH(int, ms);
        AppValues values = test::userValues(5, QStringLiteral("English"));
        const auto main = test::loadMain(values, paths(), PortMap(), test::Periods::Program);
        QCOMPARE(child<QTimer>(main.get(), timer)->interval(), ms);
    }

    void pageEntry_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("inner");
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<bool>("polling"); // Sample_Timer, Alarms_Timer, PCTime_Timer
        QTest::addColumn<bool>("adjusting");
        QTest::newRow("Config Manager") << 0 << 0 << false << false << false;
        QTest::newRow("Edit Config on Module") << 1 << 0 << false << false << false;
        QTest::newRow("Edit Config on Engine Run") << 1 << 5 << true << true << false;
        QTest::newRow("Edit Config on Date") << 1 << 9 << true << true << false;
        QTest::newRow("Edit Config on 60HZ") << 1 << 10 << false << false << false;
        QTest::newRow("Remote supervision") << 2 << 0 << true << true << false;
        QTest::newRow("Setup") << 3 << 0 << true << false << false;
        QTest::newRow("Adjust") << 4 << 0 << true << false << true;
    }
    void pageEntry() {
        QFETCH(int, page);
        QFETCH(int, inner);
        Messages messages;
        FakeModule module;
        QVERIFY(!module.device().isEmpty());
        AppValues values;
        values.AccessLevel = 5;
        auto main = openMain(values, module.portMap());
        QSignalSpy captionSpy(&main->session().poll(), &monitor::PollCycle::captionsShown);
        const auto &captions = captionSpy;
        QCOMPARE(child<QComboBox>(main.get(), "COM_Combo")->currentText(), QStringLiteral("COM1"));
        QVERIFY(!main->session().link().isOpen()); // " Config Manager " closed it

        {
            QSignalBlocker quiet(main->findChild<QTabWidget *>("SSTab2"));
            main->findChild<QTabWidget *>("SSTab2")->setCurrentIndex(inner);
        }
        // Come from another page that changes everything the target must set.
        main->SSTab1->setCurrentIndex(page == 4 ? 2 : 4);
        main->SSTab1->setCurrentIndex(page);

        QTEST(main->session().link().isOpen(), "portOpen");
        QFETCH(bool, polling);
        QCOMPARE(active(main.get(), "Sample_Timer"), polling);
        QCOMPARE(active(main.get(), "Alarms_Timer"), polling);
        QCOMPARE(active(main.get(), "PCTime_Timer"), polling);
        QTEST(active(main.get(), "TmrAdjust"), "adjusting");
        if (polling) {
            QCOMPARE(captions.count(), 1);
            QVERIFY(!main->session().resyncPending());
        }
        QCOMPARE(int(values.ComPortNo), 1);
        QVERIFY(messages.seen.isEmpty());
    }

    void silentModuleLeavesResyncPending() {
        FakeModule module;
        module.answerCaptions = false;
        AppValues values;
        values.AccessLevel = 5;
        auto main = openMain(values, module.portMap());
        QSignalSpy captionSpy(&main->session().poll(), &monitor::PollCycle::captionsShown);
        const auto &captions = captionSpy;
        main->SSTab1->setCurrentIndex(2);
        QCOMPARE(module.captionReads, 1);
        QCOMPARE(captions.count(), 0);
        QVERIFY(main->session().resyncPending());
        QVERIFY(active(main.get(), "Sample_Timer"));
        QVERIFY(active(main.get(), "Alarms_Timer"));
    }

    void innerPageStartsPollingOnly() {
        FakeModule module;
        AppValues values;
        values.AccessLevel = 5;
        auto main = openMain(values, module.portMap());
        main->SSTab1->setCurrentIndex(1);
        auto *sstab2 = main->findChild<QTabWidget *>("SSTab2");
        QVERIFY(!main->session().link().isOpen());
        sstab2->setCurrentIndex(9);
        QVERIFY(active(main.get(), "Sample_Timer"));
        QVERIFY(!active(main.get(), "PCTime_Timer"));
        QVERIFY(!main->session().link().isOpen());
        QCOMPARE(module.captionReads, 0);
        sstab2->setCurrentIndex(1); // leaving 9 keeps the timer...
        QVERIFY(active(main.get(), "Sample_Timer"));
        main->SSTab1->setCurrentIndex(0); // ...until the main page changes
        QVERIFY(!active(main.get(), "Sample_Timer"));
    }

    void operatorWaitsForFirstPageEntry() {
        FakeModule module;
        AppValues values;
        values.AccessLevel = 1;
        auto main = openMain(values, module.portMap());
        QCOMPARE(main->SSTab1->currentIndex(), 2);
        QVERIFY(main->session().link().isOpen()); // left open by the port choice
        QVERIFY(!active(main.get(), "Sample_Timer"));
        QVERIFY(!active(main.get(), "PCTime_Timer"));
        QCOMPARE(module.captionReads, 0);
        main->SSTab1->setCurrentIndex(3);
        main->SSTab1->setCurrentIndex(2);
        QCOMPARE(module.captionReads, 1);
        QVERIFY(active(main.get(), "Sample_Timer"));
    }

    void portChoice_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << "English"
                                 << "The Com1 can't open! Please select other one!"
                                 << "Warning";
        QTest::newRow("Chinese") << "Chinese"
                                 << "Com1口打开错误！请重新设置！"
                                 << "通讯口设置错误";
    }
    void portChoice() {
        QFETCH(QString, language);
        Messages messages;
        FakeModule module;
        AppValues values;
        values.AccessLevel = 5;
        values.UserLanguage = language;
        auto main = openMain(values, module.portMap());
        auto *list = child<QComboBox>(main.get(), "COM_Combo");
        QCOMPARE(list->count(), 1);

        // Choosing the open port again reopens it and stops the polling.
        main->SSTab1->setCurrentIndex(2);
        QVERIFY(active(main.get(), "Sample_Timer"));
        emit list->activated(0);
        QVERIFY(main->session().link().isOpen());
        QVERIFY(!active(main.get(), "Sample_Timer"));
        QVERIFY(messages.seen.isEmpty());

        // A port that cannot be opened stays closed and says so.
        main->SSTab1->setCurrentIndex(3);
        main->SSTab1->setCurrentIndex(2);
        PortMap gone;
        gone.applyText("COM1=" + m_dir->filePath("gone"));
        main->session().link().setPortMap(gone);
        emit list->activated(0);
        QVERIFY(!main->session().link().isOpen());
        QVERIFY(active(main.get(), "Sample_Timer"));
        QCOMPARE(messages.seen.size(), 1);
        QTEST(messages.seen[0].text, "text");
        QTEST(messages.seen[0].title, "title");
    }

    void noPortAtAll() {
        AppValues values;
        values.AccessLevel = 5;
        auto main = openMain(values, PortMap());
        QCOMPARE(child<QComboBox>(main.get(), "COM_Combo")->count(), 0);
        main->SSTab1->setCurrentIndex(3);
        QVERIFY(!main->session().link().isOpen());
        QCOMPARE(int(values.ComPortNo), 0);
    }

    void closeConfirmation_data() {
        QTest::addColumn<bool>("viaButton");
        QTest::addColumn<bool>("ok");
        QTest::newRow("Exit program, Cancel") << true << false;
        QTest::newRow("close box, Cancel") << false << false;
        QTest::newRow("Exit program, OK") << true << true;
        QTest::newRow("close box, OK") << false << true;
    }
    void closeConfirmation() {
        QFETCH(bool, viaButton);
        QFETCH(bool, ok);
        Messages messages;
        messages.answers << (ok ? QMessageBox::Ok : QMessageBox::Cancel);
        FakeModule module;
        AppValues values;
        values.AccessLevel = 5;
        auto main = openMain(values, module.portMap());
        main->SSTab1->setCurrentIndex(2);
        QSignalSpy ending(main.get(), &FrmMain::programEnding);

        if (viaButton)
            child<QPushButton>(main.get(), "Exit_Command")->click();
        else
            main->close();

        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen[0].text, QStringLiteral("你确信退出吗？"));
        QCOMPARE(messages.seen[0].title, QStringLiteral("警  告"));
        QCOMPARE(messages.seen[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(ending.count(), ok ? 1 : 0);
        QCOMPARE(main->isVisible(), !ok);
        QCOMPARE(main->session().link().isOpen(), !ok);
        QCOMPARE(active(main.get(), "Sample_Timer"), !ok);
    }

    void changedTechnicianPasswordLogsIn() {
        Messages messages;
        AppValues values;
        QVERIFY(login(values, "eng3"));
        const QByteArray before = readAll(paths().passwordFile());
        auto main = openMain(values, PortMap());
        main->SSTab1->setCurrentIndex(3);

        bool sawMismatch = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<FrmPassword *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Change Password"));
            QCOMPARE(child<QPushButton>(dialog, "cmdCancel")->text(), QStringLiteral("Cancer"));
            auto *first = child<QLineEdit>(dialog, "txtPassword");
            auto *second = child<QLineEdit>(dialog, "txtPassword_Re");
            QTest::keyClicks(first, "newtech");
            QTest::keyClicks(second, "newtehc");
            QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
            // A mismatch keeps the dialog and both entries.
            sawMismatch = dialog->isVisible() && second->text() == QLatin1String("newtehc");
            second->clear();
            QTest::keyClicks(second, "newtech");
            QTest::keyClick(second, Qt::Key_Return);
        });
        QTest::mouseClick(child<QPushButton>(main.get(), "TechnicianPass_Command"), Qt::LeftButton);
        QVERIFY(sawMismatch);
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen[0].text, QStringLiteral("New passwords error, Please try again!"));

        // Lines 1 and 3 kept byte for byte; the old Technician password is gone.
        const QByteArray after = readAll(paths().passwordFile());
        QCOMPARE(after.split('\n')[0], before.split('\n')[0]);
        QCOMPARE(after.split('\n')[2], before.split('\n')[2]);
        QCOMPARE(int(values.AccessLevel), 3); // the running level stays

        AppValues again;
        QVERIFY(!login(again, "tech2"));
        QVERIFY(login(again, "newtech"));
        QCOMPARE(int(again.AccessLevel), 2);
    }

    // A login by a legacy scrambled line replaces it by its hash; the rest stays byte for byte.
    void legacyLineIsHashedByItsLogin() {
        const QByteArray filler = randomFiller();
        PasswordLines lines{*hashPassword("op1"), legacyScramble("tech2"), *hashPassword("eng3")};
        QFile pw(paths().passwordFile());
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write(passwordFileText(lines, filler));
        pw.close();

        Messages messages;
        AppValues values;
        QVERIFY(login(values, "tech2"));
        QCOMPARE(int(values.AccessLevel), 2);
        QVERIFY(messages.seen.isEmpty());
        const QList<QByteArray> after = readAll(paths().passwordFile()).split('\n');
        QVERIFY2(isHashLine(after[1]) && verifyPassword(after[1].chopped(1), "tech2"),
                 after[1].constData());
        lines[1] = after[1].chopped(1);
        QCOMPARE(readAll(paths().passwordFile()), passwordFileText(lines, filler));
        AppValues again;
        QVERIFY(login(again, "tech2"));
        QCOMPARE(int(again.AccessLevel), 2);
    }

    void passwordFileThatIsAFifoStopsTheLogin() {
        QVERIFY(QFile::remove(paths().passwordFile()));
        QVERIFY(test::makeFifo(paths().passwordFile()));
        test::FifoGuard guard(paths().passwordFile());
        Messages messages;
        AppValues values;
        QVERIFY(!login(values, "eng3"));
        QVERIFY(!guard.fired());
        QCOMPARE(messages.texts(),
                 QStringList{"The file " + paths().passwordFile() +
                             " cannot be read (not a regular file).\nLogin is not possible until "
                             "it can."});
    }

    void cancelledChangeLeavesFile() {
        AppValues values;
        values.AccessLevel = 3;
        const QByteArray before = readAll(paths().passwordFile());
        auto main = openMain(values, PortMap());
        QTimer::singleShot(0, this, [] {
            auto *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QTest::keyClicks(child<QLineEdit>(dialog, "txtPassword"), "x");
            QTest::keyClicks(child<QLineEdit>(dialog, "txtPassword_Re"), "x");
            QTest::keyClick(child<QLineEdit>(dialog, "txtPassword"), Qt::Key_Escape);
        });
        main->changePassword(1);
        QCOMPARE(readAll(paths().passwordFile()), before);
    }

    void technicianCannotChangePasswords() {
        AppValues values;
        values.AccessLevel = 2;
        const QByteArray before = readAll(paths().passwordFile());
        auto main = openMain(values, PortMap());
        bool dialogOpened = false;
        QTimer::singleShot(0, this, [&] {
            if (auto *dialog = QApplication::activeModalWidget()) {
                dialogOpened = true;
                dialog->close();
            }
        });
        main->changePassword(3);
        QVERIFY(!dialogOpened);
        QCOMPARE(readAll(paths().passwordFile()), before);
    }

    // Every label, lamp and voltage-column item the polling fills has its control on the
    // live pages, where their views look it up.
    void everyLiveItemFindsItsControl() {
        AppValues values;
        values.AccessLevel = 5;
        auto main = openMain(values, PortMap());
        QStringList names;
        monitor::VoltageColumn column;
        const QList<monitor::LabelTexts> texts = {
            monitor::initialMeasurementTexts(),
            monitor::Set_Display_Value(QByteArray(109, '\0'), {}),
            monitor::Set_Display_Caption(QByteArray(167, '\0'), Language::English, column),
        };
        for (const monitor::LabelTexts &t : texts)
            for (const auto &[name, text] : t.items())
                names << name;
        for (const auto &[name, colour] : monitor::StatusView().lamps())
            names << name;
        for (const auto &[name, visible] : column.visibility())
            names << name;
        for (const auto &[name, caption] : column.captions())
            names << name;
        QVERIFY(names.size() > 30);
        const QList<QWidget *> pages = {main->remoteSupervision, main->liveMonitor->engineRun,
                                        main->liveMonitor->moduleDate};
        for (const QString &name : names) {
            const bool found = std::any_of(pages.begin(), pages.end(), [&](QWidget *page) {
                return page->findChild<QWidget *>(name) != nullptr;
            });
            QVERIFY2(found, qPrintable(name));
        }
    }

    void lineToLineOnEveryPageEntry() {
        AppValues values;
        values.AccessLevel = 5;
        auto main = openMain(values, PortMap());
        auto *acSystem = child<QComboBox>(main.get(), "Edit_Misc_ACsys_Combo");
        auto *caption = child<QLabel>(main.get(), "Test_LN_Label_0");
        auto *change = child<QPushButton>(main.get(), "Change_LN_Command_1");
        auto *voltage = child<QLabel>(main.get(), "MAINS_ULN_Label_2");
        change->click(); // the generator column to phase-to-neutral
        QCOMPARE(caption->text(), QStringLiteral("L-N"));
        QCOMPARE(change->text(), QStringLiteral("L-N"));
        QVERIFY(voltage->isHidden());

        acSystem->setCurrentIndex(3);
        main->SSTab1->setCurrentIndex(3); // a page without monitoring switches too
        QCOMPARE(caption->text(), QStringLiteral("L-L"));
        QCOMPARE(change->text(), QStringLiteral("L-L"));
        QVERIFY(!change->isEnabled());
        QVERIFY(!voltage->isHidden());

        acSystem->setCurrentIndex(0);
        main->SSTab1->setCurrentIndex(0);
        QVERIFY(change->isEnabled());
    }
};

QTEST_MAIN(TestGuiShell)
#include "tst_gui_shell.moc"
