#pragma once

#include "config_diff.h"
#include "config_transfer.h"
#include "base/language.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Proof that a write landed: the configuration is read back with the block reads
// and every register that was sent is compared with the register found.
namespace trv {

class SerialLink;

struct VerifyResult {
    enum class Outcome {
        Match,      // every register the module could send back holds what was sent
        Mismatch,   // some do not: diff names them
        ReadFailed, // the read-back did not complete; nothing is proven
    };
    Outcome outcome = Outcome::ReadFailed;
    ConfigReadResult::Outcome readOutcome = ConfigReadResult::Outcome::PortFailed;
    std::optional<int16_t> version;
    uint8_t address = 0; // where the read-back went
    ConfigDiff diff;     // sent (a) against found (b), in the session's language
    QByteArray sent;     // the registers compared with what was found
    QByteArray found;    // the image read back (empty when the read failed)
    Coverage coverage;   // what of it the module sends back

    // Registers that were sent but that the module's version does not send back.
    int unreadable() const { return diff.uncomparedRegisters(); }
};

// The address the module answers at once sent is written: it takes parameter 71
// as its own address, so a write that changes it moves the module.
uint8_t addressAfterWrite(const QByteArray &sent, uint8_t before);

// Reads the configuration back from the module at addressAfterWrite(sent, address)
// (falling back to address when nothing answers there) and compares it with the
// image that was sent.
VerifyResult verifyConfig(SerialLink &link, uint8_t address, const QByteArray &sent, Language lang);

// Why a configuration read did not complete, for messages.
QString readFailureText(ConfigReadResult::Outcome outcome, Language lang);

// One sentence: the full match stated with its count, a partial match with what
// could not be read and why, a mismatch with its count, or the read failure.
QString verifySummary(const VerifyResult &result, Language lang);
// "Page / Caption: sent X, found Y" for every differing parameter, captions and values
// in lang whatever language the diff was made in.
QStringList verifyMismatchLines(const VerifyResult &result, Language lang);
// "match", "partial-match", "mismatch" or "read-failed", for records.
QString verifyKeyword(const VerifyResult &result);

} // namespace trv
