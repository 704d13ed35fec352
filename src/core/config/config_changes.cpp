#include "config_changes.h"

#include "config_image.h"
#include "config_sources.h"
#include "link/requests.h"
#include "link/serial_link.h"

namespace trv {

QList<RegisterWrite> changedRegisters(const QList<ConfigModel::EncodedItem> &items,
                                      const QByteArray &stored) {
    QList<RegisterWrite> out;
    for (const ConfigModel::EncodedItem &item : items) {
        for (qsizetype k = 0; k < item.values.size(); ++k) {
            const int n = item.parameter + int(k);
            if (imageWord(stored, imageOffset(n)) != item.values[k])
                out << RegisterWrite{n, item.values[k]};
        }
    }
    return out;
}

ChangedWriteResult writeChangedOnly(SerialLink &link, const QList<ConfigModel::EncodedItem> &items,
                                    uint8_t address, Language lang, const ConfigWriteHooks &hooks) {
    using Outcome = ChangedWriteResult::Outcome;
    ChangedWriteResult result;
    result.sentImage = ConfigModel::imageOf(items);
    const ConfigReadResult read = readConfigImage(link, address);
    result.readOutcome = read.outcome;
    result.version = read.version;
    if (hooks.versionChecked)
        hooks.versionChecked(read.version);
    if (read.outcome != ConfigReadResult::Outcome::Ok)
        return result;

    const Coverage coverage = Coverage::ofModule(*read.version);
    const QByteArray stored = moduleImageAsStored(read.image, coverage, lang);
    result.before = diffConfigs(stored, coverage, result.sentImage, Coverage::all(), lang);
    result.changed = changedRegisters(items, stored);
    result.expectedImage = read.image;
    for (const RegisterWrite &w : result.changed)
        setImageWord(result.expectedImage, imageOffset(w.parameter), w.value);
    const auto stopRequested = [&] { return hooks.stopRequested && hooks.stopRequested(); };
    for (qsizetype i = 0; i < result.changed.size(); ++i) {
        const RegisterWrite &w = result.changed[i];
        if (stopRequested()) {
            result.outcome = Outcome::Interrupted;
            return result;
        }
        if (!link.WriteConfig_Value(requests::WriteAddress, requests::FuncWriteRegister,
                                    int16_t(w.parameter), w.value)) {
            result.outcome = stopRequested() ? Outcome::Interrupted : Outcome::Failed;
            result.failedParameter = w.parameter;
            return result;
        }
        if (!link.lastEchoIntact()) {
            result.outcome = Outcome::Collision;
            result.failedParameter = w.parameter;
            result.error = {FailureCode::EchoCollision, {QString::number(w.parameter)}};
            return result;
        }
        ++result.registersWritten;
        if (hooks.progress)
            hooks.progress(int(100 * (i + 1) / result.changed.size()));
        if (hooks.cancelled && hooks.cancelled() && i + 1 < result.changed.size()) {
            result.outcome = Outcome::Cancelled;
            return result;
        }
    }
    result.outcome = Outcome::Completed;
    return result;
}

} // namespace trv
