// The command line of trv572ctl: global options, the command, its own options.
#include "cli.h"
#include "cmdline/argument_parser.h"
#include "cmdline/console.h"

#include <cstdio>

namespace trv::cli {
namespace {

using cmdline::ArgumentParser;

const QCommandLineOption HelpOption({"h", "help"}, "show this help and exit");

QList<QCommandLineOption> globalOptions() {
    return {
        QCommandLineOption("port",
                           "port of the list (COM1..COM16) or a device path;\n"
                           "default: the first port that passes the probe",
                           "COMn|DEVICE"),
        QCommandLineOption("address",
                           "module address for reads (1..254, default 1); monitor takes\n"
                           "a list of modules sharing the line: 1,2,5 or 1-4",
                           "N"),
        QCommandLineOption("lang", "language of texts and of the description (default en)",
                           "en|zh"),
        QCommandLineOption("retries", "times to retry a write the module did not echo (default 0)",
                           "N"),
        QCommandLineOption({"q", "quiet"}, "no notes and no progress; errors still show"),
        QCommandLineOption("trace",
                           "write every frame sent and received, with times and outcomes,\n"
                           "to FILE at exit (\"-\": standard error)",
                           "FILE"),
    };
}

int usageError(const QString &message) {
    return fail(message, ExitUsage);
}

const Command *findCommand(const QString &name) {
    for (const Command &c : commands()) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

void printHelp() {
    cmdline::Print out;
    out << "Usage: " << ProgramName << " [OPTIONS] COMMAND [ARGUMENTS]\n"
        << "       " << ProgramName << " COMMAND --help\n\n"
        << "Service tool for the TRV572 generator-set controller, without windows.\n\n"
           "Options (before or after the command):\n"
        << cmdline::optionRows(QList{HelpOption, QCommandLineOption({"V", "version"},
                                                                    "show the version and exit")} +
                               globalOptions())
        << "\nCommands:\n";
    for (const Command &c : commands())
        out << "  " << QString::fromLatin1(c.usage).leftJustified(34) << ' ' << c.summary << '\n';
    out << "\nA file name \"-\" means standard input or standard output.\n"
           "Results go to standard output; notes, progress and errors to standard error.\n"
           "Exit status: 0 on success, 1 when the work failed (standard output that cannot\n"
           "be written included), 2 on bad arguments; write-config and the presets stopped\n"
           "by Ctrl+C or SIGTERM exit 130 or 143. diff has its own (see diff --help).\n";
}

void printCommandHelp(const Command &c) {
    cmdline::Print out;
    QString summary = QString::fromUtf8(c.summary);
    summary[0] = summary[0].toUpper();
    out << "Usage: " << ProgramName << " [OPTIONS] " << c.usage << "\n\n" << summary << ".\n";
    if (c.details)
        out << '\n' << c.details << '\n';
    out << "\nOptions:\n"
        << cmdline::optionRows(QList{HelpOption} + c.options) << "\nGlobal options:\n"
        << cmdline::optionRows(globalOptions());
}

// Takes the global options a parser found; false with the reason.
bool readGlobalOptions(const ArgumentParser &parser, Options &options, QString *error) {
    const auto number = [&](const char *name, int low, int high, int *out) {
        if (!parser.isSet(name))
            return true;
        bool ok = false;
        const QString text = parser.value(name);
        const int v = text.toInt(&ok);
        if (!ok || v < low || v > high) {
            *error = QStringLiteral("bad value for --%1: %2").arg(QLatin1String(name), text);
            return false;
        }
        *out = v;
        return true;
    };
    if (!number("retries", 0, 1000, &options.retries))
        return false;
    if (parser.isSet("address")) {
        const auto addresses = parseAddressList(parser.value("address"), error);
        if (!addresses)
            return false;
        options.addresses = *addresses;
        options.address = addresses->first();
    }
    if (parser.isSet("lang")) {
        options.lang = parser.value("lang");
        if (options.lang != QLatin1String("en") && options.lang != QLatin1String("zh")) {
            *error = QStringLiteral("bad value for --lang: %1 (en or zh)").arg(options.lang);
            return false;
        }
    }
    if (parser.isSet("port"))
        options.port = parser.value("port");
    if (parser.isSet("quiet"))
        options.quiet = true;
    if (parser.isSet("trace")) {
        options.trace = parser.value("trace");
        if (options.trace.isEmpty()) {
            *error = QStringLiteral("--trace needs a file name");
            return false;
        }
    }
    return true;
}

// "unknown option --x: monitor takes only --once and the global options"
QString unknownOptionText(const QString &error, const Command &c) {
    if (!error.startsWith(QLatin1String("unknown option")))
        return error;
    QStringList own;
    for (const QCommandLineOption &o : c.options)
        own << cmdline::spelling(o.names().constLast());
    return QStringLiteral("%1: %2 takes only %3the global options")
        .arg(error, QLatin1String(c.name),
             own.isEmpty() ? QString() : own.join(QStringLiteral(", ")) + " and ");
}

// The traffic log of the run; a trace that cannot be written fails the run.
int writeTrace(const QString &path, int code) {
    const QByteArray text = traceLog()->text();
    if (path == QLatin1String("-")) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fflush(stderr);
        return code;
    }
    QString error;
    if (!writeFile(path, text, &error)) {
        fail(QStringLiteral("traffic log not written: %1").arg(error));
        return code == ExitOk ? ExitFailed : code;
    }
    return code;
}

// Results that did not reach standard output fail the run with one line on stderr, unless the
// command said so itself.
int outputChecked(int code) {
    const cmdline::StandardOutput &out = cmdline::StandardOutput::instance();
    if (!out.failed() || out.reported())
        return code;
    fail(out.errorText());
    return code == ExitOk ? ExitFailed : code;
}

} // namespace

int runCommandLine(const QStringList &arguments) {
    ArgumentParser global;
    global.addOption(HelpOption);
    global.addOption(QCommandLineOption({"V", "version"}, "show the version and exit"));
    global.addOptions(globalOptions());
    global.stopAtFirstArgument();
    Options options;
    QString error;
    if (!global.parse(arguments))
        return usageError(global.errorText());
    if (!readGlobalOptions(global, options, &error))
        return usageError(error);
    if (global.isSet("help")) {
        printHelp();
        return outputChecked(ExitOk);
    }
    if (global.isSet("version")) {
        cmdline::Print() << cmdline::versionLine(ProgramName) << '\n';
        return outputChecked(ExitOk);
    }
    QStringList rest = global.positionalArguments();
    if (rest.isEmpty())
        return usageError("no command given");
    const QString name = rest.takeFirst();
    if (name == QLatin1String("help")) {
        if (rest.isEmpty()) {
            printHelp();
            return outputChecked(ExitOk);
        }
        const Command *c = findCommand(rest.first());
        if (!c || rest.size() > 1)
            return usageError("help takes one command name, not " + rest.join(' '));
        printCommandHelp(*c);
        return outputChecked(ExitOk);
    }
    const Command *command = findCommand(name);
    if (!command)
        return usageError("unknown command " + name);
    setCurrentCommand(name);

    ArgumentParser own;
    own.addOption(HelpOption);
    own.addOptions(command->options);
    own.addOptions(globalOptions());
    if (!own.parse(rest))
        return usageError(unknownOptionText(own.errorText(), *command));
    if (own.isSet("help")) {
        printCommandHelp(*command);
        return outputChecked(ExitOk);
    }
    if (!readGlobalOptions(own, options, &error))
        return usageError(error);
    for (const QCommandLineOption &o : command->options) {
        if (own.isSet(o.names().constFirst()))
            options.setOwn(o.names(), own.values(o.names().constFirst()));
    }
    if (options.addresses.size() > 1) {
        switch (command->addressUse) {
        case AddressUse::List:
            break;
        case AddressUse::One:
            return usageError(QStringLiteral("%1 takes one --address, not %2; only monitor "
                                             "takes a list")
                                  .arg(name, addressListText(options.addresses)));
        case AddressUse::Broadcast:
            return usageError(Failure(FailureCode::SharedLine, {addressListText(options.addresses)})
                                  .text(Language::English));
        }
    }
    cmdline::Console::instance().setQuiet(options.quiet);
    const int code = outputChecked(command->run(options, own.positionalArguments()));
    return options.trace.isEmpty() ? code : writeTrace(options.trace, code);
}

} // namespace trv::cli
