// Comparing configurations by parameter: captions, display forms, the diff itself,
// the registers a write of changes sends, the production record line.
#include "config/config_changes.h"
#include "config/config_diff.h"
#include "config/config_image.h"
#include "config/config_model.h"
#include "config/config_sheet.h"
#include "config/config_sources.h"
#include "config/parameter_display.h"
#include "config/production_record.h"
#include "config/qcf_file.h"
#include "config/text_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimeZone>

using namespace trv;

Q_DECLARE_METATYPE(trv::Language)

namespace {

QByteArray withWord(QByteArray image, int parameter, uint16_t value) {
    setImageWord(image, imageOffset(parameter), value);
    return image;
}

QByteArray defaults() {
    return defaultConfigImage(Language::English);
}

// A module's registers as the factory or another tool left them, in the ways a value
// can be coded otherwise than this tool writes it.
enum class ModuleCase { ZeroTexts, PolesZero, ShortDescriptionLength };

QByteArray moduleImage(ModuleCase c) {
    QByteArray image = defaults();
    switch (c) {
    case ModuleCase::ZeroTexts: // numbers and description never set
        for (const ParameterRow &r : parameterTable())
            if (r.kind == ParamKind::Text)
                for (int i = 0; i < r.registers; ++i)
                    setImageWord(image, imageOffset(r.number + i), 0);
        break;
    case ModuleCase::PolesZero:
        setImageWord(image, imageOffset(21), 0);
        break;
    case ModuleCase::ShortDescriptionLength: {
        // Version 1.6 keeps 163..169 (14 characters) and the length another write sent.
        const QList<uint16_t> text = encodeText(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", DescriptionRegisters,
                                                TextEncoding::BytePairs);
        for (int i = 0; i < 7; ++i)
            setImageWord(image, imageOffset(163 + i), text[i]);
        setImageWord(image, imageOffset(162), 26);
        // What a read of such a module assembles: no 170..181, no 60 Hz set.
        for (int n = 170; n <= 181; ++n)
            setImageWord(image, imageOffset(n), 0);
        for (int n = 500; n <= 520; ++n)
            setImageWord(image, imageOffset(n), 0);
        break;
    }
    }
    return image;
}

// The file a read of module saves, and the items a write of that file sends.
struct ReadAndSaved {
    QByteArray file;
    QList<ConfigModel::EncodedItem> items;
};

ReadAndSaved readAndSave(const QByteArray &module, Language lang) {
    ConfigModel read(lang);
    read.EditConfig_Value(module);
    const QByteArray file = *SaveConfigVal1(read);
    ConfigModel loaded(lang);
    loaded.Stand_Value();
    LoadConfigVal1(loaded, file);
    return {file, *loaded.encode()};
}

} // namespace

Q_DECLARE_METATYPE(ModuleCase)

class TestConfigDiff : public QObject {
    Q_OBJECT
private slots:
    // Every written row has one caption; no two parameters read alike in either language,
    // so a diff line always names one parameter.
    void everyParameterHasOneUnambiguousCaption() {
        QSet<int> captioned;
        for (const ParameterCaption &c : parameterCaptions()) {
            const ParameterRow *row = parameterRow(c.number);
            QVERIFY(row && row->number == c.number && row->kind != ParamKind::Reserved);
            captioned << c.number;
        }
        for (const ParameterRow &r : parameterTable())
            QCOMPARE(captioned.contains(r.number), r.kind != ParamKind::Reserved);
        for (Language lang : {Language::English, Language::Chinese}) {
            QSet<QString> seen;
            for (const ParameterCaption &c : parameterCaptions()) {
                const QString name = pageTitle(c.page, lang) + " / " + captionText(c, lang);
                QVERIFY2(!name.contains("FrmMain.") && !name.contains("param."), qPrintable(name));
                QVERIFY2(!seen.contains(name), qPrintable(name));
                seen << name;
            }
        }
    }

