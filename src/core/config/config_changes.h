#pragma once

#include "config_diff.h"
#include "config_model.h"
#include "config_transfer.h"
#include "base/language.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

// A write of the changes only: read the module, write the registers whose values
// differ from what is to be written, and leave the rest alone. The caller proves
// it with verifyConfig, as after a full write.
namespace trv {

class SerialLink;

struct RegisterWrite {
    int parameter;
    uint16_t value;
    friend bool operator==(const RegisterWrite &, const RegisterWrite &) = default;
};

// The registers of items (in write order) whose value differs from stored, the module
// as a read and a save would store it (moduleImageAsStored): a value only coded
// otherwise is no change. Registers the module does not send back are compared with
// what a read leaves there, so a file read from such a module changes none of them.
QList<RegisterWrite> changedRegisters(const QList<ConfigModel::EncodedItem> &items,
                                      const QByteArray &stored);

struct ChangedWriteResult {
    enum class Outcome {
        Completed,   // every changed register was echoed (possibly none was needed)
        ReadFailed,  // the module could not be read: nothing was written
        Failed,      // a register was not echoed (the retries were declined): stopped there
        Cancelled,   // asked to stop between registers
        Refused,     // several modules share the line (error says how it is known): nothing read
        Collision,   // the echo of failedParameter came garbled: stopped there
        Interrupted, // hooks.stopRequested: stopped between two registers (failedParameter:
                     // the one in flight when it was not echoed)
    };
    Outcome outcome = Outcome::ReadFailed;
    ConfigReadResult::Outcome readOutcome = ConfigReadResult::Outcome::PortFailed;
    std::optional<int16_t> version;
    ConfigDiff before;            // the module as stored (a) against what is to be written (b)
    QList<RegisterWrite> changed; // what had to be written, in write order
    // What the module should hold once the changes landed: its registers as read with
    // the changed ones over them. A verification compares the registers with this.
    QByteArray expectedImage;
    int registersWritten = 0;
    int failedParameter = -1;
    Failure error;        // why it was refused or collided
    QByteArray sentImage; // the whole configuration meant for the module
};

// Reads the module at address, then writes the changed registers to address 0
// in write order. progress follows the registers; cancelled is asked between them and
// stopRequested before each. A garbled echo stops the write at that register, as in
// writeConfig.
ChangedWriteResult writeChangedOnly(SerialLink &link, const QList<ConfigModel::EncodedItem> &items,
                                    uint8_t address, Language lang,
                                    const ConfigWriteHooks &hooks = {});

} // namespace trv
