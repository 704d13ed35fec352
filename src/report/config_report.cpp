#include "config_report.h"

#include "app/program_version.h"
#include "app/texts.h"
#include "config/config_image.h"
#include "config/config_sheet.h"
#include "config/module_version.h"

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
    return app::tx(key, lang).trimmed();
}

} // namespace

namespace {

constexpr const char *Timestamp = "yyyy-MM-dd HH:mm:ss";

// A value the editor would refuse, marked in words as well as in colour: a report is
// often printed in black and white.
QString valueCell(const ParameterRow &row, const DisplayValue &value, Language lang) {
    QString cell = esc(value.text);
    if (value.valid)
        return cell;
    const QString range = valueRangeText(row, lang);
    const QString why =
        range.isEmpty() ? tr("report.notAChoice", lang) : tr("report.outside", lang).arg(range);
    return cell + QStringLiteral(" <span class=\"bad\">! %1</span>").arg(esc(why));
}

// row's value as image would hold it with regs in its registers.
DisplayValue valueWith(const ParameterRow &row, QByteArray image, const QList<uint16_t> &regs,
                       Language lang) {
    if (image.size() < ConfigImageSize)
        image.append(QByteArray(ConfigImageSize - image.size(), '\0'));
    for (int i = 0; i < row.registers && i < regs.size(); ++i)
        setImageWord(image, row.offset + 2 * i, regs[i]);
    return displayValue(row, image, lang);
}

// "Sent" and "found" in the report's language, from the registers the verification
// compared: the rows it holds were captioned in the language of the moment it ran.
QString mismatchTable(const VerifyResult &v, Language lang, bool *refused) {
    QString html = QStringLiteral("<h2>%1</h2>\n<table class=\"sheet\" width=\"100%\" "
                                  "cellspacing=\"0\">\n<tr><th width=\"6%\">%2</th><th>%3</th>"
                                  "<th width=\"22%\">%4</th><th width=\"32%\">%5</th></tr>\n")
                       .arg(esc(tr("report.mismatches", lang)), esc(tr("report.number", lang)),
                            esc(tr("report.parameter", lang)), esc(tr("report.sent", lang)),
                            esc(tr("report.found", lang)));
    for (const ConfigDiffRow &d : v.diff.differing()) {
        const ParameterRow *row = parameterRow(d.parameter);
        const ParameterCaption *caption = parameterCaption(d.parameter);
        if (!row || !caption)
            continue;
        const auto shown = [&](const DisplayValue &value) {
            *refused = *refused || !value.valid;
            QString text = valueCell(*row, value, lang);
            if (!value.unit.isEmpty())
                text += u' ' + esc(value.unit);
            if (row->kind == ParamKind::Text)
                text = QStringLiteral("\u201C%1\u201D").arg(text);
            return text;
        };
        const QString caption2 = pageTitle(caption->page, lang) + QStringLiteral(" / ") +
                                 pageCaptionText(*caption, lang);
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td class=\"v\">%3</td>"
                               "<td class=\"v\">%4</td></tr>\n")
                    .arg(QString::number(d.parameter), esc(caption2),
                         shown(valueWith(*row, v.found, d.rawA, lang)),
                         shown(valueWith(*row, v.found, d.rawB, lang)));
    }
    return html + QStringLiteral("</table>\n");
}

} // namespace

