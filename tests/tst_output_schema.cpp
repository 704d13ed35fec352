// The installed schema of what the tool writes for machines: real reading, event and record
// lines validate against it (python3-jsonschema, draft 2020-12, where installed), it names
// every member those lines carry and no other, and the README holds its tables.
#include "config/production_record.h"
#include "ctl_process.h"
#include "monitor/event_log.h"
#include "monitor/output_schema.h"
#include "monitor/reading_schema.h"
#include "register_reply.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace trv::monitor;

namespace {

QJsonObject schemaDef(const char *name) {
    const QJsonObject schema = QJsonDocument::fromJson(outputSchemaJson()).object();
    return schema.value("$defs").toObject().value(QLatin1String(name)).toObject();
}

QSet<QString> keysOf(const QJsonObject &o) {
    const QStringList keys = o.keys();
    return {keys.begin(), keys.end()};
}

using trv::test::statusReply;

const QDateTime When(QDate(2026, 12, 13), QTime(10, 20, 30, 456), Qt::UTC);

// Lines as the tool writes them, by what they are.
QList<std::pair<QString, QByteArray>> realLines() {
    QList<std::pair<QString, QByteArray>> lines;
    ReadingDecoder decoder;
    const QByteArray m = trv::test::registerReply(0, 52, {{42, 1}, {43, 9}, {24, 243}, {50, 25}});
    const QByteArray running = trv::test::registerReply(0, 52, {{36, 2}, {34, 9}, {50, 25}});
    const QByteArray st = statusReply({9, 24, 0});
    lines.append({"reading: a good tick with alarms",
                  snapshotJson(decoder.decode(When, "answering", &m, &st))});
    lines.append({"reading: module state running",
                  snapshotJson(decoder.decode(When, "answering", &running, nullptr))});
    decoder.reset();
    lines.append(
        {"reading: no answer", snapshotJson(decoder.decode(When, "no_answer", nullptr, nullptr))});
    const Event alarm{When, EventKind::AlarmOn, "shutdown_over_speed", "Over speed", 0};
    lines.append({"event: alarm", eventJson(alarm)});
    lines.append(
        {"event: link lost on a shared line", eventJson({When, EventKind::LinkLost, {}, {}, 5})});
    lines.append({"event: command not sent",
                  eventJson({When, EventKind::CommandNotSent, "start", "Start", 2})});
    trv::ProductionRecord ok;
    ok.time = When;
    ok.port = "COM1";
    ok.address = 1;
    ok.moduleVersion = 20;
    ok.fileName = "unit.Qcf";
    ok.fileSha256 = QByteArray(32, '\x5a');
    ok.mode = "full";
    ok.registersWritten = 177;
    ok.verification = "match";
    ok.ok = true;
    ok.durationSeconds = 3.8125;
    lines.append({"record: proven", productionRecordLine(ok).trimmed()});
    trv::ProductionRecord failed = ok;
    failed.moduleVersion.reset();
    failed.ok = false;
    failed.interrupted = true;
    failed.verification = "mismatch";
    failed.mismatches = QStringList{"Crank attempts: file 3, module 2"};
    failed.error = "no answer";
    failed.mode = "changed-only";
    lines.append({"record: interrupted, version unread", productionRecordLine(failed).trimmed()});
    return lines;
}

} // namespace

class TestOutputSchema : public QObject {
    Q_OBJECT
private slots:
    // Each kind of line carries exactly the members its schema names: every required one,
    // and nothing the schema does not know (additionalProperties is false).
    void linesCarryTheSchemasMembers() {
        for (const auto &[name, line] : realLines()) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            QVERIFY2(!o.isEmpty(), qPrintable(name));
            const QJsonObject def = schemaDef(name.section(u':', 0, 0).toLatin1().constData());
            const QSet<QString> known = keysOf(def.value("properties").toObject());
            for (const QString &key : o.keys())
                QVERIFY2(known.contains(key),
                         qPrintable(name + ": " + key + " is not in the schema"));
            for (const QJsonValue &key : def.value("required").toArray())
                QVERIFY2(o.contains(key.toString()),
                         qPrintable(name + ": " + key.toString() + " is missing"));
        }
        // The CSV columns the schema names are the header the tool writes.
        QStringList columns;
        for (const QJsonValue &c : schemaDef("reading").value("x-csv-columns").toArray())
            columns << c.toString();
        QCOMPARE(columns.join(u','), QString::fromLatin1(csvHeader()));
    }

    // A real validator for draft 2020-12 takes the schema and every line.
    void linesValidate() {
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QProcess probe;
        probe.start(python, {"-c", "import jsonschema"});
        if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
            QSKIP("python3-jsonschema is not installed");
        QTemporaryDir dir;
        QFile schema(dir.filePath(SchemaFileName));
        QVERIFY(schema.open(QIODevice::WriteOnly));
        schema.write(outputSchemaJson());
        schema.close();
        QByteArray input;
        for (const auto &[name, line] : realLines())
            input += line + '\n';
        // A line of another kind's members, an unknown state and an unknown member fail.
        const QByteArray wrong[] = {
            R"({"time":"t","kind":"alarm_on","key":"k","text":"x","port":"COM1"})",
            QByteArray(realLines()[1].second).replace("\"running\"", "\"flying\""),
            QByteArray(realLines()[0].second).replace("\"starts\":", "\"start_count\":"),
        };
        for (const QByteArray &line : wrong)
            input += line + '\n';
        QProcess check;
        check.start(python, {"-c", R"(
import json, sys
from jsonschema import Draft202012Validator
schema = json.load(open(sys.argv[1]))
Draft202012Validator.check_schema(schema)
v = Draft202012Validator(schema)
for line in sys.stdin:
    print("valid" if v.is_valid(json.loads(line)) else "invalid")
)",
                             schema.fileName()});
        check.write(input);
        check.closeWriteChannel();
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
        const QStringList verdicts =
            QString::fromUtf8(check.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const auto lines = realLines();
        QCOMPARE(verdicts.size(), lines.size() + int(std::size(wrong)));
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(verdicts[i] == "valid", qPrintable(lines[i].first));
        for (int i = lines.size(); i < verdicts.size(); ++i)
            QVERIFY2(verdicts[i] == "invalid", qPrintable(QString::number(i - lines.size())));
    }

    // The tool prints what the package installs, and the README holds its tables.
    void toolPrintsTheSchema() {
        const auto json = trv::test::runCtl({"schema"});
        QCOMPARE(json.code, 0);
        QCOMPARE(json.out.toUtf8(), outputSchemaJson());
        const auto markdown = trv::test::runCtl({"schema", "--format", "markdown"});
        QCOMPARE(markdown.code, 0);
        QFile readme(QStringLiteral(TRV572_SOURCE_DIR "/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        const QStringList tables = markdown.out.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
        QCOMPARE(tables.size(), 3);
        for (const QString &table : tables)
            QVERIFY2(text.contains(table.trimmed() + u'\n'),
                     qPrintable("README lacks the table of `trv572ctl schema --format markdown` "
                                "that begins " +
                                table.section(u'\n', 0, 0)));
        const auto bad = trv::test::runCtl({"schema", "--format", "yaml"});
        QCOMPARE(bad.code, 2);
        QVERIFY2(bad.err.contains("json or markdown"), qPrintable(bad.err));
    }
};

QTEST_GUILESS_MAIN(TestOutputSchema)
#include "tst_output_schema.moc"
