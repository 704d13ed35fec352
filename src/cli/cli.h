#pragma once

#include "editing/language.h"
#include "link/serial_link.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace trv::cli {

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

struct Options {
    QString port;          // "COMn", a device path, or empty for the first probed port
    int address = 1;       // module address for reads
    QString lang = "en";   // "en" or "zh"
    int retries = 0;       // answers "Retry" this many times to a failed write
    QString program;       // argv[0] for messages
};

// A command registers itself from its own file: static RegisterCommand r{{...}}.
struct Command {
    const char *name;
    const char *usage;   // shown by --help, e.g. "version"
    const char *summary; // one line
    int (*run)(const Options &options, const QStringList &args);
};

const std::vector<Command> &commands();
struct RegisterCommand {
    explicit RegisterCommand(const Command &command);
};

// Prints "trv572ctl: message" on stderr and returns code.
int fail(const QString &message, int code = ExitFailed);
// Progress and notes go to stderr so stdout stays machine-readable.
void note(const QString &message);

// Opens the port the options name; on failure returns false with a one-line reason.
bool openLink(SerialLink &link, const Options &options, QString *error);
QString portStateText(PortState state, const QString &device);

editing::Language languageOf(const Options &options);
// Writes the file whole or not at all, so a failed write never leaves half a configuration.
bool writeFile(const QString &path, const QByteArray &content, QString *error);
// Reads a whole file; false with a one-line reason.
bool readFile(const QString &path, QByteArray *content, QString *error);

} // namespace trv::cli