    void displayForms_data() {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<int>("raw");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("valid");
        QTest::newRow("23 slider V") << 23 << 264 << false << "264"
                                     << "V" << true;
        QTest::newRow("23 above the slider") << 23 << 700 << false << "700"
                                             << "" << false;
        QTest::newRow("27 tenths Hz") << 27 << 455 << false << "45.5"
                                      << "Hz" << true;
        QTest::newRow("1 tenths s") << 1 << 20 << false << "2.0"
                                    << "s" << true;
        QTest::newRow("76 unit after a blank") << 76 << 140 << false << "14.0"
                                               << "Hz" << true;
        QTest::newRow("77 KPa") << 77 << 200 << false << "200"
                                << "KPa" << true;
        QTest::newRow("44 no unit") << 44 << 1100 << false << "1100"
                                    << "" << true;
        QTest::newRow("58 list en") << 58 << 1 << false << "High temp input"
                                    << "" << true;
        QTest::newRow("58 list zh") << 58 << 1 << true << "温度高报警输入"
                                    << "" << true;
        QTest::newRow("58 past the list") << 58 << 17 << false << "17"
                                          << "" << false;
        QTest::newRow("37 flag on") << 37 << 1 << false << "On"
                                    << "" << true;
        QTest::newRow("37 flag off zh") << 37 << 0 << true << "关"
                                        << "" << true;
        QTest::newRow("37 flag 3") << 37 << 3 << false << "3"
                                   << "" << false;
        QTest::newRow("8 number box") << 8 << 3 << false << "3"
                                      << "" << true;
        QTest::newRow("21 poles 0 reads 4") << 21 << 0 << false << "4"
                                            << "" << true;
        QTest::newRow("65 day zh") << 65 << 14 << true << "14号"
                                   << "" << true;
        QTest::newRow("65 day 0") << 65 << 0 << false << "0"
                                  << "" << false;
        QTest::newRow("64 weekly") << 64 << 1 << false << "Start weekly"
                                   << "" << true;
        QTest::newRow("70 auto zh") << 70 << 2 << true << "自动模式"
                                    << "" << true;
        QTest::newRow("70 code 3") << 70 << 3 << false << "3"
                                   << "" << false;
        QTest::newRow("74 code 2") << 74 << 2 << false << "Generator frequency + Magnetic pickup"
                                   << "" << true;
        QTest::newRow("74 code 0") << 74 << 0 << false << "Magnetic pickup"
                                   << "" << true;
        QTest::newRow("99 21") << 99 << 21 << false << "Auto Start Module"
                               << "" << true;
        QTest::newRow("99 0") << 99 << 0 << false << "AMF Module"
                              << "" << true;
        QTest::newRow("71 address") << 71 << 5 << false << "5"
                                    << "" << true;
        QTest::newRow("72 language zh") << 72 << 1 << true << "简体中文"
                                        << "" << true;
        QTest::newRow("79 minutes") << 79 << 90 << false << "90"
                                    << "min" << true;
        QTest::newRow("508 r/min") << 508 << 1800 << false << "1800"
                                   << "r/min" << true;
    }
    void displayForms() {
        QFETCH(int, parameter);
        QFETCH(int, raw);
        QFETCH(bool, chinese);
        const QByteArray image = withWord(emptyConfigImage(), parameter, uint16_t(raw));
        const DisplayValue v = displayValue(*parameterRow(parameter), image,
                                            chinese ? Language::Chinese : Language::English);
        QTEST(v.text, "text");
        QTEST(v.unit, "unit");
        QTEST(v.valid, "valid");
    }

    void textsDisplayDecoded() {
        ConfigModel m;
        m.Stand_Value();
        QVERIFY(m.setText(u"Text1_0", "0123456789"));
        QVERIFY(m.setText(u"Text1_5", " Site 7 "));
        const QByteArray image = *m.image();
        QCOMPARE(displayValue(*parameterRow(108), image, Language::English).text, "0123456789");
        QCOMPARE(displayValue(*parameterRow(163), image, Language::English).text, "Site 7");
        // image() does not trim the box; a write would.
        QCOMPARE(m.text(u"Text1_5"), " Site 7 ");
        QCOMPARE(int(imageWord(image, imageOffset(162))), 8); // length before trimming
    }

    void equalConfigurationsHaveNoDifference() {
        const ConfigDiff d = diffConfigs(defaults(), Coverage::all(), defaults(), Coverage::all(),
                                         Language::English);
        QVERIFY(d.equal());
        QCOMPARE(int(d.rows.size()), 114);
        QCOMPARE(d.comparedRegisters(), WrittenRegisterCount);
        QCOMPARE(d.uncomparedRegisters(), 0);
    }

