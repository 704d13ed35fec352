// " Config Manager ": verification after a write, writing the changes only, the Compare
// window and the service report, through the real main window against trv572-sim.
#include "config/config_image.h"
#include "config/config_model.h"
#include "config/parameter_table.h"
#include "config/qcf_file.h"
#include "config_commands.h"
#include "frm_compare.h"
#include "gui_support.h"
#include "in_process_modules.h"
#include "link/serial_link.h"
#include "page_config_manager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace trv;
using namespace trv::gui;
using trv::test::InProcessModules;
using trv::test::Messages;

namespace {

// Notes every Reminder that becomes visible while a click runs.
struct ReminderWatch {
    int shown = 0;
    QTimer timer;
    ReminderWatch() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == "Reminder" && w->isVisible() &&
                    !w->property("seen").toBool()) {
                    w->setProperty("seen", true);
                    ++shown;
                }
        });
        timer.start(20);
    }
};

FrmCompare *openCompareWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<FrmCompare *>(w); c && c->isVisible())
            return c;
    return nullptr;
}

QStringList column(QTableWidget *table, int c, int rows) {
    QStringList out;
    for (int r = 0; r < rows && r < table->rowCount(); ++r)
        out << table->item(r, c)->text();
    return out;
}

} // namespace

class TestGuiVerify : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<InProcessModules> m_sim;
    std::unique_ptr<app::AppValues> m_values;
    std::unique_ptr<FrmMain> m_main;

    void startSim(const QString &version = "20") {
        m_sim =
            std::make_unique<InProcessModules>(QStringList{"--no-pacing", "--version", version});
        QVERIFY(m_sim->start());
    }
    FrmMain &openMain(const QString &language = "English") {
        m_main.reset();
        m_values = std::make_unique<app::AppValues>(test::userValues(3, language));
        m_main = test::loadMain(*m_values, test::homePaths(*m_dir),
                                test::portsTo(m_sim ? m_sim->device() : QString()));
        m_main->show();
        return *m_main;
    }
    ConfigModel &model() { return m_main->session().config(); }
    ConfigManagerPage &page() { return *m_main->configManager; }
    QStringList writes() { return m_sim->control("writes").mid(3).split(' ', Qt::SkipEmptyParts); }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        startSim();
    }
    void cleanup() {
        m_main.reset();
        m_sim.reset();
        ConfigCommands::setFileDialog({});
    }

    void controlsInBothLanguages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("English") << "English"
                                 << QStringList{"&Verify after write", "Write &changes only",
                                                "C&ompare...",         "S&ave report",
                                                "Last verification",  "Not verified"};
        QTest::newRow("Chinese") << "Chinese"
                                 << QStringList{"写入后校验(&V)", "仅写入更改(&C)", "比较(&O)...",
                                                "保存报告(&A)",   "最近一次校验", "未校验"};
    }
    void controlsInBothLanguages() {
        QFETCH(QString, language);
        QFETCH(QStringList, captions);
        openMain(language);
        QVERIFY(page().Verify_Check->isChecked());
        QCOMPARE((QStringList{page().Verify_Check->text(), page().WriteChanged_Command->text(),
                              page().Compare_Command->text(), page().Report_Command->text(),
                              page().Verify_Title->text(), page().Verify_Label->text()}),
                 captions);
        for (QWidget *w :
             std::initializer_list<QWidget *>{page().Verify_Check, page().WriteChanged_Command,
                                              page().Compare_Command, page().Report_Command})
            QVERIFY2(w->isVisible() && w->width() >= w->sizeHint().width(),
                     qPrintable(w->objectName()));
    }

    void writeIsVerified() {
        openMain();
        QVERIFY(model().setValue(u"Gens_OV_HScroll", 300));
        Messages messages;
        ReminderWatch reminder;
        QTest::mouseClick(page().Write_Command, Qt::LeftButton);
        QVERIFY(messages.seen.isEmpty());
        QCOMPARE(reminder.shown, 1);
        QVERIFY2(page().Verify_Label->text().startsWith(
                     "Verified: all 177 registers read back as written. ("),
                 qPrintable(page().Verify_Label->text()));
        QVERIFY(m_main->isEnabled());
    }

    // The module echoes every register but keeps the old value of one.
    void mismatchIsNamedNotPraised_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        QTest::newRow("English") << "English"
                                 << "Verification failed"
                                 << "Threshold / Generator Over Volts: sent 300 V, found 264 V";
        QTest::newRow("Chinese") << "Chinese"
                                 << "校验失败"
                                 << "阈值 / 发电过压：写入 300 V，读回 264 V";
    }
    void mismatchIsNamedNotPraised() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, line);
        QCOMPARE(m_sim->control("stuck 23"), QString("ok"));
        openMain(language);
        QVERIFY(model().setValue(u"Gens_OV_HScroll", 300));
        Messages messages;
        ReminderWatch reminder;
        QTest::mouseClick(page().Write_Command, Qt::LeftButton);
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen[0].icon, QMessageBox::Warning);
        QCOMPARE(messages.seen[0].title, title);
        QVERIFY2(messages.seen[0].text.contains(line), qPrintable(messages.seen[0].text));
        QCOMPARE(reminder.shown, 0);
        QVERIFY(page().Verify_Label->text().startsWith(language == "English" ? "Verification failed"
                                                                             : "校验失败"));
        QCOMPARE(writes().size(), 177);
    }

    void verificationCanBeTurnedOff() {
        QCOMPARE(m_sim->control("stuck 23"), QString("ok"));
        openMain();
        QVERIFY(model().setValue(u"Gens_OV_HScroll", 300));
        page().Verify_Check->click();
        QVERIFY(!page().Verify_Check->isChecked());
        Messages messages;
        ReminderWatch reminder;
        QTest::mouseClick(page().Write_Command, Qt::LeftButton);
        QVERIFY(messages.seen.isEmpty());
        QCOMPARE(reminder.shown, 1);
        QCOMPARE(page().Verify_Label->text(), QString("Not verified"));
    }

    void verificationThatCannotRead() {
        openMain();
        // The version read and 177 echoes pass; the read-back finds nobody.
        QCOMPARE(m_sim->control("fault silence 1 after 178"), QString("ok"));
        Messages messages;
        ReminderWatch reminder;
        QTest::mouseClick(page().Write_Command, Qt::LeftButton);
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen[0].text,
                 QString("Verification failed: the configuration could not be read back (no "
                         "reply to the version read). Nothing is proven."));
        QCOMPARE(reminder.shown, 0);
    }

    void olderModuleIsVerifiedAsFarAsItCan() {
        startSim("16");
        openMain();
        Messages messages;
        ReminderWatch reminder;
        QTest::mouseClick(page().Write_Command, Qt::LeftButton);
        QCOMPARE(reminder.shown, 1);
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen[0].icon, QMessageBox::Information);
        QVERIFY2(messages.seen[0].text.startsWith("Verified 144 of 177 registers"),
                 qPrintable(messages.seen[0].text));
        QVERIFY(messages.seen[0].text.contains("Module version 1.6"));
    }

    void writeChangesOnly() {
        openMain();
        Messages messages;
        QTest::mouseClick(page().Write_Command, Qt::LeftButton);
        writes();
        QVERIFY(model().setValue(u"HScroll3_8", 33)); // I Gain, parameter 45
        ReminderWatch reminder;
        QTest::mouseClick(page().WriteChanged_Command, Qt::LeftButton);
        QCOMPARE(writes(), QStringList{"45=33"});
        QVERIFY(messages.seen.isEmpty());
        QCOMPARE(reminder.shown, 1);
        QVERIFY2(page().Verify_Label->text().startsWith(
                     "1 registers written (changes only). Verified: all 177"),
                 qPrintable(page().Verify_Label->text()));
        // Nothing left to change.
        QTest::mouseClick(page().WriteChanged_Command, Qt::LeftButton);
        QVERIFY(writes().isEmpty());
        QCOMPARE(messages.texts(),
                 QStringList{"The module already holds this configuration: nothing was written."});
        QVERIFY(m_main->isEnabled());
    }

    void writeChangesOnlyWithoutModule() {
        openMain("Chinese");
        QCOMPARE(m_sim->control("fault silence"), QString("ok"));
        Messages messages;
        QTest::mouseClick(page().WriteChanged_Command, Qt::LeftButton);
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen[0].text, QString("无法读取模块（读版本无应答）：未写入任何数据。"));
        QVERIFY(writes().isEmpty());
        QVERIFY(m_main->isEnabled());
    }

    void compareWindow_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("caption");
        QTest::newRow("English") << "English"
                                 << "2 of 114 parameters differ; they are listed first."
                                 << "Generator Over Volts";
        QTest::newRow("Chinese") << "Chinese"
                                 << "114 个参数中有 2 个不同，列在最前。"
                                 << "发电过压";
    }
    void compareWindow() {
        QFETCH(QString, language);
        QFETCH(QString, summary);
        QFETCH(QString, caption);
        openMain(language);
        Messages messages;
        QTest::mouseClick(page().Write_Command, Qt::LeftButton);
        QVERIFY(model().setValue(u"Gens_OV_HScroll", 300));
        QVERIFY(model().setValue(u"HScroll3_30", 500)); // 514
        QTest::mouseClick(page().Compare_Command, Qt::LeftButton);
        FrmCompare *w = openCompareWindow();
        QVERIFY(w);
        QVERIFY(w->isModal());
        QCOMPARE(w->CompareA_Combo->currentIndex(), int(FrmCompare::Module));
        QCOMPARE(w->CompareB_Combo->currentIndex(), int(FrmCompare::Controls));
        QTest::mouseClick(w->CompareRun_Command, Qt::LeftButton);
        QCOMPARE(w->CompareSummary_Label->text(), summary);
        QTableWidget *t = w->Compare_Table;
        QCOMPARE(t->rowCount(), 114);
        QCOMPARE(column(t, FrmCompare::MarkColumn, 3), (QStringList{"≠", "≠", ""}));
        QCOMPARE(t->item(0, FrmCompare::ParameterColumn)->text(), caption);
        QCOMPARE(t->item(0, FrmCompare::AColumn)->text(), QString("264 V"));
        QCOMPARE(t->item(0, FrmCompare::BColumn)->text(), QString("300 V"));
        QCOMPARE(t->item(1, FrmCompare::BColumn)->text(), QString("500 r/min"));
        QVERIFY(t->item(0, 0)->background() != t->item(2, 0)->background());
        QVERIFY(!m_main->session().link().isOpen());
        QVERIFY(messages.seen.isEmpty());
        QTest::mouseClick(w->CompareClose_Command, Qt::LeftButton);
        QTRY_VERIFY(!openCompareWindow());
    }

    void compareFilesAndDefaults() {
        openMain();
        const QString file = m_dir->filePath("site.Qcf");
        ConfigCommands::setFileDialog([&](bool) { return file; });
        QVERIFY(model().setValue(u"Gens_LV_HScroll", 95));
        QTest::mouseClick(page().Save_Command, Qt::LeftButton);
        QTest::mouseClick(page().Compare_Command, Qt::LeftButton);
        FrmCompare *w = openCompareWindow();
        QVERIFY(w);
        w->CompareA_Combo->setCurrentIndex(FrmCompare::File);
        w->CompareB_Combo->setCurrentIndex(FrmCompare::Defaults);
        QTest::mouseClick(w->CompareRun_Command, Qt::LeftButton);
        QCOMPARE(w->CompareSummary_Label->text(),
                 QString("1 of 114 parameters differs; it is listed first."));
        QCOMPARE(w->Compare_Table->horizontalHeaderItem(FrmCompare::AColumn)->text(),
                 QString("A: site.Qcf"));
        QCOMPARE(w->Compare_Table->item(0, FrmCompare::AColumn)->text(), QString("95 V"));
        // A file that does not load is said so; the table empties.
        QFile bad(m_dir->filePath("bad.Qcf"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("NOT A CONFIGURATION");
        bad.close();
        ConfigCommands::setFileDialog([&](bool) { return bad.fileName(); });
        QTest::mouseClick(w->CompareRun_Command, Qt::LeftButton);
        QVERIFY2(w->CompareSummary_Label->text().startsWith("Cannot compare: "),
                 qPrintable(w->CompareSummary_Label->text()));
        QVERIFY(w->CompareSummary_Label->text().contains("is not a TRV572 configuration file"));
        QCOMPARE(w->Compare_Table->rowCount(), 0);
        // So is a module that does not answer.
        QCOMPARE(m_sim->control("fault silence"), QString("ok"));
        w->CompareA_Combo->setCurrentIndex(FrmCompare::Module);
        QTest::mouseClick(w->CompareRun_Command, Qt::LeftButton);
        QCOMPARE(w->CompareSummary_Label->text(),
                 QString("Cannot compare: no reply to the version read"));
        w->close();
    }

    // The factory module holds its empty texts as zeros: read, it equals the pages, a write
    // of the changes sends nothing, and Compare shows a text as text, both values in view.
    void readModuleEqualsThePages() {
        openMain();
        Messages messages;
        QTest::mouseClick(page().Read_Command, Qt::LeftButton);
        writes();
        QTest::mouseClick(page().WriteChanged_Command, Qt::LeftButton);
        QVERIFY(writes().isEmpty());
        QCOMPARE(messages.texts().last(),
                 QString("The module already holds this configuration: nothing was written."));
        QVERIFY(model().setText(u"Text1_0", "5550123")); // telephone number 1
        QTest::mouseClick(page().Compare_Command, Qt::LeftButton);
        FrmCompare *w = openCompareWindow();
        QVERIFY(w);
        QTest::mouseClick(w->CompareRun_Command, Qt::LeftButton);
        QCOMPARE(w->CompareSummary_Label->text(),
                 QString("1 of 114 parameters differs; it is listed first."));
        QTableWidget *t = w->Compare_Table;
        QCOMPARE(t->item(0, FrmCompare::AColumn)->text(), QString("\"\""));
        QCOMPARE(t->item(0, FrmCompare::BColumn)->text(), QString("\"5550123\""));
        const QHeaderView *header = t->horizontalHeader();
        QVERIFY2(header->sectionViewportPosition(FrmCompare::BColumn) +
                         header->sectionSize(FrmCompare::BColumn) <=
                     t->viewport()->width(),
                 "the B column is out of view");
        QVERIFY(header->sectionSize(FrmCompare::AColumn) > 0);
        w->close();
        QTest::mouseClick(page().WriteChanged_Command, Qt::LeftButton);
        // The four registers that hold "5550123 "; the zeros after it already read as blanks.
        QCOMPARE(writes(), (QStringList{"108=13621", "109=12341", "110=12849", "111=8243"}));
    }

    // A verification belongs to the module it read back: what is shown afterwards says
    // it is not for it, in the window and in the report.
    void verificationBelongsToItsModule_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("said");
        QTest::newRow("read, en") << "English"
                                  << "read"
                                  << "Not verified: a module was read after the last verification";
        QTest::newRow("read, zh") << "Chinese"
                                  << "read"
                                  << "未校验：上次校验（";
        QTest::newRow("address") << "English"
                                 << "address"
                                 << "Not verified: another port or module address was chosen";
        QTest::newRow("file, zh") << "Chinese"
                                  << "file"
                                  << "之后载入了配置文件";
    }
    void verificationBelongsToItsModule() {
        QFETCH(QString, language);
        QFETCH(QString, action);
        QFETCH(QString, said);
        openMain(language);
        Messages messages;
        const QString file = m_dir->filePath("unit.Qcf");
        const QString html = m_dir->filePath("unit.html");
        ConfigCommands::setFileDialog([&](bool) { return file; });
        QTest::mouseClick(page().Save_Command, Qt::LeftButton);
        QTest::mouseClick(page().Write_Command, Qt::LeftButton);
        const QString verified = page().Verify_Label->text();
        QVERIFY(m_main->session().lastVerification());
        if (action == "read")
            QTest::mouseClick(page().Read_Command, Qt::LeftButton);
        else if (action == "file")
            QTest::mouseClick(page().Load_Command, Qt::LeftButton);
        else
            QVERIFY(model().setValue(controlsOf(*parameterRow(AddressParameter))[1], 5));
        // The same configuration is shown: only the module or its source changed.
        QVERIFY2(page().Verify_Label->text().contains(said),
                 qPrintable(page().Verify_Label->text()));
        QVERIFY(page().Verify_Label->text() != verified);
        ConfigCommands::setFileDialog([&](bool) { return html; });
        QTest::mouseClick(page().Report_Command, Qt::LeftButton);
        QFile f(html);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(text.contains(said.toHtmlEscaped()), qPrintable(text.left(2000)));
        QVERIFY(!text.contains(language == "English" ? "Verified" : "校验通过"));
    }

    // A field out of range names the field and its range, not a wrong file.
    void loadNamesTheFieldOutOfRange() {
        openMain();
        const QString file = m_dir->filePath("far.Qcf");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("TRV5720000" + QByteArray("00011").repeated(23) + "70000" +
                QByteArray("00011").repeated(179));
        f.close();
        ConfigCommands::setFileDialog([&](bool) { return file; });
        Messages messages;
        QTest::mouseClick(page().Load_Command, Qt::LeftButton);
        QCOMPARE(messages.texts(),
                 QStringList{file + ": field 23 (parameter 23: Threshold / Generator Over Volts) "
                                    "is out of 0..65535; nothing loaded"});
    }

    void reportCarriesTheLastVerification() {
        openMain();
        Messages messages;
        QTest::mouseClick(page().Write_Command, Qt::LeftButton);
        const QString html = m_dir->filePath("unit.html");
        const QString pdf = m_dir->filePath("unit.pdf");
        auto read = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        ConfigCommands::setFileDialog([&](bool) { return html; });
        QTest::mouseClick(page().Report_Command, Qt::LeftButton);
        QString text = read(html);
        QVERIFY(text.contains("Verified: all 177 registers read back as written."));
        QVERIFY(text.contains("<b>2.0</b>")); // module version
        QVERIFY(text.contains("Generator Over Volts"));
        // Changed after the proof: the report does not claim it.
        QVERIFY(model().setValue(u"Gens_OV_HScroll", 301));
        QTest::mouseClick(page().Report_Command, Qt::LeftButton);
        text = read(html);
        QVERIFY(text.contains("the configuration was changed after the last verification"));
        QVERIFY(!text.contains("Verified:"));
        ConfigCommands::setFileDialog([&](bool) { return pdf; });
        QTest::mouseClick(page().Report_Command, Qt::LeftButton);
        QVERIFY(read(pdf).startsWith("%PDF-"));
        QVERIFY(messages.seen.isEmpty());
        ConfigCommands::setFileDialog([&](bool) { return m_dir->filePath("no/dir/x.pdf"); });
        QTest::mouseClick(page().Report_Command, Qt::LeftButton);
        QCOMPARE(messages.seen.size(), 1);
        QVERIFY(messages.seen[0].text.startsWith("The report could not be saved:"));
    }
};

QTEST_MAIN(TestGuiVerify)
#include "tst_gui_verify.moc"
