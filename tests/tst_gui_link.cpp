// What the window tells about the link: the traffic log it saves for support.
#include "gui_support.h"
#include "link/requests.h"
#include "link/serial_link.h"
#include "sim_process.h"
#include "traffic_command.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace trv;
using namespace trv::app;
using namespace trv::gui;
using trv::test::Messages;

class TestGuiLink : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::SimProcess> m_sim;
    std::unique_ptr<Messages> m_messages;
    std::unique_ptr<AppValues> m_values;
    std::unique_ptr<FrmMain> m_main;

    void openMain(Lang lang = Lang::English) {
        m_main.reset();
        m_values = std::make_unique<AppValues>(
            test::userValues(5, lang == Lang::Chinese ? "Chinese" : "English"));
        m_main = test::loadMain(*m_values, test::homePaths(*m_dir), test::portsTo(m_sim->device()));
    }
    bool readVersion() {
        const auto &r = requests::Version;
        return m_main->session().link().Read(1, r.func, int16_t(r.start), r.count, r.replySize);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_sim = std::make_unique<test::SimProcess>(QStringList{"--no-pacing"});
        QVERIFY(m_sim->start());
        m_messages = std::make_unique<Messages>();
    }
    void cleanup() {
        TrafficCommand::setFileDialog({});
        m_main.reset();
        m_messages.reset();
        m_sim.reset();
    }

    void saveTrafficLog() {
        openMain();
        auto *button = test::child<QPushButton>(m_main.get(), "SaveTraffic_Command");
        QVERIFY(button);
        QCOMPARE(button->text(), QString("Save traffic log"));
        QCOMPARE(m_main->session().link().choosePort(1), PortState::Usable);
        QVERIFY(readVersion());
        QVERIFY(m_sim->control("fault exception 2 1").startsWith("ok"));
        QVERIFY(!readVersion());

        // Cancel in the dialog writes nothing.
        const QString path = m_dir->filePath("traffic.txt");
        TrafficCommand::setFileDialog([] { return QString(); });
        button->click();
        QVERIFY(!QFile::exists(path));

        TrafficCommand::setFileDialog([&] { return path; });
        button->click();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QCOMPARE(text.count("  TX  01 03 00 32 00 01"), 2);
        QVERIFY2(text.contains("  ==  answered\n"), qPrintable(text));
        QVERIFY2(text.contains("  RX  01 83 02") && text.contains("Modbus exception 2"),
                 qPrintable(text));
        QVERIFY(m_messages->seen.isEmpty());

        // A file that cannot be written is said, in the user's language.
        TrafficCommand::setFileDialog([&] { return m_dir->filePath("no/such/dir/t.txt"); });
        button->click();
        QCOMPARE(m_messages->seen.size(), 1);
        QVERIFY(m_messages->texts().constFirst().contains("was not saved"));
    }

    void saveTrafficLogChinese() {
        openMain(Lang::Chinese);
        auto *button = test::child<QPushButton>(m_main.get(), "SaveTraffic_Command");
        QCOMPARE(button->text(), QString("保存通信记录"));
        TrafficCommand::setFileDialog([&] { return m_dir->filePath("no/such/dir/t.txt"); });
        button->click();
        QCOMPARE(m_messages->seen.size(), 1);
        QVERIFY(m_messages->texts().constFirst().contains("通信记录未能保存"));
    }
};

QTEST_MAIN(TestGuiLink)
#include "tst_gui_link.moc"
