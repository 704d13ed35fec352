// F1 and the Help button: which manual page opens for what the window shows, and what the
// user is told when there is no manual or nothing opens it.
#include "app/app_paths.h"
#include "app/texts.h"
#include "gui_support.h"
#include "help_command.h"
#include "link_strip.h"
#include "page_config_manager.h"
#include "page_setup.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace trv;
using namespace trv::gui;
using trv::test::child;
using trv::test::Messages;

namespace {

// Empty pages of every topic in both languages, and the start page: a manual in dir.
void writeManual(const QString &dir, const QStringList &topics = HelpCommand::topics()) {
    for (const char *lang : {"en", "zh"}) {
        QDir().mkpath(dir + '/' + lang);
        for (const QString &topic : topics) {
            QFile page(QStringLiteral("%1/%2/%3.html").arg(dir, lang, topic));
            QVERIFY(page.open(QIODevice::WriteOnly));
        }
    }
    QFile start(dir + QStringLiteral("/index.html"));
    QVERIFY(start.open(QIODevice::WriteOnly));
}

struct OpenedUrls {
    QList<QUrl> urls;
    bool answer = true;
    OpenedUrls() {
        HelpCommand::setOpener([this](const QUrl &url) {
            urls << url;
            return answer;
        });
    }
    ~OpenedUrls() { HelpCommand::setOpener({}); }
};

// The path of url below dir ("en/read.html"), or the whole URL when it is not below it.
QString below(const QString &dir, const QUrl &url) {
    const QString file = url.toLocalFile();
    return file.startsWith(dir + '/') ? file.mid(dir.size() + 1) : url.toString();
}

} // namespace

class TestGuiHelp : public QObject {
    Q_OBJECT
private slots:
    void f1OpensThePageShown_data();
    void f1OpensThePageShown();
    void f1OverTheCompareWindow();
    void helpButtonSitsBesideTheLinkState();
    void missingManualSaysWhereItLooked_data();
    void missingManualSaysWhereItLooked();
    void pageMissingOpensStartPage();
    void nothingOpensItSaysWhichFile();
    void installedManualFoundFromTheProgram();
    void everyTopicWrittenInBothLanguages();
};

void TestGuiHelp::f1OpensThePageShown_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus"); // objectName of the control with the focus
    QTest::addColumn<QString>("opened");
    QTest::newRow("Config Manager") << "English" << 0 << ""
                                    << "en/read.html";
    QTest::newRow("Config Manager, zh") << "Chinese" << 0 << ""
                                        << "zh/read.html";
    QTest::newRow("Write to controller") << "English" << 0 << "Write_Command"
                                         << "en/write.html";
    QTest::newRow("Verify check") << "Chinese" << 0 << "Verify_Check"
                                  << "zh/write.html";
    QTest::newRow("Compare") << "English" << 0 << "Compare_Command"
                             << "en/compare.html";
    QTest::newRow("Edit Config") << "English" << 1 << ""
                                 << "en/edit.html";
    QTest::newRow("Remote supervision") << "Chinese" << 2 << ""
                                        << "zh/monitor.html";
    QTest::newRow("Record button") << "English" << 2 << "Record_Command"
                                   << "en/record.html";
    QTest::newRow("Setup") << "English" << 3 << ""
                           << "en/connect.html";
    QTest::newRow("Setup, port list") << "Chinese" << 3 << "COM_Combo"
                                      << "zh/connect.html";
    QTest::newRow("Setup, password button") << "English" << 3 << "EngineerPass_Command"
                                            << "en/passwords.html";
    QTest::newRow("Setup, traffic log") << "Chinese" << 3 << "SaveTraffic_Command"
                                        << "zh/troubleshooting.html";
    QTest::newRow("Adjust") << "English" << 4 << ""
                            << "en/calibrate.html";
}

void TestGuiHelp::f1OpensThePageShown() {
    QFETCH(QString, language);
    QFETCH(int, page);
    QFETCH(QString, focus);
    QFETCH(QString, opened);
    QTemporaryDir home;
    const QString manual = home.filePath(QStringLiteral("manual"));
    writeManual(manual);
    app::AppValues values = test::userValues(5, language);
    Messages messages;
    OpenedUrls urls;
    auto main = test::loadMain(values, test::homePaths(home), test::portsTo());
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    main->SSTab1->setCurrentIndex(page);
    if (!focus.isEmpty()) {
        QWidget *control = child(main.get(), focus);
        QVERIFY(control);
        control->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), control);
    }
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : main.get();
    QTest::keyClick(target, Qt::Key_F1);
    QCOMPARE(urls.urls.size(), 1);
    QCOMPARE(below(manual, urls.urls.first()), opened);
    QVERIFY(messages.seen.isEmpty());
    // The button opens the same page, and leaves the focus where it was.
    child<QToolButton>(main.get(), QStringLiteral("Help_Command"))->click();
    QCOMPARE(urls.urls.size(), 2);
    QCOMPARE(below(manual, urls.urls.last()), opened);
}

void TestGuiHelp::f1OverTheCompareWindow() {
    QTemporaryDir home;
    const QString manual = home.filePath(QStringLiteral("manual"));
    writeManual(manual);
    app::AppValues values = test::userValues(3, QStringLiteral("Chinese"));
    Messages messages;
    OpenedUrls urls;
    auto main = test::loadMain(values, test::homePaths(home), test::portsTo());
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    main->configManager->Compare_Command->click();
    QWidget *compare = nullptr;
    QTRY_VERIFY((compare = QApplication::activeWindow()) && compare != main.get());
    QCOMPARE(compare->objectName(), QStringLiteral("FrmCompare"));
    QTest::keyClick(compare, Qt::Key_F1);
    QCOMPARE(urls.urls.size(), 1);
    QCOMPARE(below(manual, urls.urls.first()), QStringLiteral("zh/compare.html"));
    compare->close();
}

