/*
 * Checks the editing helpers behind the configuration form: the English and Chinese option
 * vocabularies, the option lists filled at start-up, slider value captions, number-box clamping,
 * and the several rules for reading a number from the start of a text. Each slot ending in _data
 * supplies rows, and the slot with the same name minus that suffix fetches them column by column.
 * The number tests run the same texts through leadingNumber, sensors::resistanceValue and
 * calibration::numberIn, so a change to one reader's rules shows up as one diverging column.
 */
#include "calibration/coefficient_math.h"
#include "editing/number_text.h"
#include "editing/option_lists.h"
#include "editing/value_display.h"
#include "sensors/resistance_boxes.h"

#include <QTest>

using namespace trv::editing;
using trv::Language;
namespace calibration = trv::calibration;
namespace sensors = trv::sensors;

// Qt Test runs each private slot as a test case, in the order the slots are declared.
class TestConfigEditing : public QObject {
    Q_OBJECT
private slots:
    // Loops over enumerator values 0 through Minute only, so it checks no vocabulary declared
    // after Minute. Both languages must have vocabularySize entries and no empty string, because
    // list controls show entries by position.
    void vocabulariesHaveEqualLengths() {
        for (int v = 0; v <= int(Vocabulary::Minute); ++v) {
            const auto voc = Vocabulary(v);
            const QStringList en = vocabulary(voc, Language::English);
            const QStringList zh = vocabulary(voc, Language::Chinese);
            QCOMPARE(en.size(), vocabularySize(voc));
            QCOMPARE(zh.size(), en.size());
            QVERIFY(!en.contains(QString()) && !zh.contains(QString()));
        }
    }

    // Rows address entries by position, not by text, because a text can repeat: "Not used" sits at
    // positions 0 and 6 of the relay list. DayOfMonth is offset by one, so position 0 shows day 1
    // and position 30 shows day 31. FullSender and FullSenderOilPress differ at position 6 only in
    // Chinese.
    void entries_data() {
        QTest::addColumn<Vocabulary>("vocabulary");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        using V = Vocabulary;
        QTest::newRow("relay 0 Not used") << V::RelayOutputFunction << 19 << 0 << "Not used"
                                          << "未使用";
        QTest::newRow("relay 6 Not used again") << V::RelayOutputFunction << 19 << 6 << "Not used"
                                                << "未使用";
        QTest::newRow("relay 18") << V::RelayOutputFunction << 19 << 18 << "Stop Mode Disconnect"
                                  << "停机模式断开输出";
        QTest::newRow("input 7 60HZ") << V::DigitalInputFunction << 17 << 7 << "60HZ"
                                      << "60HZ有效";
        QTest::newRow("input 16") << V::DigitalInputFunction << 17 << 16 << "Low oil level input"
                                  << "机油油位低报警输入";
        QTest::newRow("fuel sender 3 MTB") << V::FuelSender << 6 << 3 << "MTB"
                                           << "MTB";
        QTest::newRow("fuel sender 5 Reserved") << V::FuelSender << 6 << 5 << "Reserved"
                                                << "保留";
        QTest::newRow("sender 6 DATCON") << V::FullSender << 10 << 6 << "DATCON"
                                         << "DATCON";
        QTest::newRow("oil sender 6 DATCON(10Bar)") << V::FullSenderOilPress << 10 << 6 << "DATCON"
                                                    << "DATCON(10Bar电阻型)";
        QTest::newRow("AC system 2") << V::AcSystem << 4 << 2 << "Single phase,2 wire"
                                     << "单相2线";
        QTest::newRow("module language 1") << V::ModuleLanguage << 5 << 1 << "Chinese"
                                           << "简体中文";
        QTest::newRow("weekday 0 Sunday") << V::Weekday << 7 << 0 << "Sunday"
                                          << "星期日";
        QTest::newRow("day position 0 is 1") << V::DayOfMonth << 31 << 0 << "1"
                                             << "1号";
        QTest::newRow("day position 30 is 31") << V::DayOfMonth << 31 << 30 << "31"
                                               << "31号";
        QTest::newRow("hour 23") << V::Hour << 24 << 23 << "23"
                                 << "23时";
        QTest::newRow("minute 0") << V::Minute << 60 << 0 << "0"
                                  << "0分";
        QTest::newRow("minute 59") << V::Minute << 60 << 59 << "59"
                                   << "59分";
        QTest::newRow("sensor mode 3") << V::SensorInputMode << 4 << 3 << "Fuel Level Sensor"
                                       << "液位传感器";
    }
    void entries() {
        QFETCH(Vocabulary, vocabulary);
        QFETCH(int, size);
        QFETCH(int, position);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        // The size check comes first, so a list that has shrunk fails here instead of tripping
        // QList::at's range assertion on the next line.
        QCOMPARE(vocabularySize(vocabulary), size);
        QCOMPARE(trv::editing::vocabulary(vocabulary, Language::English).at(position), english);
        QCOMPARE(trv::editing::vocabulary(vocabulary, Language::Chinese).at(position), chinese);
    }

