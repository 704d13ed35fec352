// The service report as a paper record: what a failed verification found, values the editor
// would refuse, the page's captions and the header a technician fills in.
#include "app/program_version.h"
#include "app/texts.h"
#include "config/config_image.h"
#include "config/config_model.h"
#include "config/config_sources.h"
#include "config/config_transfer.h"
#include "config/config_verify.h"
#include "config_report.h"
#include "link/serial_link.h"
#include "sim_process.h"

#include <QRegularExpression>
#include <QTest>

using namespace trv;
using trv::test::SimProcess;

namespace {

// The report as its reader sees it: one line per table row, cells apart by " | ".
QString plainText(const QString &html) {
    QString text = html;
    text.replace(QRegularExpression(QStringLiteral("</t[dh]>\\s*<t[dh][^>]*>")),
                 QStringLiteral(" | "));
    text.replace(QRegularExpression(QStringLiteral("<(/tr|/h[12]|/p|br)>")), QStringLiteral("\n"));
    text.remove(QRegularExpression(QStringLiteral("<style>.*</style>|<[^>]+>")));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return text;
}

report::ReportInfo infoIn(Language lang) {
    report::ReportInfo info;
    info.lang = lang;
    info.source = QStringLiteral("the module");
    info.moduleVersion = 20;
    info.address = 1;
    info.port = QStringLiteral("COM1 (/dev/ttyUSB0)");
    info.time = QDateTime(QDate(2026, 12, 13), QTime(15, 30));
    info.verification = QStringLiteral("-");
    return info;
}

QByteArray withRegister(QByteArray image, int parameter, uint16_t raw) {
    setImageWord(image, imageOffset(parameter), raw);
    return image;
}

} // namespace

class TestConfigReport : public QObject {
    Q_OBJECT
private slots:
    // A module that echoes the writes of two registers but keeps its old values.
    void failedVerificationListsSentAndFound_data() {
        QTest::addColumn<Language>("lang");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("en") << Language::English
                            << QStringList{"23 | Threshold / Generator Over Volts | 250 V | 264 V",
                                           "163 | SMS / Configuration description | \u201CAB\u201D "
                                           "| \u201C\u201D"};
        QTest::newRow("zh") << Language::Chinese
                            << QStringList{"23 | 阈值 / 发电过压 | 250 V | 264 V"};
    }
    void failedVerificationListsSentAndFound() {
        QFETCH(Language, lang);
        QFETCH(QStringList, rows);
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        SerialLink link;
        QCOMPARE(link.openDevice(sim.device()), PortState::Usable);
        QCOMPARE(sim.control("stuck 23"), QString("ok"));
        QCOMPARE(sim.control("stuck 163"), QString("ok"));
        ConfigModel model;
        model.Stand_Value();
        QVERIFY(model.setValue(u"Gens_OV_HScroll", 250));
        QVERIFY(model.setText(u"Text1_5", "AB"));
        const ConfigWriteResult written = writeConfigItems(link, *model.encode(), 1);
        QCOMPARE(written.outcome, ConfigWriteResult::Outcome::Completed);
        // Verified in English, reported in lang: the report speaks its own language.
        const VerifyResult v = verifyConfig(link, 1, written.sentImage, Language::English);
        QCOMPARE(v.outcome, VerifyResult::Outcome::Mismatch);

        report::ReportInfo info = infoIn(lang);
        info.verification = verifySummary(v, lang);
        info.verified = v;
        const QString text = plainText(report::reportHtml(v.found, v.coverage, info));
        for (const QString &row : rows)
            QVERIFY2(text.contains(row), qPrintable(text.left(3000)));
        // Only the parameters that differ: the threshold that held is not among them.
        const QString listed = text.section(app::tx("report.mismatches", lang).trimmed(), 1)
                                   .section(pageTitleHeading(lang), 0, 0);
        QCOMPARE(listed.count(QStringLiteral(" | ")) / 3, 1 + 2);
    }

    // Values the editor would refuse are marked in words, with the range it takes.
    void refusedValuesAreMarked_data() {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("row");
        QTest::newRow("23 = 700 above the slider")
            << 23 << 700 << "23 | Generator Over Volts | 700 ! outside 30 … 620 V |";
        QTest::newRow("21 poles = 33 above the spinner")
            << 21 << 33 << "21 | Generator: Poles | 33 ! outside 2 … 32 |";
        QTest::newRow("80 AC system = 7, no such entry")
            << 80 << 7 << "80 | AC System | 7 ! not a choice of the editor |";
    }
    void refusedValuesAreMarked() {
        QFETCH(int, parameter);
        QFETCH(int, raw);
        QFETCH(QString, row);
        const QByteArray defaults = defaultConfigImage(Language::English);
        const report::ReportInfo info = infoIn(Language::English);
        const QString note = app::tx("report.refusedNote", Language::English);

        const QString marked = plainText(report::reportHtml(
            withRegister(defaults, parameter, uint16_t(raw)), Coverage::all(), info));
        QVERIFY2(marked.contains(row), qPrintable(marked));
        const QRegularExpression mark(QStringLiteral(" ! (outside|not a choice)"));
        QCOMPARE(marked.count(mark), 1);
        QVERIFY(marked.contains(note));
        // The defaults are all values the editor takes: nothing marked, no note.
        const QString clean = plainText(report::reportHtml(defaults, Coverage::all(), info));
        QVERIFY(!clean.contains(mark));
        QVERIFY(!clean.contains(note));
    }

    // The paper record: what the tool knows in the header, blank lines for what it cannot,
    // and the captions the 60HZ page shows (514 reads as on the page, not as a comparison).
    void headerAndPageCaptions_data() {
        QTest::addColumn<Language>("lang");
        QTest::addColumn<QStringList>("expected");
        const QString tool = QStringLiteral("trv572 ") + app::ProgramVersion;
        QTest::newRow("en") << Language::English
                            << QStringList{"Module version | 2.0 | Service tool | " + tool,
                                           "Module address | 1 | Port | COM1 (/dev/ttyUSB0)",
                                           "Site | ____",
                                           "Technician | ____",
                                           "Signature | ____",
                                           "514 | Engine Under Speed | 360 | r/min",
                                           "517 | Engine Under Speed | 1000 | r/min"};
        QTest::newRow("zh") << Language::Chinese
                            << QStringList{"模块版本 | 2.0 | 服务工具 | " + tool, "现场 | ____",
                                           "技术人员 | ____", "签名 | ____",
                                           "514 | 起动成功时发动机转速 | 360 | r/min"};
    }
    void headerAndPageCaptions() {
        QFETCH(Language, lang);
        QFETCH(QStringList, expected);
        const QString text =
            plainText(report::reportHtml(defaultConfigImage(lang), Coverage::all(), infoIn(lang)));
        for (const QString &line : expected)
            QVERIFY2(text.contains(line), qPrintable(line + "\n" + text.left(1500)));
    }

private:
    static QString pageTitleHeading(Language lang) {
        return pageTitle(ParameterPage::Module, lang);
    }
};

QTEST_GUILESS_MAIN(TestConfigReport)
#include "tst_config_report.moc"
