// trv572ctl doctor: what a few version reads say about the line, and finding the module's
// address.
#include "cli.h"
#include "cmdline/console.h"
#include "link/diagnosis.h"
#include "session/line_probe.h"

#include <QtMath>

#include <algorithm>

namespace trv::cli {
namespace {

constexpr int DoctorTries = 3;
// A silent address costs the whole wait. A reply at 9600 baud is on the line within about
// 30 ms of the request; an answer found this fast is asked again with the full wait, so a
// late reply from the address before can never be taken for this one.
constexpr int ScanTimeoutMs = 150;

QString versionText(uint16_t reg)
{
    return versionNumberText(reg).value_or(notAVersionText(reg));
}

// "1..20" for a run of addresses, "1, 2, 5" otherwise.
QString addressesText(const QList<int> &addresses)
{
    const bool run = addresses.last() - addresses.first() == addresses.size() - 1 &&
                     std::is_sorted(addresses.begin(), addresses.end());
    return run && addresses.size() > 2
               ? QStringLiteral("%1..%2").arg(addresses.first()).arg(addresses.last())
               : addressListText(addresses);
}

int scan(ServiceSession &session, const QList<int> &addresses)
{
    cmdline::Print out;
    QList<int> found;
    // A silent address costs the short wait and the request on the line.
    const double seconds = addresses.size() * (ScanTimeoutMs + 10) / 1000.0;
    note(QStringLiteral("scan: %1 addresses (%2), about %3 s")
             .arg(addresses.size())
             .arg(addressesText(addresses))
             .arg(qCeil(seconds)));
    cmdline::Progress progress("scan");
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const int address = addresses[i];
        progress.update(int((i + 1) * 100 / addresses.size()));
        const bool quick = session.readVersionAt(uint8_t(address), ScanTimeoutMs).has_value();
        if (session.lastFault().error == LinkError::PortLost)
            return fail("the port was lost during the scan");
        const std::optional<uint16_t> version =
            quick ? session.readVersionAt(uint8_t(address)) : std::nullopt;
        if (!version)
            continue;
        found << address;
        out << "address " << address << ": version " << versionText(*version) << '\n';
        // Nobody learns what a scan finds that cannot be printed.
        if (!out.flush())
            return ExitFailed;
    }
    if (found.isEmpty())
        return fail("no module answered at any address " + addressesText(addresses));
    session.setLineModules(found);
    if (found.size() > 1)
        note(QStringLiteral("scan: %1 modules share this line (addresses %2): a configuration, "
                            "counter or clock write goes to address 0 and every one of them "
                            "would take it; connect a module alone to write to it")
                 .arg(found.size())
                 .arg(addressListText(found)));
    return ExitOk;
}

int runDoctor(const Options &options, const QStringList &args)
{
    const bool scanning = options.isSet("scan");
    if (!args.isEmpty() && !(scanning && args.size() == 1))
        return fail("doctor takes no arguments; --scan takes one range, as --scan 1-20",
                    ExitUsage);
    if (options.isSet("all") && !scanning)
        return fail("--all goes with --scan", ExitUsage);
    QList<int> range;
    for (int a = 1; a <= 254; ++a)
        range << a;
    if (scanning && !args.isEmpty()) {
        QString why;
        const auto listed = parseAddressList(args.first(), &why, QStringLiteral("--scan"));
        if (!listed)
            return fail(why, ExitUsage);
        range = *listed;
    }
    ServiceSession session(languageOf(options));
    QString error;
    if (!openSession(session, options, &error))
        return fail(error);
    // The scan asks every address in turn, not the session's.
    if (scanning)
        return scan(session, range);

    const LineProbe probe = probeLine(session, DoctorTries);
    const ProbeTally &tally = probe.tally;
    const QString version = probe.version ? versionText(*probe.version) : QString();
    const Diagnosis d = diagnose(tally, options.address, languageOf(options));
    cmdline::Print out;
    out << d.summary << '\n';
    if (!version.isEmpty())
        out << (languageOf(options) == Language::Chinese ? "版本 " : "Version ") << version
            << '\n';
    for (const QString &advice : d.advice)
        out << "  - " << advice << '\n';
    return tally.answered + tally.lateAnswers > 0 ? ExitOk : ExitFailed;
}

RegisterCommand doctor{
    {"doctor", "doctor [--scan [FIRST-LAST]]", "tell what is wrong with the line and what to try",
     runDoctor,
     {QCommandLineOption("scan",
                         "find the modules: ask the version at every address of the range\n"
                         "(1-254 unless given after it: --scan 1-20, --scan 1,2,5)"),
      QCommandLineOption("all", "with --scan: kept for scripts; the scan lists every module")},
     "Asks the module version at --address three times and says in plain words what the\n"
     "answers mean: a module that answers, no byte at all (cable, power, port, address,\n"
     "wiring A/B), bytes that never form a valid reply (line settings, two masters, noise),\n"
     "on a tcp:// port replies that come late (about how many ms the gateway adds; when some\n"
     "came too late for the time-out, one more read with a 5 s wait) and a gateway in Modbus\n"
     "TCP (MBAP) mode (one read framed as MBAP, 2 s wait, when nothing usable answered),\n"
     "a module that refuses the request. --lang zh says it in Chinese.\n"
     "With --scan it asks every address of the range in turn and prints \"address N:\n"
     "version V\" for each module found; more than one means they share the line, and a\n"
     "note says that a configuration write (address 0) would reach every one. A silent\n"
     "address costs about 0.16 s: 1-20 about 4 s, the whole 1-254 about 41 s; the scan says\n"
     "its estimate first. Progress shows on standard error.\n"
     "Exit status 0 only when a module answered."}};

} // namespace
} // namespace trv::cli
