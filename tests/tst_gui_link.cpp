// What the window tells about the link: the traffic log it saves for support.
#include "gui_support.h"
#include "link/port_watch.h"
#include "link/requests.h"
#include "link/serial_link.h"
#include "link_strip.h"
#include "sim_process.h"
#include "traffic_command.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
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

    void openMain(Language lang = Language::English) {
        m_main.reset();
        m_values = std::make_unique<AppValues>(
            test::userValues(5, lang == Language::Chinese ? "Chinese" : "English"));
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
        QCOMPARE(button->text(), QString("&Save traffic log"));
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

    // The strip beside the page tabs follows the port and the module within a polling
    // period: closed, answering, silent, answering again, lost.
    void linkStateFollowsTheModule() {
        openMain();
        auto *label = test::child<LinkStrip>(m_main.get(), "LinkState_Label");
        QVERIFY(label);
        QVERIFY(label->isVisible() || !m_main->isVisible());
        const QString port = QStringLiteral("COM1 (%1)").arg(m_sim->device());
        QCOMPARE(label->line(), QString("COM1 — not open"));
        QVERIFY(label->toolTip().startsWith(port + ": not open"));

        // One polling period plus the reply time-out at the most.
        const int within = 1000 + SerialLink::ReadTimeoutMs + 1000;
        m_main->SSTab1->setCurrentIndex(2);
        QTRY_VERIFY_WITH_TIMEOUT(label->line().startsWith("COM1 — answering, last reply "), within);
        QVERIFY(label->toolTip().contains(port + ": answering, last reply "));
        QVERIFY2(label->toolTip().contains(QRegularExpression(
                     "Sent [1-9][0-9]*, answered [1-9][0-9]*, time-outs 0, rejected 0")),
                 qPrintable(label->toolTip()));

        QVERIFY(m_sim->control("fault silence").startsWith("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(label->line().startsWith("COM1 — no answer since "), within);
        const QString since = label->line().section(' ', -1);
        QCOMPARE(QTime::fromString(since, "HH:mm:ss").isValid(), true);
        QTRY_VERIFY_WITH_TIMEOUT(label->toolTip().contains(QRegularExpression("time-outs [1-9]")),
                                 within);
        // Further silent ticks keep the time the silence began.
        QTRY_VERIFY_WITH_TIMEOUT(label->toolTip().contains(QRegularExpression("time-outs [3-9]")),
                                 3 * within);
        QCOMPARE(label->line().section(' ', -1), since);

        QVERIFY(m_sim->control("fault none").startsWith("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(label->line().startsWith("COM1 — answering, last reply "), within);

        QVERIFY(m_sim->control("unplug").startsWith("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(label->line(), QString("COM1 — port lost"), within);

        m_main->SSTab1->setCurrentIndex(0);
        QCOMPARE(label->line(), QString("COM1 — port lost"));
        QVERIFY(m_messages->seen.isEmpty());
    }

    // The port list follows the adapter: gone from the list when it is pulled out (the list
    // then says how to get a port), back when it is plugged in, each entry telling its device.
    void portListFollowsTheAdapter() {
        openMain();
        m_main->show();
        m_main->SSTab1->setCurrentIndex(3); // "Setup "
        auto *list = test::child<QComboBox>(m_main.get(), "COM_Combo");
        auto *hint = test::child<QLabel>(m_main.get(), "NoPort_Label");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->currentText(), QString("COM1"));
        QVERIFY2(list->itemData(0, Qt::ToolTipRole).toString().startsWith(m_sim->device()),
                 qPrintable(list->itemData(0, Qt::ToolTipRole).toString()));
        QVERIFY(hint->isHidden());

        const int within = PortWatch::IntervalMs + 2000;
        QVERIFY(m_sim->control("unplug").startsWith("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 0, within);
        QVERIFY(hint->isVisible());
        QVERIFY2(hint->text().contains("dialout") && hint->text().contains("ports.conf"),
                 qPrintable(hint->text()));
        QCOMPARE(m_main->session().port(), QString("COM1")); // still the one chosen

        QVERIFY(m_sim->control("plug").startsWith("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, within);
        QCOMPARE(list->currentText(), QString("COM1"));
        QVERIFY(!hint->isVisible());
        QCOMPARE(m_main->session().port(), QString("COM1"));
        // "Setup " keeps the port open: it opens again as soon as it is back.
        auto *label = test::child<LinkStrip>(m_main.get(), "LinkState_Label");
        QVERIFY(m_main->session().link().isOpen());
        QCOMPARE(label->line(), QString("COM1 — open, nothing asked yet"));
        m_main->SSTab1->setCurrentIndex(2);
        QTRY_VERIFY_WITH_TIMEOUT(label->line().contains("— answering, last reply "), 3000);
        QVERIFY(m_messages->seen.isEmpty());
    }

    // A log saved before anything was exchanged still says where it comes from.
    void trafficLogSavedAtOnceHasItsHeader() {
        openMain();
        const QString path = m_dir->filePath("quiet.txt");
        TrafficCommand::setFileDialog([&] { return path; });
        test::child<QPushButton>(m_main.get(), "SaveTraffic_Command")->click();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(text.startsWith("TRV572 service tool ") &&
                     text.contains(QStringLiteral("Port: COM1 (%1)\n").arg(m_sim->device())) &&
                     text.contains("Module address: 1\n") && text.contains("Saved: ") &&
                     text.endsWith("Nothing exchanged yet.\n"),
                 qPrintable(text));
        QVERIFY(m_messages->seen.isEmpty());
    }

    void linkStateChinese() {
        openMain(Language::Chinese);
        auto *label = test::child<LinkStrip>(m_main.get(), "LinkState_Label");
        const QString port = QStringLiteral("COM1 (%1)").arg(m_sim->device());
        QCOMPARE(label->line(), QString("COM1 — 未打开"));
        QVERIFY(label->toolTip().startsWith(port + "：未打开"));
        m_main->SSTab1->setCurrentIndex(2);
        QTRY_VERIFY_WITH_TIMEOUT(label->line().startsWith("COM1 — 有应答，最后应答 "), 3000);
        QVERIFY(label->toolTip().contains("发送 "));
    }

    void saveTrafficLogChinese() {
        openMain(Language::Chinese);
        auto *button = test::child<QPushButton>(m_main.get(), "SaveTraffic_Command");
        QCOMPARE(button->text(), QString("保存通信记录(&S)"));
        TrafficCommand::setFileDialog([&] { return m_dir->filePath("no/such/dir/t.txt"); });
        button->click();
        QCOMPARE(m_messages->seen.size(), 1);
        QVERIFY(m_messages->texts().constFirst().contains("通信记录未能保存"));
    }
};

QTEST_MAIN(TestGuiLink)
#include "tst_gui_link.moc"
