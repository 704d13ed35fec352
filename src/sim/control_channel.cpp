#include "control_channel.h"

#include "alarms.h"
#include "module_bus.h"
#include "reply_fault.h"
#include "sim_line.h"
#include "sim_output.h"
#include "virtual_module.h"

#include <QSocketNotifier>
#include <QStringList>

#include <cerrno>
#include <optional>
#include <unistd.h>

namespace trv::sim {
namespace {

// A control line longer than this is refused as a whole, not buffered forever.
constexpr int MaxLineLength = 4096;
constexpr int MaxDelayMs = 60000;
constexpr int MaxFaultCount = 1000000;

struct Context {
    SimLine &line;
    VirtualModule *&chosen; // the module the module commands act on
    bool quit = false;

    VirtualModule &module() { return *chosen; }
};

using Args = QStringList;
using Handler = QString (*)(Context &, const Args &);

struct Command {
    const char *name;
    int minArgs;
    int maxArgs;
    const char *usage;
    Handler run;
};

QString ok(const QString &rest = {})
{
    return rest.isEmpty() ? QStringLiteral("ok") : "ok " + rest;
}

QString error(const QString &what)
{
    return "error " + what;
}

std::optional<int> number(const QString &text, int low, int high)
{
    bool valid = false;
    const int v = text.toInt(&valid);
    if (!valid || v < low || v > high)
        return std::nullopt;
    return v;
}

QString outOfRange(const char *what, const QString &text, int low, int high)
{
    return error(QStringLiteral("%1 must be %2..%3, not \"%4\"")
                     .arg(QLatin1String(what))
                     .arg(low)
                     .arg(high)
                     .arg(text));
}

std::optional<bool> onOff(const QString &text)
{
    if (text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

QString runSet(Context &c, const Args &a)
{
    const auto reg = number(a[0], 0, RegisterCount - 1);
    if (!reg)
        return outOfRange("register", a[0], 0, RegisterCount - 1);
    const auto value = number(a[1], -32768, 65535);
    if (!value)
        return outOfRange("value", a[1], -32768, 65535);
    c.module().registers().set(*reg, uint16_t(*value));
    c.module().refresh(); // a gain or the rated speed changes the readings at once
    return ok();
}

QString runGet(Context &c, const Args &a)
{
    const auto reg = number(a[0], 0, RegisterCount - 1);
    if (!reg)
        return outOfRange("register", a[0], 0, RegisterCount - 1);
    return ok(QString::number(c.module().registers().value(*reg)));
}

QString runBit(Context &c, const Args &a)
{
    const auto n = number(a[0], 0, StatusBitCount - 1);
    if (!n)
        return outOfRange("bit", a[0], 0, StatusBitCount - 1);
    const auto on = onOff(a[1]);
    if (!on)
        return error("bit value must be 0 or 1, not \"" + a[1] + '"');
    c.module().registers().setBit(*n, *on);
    c.module().generator().alarmsChanged();
    return ok();
}

QString runGetBit(Context &c, const Args &a)
{
    const auto n = number(a[0], 0, StatusBitCount - 1);
    if (!n)
        return outOfRange("bit", a[0], 0, StatusBitCount - 1);
    return ok(c.module().registers().bit(*n) ? "1" : "0");
}

QString runRelease(Context &c, const Args &a)
{
    ModuleRegisters &r = c.module().registers();
    if (a.size() == 1 && a[0] == QLatin1String("all")) {
        r.releaseAll();
    } else if (a.size() == 2 && a[0] == QLatin1String("bit")) {
        const auto n = number(a[1], 0, StatusBitCount - 1);
        if (!n)
            return outOfRange("bit", a[1], 0, StatusBitCount - 1);
        r.releaseBit(*n);
    } else if (a.size() == 1) {
        const auto reg = number(a[0], 0, RegisterCount - 1);
        if (!reg)
            return outOfRange("register", a[0], 0, RegisterCount - 1);
        r.release(*reg);
    } else {
        return error("usage: release REG|all|bit N");
    }
    c.module().refresh();
    return ok();
}

QString runFault(Context &c, const Args &all)
{
    const auto kind = faultKindFromName(all[0]);
    if (!kind)
        return error("unknown fault \"" + all[0] +
                     "\" (none silence truncate badcrc long noise exception)");
    Args a = all;
    int code = 0;
    if (*kind == FaultKind::Exception) {
        // The code follows the kind: "fault exception 2 [COUNT [after SKIP]]".
        if (a.size() < 2)
            return error("usage: fault exception CODE [COUNT [after SKIP]]");
        const auto n = number(a[1], 1, 255);
        if (!n)
            return outOfRange("exception code", a[1], 1, 255);
        code = *n;
        a.removeAt(1);
    } else if (a.size() > 4) {
        return error("usage: fault KIND [COUNT [after SKIP]]");
    }
    int count = -1;
    int skip = 0;
    if (a.size() >= 2) {
        const auto n = number(a[1], 1, MaxFaultCount);
        if (!n)
            return outOfRange("fault count", a[1], 1, MaxFaultCount);
        count = *n;
    }
    if (a.size() == 4) {
        const auto n = number(a[3], 0, MaxFaultCount);
        if (a[2] != QLatin1String("after") || !n)
            return error("usage: fault KIND [COUNT [after SKIP]]");
        skip = *n;
    } else if (a.size() == 3) {
        return error("usage: fault KIND [COUNT [after SKIP]]");
    }
    c.module().setFault(*kind, count, skip, uint8_t(code));
    return ok();
}

QString runStuck(Context &c, const Args &a)
{
    if (a[0] == QLatin1String("none")) {
        c.module().clearStuckRegisters();
        return ok();
    }
    const auto reg = number(a[0], 0, RegisterCount - 1);
    if (!reg)
        return outOfRange("register", a[0], 0, RegisterCount - 1);
    if (writeTargetOf(*reg) == WriteTarget::None)
        return error(QStringLiteral("register %1 takes no writes").arg(*reg));
    c.module().addStuckRegister(*reg);
    return ok();
}

QString runDelay(Context &c, const Args &a)
{
    const auto ms = number(a[0], 0, MaxDelayMs);
    if (!ms)
        return outOfRange("delay", a[0], 0, MaxDelayMs);
    c.module().setExtraDelay(*ms);
    return ok();
}

QString runWrites(Context &c, const Args &)
{
    QStringList items;
    for (const auto &[reg, value] : c.module().takeWrites())
        items << QStringLiteral("%1=%2").arg(reg).arg(value);
    return ok(items.join(' '));
}

QString runCommands(Context &c, const Args &)
{
    QStringList items;
    for (int index : c.module().takeCommands())
        items << QString::number(index);
    return ok(items.join(' '));
}

template <RemoteCommand command> QString runRemote(Context &c, const Args &)
{
    c.module().generator().command(command);
    return ok();
}

QString runAlarm(Context &c, const Args &a)
{
    const auto alarm = findAlarm(a[0]);
    if (!alarm)
        return error("unknown alarm \"" + a[0] + "\" (see --help for names and bits)");
    const auto on = onOff(a[1]);
    if (!on)
        return error("alarm value must be 0 or 1, not \"" + a[1] + '"');
    c.module().registers().setBit(alarm->bit, *on);
    c.module().generator().alarmsChanged();
    return ok();
}

QString runState(Context &c, const Args &)
{
    static const char *const Modes[] = {"stop", "manual", "auto"};
    const Generator &g = c.module().generator();
    return ok(QStringLiteral("%1 %2").arg(QLatin1String(Modes[int(g.mode())])).arg(g.state()));
}

QString runUnplug(Context &c, const Args &)
{
    c.line.unplug();
    return ok();
}

QString runPlug(Context &c, const Args &)
{
    QString why;
    if (!c.line.plug(&why))
        return error(why);
    return ok(c.line.where());
}

QString runDrop(Context &c, const Args &a)
{
    int after = 0;
    if (!a.isEmpty()) {
        const auto n = number(a[0], 1, MaxFaultCount);
        if (!n)
            return outOfRange("replies", a[0], 1, MaxFaultCount);
        after = *n;
    }
    if (!c.line.dropClient(after))
        return error("no TCP line (start the module with --tcp PORT)");
    return ok();
}

QString addressList(const ModuleBus &bus)
{
    QStringList items;
    for (uint8_t address : bus.addresses())
        items << QString::number(address);
    return items.join(' ');
}

QString runModules(Context &c, const Args &)
{
    return ok(addressList(c.line.bus()));
}

QString runModule(Context &c, const Args &a)
{
    if (a.isEmpty())
        return ok(QString::number(c.module().address()));
    const auto address = number(a[0], 1, 254);
    if (!address)
        return outOfRange("module address", a[0], 1, 254);
    VirtualModule *m = c.line.bus().module(uint8_t(*address));
    if (!m)
        return error(QStringLiteral("no module at address %1 (modules: %2)")
                         .arg(*address)
                         .arg(addressList(c.line.bus())));
    c.chosen = m;
    return ok();
}

QString runQuit(Context &c, const Args &)
{
    c.quit = true;
    return ok();
}

QString runHelp(Context &, const Args &);

constexpr Command Commands[] = {
    {"set", 2, 2, "set REG VALUE", runSet},
    {"get", 1, 1, "get REG", runGet},
    {"bit", 2, 2, "bit N 0|1", runBit},
    {"getbit", 1, 1, "getbit N", runGetBit},
    {"release", 1, 2, "release REG|all|bit N", runRelease},
    {"fault", 1, 5,
     "fault none|silence|truncate|badcrc|long|noise|exception CODE [COUNT [after SKIP]]",
     runFault},
    {"stuck", 1, 1, "stuck REG|none", runStuck},
    {"delay", 1, 1, "delay MS", runDelay},
    {"writes", 0, 0, "writes", runWrites},
    {"commands", 0, 0, "commands", runCommands},
    {"start", 0, 0, "start", runRemote<RemoteCommand::Start>},
    {"stop", 0, 0, "stop", runRemote<RemoteCommand::Stop>},
    {"auto", 0, 0, "auto", runRemote<RemoteCommand::Auto>},
    {"manual", 0, 0, "manual", runRemote<RemoteCommand::Manual>},
    {"alarm", 2, 2, "alarm NAME|BIT 0|1", runAlarm},
    {"state", 0, 0, "state", runState},
    {"unplug", 0, 0, "unplug", runUnplug},
    {"plug", 0, 0, "plug", runPlug},
    {"drop", 0, 1, "drop [AFTER]", runDrop},
    {"modules", 0, 0, "modules", runModules},
    {"module", 0, 1, "module [N]", runModule},
    {"help", 0, 0, "help", runHelp},
    {"quit", 0, 0, "quit", runQuit},
};

QString runHelp(Context &, const Args &)
{
    QStringList names;
    for (const Command &command : Commands)
        names << QLatin1String(command.name);
    return ok(names.join(' '));
}

} // namespace

ControlChannel::ControlChannel(SimLine &line, bool exitOnEof, QObject *parent)
    : QObject(parent), m_line(line), m_chosen(line.bus().modules().front().get()),
      m_exitOnEof(exitOnEof)
{
}

void ControlChannel::listen()
{
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ControlChannel::readInput);
}

QByteArray ControlChannel::execute(const QByteArray &line)
{
    const QStringList words = QString::fromUtf8(line).split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return "error empty command";
    for (const Command &command : Commands) {
        if (words.constFirst() != QLatin1String(command.name))
            continue;
        const Args args = words.mid(1);
        if (args.size() < command.minArgs || args.size() > command.maxArgs)
            return error(QStringLiteral("usage: %1").arg(QLatin1String(command.usage))).toUtf8();
        Context context{m_line, m_chosen};
        const QString answer = command.run(context, args);
        m_quitting = context.quit;
        return answer.toUtf8();
    }
    return error("unknown command \"" + words.constFirst() + "\" (try help)").toUtf8();
}

void ControlChannel::readInput()
{
    char buffer[4096];
    // One read per wake-up: standard input may be a shared terminal, left blocking.
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    while (n < 0 && errno == EINTR)
        n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EAGAIN)
        return;
    if (n <= 0) {
        endOfInput();
        return;
    }
    m_pending.append(buffer, n);