    void differingRowsComeFirstWithBothValues() {
        ConfigModel m;
        m.Stand_Value();
        QVERIFY(m.setValue(u"Gens_OV_HScroll", 250));
        QVERIFY(m.setValue(u"HScroll3_41", 650)); // 520
        QVERIFY(m.setValue(u"Check5_2", 1));      // 129
        const ConfigDiff d = diffConfigs(defaults(), Coverage::all(), *m.image(), Coverage::all(),
                                         Language::English);
        QCOMPARE(d.differingCount(), 3);
        QCOMPARE(d.differingRegisters(), 3);
        const QList<ConfigDiffRow> rows = d.differingFirst();
        QCOMPARE(rows.size(), d.rows.size());
        // Page order among the differing: Threshold, SMS, 60HZ.
        QCOMPARE(rows[0].parameter, 23);
        QCOMPARE(rows[1].parameter, 129);
        QCOMPARE(rows[2].parameter, 520);
        QVERIFY(!rows[3].differs);
        QCOMPARE(diffLine(rows[0]), "Threshold / Generator Over Volts: 264 V -> 250 V");
        QCOMPARE(diffLine(rows[1]), "SMS / Telephone number #3 enabled: Off -> On");
        QCOMPARE(diffLine(rows[2]), "60HZ / Generator Over Freq.: 68.0 Hz -> 65.0 Hz");
        const ConfigDiff zh = diffConfigs(defaults(), Coverage::all(), *m.image(), Coverage::all(),
                                          Language::Chinese);
        QCOMPARE(diffLine(zh.differing().first()), "阈值 / 发电过压: 264 V -> 250 V");
    }

    // Two raw values that read alike still show as different.
    void equalLookingValuesShowTheirRegisters() {
        // Relay output list entries 0 and 6 are both "Not used".
        const QByteArray a = withWord(defaults(), 52, 0);
        const QByteArray b = withWord(defaults(), 52, 6);
        ConfigDiffRow row =
            diffConfigs(a, Coverage::all(), b, Coverage::all(), Language::English).differing()[0];
        QCOMPARE(row.a.joined(), "Not used [0]");
        QCOMPARE(row.b.joined(), "Not used [6]");
        // An empty description of zeros (Chinese) against one of blanks (English).
        row = diffConfigs(defaultConfigImage(Language::Chinese), Coverage::all(), defaults(),
                          Coverage::all(), Language::English)
                  .differing()[0];
        QCOMPARE(row.parameter, 163);
        QCOMPARE(row.differingRegisters, 19);
        QVERIFY(row.a.rawNote.startsWith("[0 0 0"));
        QVERIFY(row.b.rawNote.startsWith("[8224 8224"));
        QVERIFY(diffLine(row).startsWith("SMS / Configuration description: \"\" [0 0 "));
    }

    // A module of version 1.6 sends no 170..181 and no 60 Hz set: they are not compared.
    void shortModuleComparesWhatItHolds() {
        const QByteArray file = withWord(withWord(defaults(), 515, 300), 175, 1);
        QByteArray module = defaults();
        for (int n : {515, 170, 175, 181})
            setImageWord(module, imageOffset(n), 0);
        const ConfigDiff d =
            diffConfigs(file, Coverage::all(), module, Coverage::ofModule(16), Language::English);
        QVERIFY(d.equal());
        QCOMPARE(d.uncomparedRegisters(), 12 + 21);
        QCOMPARE(d.comparedRegisters(), WrittenRegisterCount - 33);
        QVERIFY(Coverage::ofModule(17).complete());
        QVERIFY(!Coverage::ofModule(16).carries(500) && Coverage::ofModule(16).carries(169));
    }

