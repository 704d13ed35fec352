// The service record of a configuration, as HTML or PDF.
#include "app/texts.h"
#include "cli.h"
#include "config_report.h"
#include "config_source.h"

#include <QDateTime>

namespace trv::cli {
namespace {

int runReport(const Options &options, const QStringList &args) {
    const char *usage = "usage: report [--format html|pdf] -o FILE [SOURCE] "
                        "(SOURCE: module (default), a .Qcf file or defaults)";
    QString out, formatName, sourceName;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if ((a == QLatin1String("-o") || a == QLatin1String("--format")) && i + 1 < args.size()) {
            (a == QLatin1String("-o") ? out : formatName) = args[++i];
        } else if (a.startsWith(QLatin1Char('-'))) {
            return fail("unknown option " + a + " for report", ExitUsage);
        } else if (sourceName.isEmpty()) {
            sourceName = a;
        } else {
            return fail(usage, ExitUsage);
        }
    }
    if (out.isEmpty())
        return fail(usage, ExitUsage);
    report::Format format = report::formatOf(out);
    if (formatName == QLatin1String("html"))
        format = report::Format::Html;
    else if (formatName == QLatin1String("pdf"))
        format = report::Format::Pdf;
    else if (!formatName.isEmpty())
        return fail("bad value for --format: " + formatName + " (html or pdf)", ExitUsage);
    if (sourceName.isEmpty())
        sourceName = QStringLiteral("module");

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
    info.time = QDateTime::currentDateTime();
    // A report of its own proves nothing; write-config --verify --report carries the proof.
    info.verification = app::tx("verify.notRun", lang);
    const QString html = report::reportHtml(source.image, source.coverage, info);
    if (!report::saveReport(out, format, html, &error))
        return fail(error);
    note("report: saved " + out);
    return ExitOk;
}

RegisterCommand reportCmd{{"report", "report [--format html|pdf] -o FILE [SOURCE]",
                           "save a readable sheet of a configuration (module, a .Qcf file or "
                           "defaults) as HTML or PDF",
                           runReport}};

} // namespace
} // namespace trv::cli
