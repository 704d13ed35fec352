// The service record of a configuration, as HTML or PDF.
#include "app/texts.h"
#include "cli.h"
#include "config_report.h"
#include "config_source.h"

#include <QDateTime>

namespace trv::cli {
namespace {

int runReport(const Options &options, const QStringList &args) {
    if (!options.isSet("output") || args.size() > 1)
        return fail("usage: report [--format html|pdf] -o FILE [SOURCE]", ExitUsage);
    const QString out = options.value("output");
    report::Format format = report::formatOf(out);
    const QString formatName = options.value("format");
    if (formatName == QLatin1String("html"))
        format = report::Format::Html;
    else if (formatName == QLatin1String("pdf"))
        format = report::Format::Pdf;
    else if (options.isSet("format"))
        return fail("bad value for --format: " + formatName + " (html or pdf)", ExitUsage);
    const QString sourceName = args.value(0, QStringLiteral("module"));

    Sources sources(options);
    SourceConfig source;
    QString error;
    if (!sources.load(sourceName, &source, &error))
        return fail(error);
    const Language lang = languageOf(options);
    report::ReportInfo info;
    info.lang = lang;
    info.source = source.label;
    info.moduleVersion = source.version;
    info.address = source.address;
    info.port = source.port;
    info.time = QDateTime::currentDateTime();
    // A report of its own proves nothing; write-config --verify --report carries the proof.
    info.verification = app::tx("verify.notRun", lang);
    const QString html = report::reportHtml(source.registers, source.coverage, info);
    Failure failure;
    const std::optional<QByteArray> bytes = report::renderReport(format, html, &failure);
    if (!bytes)
        return fail(failure.text(Language::English));
    if (!writeFile(out, *bytes, &error))
        return fail(error);
    note("report: saved " + fileLabel(out, true));
    return ExitOk;
}

RegisterCommand reportCmd{
    {"report",
     "report [--format html|pdf] -o FILE [SOURCE]",
     "save a configuration as a readable sheet (HTML or PDF)",
     runReport,
     {QCommandLineOption({"o", "output"}, "the report file (\"-\": standard output)", "FILE"),
      QCommandLineOption("format",
                         "html or pdf (default: pdf for a name ending in .pdf, "
                         "else html)",
                         "html|pdf")},
     "SOURCE is \"module\" (read now, the default), a configuration file (.Qcf) or\n"
     "\"defaults\". The sheet lists every parameter grouped as on the pages, with its\n"
     "number, the page's caption, value and unit in the --lang language; values the editor\n"
     "would refuse are marked \"!\" with the range it takes. Its head holds the module's\n"
     "version, address and port, the tool's version, the date and time, and blank lines\n"
     "for the site, the technician's name and signature. PDF: portrait A4.\n"
     "It proves nothing by itself: write-config --verify --report FILE saves the sheet of\n"
     "the module with the result of its verification, and the parameters that do not hold\n"
     "what was written with the values sent and found."}};

} // namespace
} // namespace trv::cli
