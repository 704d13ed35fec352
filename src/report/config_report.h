#pragma once

#include "base/failure.h"
#include "config/config_diff.h"
#include "config/config_verify.h"
#include "base/language.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// The service record of a configuration: a readable sheet of every parameter,
// grouped as on the pages, with where it came from and the last verification.
namespace trv::report {

enum class Format { Html, Pdf };

struct ReportInfo {
    Language lang = Language::English;
    QString source;                       // "the module", "the file x.Qcf", ...
    std::optional<int16_t> moduleVersion; // times ten
    std::optional<int> address;
    QString port; // "COM1 (/dev/ttyUSB0)"; empty when no module was asked
    QDateTime time;
    QString verification; // summary of the last verification, or "Not verified"
    // The last verification when it was of this configuration: its mismatches are listed
    // with what was sent and what was found.
    std::optional<VerifyResult> verified;
};

// The whole sheet as an HTML document (UTF-8, no external resources).
QString reportHtml(const QByteArray &image, const Coverage &coverage, const ReportInfo &info);

// The format a file name asks for: ".pdf" is PDF, anything else HTML.
Format formatOf(const QString &path);

// Prints HTML as a PDF; nullopt with the reason.
using PdfPrinter = std::function<std::optional<QByteArray>(const QString &html, Failure *error)>;
// A program with the graphical part of Qt (the window) prints in process; without one the
// PDF comes from the printer program trv572-report-pdf, so a program that only reads and
// writes modules never loads the graphical libraries.
void setPdfPrinter(PdfPrinter printer);
// Where the printer program is looked for: beside this program, then in the libexec folder
// of its installation.
QStringList pdfPrinterCandidates();

// The bytes of the report file: the HTML as UTF-8, or the PDF printed from it; nullopt
// with the reason.
std::optional<QByteArray> renderReport(Format format, const QString &html, Failure *error);

} // namespace trv::report
