#include "sensors/curve_editor_modes.h"
#include "sensors/curve_mapping.h"
#include "sensors/resistance_boxes.h"

#include <QTest>

using namespace trv::sensors;

Q_DECLARE_METATYPE(trv::sensors::CurveAxis)

namespace {

const CurveAxis OilAxis = opCurveLayout().axis(1200);
const CurveAxis TempAxis = temFuelCurveLayout(false).axis(250);
const CurveAxis FuelAxis = temFuelCurveLayout(true).axis(200);

std::array<QString, 8> boxes(const QStringList &texts) {
    std::array<QString, 8> out;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = texts.value(qsizetype(i));
    return out;
}

} // namespace

class TestSensorsEditing : public QObject {
    Q_OBJECT
private slots:
    void frames() {
        QCOMPARE(OilAxis.top, 420);
        QCOMPARE(OilAxis.height, 3315);
        QCOMPARE(TempAxis.top, 720);
        QCOMPARE(TempAxis.height, 2670);
        // The fuel modes raise the frame by 50 and make it 50 taller.
        QCOMPARE(FuelAxis.top, 670);
        QCOMPARE(FuelAxis.height, 2720);
        QCOMPARE(FuelAxis.bottom(), TempAxis.bottom());
    }

    void valueToPosition_data() {
        QTest::addColumn<CurveAxis>("axis");
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("centre");
        QTest::newRow("oil 1200 at the top") << OilAxis << 1200 << 420.0;
        QTest::newRow("oil 0 at the bottom") << OilAxis << 0 << 3735.0;
        QTest::newRow("oil 300: 2.7625 twips a kPa") << OilAxis << 300 << 420 + 900 * 2.7625;
        QTest::newRow("oil 1199") << OilAxis << 1199 << 422.7625;
        QTest::newRow("temperature 250 at the top") << TempAxis << 250 << 720.0;
        QTest::newRow("temperature 100: 10.68 twips a degree")
            << TempAxis << 100 << 720 + 150 * 10.68;
        QTest::newRow("fuel 200 at the top") << FuelAxis << 200 << 670.0;
        QTest::newRow("fuel 50: 13.6 twips a percent") << FuelAxis << 50 << 670 + 150 * 13.6;
        QTest::newRow("fuel 0 at the bottom") << FuelAxis << 0 << 3390.0;
    }
    void valueToPosition() {
        QFETCH(CurveAxis, axis);
        QFETCH(int, value);
        QFETCH(double, centre);
        QVERIFY2(qAbs(axis.centreOf(value) - centre) < 1e-9,
                 qPrintable(QString::number(axis.centreOf(value), 'f', 6)));
    }

    // Int(F - Int(c - T) / (H / F)), Int rounding down.
    void positionToValue_data() {
        QTest::addColumn<CurveAxis>("axis");
        QTest::addColumn<double>("centre");
        QTest::addColumn<int>("value");
        QTest::newRow("oil at the top") << OilAxis << 420.0 << 1200;
        QTest::newRow("oil 1 twip down") << OilAxis << 421.0 << 1199;
        QTest::newRow("oil 2.9 twips down: whole twips only") << OilAxis << 422.9 << 1199;
        QTest::newRow("oil 3 twips down") << OilAxis << 423.0 << 1198;
        QTest::newRow("oil 1 twip above the bottom") << OilAxis << 3734.0 << 0;
        QTest::newRow("oil at the bottom") << OilAxis << 3735.0 << 0;
        QTest::newRow("temperature half way") << TempAxis << 720 + 1335.0 << 125;
        QTest::newRow("temperature 10 twips down") << TempAxis << 730.0 << 249;
        QTest::newRow("temperature 11 twips down") << TempAxis << 731.0 << 248;
        QTest::newRow("fuel 13 twips down") << FuelAxis << 683.0 << 199;
        QTest::newRow("fuel 14 twips down") << FuelAxis << 684.0 << 198;
    }
    void positionToValue() {
        QFETCH(CurveAxis, axis);
        QFETCH(double, centre);
        QFETCH(int, value);
        QCOMPARE(axis.valueAt(centre), value);
    }

    // Positions are exact: every value comes back from the position it placed.
    void everyValueComesBack_data() {
        QTest::addColumn<CurveAxis>("axis");
        QTest::newRow("oil pressure 0..1200") << OilAxis;
        QTest::newRow("temperature 0..250") << TempAxis;
        QTest::newRow("fuel level 0..200") << FuelAxis;
    }
    void everyValueComesBack() {
        QFETCH(CurveAxis, axis);
        for (int v = 0; v <= axis.fullScale; ++v)
            QCOMPARE(axis.valueAt(axis.centreOf(v)), v);
    }

    void draggingPinsToTheFrame_data() {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("centre");
        QTest::addColumn<int>("value");
        QTest::newRow("above the plot") << 0.0 << 420.0 << 1200;
        QTest::newRow("just above") << 419.9 << 420.0 << 1200;
        QTest::newRow("inside") << 2906.25 << 2906.25 << 300;
        QTest::newRow("below the plot") << 5000.0 << 3735.0 << 0;
    }
    void draggingPinsToTheFrame() {
        QFETCH(double, y);
        QFETCH(double, centre);
        QFETCH(int, value);
        QCOMPARE(OilAxis.dragCentre(y), centre);
        QCOMPARE(OilAxis.valueAt(OilAxis.dragCentre(y)), value);
    }

