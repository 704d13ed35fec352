#include "cli.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace trv::cli;

static void printHelp()
{
    QTextStream out(stdout);
    out << "Usage: trv572ctl [--port COMn|DEVICE] [--address N] [--lang en|zh] [--retries N]"
           " COMMAND [ARGS]\n\n"
           "Global options (before the command):\n"
           "  --port COMn|DEVICE  port of the list (COM1..COM16) or a device path;\n"
           "                      default: the first port that passes the probe\n"
           "  --address N         module address for reads (1..254, default 1)\n"
           "  --lang en|zh        language of texts and of the description (default en)\n"
           "  --retries N         times to retry a write the module did not echo (default 0)\n\n"
           "Commands:\n";
    for (const Command &c : commands())
        out << "  " << QString::fromLatin1(c.usage).leftJustified(34) << ' ' << c.summary << '\n';
    out << "\nExit status: 0 on success, 1 when the work failed, 2 on bad arguments.\n";
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    Options options;
    options.program = args.takeFirst();

    while (!args.isEmpty() && args.first().startsWith("--")) {
        const QString opt = args.takeFirst();
        if (opt == "--help") {
            printHelp();
            return ExitOk;
        }
        if (args.isEmpty())
            return fail(opt + " needs a value", ExitUsage);
        const QString value = args.takeFirst();
        bool ok = true;
        if (opt == "--port") {
            options.port = value;
        } else if (opt == "--address") {
            options.address = value.toInt(&ok);
            ok = ok && options.address >= 1 && options.address <= 254;
        } else if (opt == "--lang") {
            options.lang = value;
            ok = value == "en" || value == "zh";
        } else if (opt == "--retries") {
            options.retries = value.toInt(&ok);
            ok = ok && options.retries >= 0;
        } else {
            return fail("unknown option " + opt, ExitUsage);
        }
        if (!ok)
            return fail(QStringLiteral("bad value for %1: %2").arg(opt, value), ExitUsage);
    }
    if (args.isEmpty()) {
        printHelp();
        return ExitUsage;
    }
    const QString name = args.takeFirst();
    for (const Command &c : commands()) {
        if (name == QLatin1String(c.name))
            return c.run(options, args);
    }
    return fail("unknown command " + name + " (see --help)", ExitUsage);
}
