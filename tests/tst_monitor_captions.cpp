// Caption block -> input and output captions and the voltage-column layout.
#include "monitor/caption_display.h"
#include "register_reply.h"

#include <QTest>

using namespace trv::monitor;
using trv::Language;

namespace {

using Registers = QMap<int, int>;

// A good-length reply of the caption block (registers 52..132).
QByteArray captionReply(const Registers &regs) {
    // 81 registers from 52 cover 52 through 132 inclusive, the whole caption block.
    return trv::test::registerReply(52, 81, regs);
}

// Names come out in the column's own order; layouts sorts both lists before comparing, so only the
// set matters.
QStringList visibleItems(const VoltageColumn &column) {
    QStringList out;
    for (const auto &[name, visible] : column.visibility()) {
        if (visible)
            out << name;
    }
    return out;
}

// Captions are joined in the column's order (Change 0, Change 1, Test 0, Test 1), then the switch
// state is appended, giving strings such as "L-L L-L L-N L-N enabled".
QString captions(const VoltageColumn &column) {
    QStringList out;
    for (const auto &[name, caption] : column.captions())
        out << caption;
    return out.join(' ') + (column.switchEnabled() ? " enabled" : " disabled");
}

// The full generator set shown with three phases; at start only these and the switch are visible,
// with the mains items hidden.
const QStringList GensAll{"GENS_ULN_Label_0", "GENS_ULN_Label_1",  "GENS_ULN_Label_2", "Shape8_5",
                          "Shape8_6",         "Test_Lamp_Label_5", "Test_Lamp_Label_6"};
const QStringList MainsAll{"MAINS_ULN_Label_1", "MAINS_ULN_Label_2",  "Shape8_9",
                           "Shape8_10",         "Test_Lamp_Label_19", "Test_Lamp_Label_18"};
// The switch item is in every expected visible list, whatever the layout.
const QString Switch = "Change_LN_Command_1";

} // namespace

class TestMonitorCaptions : public QObject {
    Q_OBJECT
private slots:
    // Codes past each vocabulary (input 17, output 19, and 65535) give empty text in both
    // languages, and output 6 keeps a leading blank in Chinese only.
    void vocabularies_data() {
        QTest::addColumn<bool>("output");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("in 0") << false << 0 << "Not used"
                              << "未使用";
        QTest::newRow("in 7 60Hz") << false << 7 << "60Hz"
                                   << "60Hz有效";
        QTest::newRow("in 10") << false << 10 << "Remote start"
                               << "远端开机输入";
        QTest::newRow("in 16") << false << 16 << "Low oil level alarm"
                               << "机油油位低报警输入";
        QTest::newRow("in 17 empty") << false << 17 << ""
                                     << "";
        QTest::newRow("in 65535 empty") << false << 65535 << ""
                                        << "";
        QTest::newRow("out 0") << true << 0 << "Not used"
                               << "未使用";
        QTest::newRow("out 6 leading blank in zh") << true << 6 << "Not used"
                                                   << " 未使用";
        QTest::newRow("out 7") << true << 7 << "Open ATS"
                               << "分闸";
        QTest::newRow("out 15 Excite") << true << 15 << "Excite generator"
                                       << "阻气门输出";
        QTest::newRow("out 18") << true << 18 << "Stop Mode Disconnect"
                                << "停机模式断开输出";
        QTest::newRow("out 19 empty") << true << 19 << ""
                                      << "";
    }
    void vocabularies() {
        QFETCH(bool, output);
        QFETCH(int, code);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        // Both lookups take a 16-bit code and a language, so one local can hold either.
        auto caption = output ? outConfig : Display_InputConfig;
        QCOMPARE(caption(uint16_t(code), Language::English), english);
        QCOMPARE(caption(uint16_t(code), Language::Chinese), chinese);
    }

    // Register 105 holds 0x0101 and gives output code 1, "Common alarm", and 114 holds 0x0200 and
    // gives input code 0, "Not used". Register 107 holds 40, past the output codes, so Out_Label_4
    // is empty. Registers 111 and 53 sit between the caption addresses, and their values 3 and 4
    // show in no label.
    void captionsFromTheBlock() {
        // Outputs at 104..107, inputs at 110, 112, 114, 52, 54; only low bytes count.
        const Registers regs{{104, 15}, {105, 0x0101}, {106, 6}, {107, 40}, {110, 7}, {111, 3},
                             {112, 10}, {114, 0x0200}, {52, 16}, {53, 4},   {54, 2},  {132, 0}};
        VoltageColumn column;
        const LabelTexts en = Set_Display_Caption(captionReply(regs), Language::English, column);
        QStringList lines;
        for (const auto &[name, text] : en.items())
            lines << name + '=' + text;
        QCOMPARE(lines, (QStringList{"Out_Label_1=Excite generator", "Out_Label_2=Common alarm",
                                     "Out_Label_3=Not used", "Out_Label_4=", "Input_Label_1=60Hz",
                                     "Input_Label_2=Remote start", "Input_Label_3=Not used",
                                     "Input_Label_4=Low oil level alarm",
                                     "Input_Label_5=Low pressure input"}));
        // The same column is passed again; the second call only needs to show the Chinese texts
        // for the same codes.
        const LabelTexts zh = Set_Display_Caption(captionReply(regs), Language::Chinese, column);
        QCOMPARE(zh.value("Out_Label_3"), QString(" 未使用"));
        QCOMPARE(zh.value("Input_Label_1"), QString("60Hz有效"));

        // A short reply changes neither captions nor layout.
        column.applyAcSystem(2);
        // Cutting the reply to 100 bytes makes it shorter than the block, so the result is empty.
        // Register 132 would otherwise apply AC system 0 through its low byte, as layouts encodes
        // it.
        QVERIFY(Set_Display_Caption(captionReply({{132, 0}}).left(100), Language::English, column)
                    .isEmpty());
        // GensValue2 stays hidden as applyAcSystem(2) left it, which shows the short reply never
        // reached the layout.
        QVERIFY(!column.isVisible(VoltageColumn::GensValue2));
    }