    // Fill_Option_Lists returns 30 filled lists in fill order, starting with the AC system combo
    // and ending with a day combo. English and Chinese must agree control by control and in entry
    // count, and every starting selection must be a valid index into its entries.
    void fillOptionLists() {
        const auto en = Fill_Option_Lists(Language::English);
        const auto zh = Fill_Option_Lists(Language::Chinese);
        QCOMPARE(en.size(), size_t(30));
        QCOMPARE(en.front().control, "Edit_Misc_ACsys_Combo");
        QCOMPARE(en.back().control, "Edit_Day_Combo_3");
        QHash<QString, int> selected;
        for (size_t i = 0; i < en.size(); ++i) {
            QCOMPARE(zh[i].control, en[i].control);
            QCOMPARE(zh[i].entries.size(), en[i].entries.size());
            QVERIFY(en[i].selected >= 0 && en[i].selected < en[i].entries.size());
            selected.insert(en[i].control, en[i].selected);
        }
        const QHash<QString, int> expected{
            {"CmbModuleLanguage", 1}, {"Edit_TemIn_Combo", 8},  {"Combo2_0", 1},
            {"Edit_FulIn_Combo", 3},  {"Edit_DIn_Combo_0", 1},  {"Edit_DIn_Combo_1", 2},
            {"Edit_DIn_Combo_2", 10}, {"Edit_DIn_Combo_3", 11}, {"Edit_DIn_Combo_4", 3},
            {"Edit_Out_Combo_0", 15}, {"Edit_Out_Combo_1", 2},  {"Edit_Out_Combo_2", 3},
            {"Edit_Out_Combo_3", 5},  {"Combo1_4", 0},          {"Edit_Day_Combo_1", 0},
        };
        // A control that is missing from the fill gives -99 here rather than 0, so a missing
        // control never passes as a list that starts at position 0.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(selected.value(it.key(), -99), it.value());
        // Right after start-up the programmable sensor shows the full list with "MTC".
        for (const FilledList &f : en)
            if (f.control == "Edit_SenIn_Combo") {
                // Ten entries is the full sender list. The 6-entry fuel list that sensor mode 3
                // chooses is therefore not the starting list.
                QCOMPARE(f.entries.size(), 10);
                QCOMPARE(f.entries.at(f.selected), "MTC");
            }
        // Digital input functions are filled input by input, each with its polarity list.
        QStringList order;
        for (const FilledList &f : en)
            order << f.control;
        // Each polarity combo Combo1_n must follow directly after its function combo
        // Edit_DIn_Combo_n and before the next input's function combo. Only input 0 is checked for
        // this order.
        QCOMPARE(order.indexOf("Combo1_0"), order.indexOf("Edit_DIn_Combo_0") + 1);
        QCOMPARE(order.indexOf("Edit_DIn_Combo_1"), order.indexOf("Combo1_0") + 1);
    }

