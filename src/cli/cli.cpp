#include "cli.h"

#include "link/tcp_target.h"
#include "cmdline/console.h"

#include "config/module_version.h"
#include "config/qcf_file.h"
#include "files/safe_file.h"

#include <QDir>
#include <QFile>

namespace trv::cli {

static std::vector<Command> &registry()
{
    static std::vector<Command> all;
    return all;
}

const std::vector<Command> &commands() { return registry(); }

RegisterCommand::RegisterCommand(const Command &command) { registry().push_back(command); }

void Options::setOwn(const QStringList &names, const QStringList &values)
{
    for (const QString &name : names)
        m_own.insert(name, values);
}

QCommandLineOption outputOption()
{
    return QCommandLineOption({"o", "output"}, "the file to write (\"-\": standard output)",
                              "FILE.Qcf");
}

static QString &currentCommand()
{
    static QString name;
    return name;
}

void setCurrentCommand(const QString &name) { currentCommand() = name; }

int fail(const QString &message, int code)
{
    QString line = QLatin1String(ProgramName) + QStringLiteral(": ") + message;
    if (code == ExitUsage) {
        const QString &command = currentCommand();
        line += QStringLiteral(" (see %1%2 --help)")
                    .arg(QLatin1String(ProgramName),
                         command.isEmpty() ? QString() : QLatin1Char(' ') + command);
    }
    cmdline::Console::instance().error(line);
    return code;
}

void note(const QString &message) { cmdline::Console::instance().note(message); }

void notePortFileProblems(const PortMap &map)
{
    // Every link reads the map; each skipped file is named once a run.
    static QStringList named;
    for (const PortFileProblem &problem : map.problems()) {
        if (named.contains(problem.path))
            continue;
        named << problem.path;
        // Shown also with --quiet: without the file a COM number may lead to another device.
        cmdline::Console::instance().error(
            QStringLiteral("%1: ignoring %2: %3")
                .arg(QLatin1String(ProgramName), QDir::toNativeSeparators(problem.path),
                     problem.reason.text(Language::English)));
    }
}

QString portStateText(PortState state, const QString &device)
{
    switch (state) {
    case PortState::Usable:
        return QStringLiteral("%1 is usable").arg(device);
    case PortState::InUse:
        return QStringLiteral("%1 is in use by another program").arg(device);
    case PortState::NoPermission:
        return QStringLiteral("no permission to open %1: add your user to the 'dialout' group "
                              "(sudo usermod -aG dialout $USER) and log in again")
            .arg(device);
    case PortState::Missing:
        return QStringLiteral("%1 does not exist").arg(device.isEmpty() ? "the port" : device);
    case PortState::Unreachable:
        return QStringLiteral("%1 cannot be reached").arg(device);
    case PortState::NotSerial:
        return QStringLiteral("%1 is not a serial port").arg(device);
    }
    return {};
}

std::shared_ptr<TrafficLog> traceLog()
{
    static const auto log = std::make_shared<TrafficLog>();
    return log;
}

bool openSession(ServiceSession &session, const Options &options, QString *error)
{
    notePortFileProblems(session.portMap());
    // --address is the module's address, whatever a configuration loaded before says.
    session.setModuleAddress(uint8_t(options.address));
    // A run keeps its traffic only when --trace asks for it.
    session.shareTraffic(options.trace.isEmpty() ? std::make_shared<TrafficLog>(TrafficLog::none())
                                                 : traceLog());
    QString entry = options.port;
    if (entry.isEmpty()) {
        const QStringList ports = session.enumeratePorts();
        if (ports.isEmpty()) {
            *error = QStringLiteral("no serial port found (use --port COMn or a device path)");
            return false;
        }
        entry = ports.first();
    }
    session.setPort(entry);
    const int comNo = comNumberOf(entry);
    if (comNo > 0 && (comNo < FirstComPort || comNo > LastComPort)) {
        *error = QStringLiteral("%1 is not a port of the list COM1..COM16").arg(entry);
        return false;
    }
    const QString device = comNo > 0 ? session.portMap().device(comNo) : entry;
    const PortState state = session.openChosenPort();
    if (state != PortState::Usable) {
        // A network link says itself what went wrong: refused, no answer, unknown host.
        const QString why = isTcpUrl(device) && !session.openError().isNone()
                                ? session.openError().text(Language::English)
                                : portStateText(state, device);
        *error = QStringLiteral("cannot open %1: %2").arg(entry, why);
        return false;
    }
    return true;
}

std::optional<QList<int>> parseAddressList(const QString &text, QString *error,
                                           const QString &option)
{
    const auto bad = [&](const QString &why) {
        *error = QStringLiteral("bad value for %1: %2 (%3)").arg(option, text, why);
        return std::nullopt;
    };
    const auto number = [](const QString &t, int *out) {
        bool ok = false;
        *out = t.toInt(&ok);
        return ok && *out >= 1 && *out <= 254;
    };
    QList<int> addresses;
    for (const QString &part : text.split(u',')) {
        // "-3" is no range: the dash of a range follows a number.
        const qsizetype dash = part.indexOf(u'-', 1);
        const QString low = dash < 0 ? part : part.left(dash);
        const QString high = dash < 0 ? part : part.mid(dash + 1);
        int first = 0;
        int last = 0;
        if (!number(low, &first) || !number(high, &last))
            return bad(QStringLiteral("addresses are 1..254, as 5, 1,2,5 or 1-4"));
        if (last < first)
            return bad(QStringLiteral("a range runs upwards, as 1-4"));
        for (int a = first; a <= last; ++a) {
            if (addresses.contains(a))
                return bad(QStringLiteral("address %1 is listed twice").arg(a));
            addresses << a;
        }
    }
    return addresses;
}

QString addressListText(const QList<int> &addresses)
{
    QStringList texts;
    for (int a : addresses)
        texts << QString::number(a);
    return texts.join(QStringLiteral(", "));
}

Language languageOf(const Options &options)
{
    return options.lang == QLatin1String("zh") ? Language::Chinese
                                               : Language::English;
}

QString fileLabel(const QString &path, bool output)
{
    if (path == QLatin1String("-"))
        return output ? QStringLiteral("standard output") : QStringLiteral("standard input");
    return path;
}

// The caller says the failure in its own message.
static bool writeStandardOutput(const QByteArray &content, QString *error)
{
    cmdline::StandardOutput &out = cmdline::StandardOutput::instance();
    if (out.write(content))
        return true;
    out.setReported();
    *error = out.errorText();
    return false;
}

static bool readStandardInput(QByteArray *content, QString *error)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read standard input: %1").arg(in.errorString());
        return false;
    }
    // A pipe hands its data over in pieces: read to the end, or one byte past the bound.
    content->clear();
    while (content->size() <= QcfReadLimit) {
        const QByteArray piece = in.read(QcfReadLimit + 1 - content->size());
        if (piece.isEmpty())
            break;
        content->append(piece);
    }
    if (in.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read standard input: %1").arg(in.errorString());
        return false;
    }
    if (content->size() > QcfReadLimit) {
        *error = QStringLiteral("standard input holds more than %1 bytes: not a configuration")
                     .arg(QcfReadLimit);
        return false;
    }
    return true;
}

std::optional<QString> versionNumberText(uint16_t reg)
{
    // Versions are tenths from 0.0 to 99.9; a register above that is noise or a sick module.
    if (reg > 999)
        return std::nullopt;
    return moduleVersionText(reg);
}

QString notAVersionText(uint16_t reg)
{
    return QStringLiteral("register 50 holds 0x%1 (%2), not a software version")
        .arg(QString::number(reg, 16).toUpper().rightJustified(4, u'0'))
        .arg(reg);
}

bool writeFile(const QString &path, const QByteArray &content, QString *error)
{
    if (path == QLatin1String("-"))
        return writeStandardOutput(content, error);
    Failure why;
    if (!files::writeFileSafely(path, content, &why)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, why.text(Language::English));
        return false;
    }
    return true;
}

bool readFile(const QString &path, QByteArray *content, QString *error)
{
    if (path == QLatin1String("-"))
        return readStandardInput(content, error);
    Failure why;
    if (files::readRegularFile(path, QcfReadLimit, content, &why) != files::ReadStatus::Read) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, why.text(Language::English));
        return false;
    }
    return true;
}

} // namespace trv::cli
