/*
 * Tests ConfigModel, which holds the form's items by control name, loads them from a binary
 * configuration image with EditConfig_Value, and turns them back into register writes with encode.
 * Helpers build images word by word at imageOffset positions and flatten encode's runs of
 * consecutive registers into a parameter-to-value map. Most tests start from a model with the
 * defaults applied, change items with setValue or setText, load an image, and then compare item
 * values, emitted signals and encoded registers. The cases cover refused raw values, coded items
 * spread over several controls, address coupling, and text trimming and length rules.
 */
#include "config/config_image.h"
#include "config/config_model.h"
#include "config/parameter_table.h"
#include "editing/option_lists.h"
#include "editing/value_display.h"

#include <QSignalSpy>
#include <QTest>

using namespace trv;

// The text trv572ctl shows.
QString english(const Failure &failure) {
    // Failure texts are searched for the control name they report, and they are printed when an
    // assertion fails.
    return failure.text(Language::English);
}

namespace {

// Starts from emptyConfigImage, so every parameter that is not listed keeps its empty value
// (allZeroImage shows what that decodes to). Each value is written as a 16-bit word at its
// parameter's offset, and a parameter listed twice keeps the last value.
QByteArray imageWith(std::initializer_list<std::pair<int, int>> values) {
    QByteArray image = emptyConfigImage();
    for (auto [parameter, value] : values)
        setImageWord(image, imageOffset(parameter), uint16_t(value));
    return image;
}

// Register values of a write, flattened: parameter -> value.
QMap<int, int> written(ConfigModel &model) {
    // If encode fails, the map stays empty, and operator[] then reads every parameter as 0.
    QMap<int, int> out;
    const auto items = model.encode();
    if (!items)
        return out;
    // Each item is a run of registers starting at item.parameter, so value k lands at parameter +
    // k.
    for (const auto &item : *items)
        for (int k = 0; k < item.values.size(); ++k)
            out.insert(item.parameter + k, item.values[k]);
    return out;
}

// Stand_Value runs on construction, so each test starts from the defaults rather than the bare
// constructor's state.
struct Fresh {
    ConfigModel model;
    explicit Fresh(Language lang = Language::English) : model(lang) { model.Stand_Value(); }
};

} // namespace

class TestConfigModel : public QObject {
    Q_OBJECT
private slots:
    // Each parameter row's stored offset must equal imageOffset of its number, which keeps the
    // table and the image layout in step. A list control's maximum is one less than its vocabulary
    // size, and its value here is the bare constructor's state, which must match
    // Fill_Option_Lists' selection. No list tied to a parameter row may have a fill flagged
    // analogueInputs.
    void tableMatchesControls() {
        // Every list row holds exactly the positions of its vocabulary, and starts
        // where Fill_Option_Lists selects; every slider has a value caption.
        ConfigModel model;
        for (const ParameterRow &r : parameterTable()) {
            QVERIFY2(r.offset == imageOffset(r.number), qPrintable(QString::number(r.number)));
            for (const QString &c : controlsOf(r)) {
                if (model.kind(c) == ConfigModel::ItemKind::List) {
                    const auto *fill = editing::optionListFill(c);
                    QVERIFY2(fill, qPrintable(c));
                    QCOMPARE(model.maximum(c) + 1, editing::vocabularySize(fill->vocabulary));
                    QCOMPARE(model.value(c), fill->selected);
                    QVERIFY(!fill->analogueInputs);
                }
                if (model.kind(c) == ConfigModel::ItemKind::Slider)
                    QVERIFY2(editing::sliderCaption(c), qPrintable(c));
            }
        }
    }