    // Modes 0 to 2 choose a 10-entry sender list that starts at position 8. Mode 3 (fuel level)
    // chooses the 6-entry fuel list, which starts at 3. Only mode 2 picks the oil-pressure
    // variant, whose Chinese entry at position 6 differs.
    void sensorModeChoosesSenderList_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("chinese6");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("selected");
        QTest::newRow("0 digital input") << 0 << "DATCON" << 10 << 8;
        QTest::newRow("1 temperature") << 1 << "DATCON" << 10 << 8;
        QTest::newRow("2 oil pressure") << 2 << "DATCON(10Bar电阻型)" << 10 << 8;
        QTest::newRow("3 fuel level") << 3 << "Reserved" << 6 << 3;
    }
    void sensorModeChoosesSenderList() {
        QFETCH(int, mode);
        QFETCH(QString, chinese6);
        QFETCH(int, size);
        QFETCH(int, selected);
        const SensorSenderList list = sensorSenderList(mode);
        QCOMPARE(vocabularySize(list.vocabulary), size);
        QCOMPARE(list.selected, selected);
        // A 6-entry list has no position 6, so the chinese6 column is only checked for 10-entry
        // lists and goes unused in the fuel row.
        if (size == 10)
            QCOMPARE(vocabulary(list.vocabulary, Language::Chinese).at(6), chinese6);
    }

    // Each slider's raw value is scaled by its caption entry. Some sliders show tenths (80 ->
    // 8.0V, 475 -> 47.5Hz, 20 -> 2.0s) and others show whole units (264 -> 264V, 4200 ->
    // 4200r/min). Spacing before the unit differs between sliders (14.0 Hz vs 68.0Hz), so whole
    // strings are compared. A slider can also show a bare number (HScroll3_23) or nothing at all
    // (HScroll3_31).
    void captions_data() {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Bat_LV_HScroll 80") << "Bat_LV_HScroll" << 80 << "8.0V";
        QTest::newRow("Gens_OF_HScroll 680") << "Gens_OF_HScroll" << 680 << "68.0Hz";
        QTest::newRow("Gen_FDis 140") << "Gen_FDis" << 140 << "14.0 Hz";
        QTest::newRow("Gen_MagDis 360") << "Gen_MagDis" << 360 << "360 r/min";
        QTest::newRow("Gen_OS_Hscroll 4200") << "Gen_OS_Hscroll" << 4200 << "4200r/min";
        QTest::newRow("Analog_Timers_HScroll_0 20") << "Analog_Timers_HScroll_0" << 20 << "2.0s";
        QTest::newRow("HScroll3_0 9999") << "HScroll3_0" << 9999 << "9999min";
        QTest::newRow("Gens_LF_HScroll 475") << "Gens_LF_HScroll" << 475 << "47.5Hz";
        QTest::newRow("Load_Timers_HScroll_9 0") << "Load_Timers_HScroll_9" << 0 << "0.0s";
        QTest::newRow("Gens_OV_HScroll 264") << "Gens_OV_HScroll" << 264 << "264V";
        QTest::newRow("Gen_OPDis 200") << "Gen_OPDis" << 200 << "200KPa";
        QTest::newRow("Soft_Addr_HScroll_0 17") << "Soft_Addr_HScroll_0" << 17 << "17";
        QTest::newRow("HScroll3_26 idle gain 150") << "HScroll3_26" << 150 << "150r/min";
        QTest::newRow("HScroll3_23 P gain bare") << "HScroll3_23" << 1100 << "1100";
        QTest::newRow("HScroll3_41 60 Hz over-frequency") << "HScroll3_41" << 680 << "68.0Hz";
        QTest::newRow("HScroll3_43 60 Hz over-voltage") << "HScroll3_43" << 264 << "264V";
        QTest::newRow("HScroll3_31 has no caption") << "HScroll3_31" << 5 << "";
    }
    void captions() {
        QFETCH(QString, slider);
        QFETCH(int, value);
        QFETCH(QString, caption);
        QCOMPARE(captionFor(slider, value), caption);
    }

    // Pairs slider e with slider 30 - e: e = 1 checks HScroll3_29 against HScroll3_1, and e = 14
    // checks HScroll3_16 against HScroll3_14. A null pointer from sliderCaption means the slider
    // has no caption entry, so both pointers are verified before they are dereferenced.
    void twinSlidersShareTheirUnits() {
        // HScroll3 16..29 mirror 14..1 on the 60HZ page.
        for (int e = 1; e <= 14; ++e) {
            const auto *speed = sliderCaption(QStringLiteral("HScroll3_%1").arg(e));
            const auto *twin = sliderCaption(QStringLiteral("HScroll3_%1").arg(30 - e));
            QVERIFY(speed && twin);
            QCOMPARE(QString(twin->unit), QString(speed->unit));
            QCOMPARE(twin->display, speed->display);
        }
    }

    // Leaving a number box keeps the leading number and clamps it into min..max. Letters or empty
    // text give the minimum, and 12 with maximum 10 gives 10. Blanks inside are dropped (' 1 2' ->
    // 12), trailing text is cut (7kg -> 7), an exponent is expanded (1e2 -> 100), and an in-range
    // fraction stays as typed (3.5).
    void numberBoxLeave_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("left");
        QTest::newRow("start attempts letters") << "abc" << 1 << 10 << "1";
        QTest::newRow("start attempts 3.5") << "3.5" << 1 << 10 << "3.5";
        QTest::newRow("start attempts 12") << "12" << 1 << 10 << "10";
        QTest::newRow("poles 33") << "33" << 2 << 32 << "32";
        QTest::newRow("poles 1") << "1" << 2 << 32 << "2";
        QTest::newRow("poles 5") << "5" << 2 << 32 << "5";
        QTest::newRow("blanks ignored 1 2") << " 1 2" << 1 << 300 << "12";
        QTest::newRow("trailing text 7kg") << "7kg" << 1 << 300 << "7";
        QTest::newRow("exponent 1e2") << "1e2" << 1 << 300 << "100";
        QTest::newRow("address 300") << "300" << 1 << 254 << "254";
        QTest::newRow("empty") << "" << 1 << 10 << "1";
    }
    void numberBoxLeave() {
        QFETCH(QString, typed);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, left);
        QCOMPARE(clampNumberText(typed, min, max), left);
    }

    // leadingNumber keeps the sign, drops leading zeros, stops at an exponent marker with no
    // digits after it (1e -> 1), and gives 0 when the text does not start with a number.
    // wholeNumber refuses trailing text but accepts surrounding blanks. roundHalfEven sends .5 to
    // the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
    void leadingNumbers() {
        QCOMPARE(leadingNumber(u"-0001"), -1.0);
        QCOMPARE(leadingNumber(u"00264"), 264.0);
        QCOMPARE(leadingNumber(u"1e"), 1.0);
        QCOMPARE(leadingNumber(u"x12"), 0.0);
        QCOMPARE(normaliseNumberText(u"abc"), "0");
        QVERIFY(!wholeNumber(u"12abc"));
        QCOMPARE(wholeNumber(u" 12 "), std::optional<double>(12));
        QCOMPARE(roundHalfEven(2.5), 2.0);
        QCOMPARE(roundHalfEven(3.5), 4.0);
    }

    // One reader, three rule sets: what a number box or a file field, a resistance box and
    // a calibration reading or target each take as the number at the start of a text.
    void leadingNumberOfEachCaller_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("typed");      // number boxes, configuration files
        QTest::addColumn<double>("resistance"); // a curve editor's resistance boxes
        QTest::addColumn<double>("reading");    // calibration readings and targets
        QTest::newRow("12") << "12" << 12.0 << 12.0 << 12.0;
        QTest::newRow("3.5x") << "3.5x" << 3.5 << 3.5 << 3.5;
        QTest::newRow(".5") << ".5" << 0.5 << 0.5 << 0.5;
        QTest::newRow("5.") << "5." << 5.0 << 5.0 << 5.0;
        QTest::newRow(".") << "." << 0.0 << 0.0 << 0.0;
        QTest::newRow("1.2.3") << "1.2.3" << 1.2 << 1.2 << 1.2;
        QTest::newRow("empty") << "" << 0.0 << 0.0 << 0.0;
        QTest::newRow("abc") << "abc" << 0.0 << 0.0 << 0.0;
        // Only the resistance reader stops at a leading blank, and only the calibration reader
        // skips a leading carriage return.
        QTest::newRow("blank before: ' 12'") << " 12" << 12.0 << 0.0 << 12.0;
        QTest::newRow("CR before: '\\r7'") << "\r7" << 0.0 << 0.0 << 7.0;
        // The typed reader drops a blank inside the number (12), while the other two end the
        // number there (1).
        QTest::newRow("blank inside: '1 2'") << "1 2" << 12.0 << 1.0 << 1.0;
        // The resistance reader takes no sign at all, so -5 and +.5 give 0. The calibration reader
        // takes a sign but refuses a blank between the sign and the digits.
        QTest::newRow("sign: -5") << "-5" << -5.0 << 0.0 << -5.0;
        QTest::newRow("sign: +.5") << "+.5" << 0.5 << 0.0 << 0.5;
        QTest::newRow("blank after the sign: '- 5'") << "- 5" << -5.0 << 0.0 << 0.0;
        QTest::newRow("sign alone") << "-" << 0.0 << 0.0 << 0.0;
        // Only the calibration reader takes a comma as the decimal separator. Only the typed
        // reader reads an exponent, marked by E or D.
        QTest::newRow("comma: 3,5") << "3,5" << 3.0 << 3.0 << 3.5;
        QTest::newRow("exponent: 1e3") << "1e3" << 1000.0 << 1.0 << 1.0;
        QTest::newRow("exponent: 2D2") << "2D2" << 200.0 << 2.0 << 2.0;
        // None of the three readers treats a digit outside ASCII as a digit.
        QTest::newRow("arabic-indic digit") << QString(QChar(0x0663)) << 0.0 << 0.0 << 0.0;
        QTest::newRow("00264") << "00264" << 264.0 << 264.0 << 264.0;
        // Beyond a double: a box clamps it to its maximum, a number box refuses it.
        QTest::newRow("400 digits") << QString(400, u'9') << 0.0 << qInf() << 0.0;
    }
    // QTEST compares each reader's result with the column of the same name, so one row checks all
    // three rule sets on the same text.
    void leadingNumberOfEachCaller() {
        QFETCH(QString, text);
        QTEST(leadingNumber(text), "typed");
        QTEST(sensors::resistanceValue(text), "resistance");
        QTEST(calibration::numberIn(text), "reading");
    }

    // startsWithNonFinite flags text whose leading number overflows a double (9E999, or '9 D 999'
    // with blanks around the D). It also flags inf or nan in any letter case, after optional
    // blanks and a sign. leadingNumber gives 0 for all of these. Underflow (1e-999) and a zero
    // mantissa with a huge exponent (0e999) are not flagged and read as 0.
    void nonFiniteNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("nonFinite");
        QTest::addColumn<double>("leading");
        QTest::newRow("9E999") << "9E999" << true << 0.0;
        QTest::newRow("-9e999") << "-9e999" << true << 0.0;
        QTest::newRow("9 D 999") << "9 D 999" << true << 0.0;
        QTest::newRow("inf") << "inf" << true << 0.0;
        QTest::newRow(" -Inf") << " -Inf" << true << 0.0;
        QTest::newRow("nan") << "nan" << true << 0.0;
        QTest::newRow("1e308") << "1e308" << false << 1e308;
        QTest::newRow("1e-999 is 0") << "1e-999" << false << 0.0;
        QTest::newRow("0e999 is 0") << "0e999" << false << 0.0;
        QTest::newRow("00264") << "00264" << false << 264.0;
        QTest::newRow("abc") << "abc" << false << 0.0;
    }
    void nonFiniteNumbers() {
        QFETCH(QString, text);
        QTEST(startsWithNonFinite(text), "nonFinite");
        QTEST(leadingNumber(text), "leading");
    }
};

// The macro builds a main() that runs the slots under a QCoreApplication. The .moc include
// supplies the meta-object code that Q_OBJECT needs for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestConfigEditing)
#include "tst_config_editing.moc"
