#include "sensors/curve_store.h"
#include "sensors/standard_curves.h"

#include <QTest>

using namespace trv::sensors;

namespace {

using Curve = std::array<int, 8>;

// The standard curves as the sender tables list them, independent of the fixed-width
// texts they are loaded from.
struct Expected {
    Curve ohms;
    Curve value;
};
const Curve Zero{0, 0, 0, 0, 0, 0, 0, 0};
const Curve Oil1000{0, 0, 200, 400, 600, 800, 1000, 1000};
const Curve OilMtc{0, 100, 200, 400, 500, 700, 1000, 1000};
const Expected Oil[10] = {
    {Zero, Zero},
    {{25, 35, 59, 98, 134, 162, 192, 200}, Oil1000},
    {{0, 16, 32, 48, 64, 96, 128, 176}, {0, 0, 179, 241, 338, 503, 703, 1034}},
    {{25, 35, 59, 98, 134, 162, 192, 200}, Oil1000},
    {{15, 24, 48, 88, 119, 149, 177, 200}, Oil1000},
    {{0, 10, 49, 88, 119, 149, 178, 240}, Oil1000},
    {{0, 38, 62, 101, 127, 160, 206, 207}, {1034, 1034, 758, 483, 345, 207, 69, 0}},
    {{12, 58, 93, 124, 152, 184, 250, 251}, {0, 200, 400, 600, 800, 1000, 1000, 0}},
    {{15, 30, 50, 86, 100, 132, 168, 200}, OilMtc},
    {{15, 30, 50, 86, 100, 132, 168, 200}, OilMtc},
};
const Expected TempUser{{0, 21, 28, 39, 56, 116, 258, 300}, {140, 110, 100, 90, 80, 60, 40, 20}};
const Expected Temp[10] = {
    {Zero, Zero},
    TempUser,
    {{0, 32, 64, 96, 128, 192, 256, 480}, {163, 110, 85, 73, 64, 53, 44, 35}},
    {{19, 32, 56, 77, 106, 217, 327, 508}, {140, 120, 100, 90, 80, 60, 50, 40}},
    {{0, 17, 28, 36, 64, 128, 288, 732}, {180, 130, 110, 100, 80, 60, 40, 20}},
    {{0, 47, 77, 133, 246, 480, 480, 480}, {140, 120, 100, 80, 60, 35, 35, 35}},
    {{55, 76, 106, 197, 426, 952, 952, 952}, {140, 120, 100, 80, 60, 40, 40, 40}},
    {{13, 18, 23, 32, 41, 61, 102, 220}, {120, 110, 100, 90, 80, 70, 60, 40}},
    TempUser,
    TempUser,
};
const Expected FuelStd{{0, 20, 40, 80, 100, 120, 160, 200}, {0, 10, 20, 40, 50, 60, 80, 100}};
const Expected Fuel[6] = {{Zero, Zero}, FuelStd, FuelStd, FuelStd, FuelStd, FuelStd};

QStringList column(const CurveStore &store, CurveTable table, int col) {
    QStringList out;
    for (int p = 0; p < CurvePoints; ++p)
        out << store.cell(table, p, col);
    return out;
}

QStringList texts(const Curve &c) {
    QStringList out;
    for (int v : c)
        out << QString::number(v);
    return out;
}

// What the main window's load leaves: the fill selects sensor mode 0 (which loads the
// fuel and sensor tables), then the load asks for every standard table.
CurveStore afterStartUp() {
    CurveStore store;
    store.StandCurve_Value(1, 0);
    store.StandCurve_Value(0, 0);
    return store;
}

void compareTables(const CurveStore &store, CurveTable ohms, CurveTable values,
                   std::span<const Expected> expected, int firstColumn = 0) {
    for (int col = firstColumn; col < int(expected.size()); ++col) {
        QCOMPARE(column(store, ohms, col), texts(expected[std::size_t(col)].ohms));
        QCOMPARE(column(store, values, col), texts(expected[std::size_t(col)].value));
    }
}

void setCustom(CurveStore &store, CurveTable table) {
    for (int p = 0; p < CurvePoints; ++p)
        store.setCell(table, p, UserDefinedColumn, QStringLiteral("77"));
}

} // namespace