    // A default model must encode in both languages, writing exactly WrittenRegisterCount
    // registers in rising parameter order with the reserved ones left out.
    void writeAfterStartUp_data() {
        QTest::addColumn<Language>("lang");
        QTest::newRow("English") << Language::English;
        QTest::newRow("Chinese") << Language::Chinese;
    }
    void writeAfterStartUp() {
        QFETCH(Language, lang);
        Fresh f(lang);
        const auto items = f.model.encode();
        QVERIFY(items);
        QList<int> order;
        QList<int> values;
        for (const auto &item : *items)
            for (int k = 0; k < item.values.size(); ++k)
                order << item.parameter + k, values << item.values[k];
        QCOMPARE(order.size(), WrittenRegisterCount);
        // 11, 20, 3, 20 for parameters 0..3, then parameter 5 (4 is reserved).
        QCOMPARE(order.mid(0, 5), (QList<int>{0, 1, 2, 3, 5}));
        QCOMPARE(values.mid(0, 5), (QList<int>{11, 20, 3, 20, 0}));
        QVERIFY(std::is_sorted(order.begin(), order.end()));
        for (int reserved : {4, 29, 30, 31, 73, 84, 98, 100, 105})
            QVERIFY(!order.contains(reserved));
        const QMap<int, int> w = written(f.model);
        // Parameter 99 is the module type (see codedItemsBothWays), 74 the crank-disconnect code,
        // 71 the address setting, 21 the pole number, 65 the day of month, and 162 the description
        // length.
        QCOMPARE(w[99], 21);
        QCOMPARE(w[74], 2);
        QCOMPARE(w[71], 1);
        QCOMPARE(w[21], 4);
        QCOMPARE(w[65], 1);
        QCOMPARE(w[162], 0);
        for (int p = 108; p <= 161; ++p)
            if (p != 118 && p != 129 && p != 140 && p != 151)
                QCOMPARE(w[p], 8224); // empty telephone numbers: two spaces a register
        // The description registers hold spaces in English but zeros in Chinese. textItems shows
        // that the two languages store description text differently.
        for (int p = 163; p <= 181; ++p)
            QCOMPARE(w[p], lang == Language::Chinese ? 0 : 8224);
        QCOMPARE(w[514], 360);
        QCOMPARE(w[520], 680);
    }

    // Each row of the all-zero image is judged on its own. Zero is taken wherever it is in range,
    // and elsewhere the item keeps what it held. Address 0 lies outside 1..254, so the request
    // address set above stays 7. A pole number of 0 is shown as 4, and zero registers clear
    // Check5_0 and the telephone text.
    void allZeroImage() {
        Fresh f;
        ConfigModel &m = f.model;
        m.setValue(u"Soft_Addr_HScroll_0", 7);
        m.setValue(u"Check5_0", 1);
        m.setText(u"Text1_0", "0123");
        QVERIFY(m.EditConfig_Value(emptyConfigImage()));
        QCOMPARE(m.value(u"Edit_DIn_Combo_0"), 0);
        QCOMPARE(m.value(u"Edit_Out_Combo_2"), 0);
        QCOMPARE(m.value(u"Edit_Day_Combo_1"), -1); // no day selected, written back as 0
        QCOMPARE(m.value(u"HScroll3_15"), 0);
        QCOMPARE(m.value(u"Gens_OV_HScroll"), 264); // minimum 30: refused
        QCOMPARE(m.value(u"Bat_LV_HScroll"), 80);
        QCOMPARE(m.value(u"HScroll3_23"), 1100);
        QCOMPARE(m.text(u"StartNum_Text"), "0");
        QCOMPARE(m.text(u"Magnetic_pickup"), "0");
        QCOMPARE(m.text(u"Generator"), "4");
        QCOMPARE(m.value(u"Option4_1"), 1);       // "Start monthly"
        QCOMPARE(m.value(u"Option1"), 1);         // "Stop mode"
        QCOMPARE(m.value(u"Module_Option_1"), 1); // "AMF Module"
        QCOMPARE(m.requestAddress(), 7);
        QCOMPARE(m.value(u"Check5_0"), 0);
        QCOMPARE(m.value(u"hide_Check_0"), 0); // code 0: "Magnetic pickup" alone
        QCOMPARE(m.value(u"hide_Check_1"), 1);
        QCOMPARE(m.value(u"hide_Check_2"), 0);
        QCOMPARE(m.text(u"Text1_0"), QString());
        QCOMPARE(written(m)[65], 0);
    }

