// Remote commands, counter presets and the module clock: the same frames the
// live pages send, built by the same core code.
#include "cli.h"
#include "cmdline/console.h"
#include "monitor/remote_commands.h"
#include "stop_signal.h"

namespace trv::cli {
namespace {

using namespace trv::monitor;

Language langOf(const Options &options) {
    return options.lang == "zh" ? Language::Chinese : Language::English;
}

// Opens the session with the retry count of the options; false with the reason. A stop
// asked for (stop) declines every further retry.
bool prepare(ServiceSession &session, const Options &options, QString *error,
             const StopSignal *stop = nullptr) {
    const int retries = options.retries;
    session.setRetryHandler([retries, stop](int attempt, LinkError) {
        return !(stop && stop->requested()) && attempt <= retries;
    });
    return openSession(session, options, error);
}

QString describe(const QList<monitor::RegisterWrite> &writes) {
    QStringList parts;
    for (const monitor::RegisterWrite &w : writes)
        parts << QStringLiteral("%1=%2").arg(w.reg).arg(w.value);
    return parts.join(' ');
}

int sendPlan(const Options &options, const QString &what, const WritePlan &plan) {
    if (!plan.ok())
        return fail(what + ": " + plan.error, ExitUsage);
    ServiceSession session(languageOf(options));
    // A chain cut short leaves a counter or the clock half set: a signal lets the register
    // in flight finish and says how far it got.
    const StopSignal stop;
    QString error;
    if (!prepare(session, options, &error, &stop))
        return fail(error);
    if (const Failure refusal = session.broadcastRefusal(); !refusal.isNone())
        return fail(what + ": " + refusal.text(Language::English));
    bool collided = false;
    const int written =
        session.writeRegisters(plan.writes, &collided, [&stop] { return stop.requested(); });
    if (collided) {
        return fail(QStringLiteral("%1: %2; %3 of %4 written")
                        .arg(what,
                             Failure(FailureCode::EchoCollision,
                                     {QString::number(plan.writes[written].reg)})
                                 .text(Language::English))
                        .arg(written)
                        .arg(plan.writes.size()));
    }
    if (written < plan.writes.size() && stop.requested()) {
        return fail(written == 0
                        ? QStringLiteral("%1: interrupted before the first register: nothing "
                                         "was written")
                              .arg(what)
                        : QStringLiteral("%1: interrupted after %2 of %3 registers: the module "
                                         "now holds part of the setting; set it again")
                              .arg(what)
                              .arg(written)
                              .arg(plan.writes.size()),
                    stop.exitCode());
    }
    if (written < plan.writes.size()) {
        return fail(QStringLiteral("%1: register %2 was not written (%3); %4 of %5 written")
                        .arg(what)
                        .arg(plan.writes[written].reg)
                        .arg(linkFaultText(session.lastFault()))
                        .arg(written)
                        .arg(plan.writes.size()));
    }
    cmdline::Print() << what << ": " << describe(plan.writes) << '\n';
    return ExitOk;
}

int runCommand(const Options &options, const QStringList &args) {
    static const struct {
        const char *name;
        RemoteCommand command;
    } names[] = {{"start", RemoteCommand::Start},
                 {"stop", RemoteCommand::Stop},
                 {"auto", RemoteCommand::Auto},
                 {"manual", RemoteCommand::Manual}};
    if (args.size() != 1)
        return fail("command takes one of start, stop, auto, manual", ExitUsage);
    const auto *found = std::find_if(std::begin(names), std::end(names),
                                     [&](const auto &n) { return args[0] == n.name; });
    if (found == std::end(names))
        return fail("unknown remote command " + args[0] + " (start, stop, auto, manual)",
                    ExitUsage);
    ServiceSession session(languageOf(options));
    QString error;
    if (!prepare(session, options, &error))
        return fail(error);
    const int bit = int(found->command);
    if (!session.sendRemoteCommand(bit))
        return fail(QStringLiteral("remote command %1 was not answered: %2")
                        .arg(args[0], linkFaultText(session.lastFault())));
    cmdline::Print() << "command " << args[0] << ": bit " << bit << " sent\n";
    return ExitOk;
}

int runSetHours(const Options &options, const QStringList &args) {
    if (args.size() != 2)
        return fail("set-hours takes HOURS and MINUTES", ExitUsage);
    return sendPlan(options, "set-hours", runTimePlan(args[0], args[1], langOf(options)));
}

int runSetStarts(const Options &options, const QStringList &args) {
    if (args.size() != 1)
        return fail("set-starts takes the number of starts", ExitUsage);
    return sendPlan(options, "set-starts", startsPlan(args[0], langOf(options)));
}

int runSetClock(const Options &options, const QStringList &args) {
    if (args.isEmpty())
        return fail("set-clock takes pc or \"YYYY-MM-DD HH:MM:SS\"", ExitUsage);
    const QString text = args.join(' ');
    QDateTime when;
    if (text == "pc") {
        when = QDateTime::currentDateTime();
    } else {
        when = parseClockText(text);
        if (!when.isValid())
            return fail("set-clock: " + pick(RefuseBadDate, langOf(options)).arg(text), ExitUsage);
    }
    return sendPlan(options, "set-clock", clockPlan(when, langOf(options)));
}

RegisterCommand command{{"command", "command start|stop|auto|manual",
                         "send a remote command to the module", runCommand}};
// The presets go to address 0, which every module on the line takes.
RegisterCommand setHours{{"set-hours", "set-hours HOURS MINUTES",
                          "preset the engine run-hour counter", runSetHours, {}, nullptr,
                          AddressUse::Broadcast}};
RegisterCommand setStarts{{"set-starts", "set-starts N", "preset the number of starts",
                           runSetStarts, {}, nullptr, AddressUse::Broadcast}};
RegisterCommand setClock{{"set-clock", "set-clock pc|\"YYYY-MM-DD HH:MM:SS\"",
                          "set the module clock to the PC's or a given time", runSetClock, {},
                          nullptr, AddressUse::Broadcast}};

} // namespace
} // namespace trv::cli
