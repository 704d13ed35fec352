#include "config/config_model.h"
#include "config/qcf_file.h"
#include "ctl_process.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace trv;

namespace {

QByteArray defaultsFile(Language lang = Language::English) {
    ConfigModel model(lang);
    model.Stand_Value();
    return SaveConfigVal1(model).value_or(QByteArray());
}

QByteArray field(const QByteArray &file, int i) {
    return file.mid(10 + 5 * i, 5);
}

QByteArray withField(QByteArray file, int i, const QByteArray &value) {
    file.replace(10 + 5 * i, 5, value);
    return file;
}

} // namespace

class TestConfigQcf : public QObject {
    Q_OBJECT
private slots:
    void defaultsFileText() {
        const QByteArray file = defaultsFile();
        QCOMPARE(file.size(), 1025);
        // Parameters 0 to 8; 4 is reserved.
        QCOMPARE(file.left(55), QByteArray("TRV5720000"
                                           "00011"
                                           "00020"
                                           "00003"
                                           "00020"
                                           "00000"
                                           "00000"
                                           "00001"
                                           "00001"
                                           "00003"));
        QCOMPARE(field(file, 99), "00021");
        for (int reserved : {4, 29, 30, 31, 73, 84, 91, 98, 100, 105})
            QCOMPARE(field(file, reserved), "00000");
        QCOMPARE(field(file, 108), "08224");
        QCOMPARE(field(file, 162), "00000");
        QCOMPARE(field(file, 181), "08224");
        QCOMPARE(field(file, 182), "01100"); // parameter 500
        QCOMPARE(field(file, 196), "00360"); // parameter 514
        QCOMPARE(field(file, 202), "00680"); // parameter 520
        for (char c : file.mid(10))
            QVERIFY(c >= '0' && c <= '9');
        // Chinese differs only in the empty description: zeros instead of spaces.
        const QByteArray zh = defaultsFile(Language::Chinese);
        QCOMPARE(zh.left(825), file.left(825));
        QCOMPARE(zh.mid(825, 95), QByteArray(95, '0'));
        QCOMPARE(zh.mid(920), file.mid(920));
    }

    void saveLoadSaveReproducesTheFile() {
        ConfigModel a;
        a.Stand_Value();
        a.setValue(u"Gens_OV_HScroll", 300);
        a.setValue(u"Check5_2", 1);
        a.setText(u"Text1_2", "13800138000");
        a.setText(u"Text1_5", "Site 7 / pump B");
        a.setValue(u"Option4_2", 1);
        a.setValue(u"Edit_Day_Combo_1", 14);
        a.setValue(u"HScroll3_38", 1100);
        const QByteArray saved = SaveConfigVal1(a).value();
        ConfigModel b;
        b.Stand_Value();
        QCOMPARE(LoadConfigVal1(b, saved).result, QcfLoadResult::Loaded);
        QCOMPARE(b.text(u"Text1_5"), "Site 7 / pump B");
        QCOMPARE(b.value(u"Module_Option_0"), 1); // files hold 21: "Auto Start Module"
        QCOMPARE(SaveConfigVal1(b).value(), saved);
    }

