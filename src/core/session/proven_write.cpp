/*
 * Runs a configuration write, full or changes only, turns its outcome into one ProvenWriteResult,
 * then proves it by reading the module back when needed. writeFull and writeChanges map each
 * write's own outcome onto WriteStop and copy its counts and images. writeProven calls the written
 * hook after a completed write and the verifying hook before the read-back. It drops the session's
 * earlier verification whenever the module may no longer match what was proven. recordProvenWrite
 * copies the result into a production record.
 */
#include "proven_write.h"

#include "app/texts.h"
#include "config/production_record.h"
#include "service_session.h"

namespace trv {

namespace {

// Error becomes Unstorable; a value outside the cases also falls back to Unstorable.
WriteStop stopOf(ConfigWriteResult::Outcome outcome) {
    using O = ConfigWriteResult::Outcome;
    switch (outcome) {
    case O::Completed:
        return WriteStop::None;
    case O::Error:
        return WriteStop::Unstorable;
    case O::Refused:
        return WriteStop::Refused;
    case O::Collision:
        return WriteStop::Collision;
    case O::Failed:
        return WriteStop::Failed;
    case O::Cancelled:
        return WriteStop::Cancelled;
    case O::Interrupted:
        return WriteStop::Interrupted;
    }
    return WriteStop::Unstorable;
}

// A value outside the cases falls back to ReadFailed.
WriteStop stopOf(ChangedWriteResult::Outcome outcome) {
    using O = ChangedWriteResult::Outcome;
    switch (outcome) {
    case O::Completed:
        return WriteStop::None;
    case O::ReadFailed:
        return WriteStop::ReadFailed;
    case O::Refused:
        return WriteStop::Refused;
    case O::Collision:
        return WriteStop::Collision;
    case O::Failed:
        return WriteStop::Failed;
    case O::Cancelled:
        return WriteStop::Cancelled;
    case O::Interrupted:
        return WriteStop::Interrupted;
    }
    return WriteStop::ReadFailed;
}

ProvenWriteResult writeFull(ServiceSession &session, const ConfigWriteHooks &hooks) {
    const ConfigWriteResult w = session.writeConfiguration(hooks);
    ProvenWriteResult r;
    r.scope = WriteScope::Full;
    r.stop = stopOf(w.outcome);
    r.error = w.error;
    r.version = w.version;
    r.registersPlanned = w.registersPlanned;
    r.registersWritten = w.registersWritten;
    r.failedParameter = w.failedParameter;
    r.notWritten = w.notWritten;
    r.sentImage = w.sentImage;
    // A full write is compared against exactly the image it sent.
    r.compared = w.sentImage;
    return r;
}

ProvenWriteResult writeChanges(ServiceSession &session, const ProvenWriteRequest &request,
                               const ConfigWriteHooks &hooks) {
    const ChangedWriteResult w = session.writeChangedConfiguration(request.items, hooks);
    ProvenWriteResult r;
    r.scope = WriteScope::ChangesOnly;
    r.stop = stopOf(w.outcome);
    r.error = w.error;
    r.readOutcome = w.readOutcome;
    r.version = w.version;
    // Only the changed registers are planned, so the count is the size of the change list.
    r.registersPlanned = int(w.changed.size());
    r.registersWritten = w.registersWritten;
    r.failedParameter = w.failedParameter;
    r.before = w.before;
    r.changed = w.changed;
    r.sentImage = w.sentImage;
    // The registers are compared as the module should hold them now: what was read with
    // the changes over it. The proof is for the configuration of the pages (sentImage).
    r.compared = w.expectedImage;
    if (r.stop == WriteStop::ReadFailed) {
        // A read stops at the first exchange that fails, so the last fault is its. What
        // it left on the line must not pass for the next reply.
        r.readFault = session.lastFault();
        session.clearInput();
    }
    if (r.stop == WriteStop::None) {
        const Language lang = session.language();
        r.writtenText = r.changed.isEmpty()
                            ? app::tx("msg.changedNothing", lang)
                            : app::tx("msg.changedWritten", lang).arg(r.registersWritten);
    }
    return r;
}

} // namespace

// Stops in mid-write count as changes only when a register was written or a parameter failed
// (failedParameter >= 0). Unstorable, ReadFailed and Refused are treated as leaving the module as
// it was.
bool ProvenWriteResult::moduleChanged() const {
    switch (stop) {
    case WriteStop::None:
        return true;
    case WriteStop::Collision:
    case WriteStop::Failed:
    case WriteStop::Cancelled:
    case WriteStop::Interrupted:
        return registersWritten > 0 || failedParameter >= 0;
    case WriteStop::Unstorable:
    case WriteStop::ReadFailed:
    case WriteStop::Refused:
        break;
    }
    return false;
}

ProvenWriteResult writeProven(ServiceSession &session, const ProvenWriteRequest &request,
                              const ProvenWriteHooks &hooks) {
    ProvenWriteResult r = request.scope == WriteScope::Full
                              ? writeFull(session, hooks.write)
                              : writeChanges(session, request, hooks.write);
    if (r.stop != WriteStop::None) {
        // Part of the write may have landed: no earlier proof stands for the module.
        if (r.moduleChanged())
            session.forgetVerification();
        r.outcome = ProvenWriteResult::Outcome::Stopped;
        return r;
    }
    if (hooks.written)
        hooks.written(r);
    // Some texts were not written, so the module cannot match the pages: no read-back is tried.
    if (!r.notWritten.isEmpty()) {
        session.forgetVerification();
        r.outcome = ProvenWriteResult::Outcome::TextsCut;
        return r;
    }
    // Only a full write may skip verification; a changes-only write is always read back.
    if (request.scope == WriteScope::Full && !request.verify) {
        session.forgetVerification();
        r.outcome = ProvenWriteResult::Outcome::Written;
        return r;
    }
    if (hooks.verifying)
        hooks.verifying();
    // The written message, when there is one, leads the verification text, separated by one space.
    const QString lead = r.writtenText.isEmpty() ? QString() : r.writtenText + u' ';
    r.verification = session.verifyConfiguration(r.compared, r.sentImage, lead);
    // The read-back stops at its failing exchange, so the session's last fault is that exchange's
    // fault.
    if (r.verification->outcome == VerifyResult::Outcome::ReadFailed)
        r.readFault = session.lastFault();
    r.outcome = r.verification->outcome == VerifyResult::Outcome::Match
                    ? ProvenWriteResult::Outcome::Proven
                    : ProvenWriteResult::Outcome::NotProven;
    return r;
}

// record must not be null; it is written without a check.
void recordProvenWrite(const ProvenWriteResult &result, ProductionRecord *record) {
    record->moduleVersion = result.version;
    record->registersWritten = result.registersWritten;
    // Without a read-back, only the written version and register count are recorded.
    if (!result.verification)
        return;
    const VerifyResult &v = *result.verification;
    record->verification = verifyKeyword(v);
    // A version from the read-back replaces the one reported by the write.
    if (v.version)
        record->moduleVersion = v.version;
    // Mismatch lines are always in English, whatever the session's language; the parameter list is
    // rebuilt from the differing rows.
    record->mismatches = verifyMismatchLines(v, Language::English);
    record->mismatchParameters.clear();
    for (const ConfigDiffRow &row : v.diff.differing())
        record->mismatchParameters << row.parameter;
}

} // namespace trv
