#include "app/program_version.h"
#include "cli.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

// A report may be a PDF, which needs fonts and so the graphical part of Qt; it runs on
// the offscreen platform unless one is asked for. Every other command stays headless.
static bool wantsReport(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "report" || a == "--report" || a.startsWith("--report="))
            return true;
    }
    return false;
}

int main(int argc, char *argv[]) {
    std::unique_ptr<QCoreApplication> app;
    if (wantsReport(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QLatin1String(trv::cli::ProgramName));
    QCoreApplication::setApplicationVersion(QLatin1String(trv::app::ProgramVersion));
    return trv::cli::runCommandLine(app->arguments().mid(1));
}
