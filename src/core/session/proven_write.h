#pragma once

#include "base/failure.h"
#include "config/config_changes.h"
#include "config/config_diff.h"
#include "config/config_model.h"
#include "config/config_transfer.h"
#include "config/config_verify.h"
#include "link/serial_link.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// A configuration write that is proven: written, read back, compared, and the session's
// last verification left saying what holds. The window and trv572ctl drive it through
// hooks and only present its result.
namespace trv {

class ServiceSession;
struct ProductionRecord;

enum class WriteScope {
    Full,        // the model's whole configuration, parameter by parameter
    ChangesOnly, // the module is read, only the registers that differ are written; always
                 // proven, since the read may have raced a change
};

// Why a write did not reach its end; None when it did.
enum class WriteStop {
    None,
    Unstorable,  // a value of the configuration cannot become a register: nothing sent
    ReadFailed,  // changes only: the module could not be read, nothing sent
    Refused,     // the line is known to be shared: nothing sent
    Collision,   // the echo of failedParameter came garbled: stopped there
    Failed,      // failedParameter was not echoed and the retry was declined
    Cancelled,   // the Cancel hook, between items
    Interrupted, // the stop hook: between two registers
};

struct ProvenWriteRequest {
    WriteScope scope = WriteScope::Full;
    // Full: read back and compare after the write. Changes only are always read back.
    bool verify = true;
    // Changes only: the encoded configuration (ConfigModel::encode), encoded by the caller
    // so an unstorable value is refused before the port opens. Full writes the model.
    QList<ConfigModel::EncodedItem> items;
};

struct ProvenWriteResult {
    enum class Outcome {
        Stopped,   // the write did not reach its end: stop says why
        TextsCut,  // every register went out but text items were cut short (notWritten)
        Written,   // written, no read-back asked: nothing is proven
        Proven,    // read back: every register the module sends back holds what was sent
        NotProven, // read back: a register differs, or the read-back failed
    };
    Outcome outcome = Outcome::Stopped;
    WriteScope scope = WriteScope::Full;
    WriteStop stop = WriteStop::None;
    Failure error; // Unstorable, Refused, Collision: why
    // ReadFailed: where the read of the module stopped.
    ConfigReadResult::Outcome readOutcome = ConfigReadResult::Outcome::PortFailed;
    // The exchange that ended a failed read (of the module, or the read-back).
    LinkFault readFault;
    // The version the write found (a failed version check leaves it empty).
    std::optional<int16_t> version;
    int registersPlanned = 0; // full: every register of the items (177); changes: the changed
    int registersWritten = 0;
    // The register that ended a failed write or a collision, or that was in flight and not
    // echoed when an interrupted write stopped.
    int failedParameter = -1;
    QList<int> notWritten;        // first parameters of the text items cut short
    ConfigDiff before;            // changes only: the module as stored against the pages
    QList<RegisterWrite> changed; // changes only: what had to be written, in write order
    QByteArray sentImage;         // the whole configuration meant for the module
    QByteArray compared;          // what the read-back compared the module's registers with
    // Changes only: what was written ("3 changed registers written." or that nothing
    // needed to be), in the session's language; it leads the verification's statement.
    QString writtenText;
    std::optional<VerifyResult> verification; // when the read-back was made

    // The write changed the module: registers went out, or one may have (sent, not echoed).
    bool moduleChanged() const;
};

struct ProvenWriteHooks {
    // Progress, Cancel, stop and the version check of the write itself.
    ConfigWriteHooks write;
    // The write reached its end (text items may have been cut short), before any
    // read-back: the window pauses here, as the module expects; trv572ctl says what went.
    std::function<void(const ProvenWriteResult &)> written;
    // The read-back begins.
    std::function<void()> verifying;
};

// Writes from the open port of session, reads back (when asked, always for changes only)
// and compares. The session's last verification then says what holds: the proof made,
// or none when the module was changed without one; a write that sent nothing leaves the
// earlier one. Retries are asked through the session's retry handler.
ProvenWriteResult writeProven(ServiceSession &session, const ProvenWriteRequest &request,
                              const ProvenWriteHooks &hooks = {});

// What a record line keeps of a proven write: the version, the registers written, the
// verification's keyword and mismatches (in English, so records read the same whatever the
// station's language). The verification stays as it was when none was made.
void recordProvenWrite(const ProvenWriteResult &result, ProductionRecord *record);

} // namespace trv
