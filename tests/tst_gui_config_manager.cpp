// " Config Manager ": read, write, save and load through the real main window.
#include "config/config_model.h"
#include "config_commands.h"
#include "deliver_dialog.h"
#include "file_faults.h"
#include "gui_support.h"
#include "in_process_modules.h"
#include "link/serial_link.h"
#include "page_config_manager.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cerrno>

using namespace trv;
using namespace trv::gui;
using trv::test::InProcessModules;
using trv::test::Messages;

namespace {

// Notes every Reminder that becomes visible while a click runs.
struct ReminderWatch {
    QStringList seen;
    QTimer timer;
    ReminderWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() == "Reminder" && w->isVisible()) {
                    const QString text = w->findChild<QLabel *>("Label110")->text();
                    if (seen.isEmpty() || seen.last() != text)
                        seen << text;
                }
            }
        });
        timer.start(20);
    }
};

DeliverDialog *deliverDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<DeliverDialog *>(w))
            return d;
    return nullptr;
}

QStringList writesOf(InProcessModules &sim) {
    return sim.control("writes").mid(3).split(' ', Qt::SkipEmptyParts);
}

} // namespace

class TestGuiConfigManager : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<InProcessModules> m_sim;
    std::unique_ptr<app::AppValues> m_values;
    std::unique_ptr<FrmMain> m_main;

    FrmMain &openMain(const QString &language = "English")
    {
        m_main.reset();
        m_values = std::make_unique<app::AppValues>(test::userValues(3, language));
        m_main = test::loadMain(*m_values, test::homePaths(*m_dir),
                                test::portsTo(m_sim ? m_sim->device() : QString()));
        m_main->show();
        return *m_main;
    }
    ConfigModel &model() { return m_main->session().config(); }
    QString fileLabel() { return m_main->configManager->FileLoad_Label->text(); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_sim = std::make_unique<InProcessModules>(QStringList{"--no-pacing", "--version", "20"});
        QVERIFY(m_sim->start());
    }
    void cleanup()
    {
        m_main.reset();
        m_sim.reset();
        ConfigCommands::setFileDialog({});
    }

    void readFillsTheConfiguration()
    {
        openMain();
        QCOMPARE(m_sim->control("set 75 600"), QString("ok")); // parameter 23
        Messages messages;
        QTest::mouseClick(m_main->configManager->Read_Command, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{"Read the config successfully!"});
        QCOMPARE(messages.seen[0].title, QString("Complete"));
        QCOMPARE(model().value(u"Gens_OV_HScroll"), 600);
        QCOMPARE(fileLabel(), QString("Module current config"));
        QVERIFY(!m_main->session().link().isOpen());
        QCOMPARE(m_main->session().moduleVersion(), 20);
    }

    void partialReadKeepsEverything()
    {
        openMain();
        const int before = model().value(u"Gens_OV_HScroll");
        const QString label = fileLabel();
        QCOMPARE(m_sim->control("set 75 600"), QString("ok"));
        // Block 3 goes silent: Cancel leaves every control as it was.
        QCOMPARE(m_sim->control("fault silence 1 after 3"), QString("ok"));
        Messages messages;
        messages.answers = {QMessageBox::Cancel};
        QTest::mouseClick(m_main->configManager->Read_Command, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{"Communication failure!"});
        QCOMPARE(messages.seen[0].title, QString("Read the config error"));
        QCOMPARE(messages.seen[0].buttons, QMessageBox::Retry | QMessageBox::Cancel);
        QCOMPARE(model().value(u"Gens_OV_HScroll"), before);
        QCOMPARE(fileLabel(), label);

        // Retry repeats the whole attempt, which now succeeds.
        QCOMPARE(m_sim->control("fault silence 1 after 2"), QString("ok"));
        messages.seen.clear();
        messages.answers = {QMessageBox::Retry};
        QTest::mouseClick(m_main->configManager->Read_Command, Qt::LeftButton);
        QCOMPARE(messages.texts(),
                 (QStringList{"Communication failure!", "Read the config successfully!"}));
        QCOMPARE(model().value(u"Gens_OV_HScroll"), 600);
    }

    // The message stays as it is; its Details tell what the failure points to and what to
    // try, with the link's counters.
    void readFailureDetails_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("finding");
        QTest::addColumn<QString>("advice");
        QTest::newRow("silent") << "English" << "silence" << "Communication failure!"
                                << "Not one byte came back from address 1."
                                << "- Power: is the module switched on";
        QTest::newRow("bad CRC") << "English" << "badcrc" << "Communication failure!"
                                 << "Bytes arrive, but they never form a valid reply"
                                 << "- Line settings: the module talks at 9600 baud";
        QTest::newRow("refused") << "English" << "exception 2" << "Communication failure!"
                                 << "refuses the request (Modbus exception 2)"
                                 << "- Check the module address";
        QTest::newRow("silent, Chinese") << "Chinese" << "silence"
                                         << "    通讯失败！             \r\n"
                                         << "地址 1 没有返回任何字节。" << "- 电源：";
    }
    void readFailureDetails()
    {
        QFETCH(QString, language);
        QFETCH(QString, fault);
        QFETCH(QString, text);
        QFETCH(QString, finding);
        QFETCH(QString, advice);
        openMain(language);
        QCOMPARE(m_sim->control("fault " + fault), QString("ok"));
        Messages messages;
        messages.answers = {QMessageBox::Cancel};
        QTest::mouseClick(m_main->configManager->Read_Command, Qt::LeftButton);
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen[0].text, text);
        const QString details = messages.seen[0].details;
        QVERIFY2(details.contains(finding), qPrintable(details));
        QVERIFY2(details.contains(advice), qPrintable(details));
        QVERIFY2(details.contains(QRegularExpression("COM1 \\(.*\\)(: |：)(Sent|发送) [1-9]")),
                 qPrintable(details));
    }

    void writeShowsProgressThenHint()
    {
        openMain("Chinese");
        QVERIFY(model().setValue(u"Gens_OV_HScroll", 300));
        Messages messages;
        ReminderWatch reminder;
        QTest::mouseClick(m_main->configManager->Write_Command, Qt::LeftButton);
        QVERIFY(messages.seen.isEmpty());
        QCOMPARE(reminder.seen, QStringList{"写入完成"});
        QVERIFY(m_main->isEnabled());
        const QStringList writes = writesOf(*m_sim);
        QCOMPARE(writes.size(), 177);
        QVERIFY(writes.contains("23=300"));
        // The progress window closed itself at 100 %.
        QTRY_VERIFY(!deliverDialog());
    }

    // Cancel pressed while telephone number 1 is being written (its register 110 asks
    // Retry): the rest of the number is still written, then the write stops.
    void cancelDuringTelephoneNumber()
    {
        openMain();
        QVERIFY(model().setText(u"Text1_0", "12345678901234567890"));
        // Replies: version, then parameters 0..109 less the reserved ones.
        const auto items = *model().encode();
        int before = 0;
        for (const auto &item : items)
            for (int i = 0; i < item.values.size(); ++i)
                before += item.parameter + i < 110;
        QCOMPARE(m_sim->control(QStringLiteral("fault silence 1 after %1").arg(before + 1)),
                 QString("ok"));
        Messages messages;
        messages.answers = {QMessageBox::Retry};
        bool sawDisabledMain = false;
        messages.whileShown = [&] {
            sawDisabledMain = !m_main->isEnabled();
            auto *dialog = deliverDialog();
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(dialog->Label1->text(), QString("59%")); // after parameter 107
            QVERIFY(dialog->CancelButton->isEnabled());
            QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
        };
        ReminderWatch reminder;
        QTest::mouseClick(m_main->configManager->Write_Command, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{"Communication failure!"});
        QCOMPARE(messages.seen[0].title, QString("Write error"));
        QVERIFY(sawDisabledMain);
        QVERIFY(reminder.seen.isEmpty());
        QVERIFY(m_main->isEnabled());
        // 110 went out twice (silence, then Retry); the write ends after 117.
        QStringList expected;
        for (const auto &item : items)
            for (int i = 0; i < item.values.size(); ++i)
                if (item.parameter + i <= 117)
                    expected << QStringLiteral("%1=%2").arg(item.parameter + i).arg(item.values[i]);
        const qsizetype at = expected.indexOf(QRegularExpression("110=\\d+"));
        QVERIFY(at >= 0);
        const QString twice = expected.at(at);
        expected.insert(at, twice);
        QCOMPARE(writesOf(*m_sim), expected);
    }

    // The window closed during a write (its close box stays live while the window is
    // disabled): the register in flight finishes, the write says how far it got, then the
    // program ends.
    void closingDuringAWriteSaysHowFarItGot_data()
    {
        QTest::addColumn<bool>("changesOnly");
        QTest::newRow("write") << false;
        QTest::newRow("write changes only") << true;
    }
    void closingDuringAWriteSaysHowFarItGot()
    {
        QFETCH(bool, changesOnly);
        openMain();
        // Every value differs from the module's: a write of changes has 176 to do. The module
        // type is always written as 21, whatever the module holds, so it is never a change.
        if (changesOnly) {
            const auto items = *model().encode();
            for (const auto &item : items)
                for (int i = 0; i < item.values.size(); ++i)
                    QCOMPARE(m_sim->control(QStringLiteral("set %1 %2")
                                                .arg(item.parameter + i < 500 ? 52 + item.parameter + i
                                                                              : item.parameter + i)
                                                .arg(item.values[i] ^ 1)),
                             QString("ok"));
        }
        // 20 ms a register: the write lasts seconds.
        QCOMPARE(m_sim->control("delay 20"), QString("ok"));
        QSignalSpy ending(m_main.get(), &FrmMain::programEnding);
        Messages messages;
        QTimer closer;
        bool closedWhileDisabled = false;
        connect(&closer, &QTimer::timeout, this, [&] {
            DeliverDialog *dialog = deliverDialog();
            if (dialog && dialog->DeliverProgress->value() >= 20) {
                closer.stop();
                closedWhileDisabled = !m_main->isEnabled();
                // As the window manager's close box does: a close event to the window.
                m_main->windowHandle()->close();
            }
        });
        closer.start(5);
        QTest::mouseClick(changesOnly ? m_main->configManager->WriteChanged_Command
                                      : m_main->configManager->Write_Command,
                          Qt::LeftButton);
        QTRY_COMPARE(ending.size(), 1);
        QVERIFY(closedWhileDisabled);
        QVERIFY(!m_main->isVisible());
        const QStringList texts = messages.texts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], QString("Do you make sure to exit?"));
        const auto said = QRegularExpression(
                              "^Interrupted after (\\d+) of (\\d+) registers: the module now holds "
                              "a mixed configuration; write it again \\(\"Write changes only\" is "
                              "fastest\\)\\.$")
                              .match(texts[1]);
        QVERIFY2(said.hasMatch(), qPrintable(texts[1]));
        const int written = said.captured(1).toInt();
        QCOMPARE(said.captured(2).toInt(), changesOnly ? 176 : 177);
        QVERIFY(written > 0 && written < 177);
        QCOMPARE(writesOf(*m_sim).size(), written);
    }

    // A text run whose register is cancelled must not end in "success".
    void cancelledTextIsReported()
    {
        openMain();
        const auto items = *model().encode();
        int before = 0;
        for (const auto &item : items)
            for (int i = 0; i < item.values.size(); ++i)
                before += item.parameter + i < 170;
        QCOMPARE(m_sim->control(QStringLiteral("fault silence 1 after %1").arg(before + 1)),
                 QString("ok"));
        Messages messages;
        messages.answers = {QMessageBox::Cancel};
        ReminderWatch reminder;
        QTest::mouseClick(m_main->configManager->Write_Command, Qt::LeftButton);
        QCOMPARE(messages.seen.size(), 2);
        QCOMPARE(messages.seen[0].text, QString("Communication failure!"));
        QVERIFY2(messages.seen[1].text.contains("the description"),
                 qPrintable(messages.seen[1].text));
        QVERIFY(reminder.seen.isEmpty());
        QCOMPARE(writesOf(*m_sim).size(), 177 - (181 - 170));
    }

    void writeWithoutPort()
    {
        m_sim.reset();
        openMain();
        Messages messages;
        QTest::mouseClick(m_main->configManager->Write_Command, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{"The COM can't open!"});
        QCOMPARE(messages.seen[0].title, QString("Error"));
        QVERIFY(m_main->isEnabled());
    }

    void saveAndLoad()
    {
        openMain();
        const QString file = m_dir->filePath("unit 7.Qcf");
        ConfigCommands::setFileDialog([&](bool) { return file; });
        QVERIFY(model().setValue(u"Gens_OV_HScroll", 444));
        QTest::mouseClick(m_main->configManager->Save_Command, Qt::LeftButton);
        QCOMPARE(fileLabel(), QString("unit 7.Qcf"));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.size(), 1025);
        saved.close();

        QVERIFY(model().setValue(u"Gens_OV_HScroll", 500));
        m_main->configManager->FileLoad_Label->setText("x");
        Messages messages;
        QTest::mouseClick(m_main->configManager->Load_Command, Qt::LeftButton);
        QVERIFY(messages.seen.isEmpty());
        QCOMPARE(model().value(u"Gens_OV_HScroll"), 444);
        QCOMPARE(fileLabel(), QString("unit 7.Qcf"));
    }

    void badFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("said"); // after the file's path
        QByteArray good = "TRV5720000" + QByteArray("00011").repeated(203);
        QByteArray negative = good;
        negative.replace(10 + 5 * 23, 5, "-0001");
        QByteArray tooBig = good;
        tooBig.replace(10 + 5 * 2, 5, "65536");
        QTest::newRow("another model") << QByteArray("XYZ5720000") + good.mid(10) << "Error"
                                       << "Load in the mistake doCument!      ";
        QTest::newRow("field 23 is -0001")
            << negative << "Value out of range"
            << ": field 23 (parameter 23: Threshold / Generator Over Volts) is out of 0..65535; "
               "nothing loaded";
        QTest::newRow("field 2 is 65536")
            << tooBig << "Value out of range"
            << ": field 2 (parameter 2: Inputs/Outputs / Input 5: Function) is out of 0..65535; "
               "nothing loaded";
    }
    void badFilesChangeNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, title);
        QFETCH(QString, said);
        openMain();
        const QString file = m_dir->filePath("bad.Qcf");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        ConfigCommands::setFileDialog([&](bool) { return file; });
        QVERIFY(model().setValue(u"Gens_OV_HScroll", 321));
        const QString label = fileLabel();
        Messages messages;
        QTest::mouseClick(m_main->configManager->Load_Command, Qt::LeftButton);
        QCOMPARE(messages.texts(),
                 QStringList{said.startsWith(':') ? file + said : said});
        QCOMPARE(messages.seen[0].title, title);
        QCOMPARE(model().value(u"Gens_OV_HScroll"), 321);
        QCOMPARE(fileLabel(), label);
    }

    // "Save to disk" on a full disk (here a file size limit): reported, the old file whole.
    void saveOnFullDiskKeepsTheOldFile()
    {
        openMain();
        const QString file = m_dir->filePath("site.Qcf");
        const QByteArray old = "TRV5720000" + QByteArray("00042").repeated(203);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        ConfigCommands::setFileDialog([&](bool) { return file; });
        const QString label = fileLabel();
        Messages messages;
        {
            test::FileSizeLimit full(100);
            QVERIFY(full.ok());
            QTest::mouseClick(m_main->configManager->Save_Command, Qt::LeftButton);
        }
        QCOMPARE(messages.seen.size(), 1);
        QVERIFY2(messages.seen[0].text.startsWith("The file " + file + " could not be saved ("),
                 qPrintable(messages.seen[0].text));
        QCOMPARE(test::fileBytes(file), old);
        QCOMPARE(test::folderEntries(m_dir->path()).filter("site"), QStringList{"site.Qcf"});
        QCOMPARE(fileLabel(), label);
    }

    void specialFilesAreNotLoaded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("FIFO") << "fifo" << "not a regular file";
        QTest::newRow("/dev/zero") << "/dev/zero" << "not a regular file";
        QTest::newRow("sparse 8 GiB") << "sparse" << "larger than 65536 bytes";
    }
    void specialFilesAreNotLoaded()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        openMain();
        QString file = m_dir->filePath("odd.Qcf");
        if (kind == "fifo")
            QVERIFY(test::makeFifo(file));
        else if (kind == "sparse")
            QVERIFY(test::makeSparseFile(file, 8LL << 30));
        else
            file = kind;
        test::FifoGuard guard(file);
        ConfigCommands::setFileDialog([&](bool) { return file; });
        QVERIFY(model().setValue(u"Gens_OV_HScroll", 321));
        const QString label = fileLabel();
        Messages messages;
        QTest::mouseClick(m_main->configManager->Load_Command, Qt::LeftButton);
        QVERIFY(!guard.fired());
        QCOMPARE(messages.texts(),
                 QStringList{"The file " + file + " could not be read (" + why + ")."});
        QCOMPARE(model().value(u"Gens_OV_HScroll"), 321);
        QCOMPARE(fileLabel(), label);
    }

    void unwritableFileIsReported()
    {
        openMain();
        ConfigCommands::setFileDialog([&](bool) { return m_dir->filePath("no/such/dir/a.Qcf"); });
        const QString label = fileLabel();
        Messages messages;
        QTest::mouseClick(m_main->configManager->Save_Command, Qt::LeftButton);
        QCOMPARE(messages.seen.size(), 1);
        QVERIFY(messages.seen[0].text.contains("could not be saved"));
        QCOMPARE(fileLabel(), label);
    }

    // The reason inside a file message reads in the window's language; the system's own
    // words are kept as they come.
    void fileReasonsInTheUsersLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("expected"); // %1 the path, %2 the system's words
        QTest::newRow("save, English")
            << "English" << true << "The file %1 could not be saved (%2).";
        QTest::newRow("save, Chinese") << "Chinese" << true << "无法保存文件 %1（系统提示：%2）。";
        QTest::newRow("FIFO, English")
            << "English" << false << "The file %1 could not be read (not a regular file).";
        QTest::newRow("FIFO, Chinese") << "Chinese" << false << "无法读取文件 %1（不是普通文件）。";
    }
    void fileReasonsInTheUsersLanguage() {
        QFETCH(QString, language);
        QFETCH(bool, save);
        QFETCH(QString, expected);
        openMain(language);
        const QString file = m_dir->filePath(save ? "no/such/dir/a.Qcf" : "odd.Qcf");
        if (!save)
            QVERIFY(test::makeFifo(file));
        test::FifoGuard guard(file);
        ConfigCommands::setFileDialog([&](bool) { return file; });
        Messages messages;
        QTest::mouseClick(save ? m_main->configManager->Save_Command
                               : m_main->configManager->Load_Command,
                          Qt::LeftButton);
        QVERIFY(!guard.fired());
        const QString text =
            save ? expected.arg(file, qt_error_string(ENOENT)) : expected.arg(file);
        QCOMPARE(messages.texts(), QStringList{text});
    }

    // A box that holds no number stops the save with one sentence naming it.
    void valueThatIsNoNumberStopsTheSave_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English") << "English"
                                 << "A value of the configuration cannot be stored: "
                                    "StartNum_Text: \"12a\" is not a number. Nothing was written.";
        QTest::newRow("Chinese") << "Chinese"
                                 << "配置中有数值无法保存：StartNum_Text：“12a”不是数字。未写入任何数据。";
    }
    void valueThatIsNoNumberStopsTheSave() {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        openMain(language);
        // As typed, before the box is left and its text made a number.
        auto *box = test::child<QLineEdit>(m_main.get(), "StartNum_Text");
        box->setText("12a");
        emit box->textEdited(box->text());
        const QString file = m_dir->filePath("a.Qcf");
        ConfigCommands::setFileDialog([&](bool) { return file; });
        Messages messages;
        QTest::mouseClick(m_main->configManager->Save_Command, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{expected});
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_MAIN(TestGuiConfigManager)
#include "tst_gui_config_manager.moc"
