/*
 * Turns the program's arguments into SimOptions. parseOptions() returns Help or ProgramVersion
 * before anything else is checked, then requires --link, range-checks each numeric option, and
 * builds the list of module addresses either from --modules through parseAddressList() or from the
 * single --address. Unset numeric options keep the values already in SimOptions, so most defaults
 * live there; any error leaves a message in error and returns Error. HelpText is what main()
 * prints for Help, and it is the only description of the options, since the parser's options are
 * declared with empty descriptions.
 */
#include "sim_options.h"

#include "cmdline/argument_parser.h"
#include "module_bus.h"

#include <QSet>

#include <optional>

namespace trv::sim {

// Raw string that main() prints as it stands for --help; the option names and ranges it gives must
// match the checks in parseOptions().
const char HelpText[] = R"(Usage: trv572-sim --link PATH [options]

A virtual TRV572 module, or several on one line (--modules), on a
pseudo-terminal. The terminal's slave device is published as a symbolic link
at PATH; point the tool's port at it, for example TRV572_PORTS="COM1=PATH".
Once the link exists the program prints one line "ready PATH" on standard
output ("ready PATH tcp://127.0.0.1:PORT" with --tcp).

Options ("--name VALUE" or "--name=VALUE"):
  --link PATH      where to publish the serial device (required). A stale
                   symbolic link there is replaced; any other file is left
                   alone and the module refuses to start. The link is removed
                   on exit, on SIGTERM, SIGINT and SIGHUP.
  --address N      module address, 1..254 (default 1). Reads and remote
                   commands must go to it; register writes to 0 or to it. A
                   write of parameter 71 (register 71) moves the module to the
                   written address, as the real module does.
  --modules LIST   several modules on the one line, at the addresses listed:
                   "1,2,5", a range "1-4", or both "1,3-5" (1..254, each
                   once, at most 32). Not together with --address. See
                   "Several modules" below.
  --module-version V
                   content of the version register 50, software version x 10
                   (default 20). 16, 17, 19 and 20 select the tool's read
                   variants. "--version V" with a value is the same.
  --no-pacing      reply at once instead of at 9600 baud.
  --latency MS     module reaction time added before each paced reply
                   (default 2).
  --step MS        length of one generator second: sequence timers, ramps and
                   run time advance once per step (default 1000). The module
                   clock always runs in real time.
  --trace          print "rx HEX" for every request the module accepts and
                   "tx HEX" for every reply it sends (as sent, faults
                   included), one line each.
  --tcp PORT       also listen on TCP at 127.0.0.1:PORT, as a module behind a
                   transparent serial-to-Ethernet gateway (0: a free port, named
                   on the ready line). Same frames, same pacing; one client at
                   a time, a new connection takes over from the old one.
  --exit-on-eof    exit when standard input ends (default: keep running, so
                   "< /dev/null" works).
  -q, --quiet      do not print the "ready PATH" line.
  -h, --help       this text.
  -V, --version    print the program's version ("--version" without a value)
                   and exit.

Exit status: 0 after "quit", end of input with --exit-on-eof or a signal;
1 when the module cannot start; 2 on bad arguments.

Line and pacing:
  9600 baud 8N2 = 11 bits a byte = 1.1458 ms a byte. A paced reply starts after
  the request's own 8 byte times plus the latency and leaves at the line rate,
  so an exchange lasts (request + reply bytes) x 11 / 9600 s + latency.

Protocol:
  Requests are 8 bytes with a CRC-16/MODBUS. A window of 8 bytes with a bad
  CRC loses its first byte and the search goes on, so garbage before a request
  is skipped. Frames with a bad CRC and frames for another address get no
  reply. A request the module cannot serve gets a Modbus exception reply
  [addr func+0x80 code CRC lo hi]: code 1 for an unknown function, 2 for a
  register or bit off the map below (a read must lie wholly in 0..233 or
  500..520; a write must name a register listed under Registers; a remote
  command index above 4), 3 for a count out of range or a remote command
  value other than 0x00FF.
  Function 3  read registers, count 1..125: [addr 3 2n data.. CRC lo hi]
  Function 1  read status bits 0..79, count 1..80: [addr 1 ceil(n/8) bits.. CRC]
  Function 6  write one register, to address 0 (or the module's): 8-byte echo
  Function 5  remote command, to the module's address, register = 0 Start,
              1 Stop, 2 Test (no action), 3 Auto, 4 Manual; value 0x00FF;
              8-byte echo

Registers:
  0..51     measurement block, driven by the generator model:
            7..9 phase voltages L-N, 10..12 L-L (1 V), 13 frequency (0.1 Hz),
            23 speed (r/min), 24 battery, 25 charger (0.1 V), 26..32 clock
            (year-2000, month, day, weekday 0=Sunday, hour, minute, second),
            34 sequence state, 35 state timer (s), 36 delay kind (2), 37 delay,
            42..45 run hours/10000, hours%10000, minutes, seconds,
            46..47 starts/10000, starts%10000, 50 version.
  n = 0..181     configuration parameter n, written at n, read back at 52+n
                 (factory settings loaded at start).
  500..520       60 Hz set, written and read at n.
  192..197       run time and starts presets, read back at 42..47.
  200..205       clock (year-2000, month, day, hour, minute, second), read back
                 at 26..28 and 30..32; it keeps ticking.
  84..100        calibration coefficients (parameters 84..100), read back at
                 136..152. Gains (1000 = 1.000) scale the readings: 87..89 the
                 phase voltages, 96 the battery, 97 the charger.
  Status bits: 0 common alarm, 5 generator normal, 7 on load, 8..21 and 46
  shutdowns, 24..32 and 36 warnings, 41 Auto, 42 Manual, 43 Stop,
  48 emergency-stop input, 49..53 inputs 1..5, 56 start relay, 57 fuel relay,
  58..61 relay outputs 1..4.

Several modules (--modules):
  Each module has its own registers, generator, clock, faults, stuck
  registers, delay and logs, and answers as one module does: reads and remote
  commands to its address, register writes to its address or to the broadcast
  address 0, which every module takes. Each moves on a write of parameter 71;
  a broadcast write of it moves them all to the same address.
  Collision: when more than one module answers the same request (a broadcast
  write with two or more modules on the line, or a read to an address two
  modules now share), the line carries ONE reply, as long as the longest,
  whose bytes are the replies OR-ed together and whose CRC is inverted, so it
  never checks: a broadcast write gets one garbled 8-byte echo instead of
  clean echoes. Each module's own fault applies first (a silenced module does
  not take part); the longest delay of those answering holds the reply. With
  one module a broadcast write gets its clean echo.

Generator:
  Modes Stop, Manual and Auto follow the remote commands (power-on mode from
  parameter 70). Start works in Manual mode with no shutdown alarm: preheat 2,
  fuel output 1, cranking 2, safety on 3, start idle 2, warm up 3, waiting load
  1 step, then normal running on load (230 V, 50.0 Hz, 1500 r/min at 4 poles
  and the rated speed of parameter 33). Stop: cooling 3, stop idle 2, ETS hold
  2, wait stop 2, stand-by. A shutdown alarm cuts the fuel at once (ETS hold).
  Run time counts while the engine runs; each successful crank counts a start.

Control channel (standard input, one command a line; exactly one answer line
each, starting with "ok" or "error"). The commands from "set" to "state" act on
the chosen module (the first one listed at start); the others on the line:
  modules            -> ok ADDR ADDR ...  where the modules answer now, in the
                     order they were listed
  module [N]         choose the module at address N for the commands that
                     follow; alone -> ok ADDR of the chosen one. The choice
                     stays with the module when parameter 71 moves it.
  set REG VALUE      set a read-space register (0..65535; VALUE -32768..65535,
                     negatives as two's complement). The value is held: the
                     generator model no longer drives that register. A
                     register off the map is kept for "get" only: reads over
                     the line get exception 2.
  get REG            -> ok VALUE
  bit N 0|1          set status bit N (0..79) and hold it likewise
  getbit N           -> ok 0|1
  release REG|all    hand a held register (or every register and bit) back
  release bit N      hand a held status bit back
  fault KIND [COUNT [after SKIP]]
                     damage the next COUNT replies (default: until
                     "fault none"), after letting SKIP replies go out unharmed.
                     KIND: none, silence (no reply), truncate
                     (last byte missing), badcrc (CRC bytes swapped), long
                     (one extra byte), noise (one 0x55 byte before the reply),
                     exception CODE (the 5-byte exception reply with CODE
                     1..255 instead of the reply, e.g. "fault exception 4 1")
  stuck REG|none     writes to register REG (a register that takes writes) are
                     echoed but the old value stays, as a faulty memory cell;
                     several registers can be stuck; "none" frees them all
  delay MS           extra delay before every reply, 0..60000 (0 clears)
  writes             -> ok R=V R=V ...  register writes taken since the last
                     "writes" (then cleared), in order; "ok" when none
  commands           -> ok I I ...  remote command indexes received since the
                     last "commands"
  start, stop, auto, manual
                     act as the remote commands (not listed by "commands")
  alarm NAME|BIT 0|1 set or clear a warning or shutdown bit. Names:
                     emergency-stop 8, over-speed 9, under-speed 10,
                     lost-speed 11, over-freq 12, under-freq 13, over-volt 14,
                     under-volt 15, over-current 16, fail-to-start 17,
                     high-temp 18, low-pressure 19, no-freq 20,
                     input-shutdown 21, low-oil-level 46 (shutdowns);
                     high-temp-warn 24, low-pressure-warn 25, fail-to-stop 27,
                     fuel-low 28, fail-to-charge 29, under-battery 30,
                     over-battery 31, input-warn 32, gsm-error 36 (warnings)
  state              -> ok MODE STATE  (e.g. "ok manual 9")
  unplug             close the pseudo-terminal and remove the link, as an
                     unplugged adapter; the modules keep running. With --tcp
                     it also drops the TCP client and refuses connections.
  plug               a new pseudo-terminal at the same link (and TCP again at
                     the same port) -> ok PATH [tcp://127.0.0.1:PORT]
  drop [AFTER]       drop the TCP client now, as a gateway losing its network,
                     or once AFTER more replies have reached it (1..1000000)
  help               -> ok followed by the command names
  quit               -> ok, then exit 0
)";

// Accepts comma-separated items, each one address or a range a-b, and returns the addresses in the
// order listed: "1,3-5" gives 1, 3, 4, 5 and "5,1" gives 5, 1. On the first problem it sets error
// and returns nothing, never a partial list. An empty text splits into one empty item and is
// refused, as is the trailing comma in "1,".
std::optional<QList<uint8_t>> parseAddressList(const QString &text, QString *error)
{
    QList<uint8_t> list;
    QSet<int> seen;
    // Parses one address in base 10 after trimming spaces, so " 3 " is 3 while "0x3" and "" are
    // refused; the message quotes the trimmed word.
    const auto address = [&](const QString &word) -> std::optional<int> {
        bool ok = false;
        const int a = word.trimmed().toInt(&ok);
        if (!ok || a < 1 || a > 254) {
            *error = QStringLiteral("\"%1\" is not an address from 1 to 254").arg(word.trimmed());
            return std::nullopt;
        }
        return a;
    };
    for (const QString &item : text.split(u',')) {
        if (item.trimmed().isEmpty()) {
            *error = QStringLiteral("\"%1\" has an empty item").arg(text);
            return std::nullopt;
        }
        // An item without a dash gives one end, used as both first and last, so "3" is the range
        // 3-3; "1-2-3" has three ends and is refused. A leading dash, as in "-3", leaves an empty
        // first end, which address() refuses.
        const QStringList ends = item.split(u'-');
        if (ends.size() > 2) {
            *error = QStringLiteral("\"%1\" is not an address or a range").arg(item.trimmed());
            return std::nullopt;
        }
        const auto first = address(ends.constFirst());
        // When the first end is bad, last takes that same empty value instead of parsing the
        // second end, so the second end's message cannot overwrite the first one's.
        const auto last = first ? address(ends.constLast()) : first;
        if (!first || !last)
            return std::nullopt;
        // For example "5-3" is refused here.
        if (*last < *first) {
            *error = QStringLiteral("the range \"%1\" runs backwards").arg(item.trimmed());
            return std::nullopt;
        }
        // Counted before the range is walked: "1-254" is refused at once, not built.
        if (list.size() + (*last - *first + 1) > MaxModulesPerLine) {
            *error = QStringLiteral("at most %1 modules on one line").arg(MaxModulesPerLine);
            return std::nullopt;
        }
        // Duplicates are checked address by address as the range is walked, so "1-3,2" fails at 2
        // and "4,4" fails at the second 4; every address added stays in seen for the items after
        // it.
        for (int a = *first; a <= *last; ++a) {
            if (seen.contains(a)) {
                *error = QStringLiteral("address %1 is listed twice").arg(a);
                return std::nullopt;
            }
            seen.insert(a);
            list << uint8_t(a);
        }
    }
    return list;
}

// Returns Run only when every option is valid and --link is given; options is filled as the checks
// pass, so after Error some fields, such as linkPath, may already be set.
ParseResult parseOptions(const QStringList &arguments, SimOptions &options, QString *error)
{
    // arguments[0] is the program's path, not an option.
    QStringList args = arguments.mid(1);
    // "--version" takes the module's version; alone at the end it asks for the program's.
    if (!args.isEmpty() && (args.last() == "--version" || args.last() == "-version"))
        return ParseResult::ProgramVersion;

    cmdline::ArgumentParser parser;
    // Options carry empty descriptions because the help shown is HelpText; the names given here
    // are what isSet() and value() look up below.
    const QCommandLineOption help({"h", "help"}, "");
    const QCommandLineOption programVersion("V", "");
    const QCommandLineOption link("link", "", "PATH");
    const QCommandLineOption address("address", "", "N");
    const QCommandLineOption modules("modules", "", "LIST");
    // One option under two names, so "--version 19" sets the module version; a bare trailing
    // "--version" never gets here, having been caught above.
    const QCommandLineOption version({"module-version", "version"}, "", "V");
    const QCommandLineOption noPacing("no-pacing", "");
    const QCommandLineOption trace("trace", "");
    const QCommandLineOption latency("latency", "", "MS");
    const QCommandLineOption step("step", "", "MS");
    const QCommandLineOption exitOnEof("exit-on-eof", "");
    const QCommandLineOption quiet({"q", "quiet"}, "");
    const QCommandLineOption tcp("tcp", "", "PORT");
    parser.addOptions({help, programVersion, link, address, modules, version, noPacing, trace,
                       latency, step, exitOnEof, quiet, tcp});

    if (!parser.parse(args)) {
        *error = parser.errorText();
        return ParseResult::Error;
    }
    // Help and -V are handled before the --link check, so "trv572-sim -h" works without a link;
    // help wins when both are given.
    if (parser.isSet("help"))
        return ParseResult::Help;
    if (parser.isSet("V"))
        return ParseResult::ProgramVersion;
    // Any word that does not belong to an option is refused.
    if (!parser.positionalArguments().isEmpty()) {
        *error =
            QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return ParseResult::Error;
    }
    // A missing --link shows up as an empty value and is refused.
    options.linkPath = parser.value("link");
    if (options.linkPath.isEmpty()) {
        *error = QStringLiteral("--link PATH is required");
        return ParseResult::Error;
    }

    // Each numeric option with its range; the message names the option.
    const auto number = [&](const QCommandLineOption &option, int low, int high, int fallback,
                            int *out) {
        // Looks the option up by its first name, for example "module-version" for the version
        // option; an unset option takes fallback, which for all but --address is the value already
        // in options.
        const QString name = option.names().constFirst();
        if (!parser.isSet(name)) {
            *out = fallback;
            return true;
        }
        bool ok = false;
        // toInt() rejects trailing text and values outside int, so "--step 5ms" fails, and
        // "--latency 20000" fails the range with a message ending "must be a number from 0 to
        // 10000, not "20000"".
        const int v = parser.value(name).toInt(&ok);
        if (!ok || v < low || v > high) {
            *error = QStringLiteral("%1 must be a number from %2 to %3, not \"%4\"")
                         .arg(parser.typedSpelling(name))
                         .arg(low)
                         .arg(high)
                         .arg(parser.value(name));
            return false;
        }
        *out = v;
        return true;
    };
    // addr gets 1 through the fallback below; ver is an int because number() writes ints, and it
    // is narrowed to uint16_t only after its 0..65535 check.
    int addr = 0, ver = 0;
    // Checked in this order and stopping at the first failure, so with both --address 0 and --step
    // 0 only the address is reported.
    if (!number(address, 1, 254, 1, &addr) ||
        !number(version, 0, 65535, options.version, &ver) ||
        !number(latency, 0, 10000, options.latencyMs, &options.latencyMs) ||
        !number(step, 1, 60000, options.stepMs, &options.stepMs) ||
        !number(tcp, 0, 65535, options.tcpPort, &options.tcpPort))
        return ParseResult::Error;
    if (parser.isSet("modules")) {
        // Both options name addresses, so they cannot be combined; "--address 3 --modules 1,2"
        // reports that the address option runs one module at 3.
        if (parser.isSet("address")) {
            *error = QStringLiteral("%1 and %2 cannot be used together (%2 %3 runs one module "
                                    "at %3)")
                         .arg(parser.typedSpelling("address"), parser.typedSpelling("modules"))
                         .arg(addr);
            return ParseResult::Error;
        }
        const auto list = parseAddressList(parser.value("modules"), error);
        // The list's own message gets the option's spelling in front, for example "--modules:
        // address 2 is listed twice".
        if (!list) {
            *error = parser.typedSpelling("modules") + ": " + *error;
            return ParseResult::Error;
        }
        options.addresses = *list;
    } else {
        // Without --modules the line has one module, at --address or at 1.
        options.addresses = {uint8_t(addr)};
    }
    options.version = uint16_t(ver);
    // Flags are read last, as they cannot fail; --no-pacing is inverted into pacing.
    options.pacing = !parser.isSet("no-pacing");
    options.trace = parser.isSet("trace");
    options.exitOnEof = parser.isSet("exit-on-eof");
    options.quiet = parser.isSet("quiet");
    return ParseResult::Run;
}

} // namespace trv::sim
