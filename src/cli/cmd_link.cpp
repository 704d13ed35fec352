// Commands that only touch the link: the port list and the module version.
#include "cli.h"
#include "link/request_frame.h"
#include "link/requests.h"

#include <QTextStream>

namespace trv::cli {
namespace {

int runPorts(const Options &options, const QStringList &args)
{
    if (!args.isEmpty())
        return fail("ports takes no arguments", ExitUsage);
    SerialLink link;
    QTextStream out(stdout);
    const QStringList ports = link.Enumerate_Ports();
    for (const QString &entry : ports)
        out << entry << '\t' << link.portMap().device(comNumberOf(entry)) << '\n';
    Q_UNUSED(options);
    return ExitOk;
}

int runVersion(const Options &options, const QStringList &args)
{
    if (!args.isEmpty())
        return fail("version takes no arguments", ExitUsage);
    SerialLink link;
    QString error;
    if (!openLink(link, options, &error))
        return fail(error);
    const auto &r = requests::Version;
    if (!link.Read(uint8_t(options.address), r.func, int16_t(r.start), r.count, r.replySize))
        return fail("version read failed: " + linkFaultText(link.lastFault()));
    const uint16_t reg = replyRegister(link.Reply_Buf, r.start, requests::VersionRegister);
    const auto version = versionNumberText(reg);
    if (!version)
        return fail("version read: " + notAVersionText(reg));
    QTextStream(stdout) << *version << '\n';
    return ExitOk;
}

RegisterCommand ports{{"ports", "ports", "list the ports that pass the probe", runPorts}};
RegisterCommand version{{"version", "version", "read and print the module version", runVersion}};

} // namespace
} // namespace trv::cli
