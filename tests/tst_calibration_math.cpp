// The arithmetic of a calibration "Set": gain, tenths and offset rows, rounding of
// halves to even, truncating division, the accepted ranges and the refusals.
#include "calibration/coefficient_math.h"
#include "editing/number_text.h"

#include <QTest>

using namespace trv::calibration;

// Registered with the meta-type system so that QTest data columns can hold these enums.
Q_DECLARE_METATYPE(trv::calibration::RowKind)
Q_DECLARE_METATYPE(trv::calibration::Refusal)

class TestCalibrationMath : public QObject {
    Q_OBJECT

private slots:
    void coefficient_data() {
        QTest::addColumn<RowKind>("kind");
        QTest::addColumn<double>("reading");
        QTest::addColumn<double>("target");
        QTest::addColumn<int>("c");
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<int>("value");
        const auto Gain = RowKind::Gain, Tenths = RowKind::GainTenths, Offset = RowKind::Offset;
        const auto ok = Refusal::None, zero = Refusal::ZeroReading, range = Refusal::OutOfRange;

        // Worked examples.
        QTest::newRow("gens reads 231, c 1000, target 220 -> 952")
            << Gain << 231.0 << 220.0 << 1000 << ok << 952;
        // 220 × 1000 / 231 = 952.4, not 649; the target 150 gives 649.35, truncated to 649, which
        // is below the lowest accepted gain of 701.
        QTest::newRow("gens reads 231, target 150 -> 649 refused")
            << Gain << 231.0 << 150.0 << 1000 << range << 0;
        // Tenths rows divide by the reading in tenths: 276 × 1000 / 270 = 1022.2, which truncates
        // to 1022.
        QTest::newRow("battery reads 27.0, target 276 -> 1022")
            << Tenths << 27.0 << 276.0 << 1000 << ok << 1022;
        // 3000 × (57 + 3000) / (300 × 10) − 3000 = 57, so a row left at its initial texts gives
        // back c unchanged.
        QTest::newRow("hidden offset row at its initial texts keeps c")
            << Offset << 300.0 << 3000.0 << 57 << ok << 57;
        QTest::newRow("generator stopped: reading 0") << Gain << 0.0 << 220.0 << 1000 << zero << 0;
        QTest::newRow("battery reading 0.0") << Tenths << 0.0 << 276.0 << 1000 << zero << 0;
        QTest::newRow("offset reading 0") << Offset << 0.0 << 3000.0 << 0 << zero << 0;
        // A reading that rounds to a zero divisor must not divide by zero.
        QTest::newRow("gain reading 0.4 rounds to 0") << Gain << 0.4 << 220.0 << 1000 << zero << 0;

        // Limits, both included.
        QTest::newRow("gain 701") << Gain << 1000.0 << 701.0 << 1000 << ok << 701;
        // 700 and 1300 fall just outside the accepted 701..1299.
        QTest::newRow("gain 700") << Gain << 1000.0 << 700.0 << 1000 << range << 0;
        QTest::newRow("gain 1299") << Gain << 1000.0 << 1299.0 << 1000 << ok << 1299;
        QTest::newRow("gain 1300") << Gain << 1000.0 << 1300.0 << 1000 << range << 0;
        QTest::newRow("tenths 1299") << Tenths << 100.0 << 1299.0 << 1000 << ok << 1299;
        QTest::newRow("offset 199") << Offset << 300.0 << 3000.0 << 199 << ok << 199;
        // Offsets are accepted from −199 to 199.
        QTest::newRow("offset 200") << Offset << 300.0 << 3000.0 << 200 << range << 0;
        QTest::newRow("offset -199") << Offset << 300.0 << 3000.0 << -199 << ok << -199;
        QTest::newRow("offset -200") << Offset << 300.0 << 3000.0 << -200 << range << 0;

        // Truncating division: 220000 / 230 = 956.52 -> 956, not 957.
        QTest::newRow("gain 956.52 truncates") << Gain << 230.0 << 220.0 << 1000 << ok << 956;
        // Halves to even: the divisor 230.5 -> 230 and 231.5 -> 232.
        QTest::newRow("gain reading 230.5 divides by 230")
            << Gain << 230.5 << 220.0 << 1000 << ok << 956;
        // 220000 / 232 = 948.3, which truncates to 948.
        QTest::newRow("gain reading 231.5 divides by 232")
            << Gain << 231.5 << 220.0 << 1000 << ok << 948;
        // 27.25 × 10 = 272.5 rounds to the even 272; 276000 / 272 = 1014.7, which truncates to
        // 1014.
        QTest::newRow("tenths reading 27.25 divides by 272")
            << Tenths << 27.25 << 276.0 << 1000 << ok << 1014;
        // Offsets: target * (c + 3000) / (reading * 10) - 3000, halves to even.
        QTest::newRow("offset 4.5 -> 4") << Offset << 200.0 << 2003.0 << 0 << ok << 4;
        // 2001 × 3000 / 2000 − 3000 = 1.5, which goes to 2; with 1999 the result is −1.5, which
        // goes to −2.
        QTest::newRow("offset 1.5 -> 2") << Offset << 200.0 << 2001.0 << 0 << ok << 2;
        QTest::newRow("offset -1.5 -> -2") << Offset << 200.0 << 1999.0 << 0 << ok << -2;
        QTest::newRow("offset -4.5 -> -4") << Offset << 200.0 << 1997.0 << 0 << ok << -4;
        // 3000 × 2900 / (290 × 10) − 3000 = 0.
        QTest::newRow("offset from c -100") << Offset << 290.0 << 3000.0 << -100 << ok << 0;
        // An empty target box reads as 0: refused, never written.
        QTest::newRow("empty gain target") << Gain << 230.0 << 0.0 << 1000 << range << 0;
        // 0 × (0 + 3000) / 3000 − 3000 = −3000, far below −199.
        QTest::newRow("empty offset target") << Offset << 300.0 << 0.0 << 0 << range << 0;
    }
    void coefficient() {
        QFETCH(RowKind, kind);
        QFETCH(double, reading);
        QFETCH(double, target);
        QFETCH(int, c);
        const Computation result = computeCoefficient(kind, reading, target, c);
        QTEST(result.refusal, "refusal");
        // A refused row's value is never compared, so the 0 in those rows only fills the column.
        if (result.ok())
            QTEST(result.value, "value");
    }

