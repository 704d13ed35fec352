// The schema of what monitor and write-config --record write, as installed with the package.
#include "cli.h"
#include "cmdline/console.h"
#include "monitor/output_schema.h"

namespace trv::cli {
namespace {

int runSchema(const Options &options, const QStringList &args) {
    if (!args.isEmpty())
        return fail("schema takes no arguments", ExitUsage);
    const QString format = options.isSet("format") ? options.value("format") : "json";
    cmdline::Print out;
    if (format == QLatin1String("json"))
        out << monitor::outputSchemaJson();
    else if (format == QLatin1String("markdown"))
        out << monitor::outputSchemaMarkdown();
    else
        return fail("--format takes json or markdown, not " + format, ExitUsage);
    if (!out.flush()) {
        cmdline::StandardOutput::instance().setReported();
        return fail(cmdline::StandardOutput::instance().errorText());
    }
    return ExitOk;
}

RegisterCommand schema{
    {"schema",
     "schema [--format json|markdown]",
     "print the schema of the readings, events and records the tool writes",
     runSchema,
     {QCommandLineOption("format",
                         "json (a JSON Schema, draft 2020-12) or markdown (the tables "
                         "of keys)",
                         "FORMAT", "json")},
     "The package installs the JSON form as /usr/share/trv572/trv572-readings.schema.json."}};

} // namespace
} // namespace trv::cli
