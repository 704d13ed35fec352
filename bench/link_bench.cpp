// Times exchanges against a module (normally trv572-sim with pacing on) and prints
// each as a ratio to the wire limit: bytes on the line x 11 bits / 9600 baud.
#include "link/requests.h"
#include "link/serial_link.h"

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
    measure("configuration read (v, 1, 2 long, 3)",
            32 + Version.replySize + ConfigBlock1.replySize + ConfigBlock2Long.replySize +
                ConfigBlock3.replySize,
            [&] {
                return read(Version) && read(ConfigBlock1) && read(ConfigBlock2Long) &&
                       read(ConfigBlock3);
            });
    measure("polling tick (2 reads)", 16 + MeasurementBlock.replySize + StatusBits.replySize,
            [&] { return read(MeasurementBlock) && read(StatusBits); });
    measure("177 register writes", 177 * 16, [&] {
        for (int i = 0; i < 177; ++i) {
            const int reg = i < 156 ? i : 500 + (i - 156);
            if (!link.WriteConfig_Value(WriteAddress, FuncWriteRegister, int16_t(reg), i))
                return false;
        }
        return true;
    });
    const double elapsed = total.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuStart;
    out << QStringLiteral("client CPU %1 s over %2 s elapsed: %3 %\n")
               .arg(cpu, 0, 'f', 3)
               .arg(elapsed, 0, 'f', 3)
               .arg(100.0 * cpu / elapsed, 0, 'f', 2);
    const auto &c = link.counters();
    out << QStringLiteral("%1 sent, %2 answered, %3 timed out, %4 rejected\n")
               .arg(c.sent)
               .arg(c.accepted)
               .arg(c.timeouts)
               .arg(c.rejected);
    return allOk ? 0 : 1;
}