    // Each row puts one out-of-range raw value next to four in-range rows. The refused item must
    // keep both its value and its text. In the 0x3231 word for register 108, the low byte is the
    // first character, so Text1_0 must read "12".
    void refusedValuesLeaveTheItem_data() {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("item");
        QTest::newRow("23 = 700 above 620") << 23 << 700 << "Gens_OV_HScroll";
        QTest::newRow("40 = 100 below 120") << 40 << 100 << "Bat_OV_HScroll";
        QTest::newRow("0 = 17 no such input function") << 0 << 17 << "Edit_DIn_Combo_3";
        QTest::newRow("52 = 19 no such output function") << 52 << 19 << "Edit_Out_Combo_0";
        QTest::newRow("65 = 32 no such day") << 65 << 32 << "Edit_Day_Combo_1";
        QTest::newRow("37 = 3 flag above 2") << 37 << 3 << "hide_Check_4";
        QTest::newRow("21 = 33 poles above 32") << 21 << 33 << "Generator";
        QTest::newRow("21 = 1 poles below 2") << 21 << 1 << "Generator";
        QTest::newRow("71 = 255 address") << 71 << 255 << "Soft_Addr_HScroll_0";
        QTest::newRow("74 = 6 crank code") << 74 << 6 << "hide_Check_0";
        QTest::newRow("64 = 3 start type") << 64 << 3 << "Option4_1";
        QTest::newRow("70 = 3 power-on mode") << 70 << 3 << "Option1";
        QTest::newRow("520 = 751 60 Hz over-frequency") << 520 << 751 << "HScroll3_41";
    }
    void refusedValuesLeaveTheItem() {
        QFETCH(int, parameter);
        QFETCH(int, raw);
        QFETCH(QString, item);
        Fresh f;
        const int before = f.model.value(item);
        const QString beforeText = f.model.text(item);
        // The rows around the refused one are still applied.
        QVERIFY(f.model.EditConfig_Value(
            imageWith({{parameter, raw}, {1, 55}, {79, 1234}, {519, 470}, {108, 0x3231}})));
        QCOMPARE(f.model.value(item), before);
        QCOMPARE(f.model.text(item), beforeText);
        QCOMPARE(f.model.value(u"Analog_Timers_HScroll_3"), 55);
        QCOMPARE(f.model.value(u"HScroll3_0"), 1234);
        QCOMPARE(f.model.value(u"HScroll3_40"), 470);
        QCOMPARE(f.model.text(u"Text1_0"), "12");
    }

    // A 410-byte buffer has the wrong size, so the load fails and no item changes or emits
    // itemChanged.
    void wrongImageSizeChangesNothing() {
        Fresh f;
        QSignalSpy spy(&f.model, &ConfigModel::itemChanged);
        QVERIFY(!f.model.EditConfig_Value(QByteArray(410, '\0')));
        QCOMPARE(spy.count(), 0);
    }

