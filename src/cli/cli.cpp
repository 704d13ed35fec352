#include "cli.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace trv::cli {

static std::vector<Command> &registry()
{
    static std::vector<Command> all;
    return all;
}

const std::vector<Command> &commands() { return registry(); }

RegisterCommand::RegisterCommand(const Command &command) { registry().push_back(command); }

int fail(const QString &message, int code)
{
    QTextStream(stderr) << "trv572ctl: " << message << Qt::endl;
    return code;
}

void note(const QString &message) { QTextStream(stderr) << message << Qt::endl; }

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
    }
    return {};
}

bool openLink(SerialLink &link, const Options &options, QString *error)
{
    QString entry = options.port;
    if (entry.isEmpty()) {
        const QStringList ports = link.Enumerate_Ports();
        if (ports.isEmpty()) {
            *error = QStringLiteral("no serial port found (use --port COMn or a device path)");
            return false;
        }
        entry = ports.first();
    }
    const int comNo = comNumberOf(entry);
    PortState state;
    QString device;
    if (comNo > 0) {
        if (comNo < FirstComPort || comNo > LastComPort) {
            *error = QStringLiteral("%1 is not a port of the list COM1..COM16").arg(entry);
            return false;
        }
        device = link.portMap().device(comNo);
        state = link.choosePort(comNo);
    } else {
        device = entry;
        state = link.openDevice(entry);
    }
    if (state != PortState::Usable) {
        *error = QStringLiteral("cannot open %1: %2").arg(entry, portStateText(state, device));
        return false;
    }
    return true;
}

editing::Language languageOf(const Options &options)
{
    return options.lang == QLatin1String("zh") ? editing::Language::Chinese
                                               : editing::Language::English;
}

bool writeFile(const QString &path, const QByteArray &content, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool readFile(const QString &path, QByteArray *content, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *content = file.readAll();
    return true;
}

} // namespace trv::cli
