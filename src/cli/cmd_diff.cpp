// Comparing two configurations: files, the module, the defaults.
#include "cli.h"
#include "cmdline/console.h"
#include "config/config_diff.h"
#include "config/parameter_table.h"
#include "config_source.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace trv::cli {
namespace {

// diff exits like diff(1): 0 equal, 1 different, 2 trouble (standard output that cannot be
// written included: 1 would read as "different").
constexpr int ExitEqual = 0;
constexpr int ExitDifferent = 1;
constexpr int ExitTrouble = 2;

// A failure that is no usage error, still with diff's exit status 2.
int trouble(const QString &message) {
    cmdline::Console::instance().error(QLatin1String(ProgramName) + QStringLiteral(": ") + message);
    return ExitTrouble;
}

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

int runDiff(const Options &options, const QStringList &names) {
    const QString format =
        options.isSet("format") ? options.value("format") : QStringLiteral("text");
    if (format != QLatin1String("text") && format != QLatin1String("json"))
        return fail("bad value for --format: " + format + " (text or json)", ExitTrouble);
    if (names.size() != 2)
        return fail("usage: diff [--raw] [--format text|json] A B", ExitTrouble);
    const bool raw = options.isSet("raw");

    Sources sources(options);
    SourceConfig a, b;
    QString error;
    if (!sources.load(names[0], &a, &error) || !sources.load(names[1], &b, &error))
        return trouble(error);
    const Language lang = languageOf(options);
    const ConfigDiff diff = diffConfigs(a.image, a.coverage, b.image, b.coverage, lang);
    const QList<RegisterDifference> registers =
        registerDifferences(a.registers, a.coverage, b.registers, b.coverage, diff);
    // --raw compares registers: a value coded otherwise (poles 0 for 4, a text of zeros
    // for one of blanks) is a difference then.
    const bool equal = raw ? registers.isEmpty() : diff.equal();

    cmdline::Print out;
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
        QJsonArray registerRows;
        for (const RegisterDifference &d : registers)
            registerRows << QJsonObject{{"register", d.parameter},
                                        {"parameter", d.row},
                                        {"a", int(d.a)},
                                        {"b", int(d.b)},
                                        {"same_value", d.sameMeaning}};
        const QJsonObject doc{
            {"a", a.name},
            {"b", b.name},
            {"equal", diff.equal()},
            {"registers_equal", registers.isEmpty()},
            {"register_differences", registerRows},
            {"differing", diff.differingCount()},
            {"compared_registers", diff.comparedRegisters()},
            {"not_compared_registers", diff.uncomparedRegisters()},
            {"differences", rows},
        };
        out << QJsonDocument(doc).toJson(QJsonDocument::Compact) << '\n';
    } else if (raw) {
        for (const RegisterDifference &d : registers)
            out << registerDifferenceLine(d, lang) << '\n';
    } else {
        for (const ConfigDiffRow &row : diff.differing())
            out << diffLine(row) << '\n';
    }
    if (!out.flush()) {
        cmdline::StandardOutput::instance().setReported();
        return trouble(cmdline::StandardOutput::instance().errorText());
    }
    if (diff.uncomparedRegisters() > 0)
        note(QStringLiteral("diff: %1 registers are not held by both and were not compared")
                 .arg(diff.uncomparedRegisters()));
    if (raw)
        note(registers.isEmpty()
                 ? QStringLiteral("diff: registers equal")
                 : QStringLiteral("diff: %1 of %2 registers differ (%3 parameters by value)")
                       .arg(registers.size())
                       .arg(diff.comparedRegisters())
                       .arg(diff.differingCount()));
    else
        note(diff.equal() ? QStringLiteral("diff: equal")
                      : diff.differingCount() == 1
                          ? QStringLiteral("diff: 1 parameter differs")
                          : QStringLiteral("diff: %1 parameters differ").arg(diff.differingCount()));
    return equal ? ExitEqual : ExitDifferent;
}

RegisterCommand diffCmd{
    {"diff",
     "diff [--raw] [--format text|json] A B",
     "compare two configurations parameter by parameter",
     runDiff,
     {QCommandLineOption("format", "text: one line per differing parameter (default); json",
                         "text|json"),
      QCommandLineOption("raw", "compare registers: one line per differing register")},
     "A and B are each a configuration file (.Qcf, \"-\" for standard input), \"module\"\n"
     "(read from the module now) or \"defaults\" (the start-up configuration). A file\n"
     "counts as what writing it would send, the module as reading it and saving the\n"
     "result would store it: a value only coded otherwise (a text of zeros or of blanks,\n"
     "poles 0 for 4, the description length) is no difference. Each differing parameter\n"
     "prints as\n"
     "  Page / Caption: value in A -> value in B\n"
     "in the --lang language; values that read alike but differ show their registers.\n"
     "--raw compares the registers as the sources hold them, one line per register:\n"
     "  Page / Caption: register N: A -> B\n"
     "marked \"(same value, coded otherwise)\" where only the coding differs. JSON\n"
     "always carries both: \"differences\" by value, \"register_differences\" by register.\n"
     "Exit status: 0 equal (by value, or by register with --raw), 1 different, 2 on any\n"
     "error (bad arguments, a source that cannot be read, standard output that cannot be\n"
     "written)."}};

} // namespace
} // namespace trv::cli
