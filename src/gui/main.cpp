#include "app/program_version.h"
#include "cmdline/argument_parser.h"
#include "startup.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

namespace {

const char HelpText[] = R"(Usage: trv572 [OPTIONS]

The TRV572 service tool: configuration, live supervision and calibration of the
TRV572 generator-set controller over a serial line, in English or Chinese.

Options:
  -h, --help       show this help and exit
  -V, --version    show the version and exit
Qt's own options work as well, for example "-platform offscreen".

Environment:
  TRV572_PORTS     "COMn=DEVICE" pairs that override the port table
  TRV572_HOME      the directory of pw.dat instead of the program's
See the manual page trv572(1) and /usr/share/doc/trv572/README.md.gz for ports, files
and passwords.
)";

// Reads the options the tool knows; returns an exit code, or -1 to start the windows.
int handleOptions(const QStringList &arguments, bool reportErrors) {
    trv::cmdline::ArgumentParser parser;
    parser.addOptions(
        {QCommandLineOption({"h", "help"}, ""), QCommandLineOption({"V", "version"}, "")});
    const bool ok = parser.parse(arguments.mid(1));
    if (parser.isSet("help")) {
        std::fputs(HelpText, stdout);
        return 0;
    }
    if (parser.isSet("version")) {
        std::printf("%s\n", qPrintable(trv::cmdline::versionLine("trv572")));
        return 0;
    }
    if (reportErrors && (!ok || !parser.positionalArguments().isEmpty())) {
        const QString error =
            ok ? "unexpected argument " + parser.positionalArguments().first() : parser.errorText();
        std::fprintf(stderr, "trv572: %s (see trv572 --help)\n", qPrintable(error));
        return 2;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[]) {
    {
        // --help and --version answer without a display; Qt's own options are not known yet.
        QCoreApplication probe(argc, argv);
        const int code = handleOptions(QCoreApplication::arguments(), false);
        if (code >= 0)
            return code;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trv572"));
    QApplication::setApplicationVersion(QLatin1String(trv::app::ProgramVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("trv572"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("trv572")));
    if (const int code = handleOptions(QApplication::arguments(), true); code >= 0)
        return code;
    trv::gui::StartUp startUp;
    startUp.Main();
    return app.exec();
}