void TestGuiHelp::helpButtonSitsBesideTheLinkState() {
    QTemporaryDir home;
    app::AppValues values = test::userValues(3, QStringLiteral("Chinese"));
    auto main = test::loadMain(values, test::homePaths(home), test::portsTo());
    main->show();
    auto *button = child<QToolButton>(main.get(), QStringLiteral("Help_Command"));
    QVERIFY(button);
    QCOMPARE(button->toolTip(), app::tx("help.toolTip", Language::Chinese));
    QVERIFY(button->isVisible());
    QVERIFY(main->LinkState_Label->isVisible());
    // Both in the corner of the page tabs, the button right of the state, inside the window.
    QWidget *corner = main->SSTab1->cornerWidget(Qt::TopRightCorner);
    QVERIFY(corner);
    QCOMPARE(button->parentWidget(), corner);
    QCOMPARE(main->LinkState_Label->parentWidget(), corner);
    const QRect b(button->mapTo(main.get(), QPoint()), button->size());
    const QRect s(main->LinkState_Label->mapTo(main.get(), QPoint()),
                  main->LinkState_Label->size());
    QVERIFY(b.left() >= s.right());
    QVERIFY(main->rect().contains(b));
}

void TestGuiHelp::missingManualSaysWhereItLooked_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "English";
    QTest::newRow("zh") << "Chinese";
}

void TestGuiHelp::missingManualSaysWhereItLooked() {
    QFETCH(QString, language);
    QTemporaryDir home;
    // A folder without the start page is a half-copied manual, not one.
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("manual/en"))));
    app::AppValues values = test::userValues(5, language);
    Messages messages;
    OpenedUrls urls;
    auto main = test::loadMain(values, test::homePaths(home), test::portsTo());
    child<QToolButton>(main.get(), QStringLiteral("Help_Command"))->click();
    QVERIFY(urls.urls.isEmpty());
    QCOMPARE(messages.seen.size(), 1);
    const QString text = messages.seen.first().text;
    const QString lead = app::tx("msg.manualMissing", values.lang()).section('\n', 0, 0);
    QVERIFY2(text.startsWith(lead), qPrintable(text));
    for (const QString &dir : main->paths().manualDirs())
        QVERIFY2(text.contains(QDir::toNativeSeparators(dir)), qPrintable(text));
    QVERIFY(text.contains(home.filePath(QStringLiteral("manual"))));
}

void TestGuiHelp::pageMissingOpensStartPage() {
    QTemporaryDir home;
    const QString manual = home.filePath(QStringLiteral("manual"));
    writeManual(manual, {QStringLiteral("index")}); // an older manual without this page
    app::AppValues values = test::userValues(5, QStringLiteral("English"));
    Messages messages;
    OpenedUrls urls;
    auto main = test::loadMain(values, test::homePaths(home), test::portsTo());
    main->SSTab1->setCurrentIndex(4);
    child<QToolButton>(main.get(), QStringLiteral("Help_Command"))->click();
    QCOMPARE(urls.urls.size(), 1);
    QCOMPARE(below(manual, urls.urls.first()), QStringLiteral("en/index.html"));
}

void TestGuiHelp::nothingOpensItSaysWhichFile() {
    QTemporaryDir home;
    const QString manual = home.filePath(QStringLiteral("manual"));
    writeManual(manual);
    app::AppValues values = test::userValues(5, QStringLiteral("English"));
    Messages messages;
    OpenedUrls urls;
    urls.answer = false;
    auto main = test::loadMain(values, test::homePaths(home), test::portsTo());
    main->SSTab1->setCurrentIndex(3);
    child<QToolButton>(main.get(), QStringLiteral("Help_Command"))->click();
    QCOMPARE(messages.seen.size(), 1);
    QVERIFY2(messages.seen.first().text.contains(manual + QStringLiteral("/en/connect.html")),
             qPrintable(messages.seen.first().text));
}

void TestGuiHelp::installedManualFoundFromTheProgram() {
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    const QString installed = root.filePath(QStringLiteral("usr/share/doc/trv572/manual"));
    QVERIFY(QDir().mkpath(bin));
    const app::AppPaths paths(bin, root.filePath(QStringLiteral("user")));
    QCOMPARE(paths.manualDir(), QString());
    QCOMPARE(paths.manualDirs().first(), installed);
    // A build tree: build/bin/trv572 and build/manual.
    writeManual(root.filePath(QStringLiteral("usr/manual")));
    QCOMPARE(paths.manualDir(), root.filePath(QStringLiteral("usr/manual")));
    // The installed one comes first.
    writeManual(installed);
    QCOMPARE(paths.manualDir(), installed);
}

void TestGuiHelp::everyTopicWrittenInBothLanguages() {
    const QString sources = QStringLiteral(TRV572_SOURCE_DIR "/doc/manual");
    QStringList missing;
    for (const QString &topic : HelpCommand::topics()) {
        for (Language lang : {Language::English, Language::Chinese}) {
            const QString file = HelpCommand::pageFile(sources, lang, topic);
            if (!QFileInfo(file).isFile())
                missing << file;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
}

QTEST_MAIN(TestGuiHelp)
#include "tst_gui_help.moc"