    // Layouts applied one after the other (AC system codes; -1 = page entry with the
    // editor at "3 phase,3 wire", -2 = page entry with another AC system, 10 = a click
    // on Change_LN_Command_1).
    void layouts_data() {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QString>("captions"); // Change 0, 1, Test 0, 1, switch state
        // With no step applied, the mains items are hidden and the switch starts enabled.
        QTest::newRow("at start") << QList<int>{} << GensAll + QStringList{Switch}
                                  << "L-L L-L L-N L-N enabled";
        QTest::newRow("0: 3 phase 4 wire")
            << QList<int>{0} << GensAll + MainsAll + QStringList{Switch}
            << "L-L L-L L-N L-N enabled";
        QTest::newRow("1: 2 phase 3 wire")
            << QList<int>{1} << QStringList{"GENS_ULN_Label_0",   "GENS_ULN_Label_1",
                                            "Shape8_5",           "Test_Lamp_Label_5",
                                            "MAINS_ULN_Label_1",  "Shape8_9",
                                            "Test_Lamp_Label_19", Switch}
            << "L-L L-L L-N L-N enabled";
        // Single phase keeps only the first generator label beside the switch, and it disables the
        // switch.
        QTest::newRow("2: single phase") << QList<int>{2} << QStringList{"GENS_ULN_Label_0", Switch}
                                         << "L-L L-L L-N L-N disabled";
        // Three phase three wire turns every heading to L-L and disables the switch.
        QTest::newRow("3: 3 phase 3 wire")
            << QList<int>{3} << GensAll + MainsAll + QStringList{Switch}
            << "L-L L-L L-L L-L disabled";
        // The hidden mains heading still reads "L-L", so phase 2 hides as well.
        QTest::newRow("3 then 1 hides phase 2")
            << QList<int>{3, 1} << QStringList{"GENS_ULN_Label_0", Switch}
            << "L-L L-L L-L L-L enabled";
        // Passing through 2 sets the headings back to L-N, so 1 then shows phase 2 again, unlike
        // the row before.
        QTest::newRow("3, 2, then 1 shows phase 2 again")
            << QList<int>{3, 2, 1} << QStringList{"GENS_ULN_Label_0",   "GENS_ULN_Label_1",
                                                  "Shape8_5",           "Test_Lamp_Label_5",
                                                  "MAINS_ULN_Label_1",  "Shape8_9",
                                                  "Test_Lamp_Label_19", Switch}
            << "L-L L-L L-N L-N enabled";
        // The visible switch toggles only element 1; phase 2 follows element 0.
        QTest::newRow("click then 1")
            << QList<int>{10, 1} << QStringList{"GENS_ULN_Label_0",   "GENS_ULN_Label_1",
                                                "Shape8_5",           "Test_Lamp_Label_5",
                                                "MAINS_ULN_Label_1",  "Shape8_9",
                                                "Test_Lamp_Label_19", Switch}
            << "L-L L-N L-N L-L enabled";
        // Row 0 alone ends enabled, so the disabled switch here is the state left by 2.
        QTest::newRow("2 then 0 keeps the switch disabled")
            << QList<int>{2, 0} << GensAll + MainsAll + QStringList{Switch}
            << "L-L L-L L-N L-N disabled";
        // Code 4 matches no layout, so the state from 2 stands unchanged.
        QTest::newRow("unknown code 4 changes nothing")
            << QList<int>{2, 4} << QStringList{"GENS_ULN_Label_0", Switch}
            << "L-L L-L L-N L-N disabled";
        // Page entry at AC system 3 gives the same result as code 3 read from the block.
        QTest::newRow("page entry at 3 phase 3 wire")
            << QList<int>{2, -1} << GensAll + MainsAll + QStringList{Switch}
            << "L-L L-L L-L L-L disabled";
        // Page entry at another AC system keeps the single-phase items from 2 but enables the
        // switch.
        QTest::newRow("page entry at another system enables")
            << QList<int>{2, -2} << QStringList{"GENS_ULN_Label_0", Switch}
            << "L-L L-L L-N L-N enabled";
    }
    // Every row starts from a fresh column and applies its steps in order, so a later result
    // depends on the state left by the earlier steps.
    void layouts() {
        QFETCH(QList<int>, steps);
        QFETCH(QStringList, visible);
        QFETCH(QString, captions);
        VoltageColumn column;
        for (int step : steps) {
            // The values -1, -2 and 10 select the non-block actions. Any other step is sent as
            // register 132, with the code in the low byte and 0x07 in the high byte.
            if (step == -1)
                column.applyPageEntry(3);
            else if (step == -2)
                column.applyPageEntry(0);
            else if (step == 10)
                column.Change_LN_Command_Click(1);
            else
                Set_Display_Caption(captionReply({{132, 0x0700 | step}}), Language::English, column);
        }
        // Both lists are sorted before comparing, because the expected rows are not written in the
        // column's order.
        QStringList actual = visibleItems(column);
        actual.sort();
        visible.sort();
        QCOMPARE(actual, visible);
        // The global scope is needed, because the QString named captions fetched above hides the
        // helper.
        QCOMPARE(::captions(column), captions);
    }
};

QTEST_GUILESS_MAIN(TestMonitorCaptions)
#include "tst_monitor_captions.moc"
