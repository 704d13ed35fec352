// The text boxes of the configuration: telephone numbers and the description,
// driven through the model as a write, a file and a read use them.
#include "config/config_image.h"
#include "config/config_model.h"
#include "config/qcf_file.h"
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

// The registers a write sends for the item whose first parameter is given.
Registers sentFor(ConfigModel &model, int parameter) {
    const auto items = model.encode();
    if (items)
        for (const ConfigModel::EncodedItem &e : *items)
            if (e.parameter == parameter)
                return e.values;
    return {};
}

// The file fields of the run that starts at the given parameter, as saved.
QString savedFields(ConfigModel &model, int parameter, int registers) {
    const std::optional<QByteArray> file = SaveConfigVal1(model);
    if (!file)
        return {};
    return QString::fromLatin1(
        file->mid(QcfHeaderLength + parameter * QcfFieldWidth, registers * QcfFieldWidth));
}

QString fieldsOf(const Registers &values) {
    QString out;
    for (uint16_t v : values)
        out += QStringLiteral("%1").arg(v, 5, 10, QChar('0'));
    return out;
}

// The text an item holds after reading an image with run at offset.
QString decodedText(const QByteArray &run, int offset, const QString &item,
                 Language lang = Language::English) {
    QByteArray image = emptyConfigImage();
    image.replace(offset, run.size(), run);
    ConfigModel model(lang);
    model.setText(item, "stale");
    if (!model.EditConfig_Value(image))
        return "not decoded";
    return model.text(item);
}

constexpr int Telephone1 = 108, Telephone1Offset = 219;
constexpr int Description = 163, DescriptionOffset = 329;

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
        ConfigModel written;
        QVERIFY(written.setText(u"Text1_0", box));
        QCOMPARE(sentFor(written, Telephone1), registers);
        QCOMPARE(written.text(u"Text1_0"), trimmed); // the box keeps the trimmed text
        ConfigModel saved;
        QVERIFY(saved.setText(u"Text1_0", box));
        QCOMPARE(savedFields(saved, Telephone1, 10), fieldsOf(registers));
        QCOMPARE(saved.text(u"Text1_0"), trimmed);
        // And back from an image.
        QCOMPARE(decodedText(runBytes(registers), Telephone1Offset, "Text1_0"), trimmed);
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
        ConfigModel written(lang);
        QVERIFY(written.setText(u"Text1_5", box));
        QCOMPARE(sentFor(written, Description), registers);
        // 19 fields whatever the length of the text.
        ConfigModel saved(lang);
        QVERIFY(saved.setText(u"Text1_5", box));
        QCOMPARE(savedFields(saved, Description, 19), fieldsOf(registers));
        QCOMPARE(decodedText(runBytes(registers), DescriptionOffset, "Text1_5", lang), readBack);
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
        QCOMPARE(decodedText(run, Telephone1Offset, "Text1_0"), text);
    }

    void codeUnitDecodingStopsAtZero() {
        QCOMPARE(decodedText(QByteArray::fromHex("8FDC0000") + QByteArray::fromHex("0041"),
                          DescriptionOffset, "Text1_5", Language::Chinese),
                 QString::fromUtf8("远"));
        QCOMPARE(decodedText(QByteArray(38, '\0'), DescriptionOffset, "Text1_5", Language::Chinese),
                 QString());
    }

    void otherLanguageDecodesDifferently() {
        // Written in English, read in Chinese: the pair "AB" becomes U+4241.
        ConfigModel english(Language::English);
        QVERIFY(english.setText(u"Text1_5", "AB"));
        const std::optional<QByteArray> image = english.image();
        QVERIFY(image);
        ConfigModel chinese(Language::Chinese);
        QVERIFY(chinese.EditConfig_Value(*image));
        QCOMPARE(chinese.text(u"Text1_5").at(0).unicode(), char16_t(0x4241));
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
        ConfigModel english(Language::English);
        QVERIFY(english.setText(u"Text1_0", "  7  "));
        QString hint;
        QVERIFY(!english.setText(u"Text1_0", "  " + box, &hint));
        QCOMPARE(english.text(u"Text1_0"), "  7  "); // nothing stored, nothing trimmed
        QVERIFY2(hint.contains(box[position]), qPrintable(hint));
        QVERIFY(!english.setText(u"Text1_5", "  " + box));
        QCOMPARE(english.text(u"Text1_5"), QString());
        // The refused text reaches neither a write nor a file.
        ConfigModel saved(Language::English);
        QVERIFY(!saved.setText(u"Text1_0", "  " + box));
        QCOMPARE(savedFields(saved, Telephone1, 10), fieldsOf(spaces(10)));
        QCOMPARE(sentFor(english, Telephone1), Registers{0x2037} + spaces(9));
        ConfigModel chinese(Language::Chinese);
        QVERIFY(!chinese.setText(u"Text1_0", "  " + box));
        QVERIFY(chinese.setText(u"Text1_5", "  " + box));
    }
};

QTEST_GUILESS_MAIN(TestConfigTextCodec)
#include "tst_config_text_codec.moc"
