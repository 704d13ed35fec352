#include "app/program_version.h"
#include "cli.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
    // No graphical part of Qt: a PDF report comes from the printer program.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(trv::cli::ProgramName));
    QCoreApplication::setApplicationVersion(QLatin1String(trv::app::ProgramVersion));
    return trv::cli::runCommandLine(app.arguments().mid(1));
}