    // A file just read equals its module, and writing it back changes nothing, whatever
    // coding the module holds its values in; --raw still lists each register so coded.
    void fileJustReadEqualsItsModule_data() {
        QTest::addColumn<ModuleCase>("module");
        QTest::addColumn<int>("version");
        QTest::addColumn<Language>("lang");
        QTest::addColumn<QList<int>>("coded"); // registers coded otherwise than written
        QList<int> texts;
        for (const ParameterRow &r : parameterTable())
            if (r.kind == ParamKind::Text)
                for (int i = 0; i < r.registers; ++i)
                    texts << r.number + i;
        QTest::newRow("zero texts, en: 69 registers")
            << ModuleCase::ZeroTexts << 20 << Language::English << texts;
        // Chinese pads the description with zeros as the module holds it.
        QTest::newRow("zero texts, zh: the 50 of the numbers")
            << ModuleCase::ZeroTexts << 20 << Language::Chinese << texts.mid(0, 50);
        QTest::newRow("poles 0 means 4")
            << ModuleCase::PolesZero << 20 << Language::English << QList<int>{21};
        QTest::newRow("1.6: length 26 of a 14-character description")
            << ModuleCase::ShortDescriptionLength << 16 << Language::English << QList<int>{162};
        QTest::newRow("1.6 zh: length 26 of a 7-unit description")
            << ModuleCase::ShortDescriptionLength << 16 << Language::Chinese << QList<int>{162};
    }
    void fileJustReadEqualsItsModule() {
        QFETCH(ModuleCase, module);
        QFETCH(int, version);
        QFETCH(Language, lang);
        QFETCH(QList<int>, coded);
        const QByteArray registers = moduleImage(module);
        const Coverage cover = Coverage::ofModule(int16_t(version));
        const ReadAndSaved saved = readAndSave(registers, lang);
        const QByteArray file = *configImageOfFile(saved.file, lang);
        const QByteArray stored = moduleImageAsStored(registers, cover, lang);

        const ConfigDiff byValue = diffConfigs(stored, cover, file, Coverage::all(), lang);
        QVERIFY2(byValue.equal(), qPrintable(byValue.differing().value(0).caption));
        QCOMPARE(changedRegisters(saved.items, stored), QList<RegisterWrite>{});

        QList<int> listed;
        for (const RegisterDifference &d :
             registerDifferences(registers, cover, file, Coverage::all(), byValue)) {
            QVERIFY(d.sameMeaning);
            QCOMPARE(d.a, imageWord(registers, imageOffset(d.parameter)));
            listed << d.parameter;
        }
        QCOMPARE(listed, coded);
        QCOMPARE(int(codingDifferences(registers, cover, lang).size()), int(coded.size()));
        // What the module holds stays: a write of the changes sends none of these.
        if (module == ModuleCase::ShortDescriptionLength)
            QCOMPARE(imageWord(registers, imageOffset(162)), uint16_t(26));
    }

    // Only the coding is forgiven: a value the controls refuse, or one really changed,
    // still differs and is written.
    void aValueStillDiffers() {
        const QByteArray registers = withWord(moduleImage(ModuleCase::ZeroTexts), 23, 700);
        const ReadAndSaved saved = readAndSave(registers, Language::English);
        const QByteArray stored =
            moduleImageAsStored(registers, Coverage::all(), Language::English);
        QCOMPARE(imageWord(stored, imageOffset(23)), uint16_t(700));
        const ConfigDiff d =
            diffConfigs(stored, Coverage::all(), *configImageOfFile(saved.file, Language::English),
                        Coverage::all(), Language::English);
        QCOMPARE(d.differingCount(), 1);
        QCOMPARE(d.differing()[0].parameter, 23);
        QCOMPARE(changedRegisters(saved.items, stored), (QList<RegisterWrite>{{23, 264}}));
        const QList<RegisterDifference> raw = registerDifferences(
            registers, Coverage::all(), *configImageOfFile(saved.file, Language::English),
            Coverage::all(), d);
        const auto over =
            std::find_if(raw.begin(), raw.end(), [](const auto &r) { return r.parameter == 23; });
        QVERIFY(over != raw.end() && !over->sameMeaning);
        QCOMPARE(registerDifferenceLine(*over, Language::English),
                 "Threshold / Generator Over Volts: register 23: 700 -> 264");
        QCOMPARE(registerDifferenceLine(raw[1], Language::English),
                 "SMS / Telephone number #1: register 108: 0 -> 8224 (same value, coded "
                 "otherwise)");
    }

