// Times exchanges against a module (normally trv572-sim with pacing on) and prints
// each as a ratio to the wire limit: bytes on the line x 11 bits / 9600 baud.
// The module is left as it was found: the writes put back the values just read, and
// parameter 71 (the module's address) is never written.
#include "link/request_frame.h"
#include "link/requests.h"
#include "link/serial_link.h"

#include <map>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <sys/resource.h>

using namespace trv;

static double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

static double wireSeconds(int bytes) { return bytes * 11.0 / 9600.0; }

// Writing the address would move the module away from the address every later request
// (and the next run) goes to.
constexpr int ModuleAddressParameter = 71;

// Configuration registers as written (0..181, 500..520) -> value, read back at 52 + n and n.
using Configuration = std::map<int, uint16_t>;

static std::optional<Configuration> readConfiguration(SerialLink &link)
{
    using namespace requests;
    Configuration found;
    for (const ReadRequest &r : {ConfigBlock1, ConfigBlock2Long, ConfigBlock3}) {
        if (!link.Read(1, r.func, int16_t(r.start), r.count, r.replySize))
            return std::nullopt;
        for (int reg = r.start; reg < r.start + r.count; ++reg) {
            const int written = reg >= SixtyHzFirst ? reg : reg - ConfigReadOffset;
            found[written] = replyRegister(link.Reply_Buf, r.start, reg);
        }
    }
    return found;
}

// 177 registers, as many as a configuration write sends: 0..156 without the address,
// then the 60 Hz set.
static std::vector<int> benchRegisters()
{
    std::vector<int> regs;
    for (int reg = 0; reg <= 156; ++reg) {
        if (reg != ModuleAddressParameter)
            regs.push_back(reg);
    }
    for (int reg = requests::SixtyHzFirst; reg <= requests::SixtyHzLast; ++reg)
        regs.push_back(reg);
    return regs;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: trv572-bench DEVICE\n";
        return 2;
    }
    SerialLink link;
    if (link.openDevice(args[1]) != PortState::Usable) {
        QTextStream(stderr) << "cannot open " << args[1] << '\n';
        return 1;
    }
    QTextStream out(stdout);
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg("work", -34)
               .arg("wire s", 8)
               .arg("took s", 8)
               .arg("ratio", 6);
    bool allOk = true;
    auto measure = [&](const QString &name, int bytes, auto &&work) {
        QElapsedTimer t;
        t.start();
        const bool ok = work();
        const double took = t.nsecsElapsed() / 1e9;
        allOk = allOk && ok;
        out << QStringLiteral("%1 %2 %3 %4%5\n")
                   .arg(name, -34)
                   .arg(wireSeconds(bytes), 8, 'f', 3)
                   .arg(took, 8, 'f', 3)
                   .arg(took / wireSeconds(bytes), 6, 'f', 3)
                   .arg(ok ? "" : "  FAILED");
        out.flush();
    };
    auto read = [&](const requests::ReadRequest &r) {
        return link.Read(1, r.func, int16_t(r.start), r.count, r.replySize);
    };
    using namespace requests;

    QElapsedTimer total;
    total.start();
    const double cpuStart = cpuSeconds();
    measure("version read", 8 + Version.replySize, [&] { return read(Version); });
    measure("measurement block read", 8 + MeasurementBlock.replySize,
            [&] { return read(MeasurementBlock); });
    std::optional<Configuration> found;
    measure("configuration read (v, 1, 2 long, 3)",
            32 + Version.replySize + ConfigBlock1.replySize + ConfigBlock2Long.replySize +
                ConfigBlock3.replySize,
            [&] { return read(Version) && (found = readConfiguration(link)).has_value(); });
    measure("polling tick (2 reads)", 16 + MeasurementBlock.replySize + StatusBits.replySize,
            [&] { return read(MeasurementBlock) && read(StatusBits); });
    const std::vector<int> regs = benchRegisters();
    static_assert(MainParameterLast >= 156);
    measure(QStringLiteral("%1 register writes").arg(regs.size()), int(regs.size()) * 16, [&] {
        // Values not read are never written: a failed read skips the writes.
        if (!found)
            return false;
        for (int reg : regs) {
            if (!link.WriteConfig_Value(WriteAddress, FuncWriteRegister, int16_t(reg),
                                        found->at(reg)))
                return false;
        }
        return true;
    });
    const double elapsed = total.nsecsElapsed() / 1e9;
    // Proof for the next run: the configuration reads back as it was found.
    const std::optional<Configuration> after = found ? readConfiguration(link) : std::nullopt;
    const bool unchanged = after && *after == *found;
    allOk = allOk && unchanged;
    out << (unchanged ? QStringLiteral("module configuration unchanged\n")
                      : QStringLiteral("module configuration CHANGED or unreadable\n"));
    const double cpu = cpuSeconds() - cpuStart;
    out << QStringLiteral("client CPU %1 s over %2 s elapsed: %3 %\n")
               .arg(cpu, 0, 'f', 3)
               .arg(elapsed, 0, 'f', 3)
               .arg(100.0 * cpu / elapsed, 0, 'f', 2);
    const auto &c = link.counters();
    out << QStringLiteral("%1 sent, %2 answered, %3 timed out, %4 rejected (%5 of the wrong "
                          "length, %6 exceptions, %7 bad CRC)\n")
               .arg(c.sent)
               .arg(c.accepted)
               .arg(c.timeouts)
               .arg(c.rejected)
               .arg(c.wrongLength)
               .arg(c.exceptions)
               .arg(c.badCrc);
    return allOk ? 0 : 1;
}