QString reportHtml(const QByteArray &image, const Coverage &coverage, const ReportInfo &info) {
    const Language lang = info.lang;
    const QString unknown = tr("report.unknown", lang);
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\">")
                .arg(lang == Language::Chinese ? "zh" : "en");
    html += QStringLiteral("<title>%1</title>\n").arg(esc(tr("report.title", lang)));
    html +=
        QStringLiteral(
            "<style>body{font-family:%1;font-size:9.5pt}"
            "h1{font-size:15pt;margin:0 0 6px 0}h2{font-size:11.5pt;margin:10px 0 3px 0}"
            "table.sheet{border-collapse:collapse}"
            "table.sheet td,table.sheet th{border:1px solid #999;padding:2px 5px;text-align:left}"
            "th{background:#e4e4e4}td.v{font-weight:bold}td.n{color:#555}"
            ".bad{color:#b00000;font-weight:bold}p.note{margin:4px 0 0 0}"
            "table.info td{padding:2px 10px 2px 0}td.blank{padding-top:14px}"
            "table.sheet,table.info{margin-bottom:8px}</style></head><body>\n")
            // One CJK face for the whole Chinese page: Latin digits from a fallback
            // face sit on another baseline than the characters beside them.
            .arg(lang == Language::Chinese
                     ? QStringLiteral("'Noto Sans CJK SC','Source Han Sans SC',sans-serif")
                     : QStringLiteral("sans-serif"));
    html += QStringLiteral("<h1>%1</h1>\n").arg(esc(tr("report.title", lang)));

    // Two columns of facts, then the lines a technician fills in by hand on the paper.
    const auto cell = [&](const char *key, const QString &value) {
        return QStringLiteral("<td>%1</td><td><b>%2</b></td>").arg(esc(tr(key, lang)), esc(value));
    };
    const QString line(28, u'_');
    const auto blank = [&](const char *key) {
        return QStringLiteral("<td class=\"blank\">%1</td><td class=\"blank\">%2</td>")
            .arg(esc(tr(key, lang)), line);
    };
    const QString version =
        info.moduleVersion ? moduleVersionText(*info.moduleVersion) : unknown;
    html += QStringLiteral("<table class=\"info\" width=\"100%\" cellspacing=\"0\">\n");
    html += QStringLiteral("<tr>%1%2</tr>\n")
                .arg(cell("report.source", info.source),
                     cell("report.time", info.time.toString(QLatin1String(Timestamp))));
    html += QStringLiteral("<tr>%1%2</tr>\n")
                .arg(cell("report.moduleVersion", version),
                     cell("report.toolVersion",
                          QStringLiteral("trv572 %1").arg(QLatin1String(app::ProgramVersion))));
    html +=
        QStringLiteral("<tr>%1%2</tr>\n")
            .arg(cell("report.address", info.address ? QString::number(*info.address) : unknown),
                 cell("report.port", info.port.isEmpty() ? unknown : info.port));
    html += QStringLiteral("<tr>%1%2</tr>\n").arg(blank("report.site"), blank("report.technician"));
    html += QStringLiteral("<tr>%1<td></td><td></td></tr>\n").arg(blank("report.signature"));
    html += QStringLiteral("</table>\n");
    html += QStringLiteral("<p><b>%1:</b> %2</p>\n")
                .arg(esc(tr("report.verification", lang)), esc(info.verification));

    bool refused = false;
    if (info.verified && info.verified->outcome == VerifyResult::Outcome::Mismatch)
        html += mismatchTable(*info.verified, lang, &refused);

    // Widths as attributes: the PDF's rich-text engine ignores them in CSS. The caption
    // column takes what the others leave, so captions stay on one line where they fit.
    const QString head =
        QStringLiteral("<tr><th width=\"7%\">%1</th><th>%2</th><th width=\"28%\">%3</th>"
                       "<th width=\"9%\">%4</th></tr>\n")
            .arg(esc(tr("report.number", lang)), esc(tr("report.parameter", lang)),
                 esc(tr("report.value", lang)), esc(tr("report.unit", lang)));
    QString sheet;
    for (const SheetGroup &group : configSheet(image, coverage, lang)) {
        sheet += QStringLiteral("<h2>%1</h2>\n<table class=\"sheet\" width=\"100%\" "
                                "cellspacing=\"0\">\n")
                     .arg(esc(group.title));
        sheet += head;
        for (const SheetRow &row : group.rows) {
            refused = refused || (row.carried && !row.value.valid);
            const QString value = row.carried
                                      ? valueCell(*parameterRow(row.parameter), row.value, lang)
                                      : esc(tr("value.notCarried", lang));
            sheet += QStringLiteral("<tr><td class=\"n\">%1</td><td>%2</td><td class=\"v\">%3"
                                    "</td><td>%4</td></tr>\n")
                         .arg(QString::number(row.parameter), esc(row.caption), value,
                              esc(row.value.unit));
        }
        sheet += QStringLiteral("</table>\n");
    }
    // Said before the sheet, so a reader knows what the marks mean before meeting one.
    if (refused)
        html +=
            QStringLiteral("<p class=\"note\">%1</p>\n").arg(esc(tr("report.refusedNote", lang)));
    html += sheet;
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

void setPdfPrinter(PdfPrinter printer) {
    installedPrinter() = std::move(printer);
}

QStringList pdfPrinterCandidates() {
    const QString dir = QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("trv572-report-pdf.exe");
#else
    const QString name = QStringLiteral("trv572-report-pdf");
#endif
    return {QDir(dir).filePath(name), QDir::cleanPath(QDir(dir).filePath(
                                          QStringLiteral(TRV572_LIBEXEC_FROM_BIN "/") + name))};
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
        *error = {
            FailureCode::PdfPrinter,
            {pdfPrinterCandidates().join(QStringLiteral(" / ")), QStringLiteral("not installed")}};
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
