// What the window remembers for its user between runs.
#include "frm_access.h"
#include "gui_support.h"
#include "page_setup.h"
#include "user_settings.h"

#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace trv;
using namespace trv::gui;
using remembered::Folder;
using trv::test::child;

namespace {

// Slave ends of pseudo-terminals: ports that exist for as long as this lives.
class Ptys {
public:
    explicit Ptys(int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = posix_openpt(O_RDWR | O_NOCTTY);
            if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0)
                return;
            m_fds << fd;
            devices << QString::fromLocal8Bit(ptsname(fd));
        }
    }
    ~Ptys() {
        for (int fd : m_fds)
            ::close(fd);
    }
    QStringList devices;

private:
    QList<int> m_fds;
};

} // namespace

class TestGuiRemembered : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::Messages> m_messages;
    app::AppPaths m_paths{QString(), QString()};
    app::AppValues m_values;

    std::unique_ptr<FrmMain> openMain(const PortMap &ports = PortMap(),
                                      const QString &language = QStringLiteral("English")) {
        m_values = test::userValues(5, language);
        auto main = test::loadMain(m_values, m_paths, ports);
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()))
            qWarning("window not exposed");
        return main;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_paths = test::homePaths(*m_dir);
        m_messages = std::make_unique<test::Messages>();
    }
    void cleanup() {
        m_messages.reset();
        m_dir.reset();
    }

    // Closed somewhere with some size, the window opens there again with that size.
    void windowOpensWhereItWasLeft() {
        auto main = openMain();
        const QRect area = main->screen()->availableGeometry();
        const QSize frame = main->frameGeometry().size() - main->size();
        const QSize size = (main->size() + QSize(40, 30)).boundedTo(area.size() - frame);
        main->resize(size);
        main->move(area.topLeft() + QPoint(7, 5));
        QTRY_COMPARE(main->size(), size);
        QTRY_COMPARE(main->pos(), area.topLeft() + QPoint(7, 5));
        main->close();
        QVERIFY(!main->isVisible());
        main.reset();

        main = openMain();
        QTRY_COMPARE(main->size(), size);
        // The window manager may put the frame back a title bar lower.
        QTRY_VERIFY((main->pos() - (area.topLeft() + QPoint(7, 5))).manhattanLength() <=
                    std::max(frame.height(), 25));
    }

    // Left on a larger screen, or partly off this one: it opens inside this screen.
    void windowLeftOffTheScreenComesBack() {
        {
            QWidget elsewhere;
            const QRect area = elsewhere.screen()->availableGeometry();
            elsewhere.setGeometry(area.right() - 50, area.bottom() - 20, 3000, 2000);
            remembered::keepWindowGeometry(elsewhere.saveGeometry());
        }
        auto main = openMain();
        const QRect area = main->screen()->availableGeometry();
        QTRY_VERIFY2(area.contains(main->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(main->frameGeometry().x())
                                    .arg(main->frameGeometry().y())
                                    .arg(main->frameGeometry().width())
                                    .arg(main->frameGeometry().height())));
    }

    // The port chosen last is chosen again while it is there; else the first listed.
    void portChosenLastIsChosenAgain() {
        Ptys ptys(2);
        QCOMPARE(ptys.devices.size(), 2);
        PortMap ports;
        ports.applyText("COM1=" + ptys.devices[0] + ";COM2=" + ptys.devices[1]);
        {
            auto main = openMain(ports);
            QComboBox *list = main->setup->COM_Combo;
            QCOMPARE(list->currentText(), QString("COM1"));
            list->setCurrentIndex(list->findText("COM2"));
            main->COM_Combo_Click();
            QVERIFY(m_messages->seen.isEmpty());
        }
        {
            auto main = openMain(ports);
            QCOMPARE(main->setup->COM_Combo->currentText(), QString("COM2"));
            QCOMPARE(main->session().port(), QString("COM2"));
        }
        PortMap onlyFirst;
        onlyFirst.applyText("COM1=" + ptys.devices[0]);
        auto main = openMain(onlyFirst);
        QCOMPARE(main->setup->COM_Combo->currentText(), QString("COM1"));
    }

    // The login offers the language the user worked in last.
    void languageOfTheLastRunOfferedFirst_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("offered");
        QTest::newRow("never logged in") << QString() << "Language_Option_1";
        QTest::newRow("English") << "English"
                                 << "Language_Option_0";
        QTest::newRow("Chinese") << "Chinese"
                                 << "Language_Option_1";
    }
    void languageOfTheLastRunOfferedFirst() {
        QFETCH(QString, language);
        QFETCH(QString, offered);
        if (!language.isEmpty())
            openMain(PortMap(), language);
        app::AppValues values;
        FrmAccess access(values, m_paths);
        QVERIFY(child<QRadioButton>(&access, offered)->isChecked());
    }

    // A folder is offered while it exists; each kind of file keeps its own.
    void lastFolders() {
        const QString configs = m_dir->filePath("configs"), reports = m_dir->filePath("reports");
        QVERIFY(QDir().mkpath(configs) && QDir().mkpath(reports));
        QCOMPARE(remembered::folder(Folder::Configurations), QDir::homePath());
        remembered::keepFolderOf(Folder::Configurations, configs + "/a.qcf");
        remembered::keepFolderOf(Folder::Reports, reports + "/a.pdf");
        remembered::keepFolderOf(Folder::Recordings, QString()); // cancelled: nothing kept
        QCOMPARE(remembered::folder(Folder::Configurations), configs);
        QCOMPARE(remembered::folder(Folder::Reports), reports);
        QCOMPARE(remembered::folder(Folder::Recordings), QDir::homePath());
        QVERIFY(QDir(reports).removeRecursively());
        QCOMPARE(remembered::folder(Folder::Reports), QDir::homePath());
    }
};

QTEST_MAIN(TestGuiRemembered)
#include "tst_gui_remembered.moc"
