/*
 * Table-driven checks of the pure functions that turn a sensor, fuel or input choice and an editor
 * button into screen effects, captions, widget names and curve-editor records. Each `_data` slot
 * lists rows of inputs with their expected outputs, and the slot of the same name fetches one row
 * and compares each field. The chain under test runs from `editorOpening` (button plus sensor
 * mode) to a kind and mode, which `opCurveMode` or `temFuelCurveMode` resolve into a
 * `CurveEditorMode` record. No slot shares state with another.
 */
#include "sensors/curve_editor_modes.h"
#include "sensors/input_modes.h"

#include <QTest>

using namespace trv;
using namespace trv::sensors;

// `QTest::addColumn` and `QFETCH` keep each cell in a `QVariant`, so every enum or type used as a
// column must be declared as a metatype here.
Q_DECLARE_METATYPE(trv::editing::Vocabulary)
Q_DECLARE_METATYPE(trv::sensors::EditorButton)
Q_DECLARE_METATYPE(trv::sensors::CurveEditorKind)
Q_DECLARE_METATYPE(trv::sensors::CurveTable)

class TestSensorsModes : public QObject {
    Q_OBJECT
private slots:
    void sensorMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<editing::Vocabulary>("list");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("minCaption");
        QTest::addColumn<QString>("maxCaption");
        QTest::addColumn<bool>("sensorShown");
        using V = editing::Vocabulary;
        // Mode 0 still yields the temperature sender list and the 80–140 °C range. Only the
        // visibility flags tell it apart from mode 1.
        QTest::newRow("0 digital input 4") << 0 << V::FullSender << 8 << 80 << 140 << "80°C"
                                           << "140°C" << false;
        QTest::newRow("1 temperature") << 1 << V::FullSender << 8 << 80 << 140 << "80°C"
                                       << "140°C" << true;
        QTest::newRow("2 oil pressure") << 2 << V::FullSenderOilPress << 8 << 0 << 400 << "0kPa"
                                        << "400kPa" << true;
        // Fuel level switches to the `FuelSender` list with entry 3 selected and a 0–100 % range.
        QTest::newRow("3 fuel level: MTB of the fuel list")
            << 3 << V::FuelSender << 3 << 0 << 100 << "0%"
            << "100%" << true;
    }
    void sensorMode() {
        QFETCH(int, mode);
        QFETCH(editing::Vocabulary, list);
        QFETCH(int, selected);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, minCaption);
        QFETCH(QString, maxCaption);
        QFETCH(bool, sensorShown);
        const SensorModeEffects e = sensorModeEffects(mode);
        QCOMPARE(e.senderList, list);
        QCOMPARE(e.senderSelected, selected);
        QCOMPARE(e.thresholdMinimum, minimum);
        QCOMPARE(e.thresholdMaximum, maximum);
        QCOMPARE(e.minimumCaption, minCaption);
        QCOMPARE(e.maximumCaption, maxCaption);
        QCOMPARE(e.sensorControlsVisible, sensorShown);
        // Input 4 is either the sensor or a digital input, never both.
        QCOMPARE(e.digitalInputVisible, !sensorShown);
    }

    void thresholdCaption_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("caption");
        // Oil captions show pressure in PSI rounded to one decimal. For example, 103 × 0.145 ≈
        // 14.94 gives "14.9", and 10 gives 1.45, shown as "1.5".
        QTest::newRow("oil 103") << 2 << 103 << "103KPa/14.9PSI";
        QTest::newRow("oil 0") << 2 << 0 << "0KPa/0.0PSI";
        QTest::newRow("oil 400") << 2 << 400 << "400KPa/58.0PSI";
        QTest::newRow("oil 10 is 1.45 psi") << 2 << 10 << "10KPa/1.5PSI";
        QTest::newRow("fuel 50") << 3 << 50 << "50%";
        QTest::newRow("temperature 90") << 1 << 90 << "90°C/194°F";
        // Fahrenheit is truncated, not rounded. 81 °C is 177.8 °F and is shown as "177", while 90
        // °C is exactly 194 °F.
        QTest::newRow("temperature 81: whole part of 177.8") << 1 << 81 << "81°C/177°F";
        // Mode 0 captions are formatted like mode 1 (temperature).
        QTest::newRow("digital input 4 as temperature") << 0 << 80 << "80°C/176°F";
    }
    void thresholdCaption() {
        QFETCH(int, mode);
        QFETCH(int, value);
        QFETCH(QString, caption);
        QCOMPARE(sensorThresholdCaption(mode, value), caption);
    }

    void fuelMode() {
        QCOMPARE(fuelModeEffects(0).fuelControlsVisible, false);
        QCOMPARE(fuelModeEffects(0).digitalInputVisible, true);
        QCOMPARE(fuelModeEffects(1).fuelControlsVisible, true);
        QCOMPARE(fuelModeEffects(1).digitalInputVisible, false);
    }

    // For input n, the row widgets carry suffix n−1, while the drawing label carries suffix n.
    void inputTargets() {
        const DigitalInputTargets three = digitalInputTargets(3);
        const DigitalInputTargets four = digitalInputTargets(4);
        // The names are C strings, so they are compared by content with `qstrcmp` rather than by
        // pointer.
        const auto has = [](std::span<const char *const> names, const char *name) {
            return std::any_of(names.begin(), names.end(),
                               [&](const char *n) { return qstrcmp(n, name) == 0; });
        };
        QVERIFY(has(three.row, "Edit_DIn_Combo_2") && has(three.row, "Combo1_2") &&
                has(three.row, "Analog_Timers_HScroll_2") && has(three.row, "Analog_Delay_2"));
        QVERIFY(has(four.row, "Edit_DIn_Combo_3") && has(four.row, "Combo1_3") &&
                has(four.row, "Analog_Timers_HScroll_3") && has(four.row, "Analog_Delay_3"));
        QVERIFY(has(three.drawing, "Input_Label_3") && has(four.drawing, "Input_Label_4"));
        // The closed contact is not shown with the rest: the status display decides it.
        QVERIFY(!has(three.drawing, three.closedContact));
        QVERIFY(!has(four.drawing, four.closedContact));
        // Input 5 has no row widgets, so its `row` span is empty.
        QVERIFY(digitalInputTargets(5).row.empty());
    }

    void editorButtons_data() {
        QTest::addColumn<EditorButton>("button");
        QTest::addColumn<int>("sensorMode");
        QTest::addColumn<CurveEditorKind>("editor");
        QTest::addColumn<int>("mode");
        using B = EditorButton;
        using K = CurveEditorKind;
        // The OP and temperature/fuel buttons always open mode 1, and `Analog1_Command` always
        // opens `TemFuelCurve` mode 2. Only `Analog2_Command` depends on the sensor mode.
        QTest::newRow("OPCurve_Command") << B::OPCurve_Command << 0 << K::OPCurve << 1;
        QTest::newRow("TemFuelCurve_Command")
            << B::TemFuelCurve_Command << 0 << K::TemFuelCurve << 1;
        QTest::newRow("Analog1_Command") << B::Analog1_Command << 0 << K::TemFuelCurve << 2;
        // With sensor mode 0 (digital input) or −1 (no selection), `Analog2_Command` opens no
        // editor and reports mode 0.
        QTest::newRow("Analog2_Command, digital input") << B::Analog2_Command << 0 << K::None << 0;
        QTest::newRow("Analog2_Command, temperature")
            << B::Analog2_Command << 1 << K::TemFuelCurve << 3;
        QTest::newRow("Analog2_Command, oil pressure")
            << B::Analog2_Command << 2 << K::OPCurve << 2;
        QTest::newRow("Analog2_Command, fuel level")
            << B::Analog2_Command << 3 << K::TemFuelCurve << 4;
        QTest::newRow("Analog2_Command, no position") << B::Analog2_Command << -1 << K::None << 0;
    }
    void editorButtons() {
        QFETCH(EditorButton, button);
        QFETCH(int, sensorMode);
        QFETCH(CurveEditorKind, editor);
        QFETCH(int, mode);
        const EditorOpening o = editorOpening(button, sensorMode);
        QCOMPARE(o.editor, editor);
        QCOMPARE(int(o.Curve_Editor_Mode), mode);
    }

    void editorModes_data() {
        QTest::addColumn<CurveEditorKind>("editor");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("list");
        QTest::addColumn<CurveTable>("values");
        QTest::addColumn<CurveTable>("resistances");
        QTest::addColumn<int>("fullScale");
        QTest::addColumn<QString>("unit");
        using K = CurveEditorKind;
        using T = CurveTable;
        // Each (kind, mode) pair fixes the sender combo, the value and resistance tables, the full
        // scale and the unit. Oil uses 1200 kPa, temperature 250 °C and fuel 200 %.
        QTest::newRow("OPCurve 1") << K::OPCurve << 1 << "Edit_OilIn_Combo" << T::Oil_Val_Curve
                                   << T::Oil_Res_Curve << 1200 << "Kpa";
        // OP mode 2 and `TemFuelCurve` modes 3 and 4 all share the `Sensor_*` tables and the
        // `Edit_SenIn_Combo` list. Only the scale and unit differ between them.
        QTest::newRow("OPCurve 2") << K::OPCurve << 2 << "Edit_SenIn_Combo" << T::Sensor_Val_Curve
                                   << T::Sensor_Res_Curve << 1200 << "Kpa";
        QTest::newRow("TemFuelCurve 1") << K::TemFuelCurve << 1 << "Edit_TemIn_Combo"
                                        << T::Temp_Val_Curve << T::Temp_Res_Curve << 250 << "°C";
        QTest::newRow("TemFuelCurve 2") << K::TemFuelCurve << 2 << "Edit_FulIn_Combo"
                                        << T::Fuel_Val_Curve << T::Fuel_Res_Curve << 200 << "%";
        QTest::newRow("TemFuelCurve 3")
            << K::TemFuelCurve << 3 << "Edit_SenIn_Combo" << T::Sensor_Val_Curve
            << T::Sensor_Res_Curve << 250 << "°C";
        QTest::newRow("TemFuelCurve 4") << K::TemFuelCurve << 4 << "Edit_SenIn_Combo"
                                        << T::Sensor_Val_Curve << T::Sensor_Res_Curve << 200 << "%";
    }
    void editorModes() {
        QFETCH(CurveEditorKind, editor);
        QFETCH(int, mode);
        QFETCH(QString, list);
        QFETCH(CurveTable, values);
        QFETCH(CurveTable, resistances);
        QFETCH(int, fullScale);
        QFETCH(QString, unit);
        const CurveEditorMode *m =
            editor == CurveEditorKind::OPCurve ? opCurveMode(mode) : temFuelCurveMode(mode);
        QVERIFY(m);
        QCOMPARE(QLatin1String(m->senderList), list);
        QCOMPARE(m->values, values);
        QCOMPARE(m->resistances, resistances);
        QCOMPARE(int(m->Full_Scale), fullScale);
        QCOMPARE(QString::fromUtf8(m->unit), unit);
        // The `fahrenheit` flag must be set exactly for the °C rows, and for no kPa or % row.
        QCOMPARE(m->fahrenheit, unit == QStringLiteral("°C"));
    }

    void editorsRefuseOtherModes() {
        // The two checks cover the bounds just outside the valid ranges: 1–2 for `OPCurve` and 1–4
        // for `TemFuelCurve`.
        QVERIFY(!opCurveMode(0) && !opCurveMode(3));
        QVERIFY(!temFuelCurveMode(0) && !temFuelCurveMode(5));
    }

    void scaleLabels() {
        const auto texts = [](CurveEditorKind k, bool fuel) {
            QStringList out;
            for (const char *t : scaleTexts(k, fuel))
                out << QLatin1String(t);
            return out;
        };
        // Labels run top to bottom in equal steps. OP uses 150 over nine labels, temperature 50
        // over six, and fuel 40 over six.
        QCOMPARE(texts(CurveEditorKind::OPCurve, false).join(' '),
                 QStringLiteral("1200 1050 900 750 600 450 300 150 0"));
        QCOMPARE(texts(CurveEditorKind::TemFuelCurve, false).join(' '),
                 QStringLiteral("250 200 150 100 50 0"));
        QCOMPARE(texts(CurveEditorKind::TemFuelCurve, true).join(' '),
                 QStringLiteral("200 160 120 80 40 0"));
        // Top to bottom the labels are elements 3, 0, 2, 4, 6, 8.
        QStringList elements;
        // This reads the element index each scale label is placed on in the fuel layout of the
        // temperature/fuel editor.
        for (const ScaleLabel &l : temFuelCurveLayout(true).scale)
            elements << QString::number(l.element);
        QCOMPARE(elements.join(' '), QStringLiteral("3 0 2 4 6 8"));
    }
};

// `QTEST_APPLESS_MAIN` runs the slots without creating an application object, which works because
// the functions under test need no event loop.
QTEST_APPLESS_MAIN(TestSensorsModes)
#include "tst_sensors_modes.moc"
