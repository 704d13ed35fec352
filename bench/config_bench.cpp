// Times a proven one-parameter change (read, write the changed register, read back and
// compare) against a full verified write (version, 177 registers, read back and compare),
// against a module (normally trv572-sim with pacing on), and prints their ratio.
#include "config/config_changes.h"
#include "config/config_model.h"
#include "config/config_transfer.h"
#include "config/config_verify.h"
#include "link/serial_link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace trv;

// The ratio the change must stay within.
constexpr double Target = 0.35;
constexpr int Changes = 3;

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: trv572-config-bench DEVICE\n";
        return 2;
    }
    SerialLink link;
    if (link.openDevice(args[1]) != PortState::Usable) {
        QTextStream(stderr) << "cannot open " << args[1] << '\n';
        return 1;
    }
    QTextStream out(stdout);
    ConfigModel model;
    model.Stand_Value();

    // A first write brings the module to this configuration (and address 1) untimed, so a
    // module left elsewhere by an earlier run costs no time-out in the measurement.
    writeConfig(link, model, 1);

    QElapsedTimer t;
    t.start();
    const auto items = *model.encode();
    const ConfigWriteResult full = writeConfigItems(link, items, 1);
    const VerifyResult fullProof = verifyConfig(link, 1, full.sentImage, Language::English);
    const double fullSeconds = t.nsecsElapsed() / 1e9;
    bool ok = full.outcome == ConfigWriteResult::Outcome::Completed &&
              fullProof.outcome == VerifyResult::Outcome::Match;

    // Each change moves one slider, so exactly one register differs.
    std::vector<double> changes;
    for (int i = 0; i < Changes; ++i) {
        model.setValue(u"Gens_OV_HScroll", 270 + i);
        t.start();
        const auto changed = *model.encode();
        const ChangedWriteResult r = writeChangedOnly(link, changed, 1, Language::English);
        const VerifyResult proof = verifyConfig(link, 1, r.sentImage, Language::English);
        changes.push_back(t.nsecsElapsed() / 1e9);
        ok = ok && r.outcome == ChangedWriteResult::Outcome::Completed && r.registersWritten == 1 &&
             proof.outcome == VerifyResult::Outcome::Match;
    }
    std::sort(changes.begin(), changes.end());
    const double change = changes[changes.size() / 2];
    const double ratio = change / fullSeconds;
    out << QStringLiteral("full verified write (177 registers)     %1 s\n")
               .arg(fullSeconds, 0, 'f', 3);
    out << QStringLiteral("one-parameter change, verified (median) %1 s\n").arg(change, 0, 'f', 3);
    out << QStringLiteral("ratio %1 (target <= %2)%3\n")
               .arg(ratio, 0, 'f', 3)
               .arg(Target, 0, 'f', 2)
               .arg(ok ? (ratio <= Target ? "" : "  ABOVE TARGET") : "  FAILED");
    return ok && ratio <= Target ? 0 : 1;
}