    const QByteArray tooLong =
        "error line longer than " + QByteArray::number(MaxLineLength) + " bytes";
    qsizetype newline;
    while (!m_quitting && (newline = m_pending.indexOf('\n')) >= 0) {
        const QByteArray raw = m_pending.left(newline);
        m_pending.remove(0, newline + 1);
        if (std::exchange(m_discarding, false))
            continue; // the tail of an over-long line, already answered
        if (raw.size() > MaxLineLength) {
            printLine(tooLong);
            continue;
        }
        const QByteArray line = raw.simplified();
        if (!line.isEmpty())
            printLine(execute(line));
    }
    if (m_quitting) {
        emit quitRequested();
        return;
    }
    if (m_pending.size() > MaxLineLength) {
        // Answer now, drop it as it comes, and resume after its newline.
        m_pending.clear();
        if (!std::exchange(m_discarding, true))
            printLine(tooLong);
    }
}

void ControlChannel::endOfInput()
{
    // Nothing more can come: stop listening (a notifier on a closed input fires forever).
    m_notifier->setEnabled(false);
    const QByteArray last = m_pending.simplified();
    m_pending.clear();
    if (!last.isEmpty() && !std::exchange(m_discarding, false))
        printLine(execute(last)); // a last command without its newline
    if (m_quitting || m_exitOnEof)
        emit quitRequested();
}

} // namespace trv::sim