    // Each row loads one raw value, checks the controls it decodes into, then checks what encode
    // writes back for that parameter. Decoding can normalise: pole number 0 becomes 4. The module
    // type is chosen by bit 0 of the low byte, so 21 (bit set) gives Auto Start and 0x0100 (low
    // byte 0) gives AMF. Both module rows encode as 21.
    void codedItemsBothWays_data() {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<int>("raw");
        QTest::addColumn<QStringList>("items"); // item=value or item="text"
        QTest::addColumn<int>("encoded");
        QTest::newRow("poles 0 -> 4") << 21 << 0 << QStringList{"Generator=\"4\""} << 4;
        QTest::newRow("poles 5 (odd) stays") << 21 << 5 << QStringList{"Generator=\"5\""} << 5;
        QTest::newRow("start type 0 monthly")
            << 64 << 0 << QStringList{"Option4_1=1", "Option4_0=0", "Option4_2=0"} << 0;
        QTest::newRow("start type 1 weekly")
            << 64 << 1 << QStringList{"Option4_0=1", "Option4_1=0", "Option4_2=0"} << 1;
        QTest::newRow("start type 2 daily")
            << 64 << 2 << QStringList{"Option4_2=1", "Option4_0=0", "Option4_1=0"} << 2;
        QTest::newRow("day 31 is position 30")
            << 65 << 31 << QStringList{"Edit_Day_Combo_1=30"} << 31;
        QTest::newRow("day 1 is position 0") << 65 << 1 << QStringList{"Edit_Day_Combo_1=0"} << 1;
        QTest::newRow("power on 1 manual")
            << 70 << 1 << QStringList{"Option2=1", "Option1=0", "Option3=0"} << 1;
        QTest::newRow("power on 2 auto")
            << 70 << 2 << QStringList{"Option3=1", "Option1=0", "Option2=0"} << 2;
        QTest::newRow("module type 21 -> Auto Start")
            << 99 << 21 << QStringList{"Module_Option_0=1", "Module_Option_1=0"} << 21;
        QTest::newRow("module type 0x0100 -> AMF (low byte bit 0)")
            << 99 << 0x0100 << QStringList{"Module_Option_1=1", "Module_Option_0=0"} << 21;
        // rows[code] gives the states of hide_Check_0, _1 and _2 in the same frequency, pickup,
        // oil order as CrankDisconnectCodes.
        for (int code = 0; code <= 5; ++code) {
            static const char *rows[] = {"010", "100", "110", "011", "101", "111"};
            QStringList items;
            for (int b = 0; b < 3; ++b)
                items << QStringLiteral("hide_Check_%1=%2").arg(b).arg(rows[code][b]);
            QTest::addRow("crank code %d", code) << 74 << code << items << code;
        }
        // Parameter 8 is a number box, so its raw value appears as text. Flag 106 may hold 2, the
        // grey state, and it is written back unchanged.
        QTest::newRow("number box 11 taken as text")
            << 8 << 11 << QStringList{"StartNum_Text=\"11\""} << 11;
        QTest::newRow("flag 2 kept grey") << 106 << 2 << QStringList{"hide_Check_3=2"} << 2;
    }
    void codedItemsBothWays() {
        QFETCH(int, parameter);
        QFETCH(int, raw);
        QFETCH(QStringList, items);
        QFETCH(int, encoded);
        Fresh f;
        // Start from a different state so the decode has to change it.
        f.model.setValue(u"Option4_2", 1);
        f.model.setValue(u"Option3", 1);
        f.model.setValue(u"Module_Option_0", 1);
        QVERIFY(f.model.EditConfig_Value(imageWith({{parameter, raw}})));
        // A wanted value in double quotes is compared with text() after the quotes are stripped.
        // Anything else is compared with value() as an integer.
        for (const QString &expect : items) {
            const QString name = expect.section('=', 0, 0), want = expect.section('=', 1);
            if (want.startsWith('"'))
                QCOMPARE(f.model.text(name), want.mid(1, want.size() - 2));
            else
                QCOMPARE(f.model.value(name), want.toInt());
        }
        QCOMPARE(written(f.model)[parameter], encoded);
    }

