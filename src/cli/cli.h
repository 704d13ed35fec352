#pragma once

#include "base/language.h"
#include "link/serial_link.h"
#include "session/service_session.h"

#include <QCommandLineOption>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace trv::cli {

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

inline constexpr char ProgramName[] = "trv572ctl";

// The options of one run: the global ones as fields, the command's own by name.
struct Options {
    QString port;          // "COMn", a device path, or empty for the first probed port
    int address = 1;       // module address for reads: the first of addresses
    QList<int> addresses{1}; // --address as listed ("1,2,5", "1-4"), each once, in order
    QString lang = "en";   // "en" or "zh"
    int retries = 0;       // answers "Retry" this many times to a failed write
    bool quiet = false;    // no notes and no progress on stderr
    QString trace;         // the traffic log goes to this file at exit ("-": stderr)

    // The command's own options (Command::options), by any of their names.
    bool isSet(const QString &name) const { return m_own.contains(name); }
    QString value(const QString &name) const { return m_own.value(name).value(0); }
    QStringList values(const QString &name) const { return m_own.value(name); }
    void setOwn(const QStringList &names, const QStringList &values);

private:
    QHash<QString, QStringList> m_own;
};

// A command registers itself from its own file, with its own options:
//   RegisterCommand r{{"name", "name [--flag] FILE", "one line", run, {options}, "details"}};
// The parser gives every command -h/--help and the global options, before or after its name.
// What --address may be for a command.
enum class AddressUse {
    One,       // one module
    List,      // several modules sharing the line (monitor)
    Broadcast, // one module; the writes go to address 0, so a list is a shared line refused
};

struct Command {
    const char *name;
    const char *usage;   // synopsis shown by --help, e.g. "read-config -o FILE.Qcf"
    const char *summary; // one line
    int (*run)(const Options &options, const QStringList &args);
    QList<QCommandLineOption> options = {}; // the command's own
    const char *details = nullptr;          // more text for "trv572ctl NAME --help"
    AddressUse addressUse = AddressUse::One;
};

const std::vector<Command> &commands();
struct RegisterCommand {
    explicit RegisterCommand(const Command &command);
};

// -o/--output FILE, for commands that write a configuration file.
QCommandLineOption outputOption();

// Parses the command line (without the program name) and runs the command; the exit code.
int runCommandLine(const QStringList &arguments);

// Prints "trv572ctl: message" on stderr and returns code; a usage error (ExitUsage) adds
// where the help of the command being run is.
int fail(const QString &message, int code = ExitFailed);
void setCurrentCommand(const QString &name);
// Notes go to stderr so stdout stays machine-readable; --quiet silences them.
void note(const QString &message);
// Names each ports.conf the map skipped, and why, on stderr (once a run).
void notePortFileProblems(const PortMap &map);

// Sets the command's session up as the options say (--address, --trace and the port: the
// first probed one when none is named) and opens the port; on failure returns false with a one-line reason, the port still
// chosen so that a later page entry can retry it.
bool openSession(ServiceSession &session, const Options &options, QString *error);
QString portStateText(PortState state, const QString &device);
// The traffic of every session opened in this run (--trace).
std::shared_ptr<TrafficLog> traceLog();

Language languageOf(const Options &options);

// A list of addresses: "5", "1,2,5", "1-4", "1-3,7"; addresses 1..254, each once. nullopt
// with the reason otherwise ("bad value for OPTION: ...").
std::optional<QList<int>> parseAddressList(const QString &text, QString *error,
                                           const QString &option = QStringLiteral("--address"));
// "1, 2, 5"
QString addressListText(const QList<int> &addresses);

// The version register (software version x 10) as a version, "2.0"; nullopt for a value
// no version can have (0xFFFF is not -0.1).
std::optional<QString> versionNumberText(uint16_t reg);
// "register 50 holds 0xFFFF (65535), not a software version"
QString notAVersionText(uint16_t reg);
// Writes the file whole or not at all, so a failed write never leaves half a configuration.
// "-" is standard output.
bool writeFile(const QString &path, const QByteArray &content, QString *error);
// Reads a whole configuration file: a regular file of at most QcfReadLimit bytes, or "-"
// for standard input; false with a one-line reason.
bool readFile(const QString &path, QByteArray *content, QString *error);
// How messages name a file: "standard input" / "standard output" for "-".
QString fileLabel(const QString &path, bool output = false);

} // namespace trv::cli