class TestSensorsCurves : public QObject {
    Q_OBJECT
private slots:
    void fixedWidthFields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("value");
        QTest::newRow("last of VDO pressures")
            << "   0   0 179 241 338 503 7031034" << 7 << 4 << 1034;
        QTest::newRow("703 next to 1034") << "   0   0 179 241 338 503 7031034" << 6 << 4 << 703;
        QTest::newRow("first of DATCON pressures")
            << "10341034 758 483 345 207  69   0" << 0 << 4 << 1034;
        QTest::newRow("leading zero 064") << "   0  17  28  36 064 128 288 732" << 4 << 4 << 64;
        QTest::newRow("blank field") << "                                " << 3 << 4 << 0;
        QTest::newRow("inner blank ignored") << "   1 2" << 1 << 3 << 12;
        QTest::newRow("3 wide, 100 after 140110") << "140110100 90 80 60 40 20" << 2 << 3 << 100;
        QTest::newRow("3 wide, last 100") << "  0 10 20 40 50 60 80100" << 7 << 3 << 100;
    }
    void fixedWidthFields() {
        QFETCH(QString, text);
        QFETCH(int, field);
        QFETCH(int, width);
        QFETCH(int, value);
        const QByteArray bytes = text.toLatin1();
        QCOMPARE(fixedWidthField(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                 field, width),
                 value);
    }

    // Every table after start-up, against the sender tables.
    void startUpLoadsEveryStandardCurve() {
        const CurveStore store = afterStartUp();
        compareTables(store, CurveTable::Oil_Res_Curve, CurveTable::Oil_Val_Curve, Oil);
        compareTables(store, CurveTable::Temp_Res_Curve, CurveTable::Temp_Val_Curve, Temp);
        compareTables(store, CurveTable::Fuel_Res_Curve, CurveTable::Fuel_Val_Curve, Fuel);
        // Sensor mode 0: the programmable sensor holds the temperature curves.
        compareTables(store, CurveTable::Sensor_Res_Curve, CurveTable::Sensor_Val_Curve, Temp);
    }

    void cellsHoldPlainDecimalText() {
        const CurveStore store = afterStartUp();
        QCOMPARE(store.cell(CurveTable::Temp_Res_Curve, 4, 4), QStringLiteral("64"));
        QCOMPARE(store.cell(CurveTable::Oil_Val_Curve, 0, 6), QStringLiteral("1034"));
        for (int t = 0; t < CurveTableCount; ++t)
            QCOMPARE(column(store, CurveTable(t), 0), texts(Zero));
    }

    void outsideTheTable() {
        CurveStore store = afterStartUp();
        QCOMPARE(CurveStore::columnCount(CurveTable::Fuel_Val_Curve), 6);
        QCOMPARE(CurveStore::columnCount(CurveTable::Sensor_Val_Curve), 10);
        QVERIFY(!store.setCell(CurveTable::Fuel_Res_Curve, 0, 6, QStringLiteral("1")));
        QVERIFY(!store.setCell(CurveTable::Oil_Res_Curve, 8, 1, QStringLiteral("1")));
        QVERIFY(!store.setCell(CurveTable::Oil_Res_Curve, 0, -1, QStringLiteral("1")));
        QCOMPARE(store.cell(CurveTable::Fuel_Res_Curve, 0, 6), QString());
        QCOMPARE(store.cell(CurveTable::Oil_Res_Curve, -1, 0), QString());
    }

    // The sensor mode handler reloads the fuel and sensor tables; custom curves of the
    // oil-pressure and temperature senders survive it.
    void sensorModeReload_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("0 digital input: temperature curves") << 0;
        QTest::newRow("1 temperature") << 1;
        QTest::newRow("2 oil pressure") << 2;
        QTest::newRow("3 fuel level") << 3;
    }
    void sensorModeReload() {
        QFETCH(int, mode);
        CurveStore store = afterStartUp();
        for (CurveTable t :
             {CurveTable::Oil_Res_Curve, CurveTable::Oil_Val_Curve, CurveTable::Temp_Res_Curve,
              CurveTable::Temp_Val_Curve, CurveTable::Fuel_Res_Curve, CurveTable::Fuel_Val_Curve,
              CurveTable::Sensor_Res_Curve, CurveTable::Sensor_Val_Curve})
            setCustom(store, t);

        store.StandCurve_Value(1, mode);

        const QStringList custom = texts({77, 77, 77, 77, 77, 77, 77, 77});
        QCOMPARE(column(store, CurveTable::Oil_Res_Curve, 1), custom);
        QCOMPARE(column(store, CurveTable::Temp_Val_Curve, 1), custom);
        compareTables(store, CurveTable::Fuel_Res_Curve, CurveTable::Fuel_Val_Curve, Fuel);
        const auto sensor = [&](std::span<const Expected> e) {
            compareTables(store, CurveTable::Sensor_Res_Curve, CurveTable::Sensor_Val_Curve, e);
        };
        if (mode == 2)
            sensor(Oil);
        else if (mode == 3)
            sensor(Fuel);
        else
            sensor(Temp);
    }

    // The fuel curves fill columns 0..5 only; 6..9 keep the curves of the previous use.
    void fuelModeLeavesUpperSensorColumns() {
        CurveStore store = afterStartUp();
        store.StandCurve_Value(1, 2);
        store.StandCurve_Value(1, 3);
        compareTables(store, CurveTable::Sensor_Res_Curve, CurveTable::Sensor_Val_Curve, Fuel);
        for (int col = 6; col < 10; ++col) {
            QCOMPARE(column(store, CurveTable::Sensor_Res_Curve, col),
                     texts(Oil[std::size_t(col)].ohms));
            QCOMPARE(column(store, CurveTable::Sensor_Val_Curve, col),
                     texts(Oil[std::size_t(col)].value));
        }
    }
};

QTEST_APPLESS_MAIN(TestSensorsCurves)
#include "tst_sensors_curves.moc"
