// Comparing two configurations: files, the module, the defaults.
#include "cli.h"
#include "config/config_diff.h"
#include "config/parameter_table.h"
#include "config_source.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace trv::cli {
namespace {

// diff exits like diff(1): 0 equal, 1 different, 2 trouble.
constexpr int ExitEqual = 0;
constexpr int ExitDifferent = 1;
constexpr int ExitTrouble = 2;

QJsonObject sideJson(const DisplayValue &value, const QList<uint16_t> &raw, bool carried) {
    QJsonArray registers;
    for (uint16_t v : raw)
        registers << int(v);
    QJsonObject o;
    if (!carried)
        return QJsonObject{{"held", false}};
    o.insert("value", value.text);
    o.insert("unit", value.unit);
    o.insert("raw", registers);
    return o;
}

int runDiff(const Options &options, const QStringList &args) {
    QStringList names;
    QString format = QStringLiteral("text");
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--format") && i + 1 < args.size()) {
            format = args[++i];
            if (format != QLatin1String("text") && format != QLatin1String("json"))
                return fail("bad value for --format: " + format + " (text or json)", ExitTrouble);
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return fail("unknown option " + args[i] + " for diff", ExitTrouble);
        } else {
            names << args[i];
        }
    }
    if (names.size() != 2)
        return fail("usage: diff [--format text|json] A B (a .Qcf file, module or defaults)",
                    ExitTrouble);

    Sources sources(options);
    SourceConfig a, b;
    QString error;
    if (!sources.load(names[0], &a, &error) || !sources.load(names[1], &b, &error))
        return fail(error, ExitTrouble);
    const ConfigDiff diff =
        diffConfigs(a.image, a.coverage, b.image, b.coverage, languageOf(options));

    QTextStream out(stdout);
    if (format == QLatin1String("json")) {
        QJsonArray rows;
        for (const ConfigDiffRow &row : diff.differing()) {
            rows << QJsonObject{
                {"parameter", row.parameter},
                {"page", row.pageTitle},
                {"caption", row.caption},
                {"a", sideJson(row.a, row.rawA, row.heldA)},
                {"b", sideJson(row.b, row.rawB, row.heldB)},
            };
        }
        const QJsonObject doc{
            {"a", a.name},
            {"b", b.name},
            {"equal", diff.equal()},
            {"differing", diff.differingCount()},
            {"compared_registers", diff.comparedRegisters()},
            {"not_compared_registers", diff.uncomparedRegisters()},
            {"differences", rows},
        };
        out << QJsonDocument(doc).toJson(QJsonDocument::Compact) << '\n';
    } else {
        for (const ConfigDiffRow &row : diff.differing())
            out << diffLine(row) << '\n';
    }
    out.flush();
    if (diff.uncomparedRegisters() > 0)
        note(QStringLiteral("diff: %1 registers are not held by both and were not compared")
                 .arg(diff.uncomparedRegisters()));
    note(diff.equal() ? QStringLiteral("diff: equal")
                      : QStringLiteral("diff: %1 parameters differ").arg(diff.differingCount()));
    return diff.equal() ? ExitEqual : ExitDifferent;
}

RegisterCommand diffCmd{{"diff", "diff [--format text|json] A B",
                         "compare two configurations (.Qcf file, module or defaults); "
                         "exit 0 equal, 1 different, 2 error",
                         runDiff}};

} // namespace
} // namespace trv::cli
