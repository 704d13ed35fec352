#include "config_report.h"

#include "app/texts.h"
#include "config/config_sheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

namespace trv::report {
namespace {

QString esc(const QString &text) {
    return text.toHtmlEscaped();
}

QString tr(const char *key, Language lang) {
    return app::tx(key, lang);
}

} // namespace

QString reportHtml(const QByteArray &image, const Coverage &coverage, const ReportInfo &info) {
    const Language lang = info.lang;
    const QString unknown = tr("report.unknown", lang);
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\">")
                .arg(lang == Language::Chinese ? "zh" : "en");
    html += QStringLiteral("<title>%1</title>\n").arg(esc(tr("report.title", lang)));
    html += QStringLiteral(
        "<style>body{font-family:sans-serif;font-size:10pt}"
        "h1{font-size:15pt}h2{font-size:11.5pt;margin:10px 0 3px 0}"
        "table.sheet{border-collapse:collapse}"
        "table.sheet td,table.sheet th{border:1px solid #999;padding:2px 5px;text-align:left}"
        "th{background:#e4e4e4}td.v{font-weight:bold}"
        "table.info td{padding:1px 12px 1px 0}</style></head><body>\n");
    html += QStringLiteral("<h1>%1</h1>\n").arg(esc(tr("report.title", lang)));

    const auto infoRow = [&](const char *key, const QString &value) {
        html += QStringLiteral("<tr><td>%1</td><td><b>%2</b></td></tr>\n")
                    .arg(esc(tr(key, lang)), esc(value));
    };
    html += QStringLiteral("<table class=\"info\">\n");
    infoRow("report.source", info.source);
    infoRow("report.moduleVersion",
            info.moduleVersion ? QString::number(*info.moduleVersion / 10.0, 'f', 1) : unknown);
    infoRow("report.address", info.address ? QString::number(*info.address) : unknown);
    infoRow("report.time", info.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    infoRow("report.verification", info.verification);
    html += QStringLiteral("</table>\n");

    // Widths as attributes: the PDF's rich-text engine ignores them in CSS.
    const QString head = QStringLiteral("<tr><th width=\"55%\">%1</th><th width=\"33%\">%2</th>"
                                        "<th width=\"12%\">%3</th></tr>\n")
                             .arg(esc(tr("report.parameter", lang)), esc(tr("report.value", lang)),
                                  esc(tr("report.unit", lang)));
    for (const SheetGroup &group : configSheet(image, coverage, lang)) {
        html += QStringLiteral("<h2>%1</h2>\n<table class=\"sheet\" width=\"100%\" "
                               "cellspacing=\"0\">\n")
                    .arg(esc(group.title));
        html += head;
        for (const SheetRow &row : group.rows) {
            const QString value =
                row.carried ? row.value.text : tr("value.notCarried", lang).trimmed();
            html += QStringLiteral("<tr><td>%1</td><td class=\"v\">%2</td><td class=\"u\">%3"
                                   "</td></tr>\n")
                        .arg(esc(row.caption), esc(value), esc(row.value.unit));
        }
        html += QStringLiteral("</table>\n");
    }
    html += QStringLiteral("</body></html>\n");
    return html;
}

Format formatOf(const QString &path) {
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? Format::Pdf : Format::Html;
}

namespace {

PdfPrinter &installedPrinter() {
    static PdfPrinter printer;
    return printer;
}

// The printer program's output is one report: far below this.
constexpr qint64 MaxPdfBytes = 256 * 1024 * 1024;
constexpr int PrinterTimeoutMs = 120000;

} // namespace

void setPdfPrinter(PdfPrinter printer) { installedPrinter() = std::move(printer); }

QStringList pdfPrinterCandidates() {
    const QString dir = QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("trv572-report-pdf.exe");
#else
    const QString name = QStringLiteral("trv572-report-pdf");
#endif
    return {QDir(dir).filePath(name),
            QDir::cleanPath(QDir(dir).filePath(QStringLiteral(TRV572_LIBEXEC_FROM_BIN "/") + name))};
}

static std::optional<QByteArray> printWithProgram(const QString &html, Failure *error) {
    QString program;
    for (const QString &candidate : pdfPrinterCandidates()) {
        if (QFileInfo(candidate).isExecutable()) {
            program = candidate;
            break;
        }
    }
    if (program.isEmpty()) {
        *error = {FailureCode::PdfPrinter,
                  {pdfPrinterCandidates().join(QStringLiteral(" / ")),
                   QStringLiteral("not installed")}};
        return std::nullopt;
    }
    QProcess printer;
    printer.setProgram(program);
    printer.setProcessChannelMode(QProcess::SeparateChannels);
    printer.start(QIODevice::ReadWrite);
    if (!printer.waitForStarted()) {
        *error = {FailureCode::PdfPrinter, {program, printer.errorString()}};
        return std::nullopt;
    }
    printer.write(html.toUtf8());
    printer.closeWriteChannel();
    QByteArray pdf;
    QElapsedTimer clock;
    clock.start();
    while (printer.state() != QProcess::NotRunning && clock.elapsed() < PrinterTimeoutMs) {
        printer.waitForReadyRead(1000);
        pdf += printer.readAllStandardOutput();
        if (pdf.size() > MaxPdfBytes)
            break;
    }
    if (printer.state() != QProcess::NotRunning) {
        printer.kill();
        printer.waitForFinished();
        *error = {FailureCode::PdfPrinter, {program, QStringLiteral("no end in time")}};
        return std::nullopt;
    }
    pdf += printer.readAllStandardOutput();
    if (printer.exitStatus() != QProcess::NormalExit || printer.exitCode() != 0 ||
        !pdf.startsWith("%PDF")) {
        const QString said = QString::fromUtf8(printer.readAllStandardError()).trimmed();
        *error = {FailureCode::PdfPrinter,
                  {program, said.isEmpty() ? QStringLiteral("exit %1").arg(printer.exitCode())
                                           : said.left(500)}};
        return std::nullopt;
    }
    return pdf;
}

std::optional<QByteArray> renderReport(Format format, const QString &html, Failure *error) {
    if (format == Format::Html)
        return html.toUtf8();
    if (installedPrinter())
        return installedPrinter()(html, error);
    return printWithProgram(html, error);
}

} // namespace trv::report
