// trv572-report-pdf: prints a service report's HTML (standard input) as a PDF (standard
// output). trv572ctl runs it so that the command-line tool itself never loads the
// graphical libraries a PDF needs.
#include "app/program_version.h"
#include "pdf_print.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QLatin1String(trv::app::ProgramVersion));
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty()) {
        const bool version = args.first() == QLatin1String("--version");
        std::fputs(version ? qPrintable(QStringLiteral("trv572-report-pdf %1\n")
                                            .arg(QCoreApplication::applicationVersion()))
                           : "usage: trv572-report-pdf < REPORT.html > REPORT.pdf\n"
                             "Prints the HTML of a service report as an A4 PDF; trv572ctl runs "
                             "it.\n",
                   stdout);
        return version || args.first() == QLatin1String("--help") ? 0 : 2;
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        std::fputs("trv572-report-pdf: standard input cannot be read\n", stderr);
        return 1;
    }
    const QString html = QString::fromUtf8(in.readAll());
    trv::Failure failure;
    const std::optional<QByteArray> pdf = trv::report::printPdf(html, &failure);
    if (!pdf) {
        std::fprintf(stderr, "trv572-report-pdf: %s\n",
                     qPrintable(failure.text(trv::Language::English)));
        return 1;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(*pdf) != pdf->size() || !out.flush()) {
        std::fputs("trv572-report-pdf: standard output cannot be written\n", stderr);
        return 1;
    }
    return 0;
}
