#pragma once

#include "config_model.h"
#include "module_version.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <optional>

namespace trv {

class SerialLink;

// Module version check: register 50, the software version times ten (20 = 2.0).
// nullopt when the read failed.
std::optional<int16_t> readModuleVersion(SerialLink &link, uint8_t address);

struct ConfigReadResult {
    enum class Outcome { Ok, PortFailed, VersionFailed, Block1Failed, Block2Failed, Block3Failed };
    Outcome outcome = Outcome::PortFailed;
    std::optional<int16_t> version; // set when the version read succeeded
    QByteArray image;               // the assembled image, complete only when Ok
};

// One read attempt from an open port: version, block 1, block 2 (short or long
// by version) and, above 1.6, block 3, assembled into the 411-byte image. A
// missing block fails the whole read: the image is decoded over the configuration
// shown, so zeros standing in for a block would replace the user's values and the
// read would still look like a success.
ConfigReadResult readConfigImage(SerialLink &link, uint8_t address);

// Progress after an item of the main range whose first parameter is n.
constexpr int writeProgress(int n) { return 100 * n / 181; }

struct ConfigWriteResult {
    enum class Outcome {
        Completed, // every item was sent (see notWritten for text runs cut short)
        Cancelled, // the progress window's Cancel, between items
        Failed,    // the user cancelled the retry of a numeric register
        Error,     // the configuration could not be encoded; nothing was sent
        Refused,   // several modules share the line (error says how it is known); nothing was sent
        Collision, // the echo of failedParameter came garbled: several modules may have answered
        Interrupted, // asked to stop (a signal, the program closing): ended between two registers
    };
    Outcome outcome = Outcome::Error;
    std::optional<int16_t> version;
    int registersPlanned = 0; // every register of the items: 177 for a whole configuration
    int registersWritten = 0;
    // First parameters of the text items whose registers were not all written.
    QList<int> notWritten;
    // The register that ended a failed write or a collision, or that was in flight and not
    // echoed when an interrupted write stopped.
    int failedParameter = -1;
    Failure error;            // why encoding failed, the write was refused or collided
    QByteArray sentImage;     // the image of every item of the write (empty on Error)
};

// Write_All_Config from an open port. progress(percent) follows each item of the
// main range; cancelled() is asked between items; stopRequested() before each register;
// each may be empty.
struct ConfigWriteHooks {
    std::function<void(int percent)> progress;
    // The progress window's Cancel: a text item being written is finished first.
    std::function<bool()> cancelled;
    // A stop that cannot wait for an item (a signal, the program closing): the register in
    // flight finishes, no retry follows, and the write ends as Interrupted. A stop that
    // comes after the last register leaves the write Completed.
    std::function<bool()> stopRequested;
    // Called once the version check is done, before the first register.
    std::function<void(std::optional<int16_t> version)> versionChecked;
};
// The writes go to address 0, which every module on the line takes: an echo that comes
// garbled (several modules answering at once) stops the write at that register.
ConfigWriteResult writeConfig(SerialLink &link, ConfigModel &model, uint8_t address,
                              const ConfigWriteHooks &hooks = {});
// The same for items already encoded (ConfigModel::encode), so the caller keeps
// exactly what was sent, for a verification.
ConfigWriteResult writeConfigItems(SerialLink &link, const QList<ConfigModel::EncodedItem> &items,
                                   uint8_t address, const ConfigWriteHooks &hooks = {});

} // namespace trv
