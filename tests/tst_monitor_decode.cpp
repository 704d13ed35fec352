// Measurement block -> label texts: number formats, composite texts, the state
// line in both languages and the voltage switch.
#include "monitor/measurement_display.h"
#include "monitor/number_format.h"
#include "monitor/voltage_column.h"
#include "register_reply.h"

#include <QTest>

using namespace trv::monitor;
using trv::Language;

namespace {

using Registers = QMap<int, int>;

// A good-length reply of the measurement block (registers 0..51); CRC not needed here.
QByteArray measurementReply(const Registers &regs) {
    return trv::test::registerReply(0, 52, regs);
}

const QString Keep = QStringLiteral("<keeps its text>");

} // namespace

class TestMonitorDecode : public QObject {
    Q_OBJECT
private slots:
    void numberFormats_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tenths 499") << formatTenths(499) << "49.9";
        QTest::newRow("tenths 0") << formatTenths(0) << "0.0";
        QTest::newRow("tenths 5") << formatTenths(5) << "0.5";
        QTest::newRow("tenths 65535") << formatTenths(65535) << "6553.5";
        QTest::newRow("tenths comma locale") << formatTenths(243, ",") << "24,3";
        QTest::newRow("00 of 0") << formatTwoDigits(0) << "00";
        QTest::newRow("00 of 7") << formatTwoDigits(7) << "07";
        QTest::newRow("00 of 123 keeps all digits") << formatTwoDigits(123) << "123";
        QTest::newRow("##0 of 0") << formatInteger(0) << "0";
        QTest::newRow("##0 of 65535") << formatInteger(65535) << "65535";
    }
    void numberFormats() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // Each row: registers of one read, a label, its text.
    void labels_data() {
        QTest::addColumn<Registers>("regs");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("freq 499") << Registers{{13, 499}} << "GENS_Freq_Label"
                                  << "49.9";
        QTest::newRow("battery 0") << Registers{} << "Bat_Label"
                                   << "0.0";
        QTest::newRow("battery 243") << Registers{{24, 243}} << "Bat_Label"
                                     << "24.3";
        QTest::newRow("charger 271") << Registers{{25, 271}} << "D_Label"
                                     << "27.1";
        QTest::newRow("speed 1500") << Registers{{23, 1500}} << "Speed_Label"
                                    << "1500";
        QTest::newRow("run time 1,2345,7,5")
            << Registers{{42, 1}, {43, 2345}, {44, 7}, {45, 5}} << "GRunTime_Label"
            << "12345:07:05";
        QTest::newRow("run time zeros") << Registers{} << "GRunTime_Label"
                                        << "0:00:00";
        QTest::newRow("run time 6,5535,59,59")
            << Registers{{42, 6}, {43, 5535}, {44, 59}, {45, 59}} << "GRunTime_Label"
            << "65535:59:59";
        QTest::newRow("Engine Run copy of run time")
            << Registers{{42, 0}, {43, 12}, {44, 30}, {45, 0}} << "Run_Label_0"
            << "12:30:00";
        QTest::newRow("starts 3,4") << Registers{{46, 3}, {47, 4}} << "Run_Label_1"
                                    << "30004";
        QTest::newRow("starts 65535,65535") << Registers{{46, 65535}, {47, 65535}} << "Run_Label_1"
                                            << "655415535";
        QTest::newRow("date 5,3,9") << Registers{{26, 5}, {27, 3}, {28, 9}} << "Label2_104"
                                    << "2005-03-09";
        QTest::newRow("date year 123") << Registers{{26, 123}, {27, 12}, {28, 31}} << "Label2_104"
                                       << "20123-12-31";
        QTest::newRow("time 9,5,0") << Registers{{30, 9}, {31, 5}, {32, 0}} << "Label2_106"
                                    << "09:05:00";
        QTest::newRow("version 25") << Registers{{50, 25}} << "ModInf_Ver_Label"
                                    << "Version 2.5";
        QTest::newRow("state from low bytes only")
            << Registers{{36, 0x0302}, {34, 0x0109}} << "StateDelay_Label"
            << "Gens normal runing";
        // Registers 29 and 33 are not the clock's: a value there must not leak in.
        QTest::newRow("unused 29 and 33")
            << Registers{{29, 77}, {33, 88}, {30, 1}, {31, 2}, {32, 3}} << "Label2_106"
            << "01:02:03";
    }
    void labels() {
        QFETCH(Registers, regs);
        QFETCH(QString, label);
        QFETCH(QString, text);
        const LabelTexts out = Set_Display_Value(measurementReply(regs), {});
        QVERIFY2(out.contains(label), qPrintable(label));
        QCOMPARE(out.value(label), text);
    }

    void fillsEveryLabelOnce() {
        const LabelTexts out = Set_Display_Value(measurementReply({}), {});
        QStringList names;
        for (const auto &item : out.items())
            names << item.first;
        QCOMPARE(names,
                 (QStringList{"GENS_ULN_Label_0", "GENS_ULN_Label_1", "GENS_ULN_Label_2",
                              "GENS_Freq_Label", "Speed_Label", "Bat_Label", "D_Label",
                              "Label2_104", "Label2_106", "StateDelay_Label", "GRunTime_Label",
                              "Run_Label_0", "Run_Label_1", "ModInf_Ver_Label"}));
        // Before the first read every one of them shows its initial text.
        QStringList initial;
        const LabelTexts initialTexts = initialMeasurementTexts();
        for (const auto &item : initialTexts.items())
            initial << item.first;
        QCOMPARE(initial, names);
        QCOMPARE(initialMeasurementTexts().value("GRunTime_Label"), QString("00000:00"));

        // A reply cut short (it never passes the link, but must not crash) fills nothing.
        QVERIFY(Set_Display_Value(measurementReply({}).left(60), {}).isEmpty());
    }

    void stateLine_data() {
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("t");
        QTest::addColumn<int>("d");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("line");
        QTest::newRow("start delay 5") << 0 << 0 << 0 << 5 << false << "Start delay  5  s";
        QTest::newRow("start delay 5 zh") << 0 << 0 << 0 << 5 << true << "开机延时  5  秒";
        QTest::newRow("stop delay 120") << 1 << 9 << 3 << 120 << false << "Stop delay  120  s";
        QTest::newRow("stop delay zh") << 1 << 0 << 0 << 0 << true << "停机延时  0  秒";
        QTest::newRow("state 0 no time") << 2 << 0 << 7 << 0 << false << "Generator Stand-by";
        QTest::newRow("state 1 preheat") << 2 << 1 << 3 << 9 << false << "Preheat time  3  s";
        QTest::newRow("state 3 keeps its blanks")
            << 2 << 3 << 2 << 0 << false << "Cranking      2  s";
        QTest::newRow("state 3 zh") << 2 << 3 << 2 << 0 << true << "正在起动      2  秒";
        QTest::newRow("state 9 no time") << 2 << 9 << 44 << 0 << false << "Gens normal runing";
        QTest::newRow("state 12 ETS") << 2 << 12 << 10 << 0 << false << "ETS hold time  10  s";
        QTest::newRow("state 13 one blank") << 2 << 13 << 4 << 0 << false << "Wait stop 4  s";
        QTest::newRow("state 13 zh") << 2 << 13 << 4 << 0 << true << "等待发电机停稳 4  秒";
        QTest::newRow("state 14 zh") << 2 << 14 << 0 << 0 << true << "发电机组停机失败";
        QTest::newRow("state 15 empties") << 2 << 15 << 0 << 0 << false << "";
        QTest::newRow("state 255 empties") << 2 << 255 << 0 << 0 << false << "";
        QTest::newRow("time 65535") << 2 << 10 << 65535 << 0 << false << "Cooling time  65535  s";
        QTest::newRow("kind 3 keeps") << 3 << 0 << 0 << 0 << false << Keep;
        QTest::newRow("kind 255 keeps") << 255 << 0 << 0 << 0 << true << Keep;
    }
    void stateLine() {
        QFETCH(int, k);
        QFETCH(int, s);
        QFETCH(int, t);
        QFETCH(int, d);
        QFETCH(bool, chinese);
        QFETCH(QString, line);
        const Language lang = chinese ? Language::Chinese : Language::English;
        const auto text = stateLineText(k, s, uint16_t(t), uint16_t(d), lang);
        QCOMPARE(text.value_or(Keep), line);

        // Through the block: registers 36, 34, 35, 37.
        MeasurementContext context;
        context.lang = lang;
        const LabelTexts out =
            Set_Display_Value(measurementReply({{36, k}, {34, s}, {35, t}, {37, d}}), context);
        QCOMPARE(out.contains("StateDelay_Label") ? out.value("StateDelay_Label") : Keep, line);
    }

    // The switch caption decides which registers the three voltages come from.
    void voltageSwitch_data() {
        QTest::addColumn<QList<int>>("clicks"); // Change_LN_Command_1 clicks, or layouts as -code-1
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("voltages");
        const QList<int> none;
        QTest::newRow("initial L-N") << none << "L-N" << QStringList{"231", "232", "233"};
        QTest::newRow("one click L-L")
            << QList<int>{1} << "L-L" << QStringList{"400", "401", "402"};
        QTest::newRow("two clicks back")
            << QList<int>{1, 1} << "L-N" << QStringList{"231", "232", "233"};
        QTest::newRow("click on hidden element 0 changes nothing")
            << QList<int>{0} << "L-N" << QStringList{"231", "232", "233"};
        // "3 phase,3 wire": heading and button both "L-L", and the labels show 7, 8, 9.
        QTest::newRow("3 phase 3 wire")
            << QList<int>{-4} << "L-L" << QStringList{"231", "232", "233"};
        QTest::newRow("L-L view then single phase")
            << QList<int>{1, -3} << "L-N" << QStringList{"231", "232", "233"};
    }
    void voltageSwitch() {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, heading);
        QFETCH(QStringList, voltages);
        VoltageColumn column;
        for (int c : clicks) {
            if (c >= 0)
                column.Change_LN_Command_Click(c);
            else
                column.applyAcSystem(-c - 1);
        }
        QCOMPARE(column.headingCaption(1), heading);
        MeasurementContext context;
        context.voltageSwitchCaption = column.switchCaption();
        const LabelTexts out = Set_Display_Value(
            measurementReply({{7, 231}, {8, 232}, {9, 233}, {10, 400}, {11, 401}, {12, 402}}),
            context);
        QCOMPARE((QStringList{out.value("GENS_ULN_Label_0"), out.value("GENS_ULN_Label_1"),
                              out.value("GENS_ULN_Label_2")}),
                 voltages);
    }
};

QTEST_GUILESS_MAIN(TestMonitorDecode)
#include "tst_monitor_decode.moc"