    void loads_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("stopField");
        QTest::addColumn<int>("overVolts"); // Gens_OV_HScroll after the load
        const QByteArray base = withField(defaultsFile(), 23, "00300");
        QTest::newRow("defaults with 23 = 300") << base << int(QcfLoadResult::Loaded) << -1 << 300;
        QTest::newRow("header TRV5729999")
            << QByteArray("TRV5729999") + base.mid(10) << int(QcfLoadResult::Loaded) << -1 << 300;
        QTest::newRow("trailing line break") << base + "\r\n"
                                             << int(QcfLoadResult::Loaded) << -1 << 300;
        QTest::newRow("signature trv572")
            << "trv572" + base.mid(6) << int(QcfLoadResult::WrongFile) << -1 << 264;
        QTest::newRow("empty file") << QByteArray() << int(QcfLoadResult::WrongFile) << -1 << 264;
        QTest::newRow("field 150 -0001")
            << withField(base, 150, "-0001") << int(QcfLoadResult::FieldOutOfRange) << 150 << 264;
        QTest::newRow("field 202 99999")
            << withField(base, 202, "99999") << int(QcfLoadResult::FieldOutOfRange) << 202 << 264;
        // Not finite: out of range like any other, not 0.
        QTest::newRow("field 40 9E999")
            << withField(base, 40, "9E999") << int(QcfLoadResult::FieldOutOfRange) << 40 << 264;
        QTest::newRow("field 42 'inf  '")
            << withField(base, 42, "inf  ") << int(QcfLoadResult::FieldOutOfRange) << 42 << 264;
        QTest::newRow("field 43 '-INF '")
            << withField(base, 43, "-INF ") << int(QcfLoadResult::FieldOutOfRange) << 43 << 264;
        QTest::newRow("field 44 ' nan '")
            << withField(base, 44, " nan ") << int(QcfLoadResult::FieldOutOfRange) << 44 << 264;
        QTest::newRow("field 23 as 2.6e2")
            << withField(base, 23, "2.6e2") << int(QcfLoadResult::Loaded) << -1 << 260;
        QTest::newRow("field 23 '  310'")
            << withField(base, 23, "  310") << int(QcfLoadResult::Loaded) << -1 << 310;
        QTest::newRow("field 23 700 refused")
            << withField(base, 23, "00700") << int(QcfLoadResult::Loaded) << -1 << 264;
    }
    void loads() {
        QFETCH(QByteArray, file);
        QFETCH(int, result);
        QFETCH(int, stopField);
        QFETCH(int, overVolts);
        ConfigModel model;
        model.Stand_Value();
        model.setText(u"Text1_0", "555");
        QSignalSpy spy(&model, &ConfigModel::itemChanged);
        const QcfLoad load = LoadConfigVal1(model, file);
        QCOMPARE(int(load.result), result);
        QCOMPARE(load.field, stopField);
        QCOMPARE(model.value(u"Gens_OV_HScroll"), overVolts);
        if (load.result != QcfLoadResult::Loaded) {
            QCOMPARE(spy.count(), 0); // not one item touched
            QCOMPARE(model.text(u"Text1_0"), "555");
        } else {
            QCOMPARE(model.text(u"Text1_0"), QString());
        }
    }

    void truncatedFileCountsMissingFieldsAsZero() {
        // Header and 100 fields: parameters 100 onwards decode from zeros.
        ConfigModel model;
        model.Stand_Value();
        model.setValue(u"Check5_0", 1);
        model.setText(u"Text1_0", "123");
        const QByteArray file = defaultsFile().left(10 + 5 * 100);
        QCOMPARE(LoadConfigVal1(model, file).result, QcfLoadResult::Loaded);
        QCOMPARE(model.value(u"Gens_OV_HScroll"), 264);
        QCOMPARE(model.value(u"Check5_0"), 0);
        QCOMPARE(model.text(u"Text1_0"), QString());
        QCOMPARE(model.value(u"HScroll3_23"), 1100); // P gain minimum 1: zero refused
        QCOMPARE(model.value(u"HScroll3_41"), 0);
    }

    void descriptionAcrossLanguages() {
        ConfigModel zh(Language::Chinese);
        zh.Stand_Value();
        QVERIFY(zh.setText(u"Text1_5", QString::fromUtf8("远程泵站")));
        const QByteArray file = SaveConfigVal1(zh).value();
        QCOMPARE(field(file, 162), "00004");
        QCOMPARE(field(file, 163), "36828");
        ConfigModel en(Language::English);
        QCOMPARE(LoadConfigVal1(en, file).result, QcfLoadResult::Loaded);
        QVERIFY(en.text(u"Text1_5") != zh.text(u"Text1_5"));
        ConfigModel zh2(Language::Chinese);
        LoadConfigVal1(zh2, file);
        QCOMPARE(zh2.text(u"Text1_5"), QString::fromUtf8("远程泵站"));
    }

    void cliDefaults_data() {
        QTest::addColumn<QStringList>("lang");
        QTest::addColumn<Language>("language");
        QTest::newRow("default English") << QStringList{} << Language::English;
        QTest::newRow("--lang zh") << QStringList{"--lang", "zh"} << Language::Chinese;
    }
    void cliDefaults() {
        QFETCH(QStringList, lang);
        QFETCH(Language, language);
        QTemporaryDir dir;
        const QString path = dir.filePath("start.Qcf");
        const test::CtlRun ctl =
            test::runCtl(lang + QStringList{"defaults", "-o", path}, {}, 30000);
        QVERIFY(ctl.finished);
        QCOMPARE(ctl.code, 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), defaultsFile(language));
    }

    void cliLoadStopsAtANonFiniteField() {
        QTemporaryDir dir;
        const QString in = dir.filePath("in.Qcf");
        QFile file(in);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(withField(defaultsFile(), 150, "9E999"));
        file.close();
        const QString out = dir.filePath("out.Qcf");
        const test::CtlRun ctl = test::runCtl({"load", in, "-o", out}, {}, 30000);
        QVERIFY(ctl.finished);
        QCOMPARE(ctl.code, 1);
        QCOMPARE(ctl.err, "trv572ctl: " + in +
                              ": field 150 (parameter 150: SMS / Telephone number #4) is out of "
                              "0..65535; nothing loaded\n");
        QVERIFY(!QFile::exists(out));
    }

    void cliDefaultsErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no -o") << QStringList{"defaults"} << 2;
        QTest::newRow("-o without file") << QStringList{"defaults", "-o"} << 2;
        QTest::newRow("missing folder")
            << QStringList{"defaults", "-o", "/nonexistent-folder/x.Qcf"} << 1;
    }
    void cliDefaultsErrors() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const test::CtlRun ctl = test::runCtl(args, {}, 30000);
        QVERIFY(ctl.finished);
        QCOMPARE(ctl.code, exitCode);
        const QString &err = ctl.err;
        QCOMPARE(err.count('\n'), 1);
        QVERIFY(err.startsWith("trv572ctl: "));
    }
};

QTEST_GUILESS_MAIN(TestConfigQcf)
#include "tst_config_qcf.moc"