    // After defaults the request address is 1. Parameter 71 is written from Soft_Addr_HScroll_1,
    // so moving that slider alone changes the written setting but not the address used for
    // requests.
    void addressCoupling() {
        Fresh f;
        QSignalSpy address(&f.model, &ConfigModel::requestAddressChanged);
        // Moving only the setting slider leaves the request address alone.
        QVERIFY(f.model.setValue(u"Soft_Addr_HScroll_1", 17));
        QCOMPARE(f.model.requestAddress(), 1);
        QCOMPARE(address.count(), 0);
        QCOMPARE(written(f.model)[71], 17);
        // A decoded address moves the current slider, copies it to the setting
        // and becomes the address of every later request.
        QVERIFY(f.model.EditConfig_Value(imageWith({{71, 5}})));
        QCOMPARE(f.model.value(u"Soft_Addr_HScroll_0"), 5);
        QCOMPARE(f.model.value(u"Soft_Addr_HScroll_1"), 5);
        QCOMPARE(f.model.requestAddress(), 5);
        QCOMPARE(address.count(), 1);
        QCOMPARE(address.at(0).at(0).toInt(), 5);
        QCOMPARE(written(f.model)[71], 5);
        // Direct edits of Soft_Addr_HScroll_0 are limited to 1..254. An accepted edit also copies
        // into Soft_Addr_HScroll_1 and changes the request address.
        QVERIFY(!f.model.setValue(u"Soft_Addr_HScroll_0", 0));
        QVERIFY(!f.model.setValue(u"Soft_Addr_HScroll_0", 255));
        QVERIFY(f.model.setValue(u"Soft_Addr_HScroll_0", 254));
        QCOMPARE(f.model.value(u"Soft_Addr_HScroll_1"), 254);
        QCOMPARE(f.model.requestAddress(), 254);
    }

    // Every combination of the three conditions: six have a code, the two without
    // frequency or pickup have none (encoding then refuses rather than send another's).
    void crankDisconnectCodeOfEachCombination_data() {
        QTest::addColumn<QString>("conditions"); // frequency, pickup, oil
        QTest::addColumn<int>("code");
        const QList<std::pair<const char *, int>> rows{
            {"010", 0}, {"100", 1}, {"110", 2}, {"011", 3},
            {"101", 4}, {"111", 5}, {"000", -1}, {"001", -1}};
        // Each row is named by its condition string, one character per condition.
        for (const auto &[conditions, code] : rows)
            QTest::newRow(conditions) << QString(conditions) << code;
    }
    // For every code, CrankDisconnectCodes must give back the same three flags, so the mapping
    // from conditions to code and from code to conditions stays inverse. Each flag is formatted
    // with arg, so it must print as 0 or 1.
    void crankDisconnectCodeOfEachCombination() {
        QFETCH(QString, conditions);
        QFETCH(int, code);
        QCOMPARE(crankDisconnectCode(conditions[0] == '1', conditions[1] == '1',
                                     conditions[2] == '1'),
                 code);
        if (code >= 0) {
            const auto &back = CrankDisconnectCodes[size_t(code)];
            QCOMPARE(QStringLiteral("%1%2%3").arg(back[0]).arg(back[1]).arg(back[2]), conditions);
        }
    }

    // The defaults give code 2 (frequency and pickup). Clearing frequency leaves pickup alone,
    // code 0. Clearing pickup as well would leave no code, so that change is refused. Adding oil
    // gives pickup plus oil, code 3. Loading code 1 then shows frequency only.
    void crankDisconnectClicks() {
        Fresh f; // frequency and pickup checked
        ConfigModel &m = f.model;
        QVERIFY(m.setValue(u"hide_Check_0", 0));
        // Clearing the last of frequency and pickup is undone.
        QVERIFY(!m.setValue(u"hide_Check_1", 0));
        QCOMPARE(m.value(u"hide_Check_1"), 1);
        QCOMPARE(written(m)[74], 0);
        QVERIFY(!m.setValue(u"hide_Check_1", 2)); // no grey state for the code boxes
        QVERIFY(m.setValue(u"hide_Check_2", 1));
        QCOMPARE(written(m)[74], 3);
        // A stored combination is applied whatever the boxes showed: frequency only
        // while pickup only was shown.
        QVERIFY(m.setValue(u"hide_Check_2", 0));
        QVERIFY(m.EditConfig_Value(imageWith({{74, 1}})));
        QCOMPARE(m.value(u"hide_Check_0"), 1);
        QCOMPARE(m.value(u"hide_Check_1"), 0);
        QCOMPARE(m.value(u"hide_Check_2"), 0);
    }

