// trv572ctl doctor: what a few version reads say about the line, and finding the module's
// address.
#include "cli.h"
#include "cmdline/console.h"
#include "doctor_gateway.h"
#include "link/diagnosis.h"
#include "link/request_frame.h"
#include "link/requests.h"

#include <QElapsedTimer>
#include <QTextStream>

namespace trv::cli {
namespace {

constexpr int DoctorTries = 3;
// A silent address costs the whole wait. A reply at 9600 baud is on the line within about
// 30 ms of the request; an answer found this fast is asked again with the full wait, so a
// late reply from the address before can never be taken for this one.
constexpr int ScanTimeoutMs = 150;

bool readVersion(SerialLink &link, int address)
{
    const auto &r = requests::Version;
    return link.Read(uint8_t(address), r.func, int16_t(r.start), r.count, r.replySize) &&
           uint8_t(link.Reply_Buf.at(0)) == address;
}

QString versionOf(const SerialLink &link)
{
    const uint16_t reg =
        replyRegister(link.Reply_Buf, requests::Version.start, requests::VersionRegister);
    return versionNumberText(reg).value_or(notAVersionText(reg));
}

// One exchange's outcome into the tally.
void count(ProbeTally &t, const LinkFault &fault)
{
    ++t.tries;
    switch (fault.error) {
    case LinkError::None: ++t.answered; break;
    case LinkError::Timeout: ++t.silent; break;
    case LinkError::WrongLength:
    case LinkError::Overrun:
    case LinkError::BadCrc: ++t.garbled; break;
    case LinkError::Exception:
        ++t.refused;
        t.lastExceptionCode = fault.exceptionCode;
        break;
    case LinkError::PortLost: t.portLost = true; break;
    default: break;
    }
}

int scan(SerialLink &link, const Options &options)
{
    const bool all = options.isSet("all");
    QTextStream out(stdout);
    int found = 0;
    cmdline::Progress progress("scan");
    for (int address = 1; address <= 254; ++address) {
        progress.update(address * 100 / 254);
        link.setReadTimeout(ScanTimeoutMs);
        const bool quick = readVersion(link, address);
        if (link.lastError() == LinkError::PortLost)
            return fail("the port was lost during the scan");
        link.setReadTimeout(SerialLink::ReadTimeoutMs);
        if (!quick || !readVersion(link, address))
            continue;
        ++found;
        out << "address " << address << ": version " << versionOf(link) << '\n';
        out.flush();
        if (!all)
            break;
    }
    if (found == 0)
        return fail("no module answered at any address 1..254");
    return ExitOk;
}

int runDoctor(const Options &options, const QStringList &args)
{
    if (!args.isEmpty())
        return fail("doctor takes no arguments", ExitUsage);
    if (options.isSet("all") && !options.isSet("scan"))
        return fail("--all goes with --scan", ExitUsage);
    ServiceSession session(languageOf(options));
    QString error;
    if (!openSession(session, options, &error))
        return fail(error);
    SerialLink &link = session.link();
    // The scan asks every address in turn, not the session's.
    if (options.isSet("scan"))
        return scan(link, options);

    ProbeTally tally;
    QString version;
    qint64 quickestMs = -1;
    for (int i = 0; i < DoctorTries && !tally.portLost; ++i) {
        const auto &r = requests::Version;
        QElapsedTimer clock;
        clock.start();
        link.Read(session.moduleAddress(), r.func, int16_t(r.start), r.count, r.replySize);
        count(tally, link.lastFault());
        if (link.lastError() == LinkError::None) {
            version = versionOf(link);
            if (quickestMs < 0 || clock.elapsed() < quickestMs)
                quickestMs = clock.elapsed();
        }
    }
    // A gateway: how late its replies come, or whether it speaks Modbus TCP instead.
    if (probeGateway(link, deviceOfEntry(link, session.port()), session.moduleAddress(),
                     quickestMs, tally))
        version = versionOf(link);
    const Diagnosis d = diagnose(tally, options.address, languageOf(options));
    QTextStream out(stdout);
    out << d.summary << '\n';
    if (!version.isEmpty())
        out << (languageOf(options) == Language::Chinese ? "版本 " : "Version ") << version
            << '\n';
    for (const QString &advice : d.advice)
        out << "  - " << advice << '\n';
    return tally.answered + tally.lateAnswers > 0 ? ExitOk : ExitFailed;
}

RegisterCommand doctor{
    {"doctor", "doctor [--scan [--all]]", "tell what is wrong with the line and what to try",
     runDoctor,
     {QCommandLineOption("scan", "find the module: ask the version at addresses 1..254"),
      QCommandLineOption("all", "with --scan: go on after the first module found")},
     "Asks the module version at --address three times and says in plain words what the\n"
     "answers mean: a module that answers, no byte at all (cable, power, port, address,\n"
     "wiring A/B), bytes that never form a valid reply (line settings, two masters, noise),\n"
     "on a tcp:// port replies that come late (about how many ms the gateway adds; when some\n"
     "came too late for the time-out, one more read with a 5 s wait) and a gateway in Modbus\n"
     "TCP (MBAP) mode (one read framed as MBAP, 2 s wait, when nothing usable answered),\n"
     "a module that refuses the request. --lang zh says it in Chinese.\n"
     "With --scan it asks every address 1..254 in turn and prints \"address N: version V\"\n"
     "for the module found; it stops at the first unless --all. A silent address costs\n"
     "about 0.15 s, a whole scan about 40 s. Progress shows on standard error.\n"
     "Exit status 0 only when a module answered."}};

} // namespace
} // namespace trv::cli
