// Where the tool keeps its files, so a technician (and a test of an installation) can see
// which pw.dat, masters.conf and ports.conf are in force.
#include "app/app_paths.h"
#include "cli.h"
#include "cmdline/console.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace trv::cli {
namespace {

int runPaths(const Options &options, const QStringList &args) {
    Q_UNUSED(options);
    if (!args.isEmpty())
        return fail("paths takes no arguments", ExitUsage);
    // The per-user directories are named after the window program, whose files these are.
    QCoreApplication::setApplicationName(QStringLiteral("trv572"));
    const app::AppPaths paths = app::AppPaths::forProgram();
    const QString userConfig =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    cmdline::Print out;
    out << "program directory\t" << QDir::toNativeSeparators(paths.programDir()) << '\n'
        << "pw.dat\t" << QDir::toNativeSeparators(paths.passwordFile()) << '\n'
        << "masters.conf\t" << QDir::toNativeSeparators(paths.mastersFile()) << '\n'
        << "ports.conf\t"
        << QDir::toNativeSeparators(
               app::AppPaths::portsFileFor(QCoreApplication::applicationDirPath()))
        << '\n'
        << "ports.conf\t" << QDir::toNativeSeparators(userConfig + "/trv572/ports.conf") << '\n';
    return ExitOk;
}

RegisterCommand paths{
    {"paths", "paths", "print where the tool keeps pw.dat, masters.conf and ports.conf", runPaths}};

} // namespace
} // namespace trv::cli
