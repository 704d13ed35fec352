// Commands that only touch the link: the port list and the module version.
#include "app/texts.h"
#include "cli.h"
#include "cmdline/console.h"
#include "link/port_watch.h"

namespace trv::cli {
namespace {

// What the system knows of a device beyond its name: "CP2102 USB to UART Bridge
// Controller, Silicon Labs, serial 0001"; empty for a device it does not list.
QString whatItIs(const QString &device)
{
    const QString text = portDescriptionText(describePort(device));
    const QString lead = device + QStringLiteral(", ");
    return text.startsWith(lead) ? text.mid(lead.size()) : QString();
}

QString noPortText(Language lang)
{
    // The window says the same; notes of the command line start in lower case.
    QString text = app::tx("ports.none", lang);
    text[0] = text[0].toLower();
    return text;
}

int runPorts(const Options &options, const QStringList &args)
{
    if (!args.isEmpty())
        return fail("ports takes no arguments", ExitUsage);
    const ServiceSession session(languageOf(options));
    notePortFileProblems(session.portMap());
    cmdline::Print out;
    const QStringList ports = session.enumeratePorts();
    for (const QString &entry : ports) {
        const QString device = session.portMap().device(comNumberOf(entry));
        const QString what = whatItIs(device);
        out << entry << '\t' << device;
        if (!what.isEmpty())
            out << '\t' << what;
        out << '\n';
    }
    if (ports.isEmpty())
        note(noPortText(languageOf(options)));
    return ExitOk;
}

int runVersion(const Options &options, const QStringList &args)
{
    if (!args.isEmpty())
        return fail("version takes no arguments", ExitUsage);
    ServiceSession session(languageOf(options));
    QString error;
    if (!openSession(session, options, &error))
        return fail(error);
    const std::optional<uint16_t> reg = session.readVersionAt(session.moduleAddress());
    if (!reg) {
        // On a shared line a late reply of another module is not this one's version.
        const LinkFault &fault = session.lastFault();
        return fail("version read failed: " +
                    (fault.error == LinkError::None
                         ? QStringLiteral("the reply came from another address")
                         : linkFaultText(fault)));
    }
    const auto version = versionNumberText(*reg);
    if (!version)
        return fail("version read: " + notAVersionText(*reg));
    cmdline::Print() << *version << '\n';
    return ExitOk;
}

RegisterCommand ports{{"ports", "ports", "list the ports that pass the probe", runPorts, {},
                       "Prints one line per port: the list entry, the device and, when the "
                       "system knows\nthem, its description, manufacturer and serial number, "
                       "tab-separated.\nAn empty list says on standard error how to get a "
                       "port."}};
RegisterCommand version{{"version", "version", "read and print the module version", runVersion}};

} // namespace
} // namespace trv::cli