    void readings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("300 kPa in bar") << barText(300) << "3.0Bar";
        QTest::newRow("300 kPa in psi") << psiText(300) << "43.5Psi";
        QTest::newRow("0 kPa in bar") << barText(0) << "0.0Bar";
        QTest::newRow("0 kPa in psi") << psiText(0) << "0.0Psi";
        QTest::newRow("1200 kPa in bar") << barText(1200) << "12.0Bar";
        QTest::newRow("1200 kPa in psi") << psiText(1200) << "174.0Psi";
        QTest::newRow("155 kPa rounds up") << barText(155) << "1.6Bar";
        QTest::newRow("154 kPa rounds down") << barText(154) << "1.5Bar";
        QTest::newRow("10 kPa is 1.45 psi, half up") << psiText(10) << "1.5Psi";
        QTest::newRow("1 kPa in psi") << psiText(1) << "0.1Psi";
        QTest::newRow("100 degC") << fahrenheitText(100) << "212°F";
        QTest::newRow("0 degC") << fahrenheitText(0) << "32°F";
        QTest::newRow("1 degC is 33.8") << fahrenheitText(1) << "34°F";
        QTest::newRow("250 degC") << fahrenheitText(250) << "482°F";
    }
    void readings() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void boxKeys_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("passes");
        QTest::newRow("0") << int('0') << true;
        QTest::newRow("9") << int('9') << true;
        QTest::newRow(".") << int('.') << true;
        QTest::newRow("/") << int('/') << true;
        QTest::newRow("backspace") << 8 << true;
        QTest::newRow("-") << int('-') << false;
        QTest::newRow(":") << int(':') << false;
        QTest::newRow("blank") << int(' ') << false;
        QTest::newRow("a") << int('a') << false;
        QTest::newRow("ctrl-V") << 22 << false;
        QTest::newRow("fullwidth 1") << 0xFF11 << false;
    }
    void boxKeys() {
        QFETCH(int, code);
        QFETCH(bool, passes);
        QCOMPARE(resistanceKeyPasses(char16_t(code)), passes);
    }

    void leavingABox_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::newRow("7000 over the limit") << "7000"
                                             << "6000";
        QTest::newRow("6000 at the limit") << "6000"
                                           << "6000";
        QTest::newRow("6001") << "6001"
                              << "6000";
        QTest::newRow("huge") << "99999999999999999999999"
                              << "6000";
        QTest::newRow("007") << "007"
                             << "7";
        QTest::newRow("empty") << ""
                               << "0";
        QTest::newRow("not a number") << "abc"
                                      << "0";
        QTest::newRow("lone dot") << "."
                                  << "0";
        QTest::newRow("12.50") << "12.50"
                               << "12.5";
        QTest::newRow(".5") << ".5"
                            << "0.5";
        QTest::newRow("12/5 stops at the slash") << "12/5"
                                                 << "12";
        QTest::newRow("1.2.3") << "1.2.3"
                               << "1.2";
        QTest::newRow("5999.9") << "5999.9"
                                << "5999.9";
    }
    void leavingABox() {
        QFETCH(QString, typed);
        QFETCH(QString, left);
        QCOMPARE(normalisedResistance(typed), left);
    }

    // Only the box left moves, between its neighbours.
    void leftToRightOrder_data() {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("expected");
        const QStringList user{"25", "35", "80", "30", "134", "162", "192", "200"};
        QTest::newRow("30 after 80 takes 80") << user << 3 << "80";
        QTest::newRow("box 2 keeps 80 below 98")
            << QStringList{"25", "35", "80", "98", "134", "162", "192", "200"} << 2 << "80";
        QTest::newRow("500 before 162 takes 162")
            << QStringList{"25", "35", "59", "98", "500", "162", "192", "200"} << 4 << "162";
        QTest::newRow("box 0 only against box 1")
            << QStringList{"50", "35", "59", "98", "134", "162", "192", "200"} << 0 << "35";
        QTest::newRow("box 0 keeps a small value")
            << QStringList{"0", "35", "59", "98", "134", "162", "192", "200"} << 0 << "0";
        QTest::newRow("box 7 only against box 6")
            << QStringList{"25", "35", "59", "98", "134", "162", "192", "100"} << 7 << "192";
        QTest::newRow("box 7 keeps a large value")
            << QStringList{"25", "35", "59", "98", "134", "162", "192", "6000"} << 7 << "6000";
        QTest::newRow("numbers, not texts: 100 after 99")
            << QStringList{"25", "35", "59", "99", "100", "162", "192", "200"} << 4 << "100";
    }
    void leftToRightOrder() {
        QFETCH(QStringList, row);
        QFETCH(int, left);
        QFETCH(QString, expected);
        std::array<QString, 8> b = boxes(row);
        orderResistances(b, left);
        QCOMPARE(b[std::size_t(left)], expected);
        for (int i = 0; i < 8; ++i)
            if (i != left)
                QCOMPARE(b[std::size_t(i)], row.at(i));
    }

    void oilBackspace_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("5 becomes 0") << "5"
                                     << "0";
        QTest::newRow("empty becomes 0") << ""
                                         << "0";
        QTest::newRow("12: ordinary backspace") << "12"
                                                << "";
    }
    void oilBackspace() {
        QFETCH(QString, box);
        QFETCH(QString, replacement);
        QCOMPARE(oilBackspaceText(box), replacement);
    }
};

QTEST_APPLESS_MAIN(TestSensorsEditing)
#include "tst_sensors_editing.moc"
