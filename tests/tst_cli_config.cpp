// trv572ctl against the virtual module: diff, write-config --verify / --changed-only /
// --record / --report, and report.
#include "config/config_model.h"
#include "config/qcf_file.h"
#include "ctl_process.h"
#include "sim_process.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace trv;
using trv::test::CtlRun;
using trv::test::SimProcess;

namespace {

QByteArray fileOf(const std::function<void(ConfigModel &)> &edit = {},
                  Language lang = Language::English) {
    ConfigModel m(lang);
    m.Stand_Value();
    if (edit)
        edit(m);
    return *SaveConfigVal1(m);
}

} // namespace

class TestCliConfig : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<SimProcess> m_sim;
    QTemporaryDir m_dir;

    CtlRun ctl(const QStringList &args, const QByteArray &input = {}) {
        return test::runCtl(QStringList{"--port", m_sim->device()} + args, {}, 30000, input);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString save(const QString &name, const QByteArray &content) {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(name));
        return path(name);
    }
    QList<QJsonObject> records(const QString &file) {
        QFile f(file);
        QList<QJsonObject> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty())
                out << QJsonDocument::fromJson(line).object();
        return out;
    }

private slots:
    void init() {
        m_sim = std::make_unique<SimProcess>(QStringList{"--no-pacing"});
        QVERIFY(m_sim->start());
    }
    void cleanup() { m_sim.reset(); }

    void diffExitsByResult() {
        const QString defaults = save("defaults.Qcf", fileOf());
        const QString changed = save("changed.Qcf", fileOf([](ConfigModel &m) {
                                         m.setValue(u"Gens_OV_HScroll", 250);
                                         m.setValue(u"HScroll3_41", 650);
                                     }));
        CtlRun r = ctl({"diff", defaults, "defaults"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString());
        r = ctl({"diff", changed, "defaults"});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, "Threshold / Generator Over Volts: 250 V -> 264 V\n"
                        "60HZ / Generator Over Freq.: 65.0 Hz -> 68.0 Hz\n");
        // In Chinese the description is stored as code units: the file is saved so too.
        const QString changedZh =
            save("changed-zh.Qcf", fileOf(
                                       [](ConfigModel &m) {
                                           m.setValue(u"Gens_OV_HScroll", 250);
                                           m.setValue(u"HScroll3_41", 650);
                                       },
                                       Language::Chinese));
        r = ctl({"--lang", "zh", "diff", "--format", "json", "defaults", changedZh});
        QCOMPARE(r.code, 1);
        const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(doc["equal"].toBool(), false);
        QCOMPARE(doc["differing"].toInt(), 2);
        const QJsonObject first = doc["differences"].toArray()[0].toObject();
        QCOMPARE(first["parameter"].toInt(), 23);
        QCOMPARE(first["caption"].toString(), "发电过压");
        QCOMPARE(first["a"].toObject()["value"].toString(), "264");
        QCOMPARE(first["b"].toObject()["unit"].toString(), "V");
        QCOMPARE(first["b"].toObject()["raw"].toArray()[0].toInt(), 250);
    }

    // The factory module holds empty texts as zeros, the tool writes blanks: the same
    // value. Poles 0 means 4; a version 1.6 module keeps a description length longer than
    // the 14 characters it holds. A file just read equals the module, writing it back
    // changes nothing, and --raw lists every register coded otherwise.
    void fileJustReadEqualsTheModule_data() {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("setup"); // control commands
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("codedRegisters");
        QTest::addColumn<QString>("rawLine"); // one line --raw prints
        const QString phone1 =
            "SMS / Telephone number #1: register 108: 0 -> 8224 (same value, coded otherwise)";
        QTest::newRow("zero texts") << QStringList{} << QStringList{} << "en" << 69 << phone1;
        QTest::newRow("zero texts zh")
            << QStringList{} << QStringList{} << "zh" << 50
            << "短信 / 电话号码#1：寄存器 108：0 -> 8224（数值相同，仅编码不同）";
        QTest::newRow("poles 0") << QStringList{} << QStringList{"set 73 0"} << "en" << 70
                                 << "Misc / Generator: Poles: register 21: 0 -> 4 (same value, "
                                    "coded otherwise)";
        // 162 reads back at 214, the description from 215: "ABCDEFGHIJKLMN". The numbers are
        // zeros too: 50 registers and the length.
        QStringList description{"set 214 26"};
        for (int i = 0; i < 7; ++i)
            description
                << QStringLiteral("set %1 %2").arg(215 + i).arg((66 + 2 * i) * 256 + 65 + 2 * i);
        QTest::newRow("1.6, description length 26")
            << QStringList{"--module-version", "16"} << description << "en" << 50 + 1
            << "SMS / Configuration description: length: register 162: 26 -> 14 (same value, "
               "coded otherwise)";
    }
    void fileJustReadEqualsTheModule() {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, setup);
        QFETCH(QString, lang);
        QFETCH(int, codedRegisters);
        QFETCH(QString, rawLine);
        m_sim = std::make_unique<SimProcess>(QStringList{"--no-pacing"} + simArgs);
        QVERIFY(m_sim->start());
        for (const QString &command : setup)
            QCOMPARE(m_sim->control(command), QString("ok"));
        const QStringList l{"--lang", lang};
        const QString file = path("read-" + lang + ".Qcf");
        QCOMPARE(ctl(l + QStringList{"read-config", "-o", file}).code, 0);

        CtlRun r = ctl(l + QStringList{"diff", "module", file});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QCOMPARE(r.out, QString());
        r = ctl(l + QStringList{"diff", "--raw", "module", file});
        QCOMPARE(r.code, 1);
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(int(lines.size()), codedRegisters);
        QVERIFY2(lines.contains(rawLine), qPrintable(r.out));
        r = ctl(l + QStringList{"diff", "--format", "json", "module", file});
        const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(doc["equal"].toBool(), true);
        QCOMPARE(doc["registers_equal"].toBool(), false);
        QCOMPARE(doc["register_differences"].toArray().size(), codedRegisters);

        m_sim->control("writes");
        r = ctl(l + QStringList{"write-config", "--changed-only", file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(m_sim->control("writes"), QString("ok"));
        // The module keeps what it held.
        for (const QString &command : setup) {
            const QStringList set = command.split(' ');
            QCOMPARE(m_sim->control("get " + set[1]), "ok " + set[2]);
        }
    }

    // A record line is the same whatever language the station works in.
    void recordLinesInEnglish() {
        const QString file = save("unit.Qcf", fileOf([](ConfigModel &m) {
                                      m.setValue(u"Gens_LV_HScroll", 99);
                                      m.setValue(u"Edit_DIn_Combo_0", 2); // 58, a list
                                  }));
        QCOMPARE(m_sim->control("stuck 24"), QString("ok"));
        QCOMPARE(m_sim->control("stuck 58"), QString("ok"));
        QMap<QString, QJsonObject> lines;
        for (const QString lang : {"en", "zh"}) {
            QCOMPARE(m_sim->control("set 76 88"), QString("ok"));
            QCOMPARE(m_sim->control("set 110 1"), QString("ok"));
            const QString record = path("record-" + lang + ".jsonl");
            const CtlRun r =
                ctl({"--lang", lang, "write-config", "--verify", "--record", record, file});
            QCOMPARE(r.code, 1);
            lines[lang] = records(record).value(0);
        }
        for (QJsonObject *o : {&lines["en"], &lines["zh"]})
            for (const char *key : {"time", "duration_s"})
                o->remove(key);
        QCOMPARE(lines["zh"], lines["en"]);
        const QJsonObject &o = lines["en"];
        QCOMPARE(o["error"].toString(), "Verification failed: 2 parameters do not hold what was "
                                        "written.");
        QCOMPARE(o["mismatch_parameters"].toArray().size(), 2);
        const QJsonArray mismatches = o["mismatches"].toArray();
        for (int i = 0; i < 2; ++i) {
            const int parameter = o["mismatch_parameters"].toArray()[i].toInt();
            QVERIFY(parameter == 24 || parameter == 58);
            QCOMPARE(mismatches[i].toString(),
                     parameter == 24 ? "Threshold / Generator Under Volts: sent 99 V, found 88 V"
                                     : "Inputs/Outputs / Input 1: Function: sent Low "
                                       "pressure input, found High temp input");
        }
    }

    // "-" is standard input for a configuration and standard output for a record.
    void standardStreams() {
        const QByteArray changed = fileOf([](ConfigModel &m) { m.setValue(u"HScroll3_8", 21); });
        CtlRun r = ctl({"diff", "-", "defaults"}, changed);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, "Speed Control / I Gain: 21 -> 20\n");
        r = ctl({"write-config", "--verify", "--record", "-", "-"}, changed);
        QCOMPARE(r.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o["file"].toString(), "standard input");
        QCOMPARE(o["verification"].toString(), "match");
        // The record went to standard output, not to a file named "-" where the test runs.
        QVERIFY(!QFileInfo::exists(QStringLiteral("-")));
    }

    void diffErrorsExitTwo_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QStringList{"diff", "/nonexistent/x.Qcf", "defaults"}
                                      << "cannot read /nonexistent/x.Qcf";
        QTest::newRow("not a configuration")
            << QStringList{"diff", "NOTQCF", "defaults"} << "is not a TRV572 configuration file";
        QTest::newRow("one side") << QStringList{"diff", "defaults"} << "usage: diff";
        QTest::newRow("bad format")
            << QStringList{"diff", "--format", "xml", "defaults", "defaults"} << "--format";
    }
    void diffErrorsExitTwo() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        save("NOTQCF", "HELLO");
        QDir::setCurrent(m_dir.path());
        const CtlRun r = ctl(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    void diffAgainstASilentModule() {
        QCOMPARE(m_sim->control("fault silence 1 after 2"), QString("ok"));
        const CtlRun r = ctl({"diff", "module", "defaults"});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains("cannot read the module: parameters 100..181 did not arrive"),
                 qPrintable(r.err));
    }

    // A read that fails on the line says what the line did, as read-config does.
    void failedReadsNameTheLinkFault_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("diff") << QStringList{"diff", "module", "defaults"}
                              << "cannot read the module: no reply to the version read "
                                 "(reply with a bad CRC)";
        QTest::newRow("changes only") << QStringList{"write-config", "--changed-only", "good.Qcf"}
                                      << "cannot read the module, nothing written: no reply to "
                                         "the version read (reply with a bad CRC)";
    }
    void failedReadsNameTheLinkFault() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        save("good.Qcf", fileOf());
        QDir::setCurrent(m_dir.path());
        QCOMPARE(m_sim->control("fault badcrc"), QString("ok"));
        const CtlRun r = ctl(args);
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(m_sim->control("writes"), QString("ok"));
    }

    // One command writes, proves and records each unit.
    void verifiedWriteIsRecorded() {
        const QByteArray content =
            fileOf([](ConfigModel &m) { m.setValue(u"Gens_LV_HScroll", 99); });
        const QString file = save("unit.Qcf", content);
        const QString record = path("line.jsonl");
        CtlRun r = ctl({"write-config", "--verify", "--record", record, file});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.contains("Verified: all 177 registers read back as written."),
                 qPrintable(r.err));
        // A unit that keeps an old value: the write is echoed in full but not proven.
        QCOMPARE(m_sim->control("stuck 24"), QString("ok"));
        QCOMPARE(m_sim->control("set 76 88"), QString("ok")); // parameter 24 back to 88
        r = ctl({"write-config", "--verify", "--record", record, file});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Threshold / Generator Under Volts: sent 99 V, found 88 V"),
                 qPrintable(r.err));
        QVERIFY(r.err.contains("Verification failed: 1 parameter does not hold what was written."));
        QVERIFY(!r.err.contains("Verified"));
        // Quiet hides the notes, not what failed.
        r = ctl({"--quiet", "write-config", "--verify", file});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Threshold / Generator Under Volts: sent 99 V, found 88 V"),
                 qPrintable(r.err));
        QVERIFY(!r.err.contains("verify: reading"));

        const QList<QJsonObject> lines = records(record);
        QCOMPARE(lines.size(), 2);
        const QString sha = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
        for (const QJsonObject &o : lines) {
            QCOMPARE(o["file"].toString(), "unit.Qcf");
            QCOMPARE(o["sha256"].toString(), sha);
            QCOMPARE(o["port"].toString(), m_sim->device());
            QCOMPARE(o["address"].toInt(), 1);
            QCOMPARE(o["module_version"].toString(), "2.0");
            QCOMPARE(o["registers_written"].toInt(), 177);
            QCOMPARE(o["mode"].toString(), "full");
            QVERIFY(o["duration_s"].toDouble() > 0);
            QVERIFY(QDateTime::fromString(o["time"].toString(), Qt::ISODateWithMs).isValid());
        }
        QCOMPARE(lines[0]["verification"].toString(), "match");
        QCOMPARE(lines[0]["result"].toString(), "ok");
        QCOMPARE(lines[1]["verification"].toString(), "mismatch");
        QCOMPARE(lines[1]["result"].toString(), "failed");
        QCOMPARE(lines[1]["mismatches"].toArray().size(), 1);
    }

    void changedOnlyWritesOneRegister() {
        const QString base = save("base.Qcf", fileOf());
        QCOMPARE(ctl({"write-config", base}).code, 0);
        m_sim->control("writes");
        const QString one =
            save("one.Qcf", fileOf([](ConfigModel &m) { m.setValue(u"HScroll3_8", 25); }));
        const QString record = path("changes.jsonl");
        const CtlRun r = ctl({"write-config", "--changed-only", "--record", record, one});
        QCOMPARE(r.code, 0);
        QCOMPARE(m_sim->control("writes"), QString("ok 45=25"));
        QVERIFY2(r.err.contains("Speed Control / I Gain: 20 -> 25"), qPrintable(r.err));
        QVERIFY(r.err.contains("Verified: all 177 registers"));
        const QJsonObject o = records(record).value(0);
        QCOMPARE(o["mode"].toString(), "changed-only");
        QCOMPARE(o["registers_written"].toInt(), 1);
        QCOMPARE(o["verification"].toString(), "match");
    }

    // The version read before a write goes to --address, not to the address the file
    // carries (the session follows a loaded configuration's address; --address wins).
    void writeReadsTheVersionAtTheGivenAddress() {
        m_sim = std::make_unique<SimProcess>(QStringList{"--no-pacing", "--address", "7"});
        QVERIFY(m_sim->start());
        const QString file = save("unit.Qcf", fileOf()); // the start-up address, 1
        const QString record = path("address.jsonl");
        const CtlRun r = ctl({"--address", "7", "write-config", "--record", record, file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QJsonObject o = records(record).value(0);
        QCOMPARE(o["address"].toInt(), 7);
        QCOMPARE(o["module_version"].toString(), "2.0");
        QCOMPARE(o["result"].toString(), "ok");
    }

    // Bad input: nothing is reported as success, and the record says so.
    void badInputFails_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("file that does not load")
            << "NOTQCF"
            << "" << QStringList{"--verify"} << "is not a TRV572 configuration file";
        QTest::newRow("module stops answering half way")
            << "good.Qcf"
            << "fault silence 1 after 60" << QStringList{"--verify"} << "write stopped: parameter";
        QTest::newRow("verification cannot read")
            << "good.Qcf"
            << "fault silence 1 after 178" << QStringList{"--verify"}
            << "could not be read back (no reply to the version read)";
        QTest::newRow("changes only, module silent")
            << "good.Qcf"
            << "fault silence" << QStringList{"--changed-only"}
            << "cannot read the module, nothing written";
    }
    void badInputFails() {
        QFETCH(QString, file);
        QFETCH(QString, fault);
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        save("NOTQCF", "HELLO");
        save("good.Qcf", fileOf());
        if (!fault.isEmpty())
            QCOMPARE(m_sim->control(fault), QString("ok"));
        const QString record = path(QStringLiteral("%1.jsonl").arg(QTest::currentDataTag()));
        const CtlRun r = ctl(QStringList{"write-config"} + options +
                             QStringList{"--record", record, path(file)});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!r.err.contains("Verified"));
        const QList<QJsonObject> lines = records(record);
        QCOMPARE(lines.size(), 1);
        const QJsonObject o = lines.first();
        QCOMPARE(o["result"].toString(), "failed");
        QVERIFY(o["error"].toString().contains(message));
        QVERIFY(o["verification"].toString() != "match");
    }

    void recordThatCannotBeWrittenFails() {
        const QString file = save("good.Qcf", fileOf());
        const CtlRun r = ctl({"write-config", "--record", "/nonexistent/dir/r.jsonl", file});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("cannot append to the record"), qPrintable(r.err));
    }

    void reports_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("contains");
        QTest::newRow("html of the module")
            << QStringList{"report", "-o", "m.html"} << "m.html"
            << QStringList{"TRV572 configuration report", "the module",   "<b>2.0</b>",
                           "Generator Over Volts",        "Not verified", "<h2>60HZ</h2>"};
        QTest::newRow("html in Chinese from defaults")
            << QStringList{"--lang", "zh", "report", "--format", "html", "-o", "d.x", "defaults"}
            << "d.x" << QStringList{"TRV572 配置报告", "默认配置", "发电过压", "未知"};
        QTest::newRow("pdf by its name")
            << QStringList{"report", "-o", "m.pdf"} << "m.pdf" << QStringList{"%PDF-"};
    }
    void reports() {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QFETCH(QStringList, contains);
        QDir::setCurrent(m_dir.path());
        const CtlRun r = ctl(args);
        QCOMPARE(r.code, 0);
        QFile f(path(out));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (const QString &c : contains)
            QVERIFY2(text.contains(c), qPrintable(c));
    }

    // The proof travels with the record of the unit.
    void writeWithReport() {
        const QString file = save("good.Qcf", fileOf());
        const CtlRun r = ctl({"write-config", "--verify", "--report", path("unit.html"), file});
        QCOMPARE(r.code, 0);
        QFile f(path("unit.html"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        QVERIFY(html.contains("Verified: all 177 registers read back as written."));
    }

    void reportErrors() {
        QCOMPARE(ctl({"report", "-o", path("x.html"), "/nonexistent.Qcf"}).code, 1);
        QCOMPARE(ctl({"report"}).code, 2);
        QCOMPARE(ctl({"report", "--format", "doc", "-o", path("x.doc")}).code, 2);
        QVERIFY(!QFile::exists(path("x.html")));
        const CtlRun r = ctl({"report", "-o", "/nonexistent/dir/x.pdf", "defaults"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("cannot write"), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestCliConfig)
#include "tst_cli_config.moc"
