#include "config/config_image.h"
#include "config/text_codec.h"

#include <QTest>

using namespace trv;

using Registers = QList<uint16_t>;

namespace {

QByteArray runBytes(const Registers &values) {
    QByteArray run;
    for (uint16_t v : values)
        run.append(char(v >> 8)).append(char(v & 0xFF));
    return run;
}

Registers spaces(int n) {
    return Registers(n, 8224);
}

} // namespace

class TestConfigTextCodec : public QObject {
    Q_OBJECT
private slots:
    void telephoneBytePairs_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<Registers>("registers");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("0123456789")
            << "0123456789" << Registers{12592, 13106, 13620, 14134, 14648} + spaces(5)
            << "0123456789";
        QTest::newRow("123 (odd length)") << "123" << Registers{12849, 8243} + spaces(8) << "123";
        QTest::newRow("  123  (trimmed)")
            << "  123  " << Registers{12849, 8243} + spaces(8) << "123";
        QTest::newRow("empty") << "" << spaces(10) << "";
        QTest::newRow("+86 10 inner blank kept")
            << "+86 10" << Registers{0x382B, 0x2036, 0x3031} + spaces(7) << "+86 10";
        QTest::newRow("tab is not trimmed") << "\t1" << Registers{0x3109} + spaces(9) << "\t1";
        QTest::newRow("20 characters fill the run")
            << "12345678901234567890"
            << Registers{12849, 13363, 13877, 14391, 12345, 12849, 13363, 13877, 14391, 12345}
            << "12345678901234567890";
        QTest::newRow("Latin-1 byte as itself") << "é" << Registers{0x20E9} + spaces(9) << "é";
    }
    void telephoneBytePairs() {
        QFETCH(QString, box);
        QFETCH(Registers, registers);
        QFETCH(QString, trimmed);
        QString text = box;
        Registers sent;
        QVERIFY(WriteValue(text, 108, 20, [&](int p, uint16_t v) {
            sent << v;
            return p == 108 + sent.size() - 1;
        }));
        QCOMPARE(sent, registers);
        QCOMPARE(text, trimmed); // the box keeps the trimmed text
        QString saved = box;
        QString expectFields;
        for (uint16_t v : registers)
            expectFields += QStringLiteral("%1").arg(v, 5, 10, QChar('0'));
        QCOMPARE(Save_PhoneNum_Value(saved, 20), std::optional<QString>(expectFields));
        QCOMPARE(saved, trimmed);
        // And back from an image: telephone 1 starts at offset 219.
        QByteArray image = emptyConfigImage();
        image.replace(219, 20, runBytes(registers));
        QString read = "stale";
        ReadValue(read, image, 216, 20, 3);
        QCOMPARE(read, trimmed);
    }

    void failedRegisterEndsTheItem() {
        QString text = "0123456789";
        QList<int> tried;
        QVERIFY(WriteValue(text, 119, 20, [&](int p, uint16_t) {
            tried << p;
            return p != 121;
        }));
        QCOMPARE(tried, (QList<int>{119, 120, 121}));
    }

    void description_data() {
        QTest::addColumn<Language>("lang");
        QTest::addColumn<QString>("box");
        QTest::addColumn<Registers>("registers");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("ABC English")
            << Language::English << "ABC" << Registers{16961, 8259} + spaces(17) << "ABC";
        QTest::newRow("empty English") << Language::English << "" << spaces(19) << "";
        QTest::newRow("empty Chinese") << Language::Chinese << "" << Registers(19, 0) << "";
        QTest::newRow("U+8FDC above 0x8000")
            << Language::Chinese << "远" << Registers{36828} + Registers(18, 0) << "远";
        QTest::newRow("ASCII in Chinese")
            << Language::Chinese << " A1 " << Registers{65, 49} + Registers(17, 0) << "A1";
        const QString long38 =
            QString::fromUtf8("一二三四五六七八九十") + QString(28, QChar(u'中'));
        Registers units;
        for (int i = 0; i < 19; ++i)
            units << long38[i].unicode();
        QTest::newRow("38 Chinese characters keep 19")
            << Language::Chinese << long38 << units << long38.left(19);
        // A pair cut at the end of the run is dropped whole rather than kept as garbage.
        const QString pairAtEnd = QString(18, 'x') + QString::fromUtf8("😀");
        QTest::newRow("surrogate pair cut at 19")
            << Language::Chinese << pairAtEnd << Registers(18, 'x') + Registers{0}
            << QString(18, 'x');
        QTest::newRow("38 characters English")
            << Language::English << QString(38, 'Z') << Registers(19, 0x5A5A) << QString(38, 'Z');
    }
    void description() {
        QFETCH(Language, lang);
        QFETCH(QString, box);
        QFETCH(Registers, registers);
        QFETCH(QString, readBack);
        QString text = box;
        Registers sent;
        QVERIFY(WriteValueDes(text, 163, 40, lang, [&](int p, uint16_t v) {
            sent << v;
            return p >= 163 && p <= 181;
        }));
        QCOMPARE(sent, registers);
        QString saved = box;
        const std::optional<QString> fields = Save_PhoneNum_Des(saved, 40, lang);
        QVERIFY(fields);
        QCOMPARE(fields->size(), 95); // 19 fields whatever the length of the text
        QCOMPARE(fields->left(5).toInt(), int(registers[0]));
        QByteArray image = emptyConfigImage();
        image.replace(329, 38, runBytes(registers));
        QString read;
        ReadValueDes(read, image, 326, 40, 3, lang);
        QCOMPARE(read, readBack);
    }

    void bytePairDecoding_data() {
        QTest::addColumn<QByteArray>("run"); // image order: high byte, low byte
        QTest::addColumn<QString>("text");
        QTest::newRow("all zero") << QByteArray(20, '\0') << "";
        QTest::newRow("zero bytes skipped: 00 31 32 33")
            << QByteArray::fromHex("00313233") << "123";
        // Low bytes give the first characters, high bytes the second ones; the
        // text ends where either list runs out.
        QTest::newRow("firsts run out: 32 00 34 00") << QByteArray::fromHex("32003400") << "";
        QTest::newRow("seconds run out: 00 31 00 33") << QByteArray::fromHex("00310033") << "1";
        QTest::newRow("20 20 20 41 -> A") << QByteArray::fromHex("20202041") << "A";
        QTest::newRow("byte E9 -> é") << QByteArray::fromHex("20E9") << "é";
    }
    void bytePairDecoding() {
        QFETCH(QByteArray, run);
        QFETCH(QString, text);
        QCOMPARE(decodeBytePairs(run), text);
    }

    void codeUnitDecodingStopsAtZero() {
        QCOMPARE(decodeCodeUnits(QByteArray::fromHex("8FDC0000") + QByteArray::fromHex("0041")),
                 QString::fromUtf8("远"));
        QCOMPARE(decodeCodeUnits(QByteArray(38, '\0')), QString());
    }

    void otherLanguageDecodesDifferently() {
        // Written in English, read in Chinese: the pair "AB" becomes U+4241.
        QString text = "AB";
        Registers sent;
        WriteValueDes(text, 163, 40, Language::English, [&](int, uint16_t v) {
            sent << v;
            return true;
        });
        QByteArray image = emptyConfigImage();
        image.replace(329, 38, runBytes(sent));
        QString read;
        ReadValueDes(read, image, 326, 40, 3, Language::Chinese);
        QCOMPARE(read.at(0).unicode(), char16_t(0x4241));
    }

    void unstorableCharactersAreRefused_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("position");
        QTest::newRow("GBK text") << QString::fromUtf8("电话") << 0;
        QTest::newRow("euro sign after digits") << QString::fromUtf8("12€") << 2;
        QTest::newRow("full-width digit") << QString::fromUtf8("1２") << 1;
    }
    void unstorableCharactersAreRefused() {
        QFETCH(QString, box);
        QFETCH(int, position);
        QCOMPARE(firstUnstorable(box, TextEncoding::BytePairs), position);
        QCOMPARE(firstUnstorable(box, TextEncoding::CodeUnits), -1);
        QString text = "  " + box;
        bool wrote = false;
        QVERIFY(!WriteValue(text, 108, 20, [&](int, uint16_t) { return wrote = true; }));
        QVERIFY(!wrote);
        QCOMPARE(text, "  " + box); // nothing trimmed either
        QVERIFY(!Save_PhoneNum_Value(text, 20));
        QVERIFY(!Save_PhoneNum_Des(text, 40, Language::English));
        QVERIFY(Save_PhoneNum_Des(text, 40, Language::Chinese));
        QVERIFY(unstorableHint(box[position], Language::English).contains(box[position]));
    }
};

QTEST_GUILESS_MAIN(TestConfigTextCodec)
#include "tst_config_text_codec.moc"