    void roundsHalvesToEven_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("rounded");
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("2.5") << 2.5 << 2.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
        QTest::newRow("-3.5") << -3.5 << -4.0;
        // Only exact halves go to even; values beside a half round to the nearest integer as
        // usual.
        QTest::newRow("2.4999") << 2.4999 << 2.0;
        QTest::newRow("2.5001") << 2.5001 << 3.0;
    }
    void roundsHalvesToEven() {
        QFETCH(double, x);
        // The one rounding every coefficient, spinner and file value goes through.
        QTEST(trv::editing::roundHalfEven(x), "rounded");
    }

    void numberInText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("27.6") << "27.6" << 27.6;
        // A comma is read as the decimal separator just as a point is.
        QTest::newRow("27,6 (comma locale)") << "27,6" << 27.6;
        QTest::newRow("220") << "220" << 220.0;
        QTest::newRow("empty") << "" << 0.0;
        // Leading blanks are skipped and the number ends at the first character that is not part
        // of it; text with no number gives 0.
        QTest::newRow("leading blanks, trailing letters") << "  12a" << 12.0;
        QTest::newRow("letters") << "abc" << 0.0;
    }
    void numberInText() {
        QFETCH(QString, text);
        QTEST(numberIn(text), "number");
    }
};

QTEST_GUILESS_MAIN(TestCalibrationMath)
#include "tst_calibration_math.moc"