    void changedRegistersInWriteOrder() {
        ConfigModel m;
        m.Stand_Value();
        QVERIFY(m.setValue(u"Gens_LV_HScroll", 90)); // 24
        QVERIFY(m.setText(u"Text1_1", "12"));        // 119: one register of ten
        QVERIFY(m.setValue(u"HScroll3_30", 400));    // 514
        const auto items = *m.encode();
        const QList<RegisterWrite> expected{{24, 90}, {119, 12849}, {514, 400}};
        QCOMPARE(changedRegisters(items, defaults()), expected);
        QVERIFY(changedRegisters(items, *m.image()).isEmpty());
        // What a version 1.6 module cannot send back is written where the file changes what
        // a read leaves there: the edited 514 and 520 (a read shows 0), not 500 (a read of 0
        // keeps its 1100: 0 is below the slider) nor the blanks of 170..181.
        QByteArray shortModule = defaults();
        for (int n : {170, 175, 181, 500, 514, 520})
            setImageWord(shortModule, imageOffset(n), 0);
        const QList<RegisterWrite> blind = changedRegisters(
            items, moduleImageAsStored(shortModule, Coverage::ofModule(16), Language::English));
        QCOMPARE(blind, (QList<RegisterWrite>{{24, 90}, {119, 12849}, {514, 400}, {520, 680}}));
    }

    void sheetGroupsByPage() {
        const QList<SheetGroup> sheet =
            configSheet(defaults(), Coverage::ofModule(16), Language::English);
        QStringList titles;
        int rows = 0;
        for (const SheetGroup &g : sheet) {
            titles << g.title;
            rows += int(g.rows.size());
        }
        QCOMPARE(titles, QStringList({"Module", "Misc", "Inputs/Outputs", "Timers", "Threshold",
                                      "Scheduler", "SMS", "Speed Control", "60HZ"}));
        QCOMPARE(rows, 114);
        QCOMPARE(sheet[0].rows[0].caption, "Module Address");
        QCOMPARE(sheet[0].rows[0].value.text, "1");
        QVERIFY(!sheet.last().rows[0].carried);
    }

    void productionRecordAsJsonLine() {
        ProductionRecord r;
        r.time = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC);
        r.port = "COM1";
        r.address = 3;
        r.moduleVersion = 20;
        r.fileName = "unit.Qcf";
        r.fileSha256 = QByteArray::fromHex("00ff");
        r.mode = "full";
        r.registersWritten = 177;
        r.verification = "mismatch";
        r.mismatches = {"Threshold / Generator Over Volts: sent 250 V, found 264 V"};
        r.mismatchParameters = {23};
        r.durationSeconds = 3.81249;
        const QByteArray line = trv::productionRecordLine(r);
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1);
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        QCOMPARE(o["time"].toString(), "2024-05-06T07:08:09.010Z");
        // A local time carries its offset, so the line says when wherever it is read.
        r.time = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), QTimeZone(3600 * 8));
        QCOMPARE(QJsonDocument::fromJson(trv::productionRecordLine(r)).object()["time"].toString(),
                 "2024-05-06T07:08:09.010+08:00");
        r.time = QDateTime::currentDateTime();
        const QString local =
            QJsonDocument::fromJson(trv::productionRecordLine(r)).object()["time"].toString();
        QVERIFY2(QRegularExpression("(Z|[+-]\\d\\d:\\d\\d)$").match(local).hasMatch(),
                 qPrintable(local));
        QCOMPARE(o["port"].toString(), "COM1");
        QCOMPARE(o["address"].toInt(), 3);
        QCOMPARE(o["module_version"].toString(), "2.0");
        QCOMPARE(o["file"].toString(), "unit.Qcf");
        QCOMPARE(o["sha256"].toString(), "00ff");
        QCOMPARE(o["registers_written"].toInt(), 177);
        QCOMPARE(o["verification"].toString(), "mismatch");
        QCOMPARE(o["mismatches"].toArray().size(), 1);
        QCOMPARE(o["mismatch_parameters"].toArray(), QJsonArray{23});
        QCOMPARE(o["result"].toString(), "failed");
        QCOMPARE(o["duration_s"].toDouble(), 3.812);
        r.moduleVersion.reset();
        QVERIFY(QJsonDocument::fromJson(trv::productionRecordLine(r))
                    .object()["module_version"]
                    .isNull());
    }
};

QTEST_GUILESS_MAIN(TestConfigDiff)
#include "tst_config_diff.moc"
