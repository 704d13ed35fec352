// The module's version register as every view reads, tests and writes it.
#include "config/module_version.h"

#include <QTest>

using namespace trv;

// Each row gives a raw register value and the text and two feature flags expected from it, so the
// boundaries sit where the rows put them: short configuration up to 1.6 but not from 1.7, analogue
// inputs from 2.0 but not at 1.9.
class TestModuleVersion : public QObject {
    Q_OBJECT

private slots:
    void decodes_data() {
        QTest::addColumn<int>("reg");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("analogueInputs");
        QTest::addColumn<bool>("shortConfiguration");
        QTest::newRow("0x0014 (2.0)") << 0x0014 << "2.0" << true << false;
        QTest::newRow("0x0013 (1.9)") << 0x0013 << "1.9" << false << false;
        QTest::newRow("0x0011 (1.7)") << 0x0011 << "1.7" << false << false;
        QTest::newRow("0x0010 (1.6)") << 0x0010 << "1.6" << false << true;
        QTest::newRow("0x0000") << 0x0000 << "0.0" << false << true;
        QTest::newRow("0x03E7 (99.9)") << 0x03E7 << "99.9" << true << false;
        // The register is read as signed 16-bit, so 0xFFFF is -1 and shows as -0.1, and 0x8000 as
        // -32768 shows as -3276.8.
        QTest::newRow("0xFFFF (signed: -0.1)") << 0xFFFF << "-0.1" << false << true;
        QTest::newRow("0x8000") << 0x8000 << "-3276.8" << false << true;
    }
    void decodes() {
        QFETCH(int, reg);
        QFETCH(QString, text);
        QFETCH(bool, analogueInputs);
        QFETCH(bool, shortConfiguration);
        // The text and both flags are checked on the decoded version, not on the raw register.
        const int version = moduleVersionOf(uint16_t(reg));
        QCOMPARE(moduleVersionText(version), text);
        QCOMPARE(hasAnalogueInputs(version), analogueInputs);
        QCOMPARE(hasShortConfiguration(version), shortConfiguration);
    }
};

QTEST_GUILESS_MAIN(TestModuleVersion)
#include "tst_module_version.moc"