    // Selecting daily clears monthly, and register 64 then holds 2. Clearing the selected button
    // is refused, because the group would then have no choice set.
    void optionButtonsStayExclusive() {
        Fresh f;
        QVERIFY(f.model.setValue(u"Option4_2", 1));
        QCOMPARE(f.model.value(u"Option4_1"), 0);
        QVERIFY(!f.model.setValue(u"Option4_2", 0)); // a button cannot clear itself
        QCOMPARE(f.model.value(u"Option4_2"), 1);
        QCOMPARE(written(f.model)[64], 2);
    }

    // itemChanged fires only on real changes. Re-applying the defaults emits nothing, and an
    // accepted edit emits once with the control's name. A refused value (621) emits nothing, and
    // restoring the defaults, which brings back 88, emits once.
    void signalsFollowChangesOnly() {
        Fresh f;
        QSignalSpy spy(&f.model, &ConfigModel::itemChanged);
        f.model.Stand_Value(); // nothing differs from the defaults
        QCOMPARE(spy.count(), 0);
        QVERIFY(f.model.setValue(u"Gens_LV_HScroll", 90));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), "Gens_LV_HScroll");
        QVERIFY(!f.model.setValue(u"Gens_LV_HScroll", 621));
        QCOMPARE(spy.count(), 1);
        f.model.Stand_Value();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(f.model.value(u"Gens_LV_HScroll"), 88);
    }

    void standValueLeavesItsOthersAlone() {
        // Defaults set their own rows only: the polarity lists, the scheduler and the
        // 60 Hz thresholds keep what they hold.
        Fresh f;
        f.model.setValue(u"Combo1_3", 1);
        f.model.setValue(u"HScroll3_0", 60);
        f.model.setValue(u"HScroll3_41", 600);
        f.model.setValue(u"HScroll3_23", 5);
        f.model.setValue(u"Soft_Addr_HScroll_0", 9);
        f.model.Stand_Value();
        QCOMPARE(f.model.value(u"Combo1_3"), 1);
        QCOMPARE(f.model.value(u"HScroll3_0"), 60);
        QCOMPARE(f.model.value(u"HScroll3_41"), 600);
        // HScroll3_23 is among the rows the defaults reset, unlike the other sliders set here. The
        // request address also returns to 1 after Soft_Addr_HScroll_0 was moved to 9.
        QCOMPARE(f.model.value(u"HScroll3_23"), 1100);
        QCOMPARE(f.model.requestAddress(), 1);
    }

    // A number box is only checked at encode. Surrounding blanks are allowed, and a fraction
    // rounds half to even (3.5 -> 4, 2.5 -> 2). Letters, trailing text, empty text, negatives and
    // values above 65535 fail the whole write with an error naming the box.
    void numberBoxesEncode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("raw"); // -1: the write fails
        QTest::newRow("\"3\"") << "3" << 3;
        QTest::newRow("\"3.5\" rounds to even 4") << "3.5" << 4;
        QTest::newRow("\"2.5\" rounds to even 2") << "2.5" << 2;
        QTest::newRow("\" 7 \"") << " 7 " << 7;
        QTest::newRow("\"abc\"") << "abc" << -1;
        QTest::newRow("\"12abc\"") << "12abc" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("\"-1\"") << "-1" << -1;
        QTest::newRow("\"65536\"") << "65536" << -1;
    }
    void numberBoxesEncode() {
        QFETCH(QString, text);
        QFETCH(int, raw);
        Fresh f;
        // Text1_2 holds padded text so the test can see that trimming happens only when the write
        // succeeds.
        QVERIFY(f.model.setText(u"Text1_2", "  0123  "));
        QVERIFY(f.model.setText(u"StartNum_Text", text));
        Failure error;
        const auto items = f.model.encode(&error);
        if (raw < 0) {
            QVERIFY(!items);
            QVERIFY2(english(error).contains("StartNum_Text"), qPrintable(english(error)));
            QCOMPARE(f.model.text(u"Text1_2"), "  0123  "); // nothing trimmed by a failed write
        } else {
            QVERIFY2(items, qPrintable(english(error)));
            QCOMPARE(written(f.model)[8], raw);
            QCOMPARE(f.model.text(u"Text1_2"), "0123");
        }
    }

    // Register 162 gets the length of the text as typed, 6 for ' ABC  '. The characters are packed
    // two to a register from the trimmed text, and an odd last character is padded with a space.
    // The held text is trimmed afterwards.
    void descriptionLengthBeforeTrimming() {
        Fresh f;
        QSignalSpy spy(&f.model, &ConfigModel::itemChanged);
        QVERIFY(f.model.setText(u"Text1_5", " ABC  "));
        const QMap<int, int> w = written(f.model);
        QCOMPARE(w[162], 6);
        QCOMPARE(w[163], 16961); // "AB"
        QCOMPARE(w[164], 8259);  // "C "
        QCOMPARE(f.model.text(u"Text1_5"), "ABC");
        QCOMPARE(spy.count(), 2); // the edit and the trim
    }

    // Telephone numbers are cut to 20 characters and descriptions to 38. In English each character
    // must fit one byte, so Latin-1 accents are stored but Chinese is refused. In Chinese the
    // description takes UTF-16 code units, while telephone numbers still need single bytes, so
    // full-width digits are refused.
    void textItems_data() {
        QTest::addColumn<Language>("lang");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("held");
        const QString long40 = QString(40, 'x');
        QTest::newRow("telephone cut to 20")
            << Language::English << "Text1_0"
            << "123456789012345678901234" << true << "12345678901234567890";
        QTest::newRow("description cut to 38")
            << Language::English << "Text1_5" << long40 << true << QString(38, 'x');
        QTest::newRow("Latin-1 accent stored") << Language::English << "Text1_5"
                                               << "Café" << true << "Café";
        QTest::newRow("Chinese refused as byte pairs") << Language::English << "Text1_5"
                                                       << "远程" << false << "";
        QTest::newRow("Chinese description as code units") << Language::Chinese << "Text1_5"
                                                           << "远程" << true << "远程";
        QTest::newRow("telephone stays byte pairs in Chinese") << Language::Chinese << "Text1_1"
                                                               << "１２３" << false << "";
    }
    void textItems() {
        QFETCH(Language, lang);
        QFETCH(QString, item);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, held);
        ConfigModel m(lang);
        QString hint;
        // A refused text leaves the item empty, and the hint must then contain the typed text's
        // first character. An accepted text leaves the hint empty.
        QCOMPARE(m.setText(item, typed, &hint), accepted);
        QCOMPARE(m.text(item), held);
        QCOMPARE(hint.isEmpty(), accepted);
        if (!accepted)
            QVERIFY2(hint.contains(typed.left(1)), qPrintable(hint));
        // What is held reads back unchanged after a write.
        const auto items = m.encode();
        QVERIFY(items);
        QByteArray image = emptyConfigImage();
        for (const auto &e : *items)
            for (int k = 0; k < e.values.size(); ++k)
                setImageWord(image, imageOffset(e.parameter + k), e.values[k]);
        ConfigModel back(lang);
        QVERIFY(back.EditConfig_Value(image));
        QCOMPARE(back.text(item), held);
    }
};

// The macro supplies main() without a GUI, and the .moc include provides the meta-object code for
// this .cpp-defined Q_OBJECT class.
QTEST_GUILESS_MAIN(TestConfigModel)
#include "tst_config_model.moc"
