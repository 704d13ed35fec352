// Writing a configuration file to the module: in full or the changes only, proven by
// reading it back, recorded for production lines.
#include "app/texts.h"
#include "cli.h"
#include "cmdline/console.h"
#include "config/config_changes.h"
#include "config/config_model.h"
#include "config/config_sources.h"
#include "config/config_transfer.h"
#include "config/config_verify.h"
#include "config/production_record.h"
#include "config/qcf_file.h"
#include "config_report.h"
#include "files/safe_file.h"
#include "session/proven_write.h"
#include "stop_signal.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

namespace trv::cli {
namespace {

struct WriteArgs {
    QString file;
    bool verify = false;
    bool changedOnly = false;
    QString record;
    QString report;
};

// The line is appended in place under a lock, so stations sharing one record lose none of
// each other's lines; one that cannot be stored whole fails the command and leaves the
// earlier lines as they were.
bool appendRecord(const QString &path, const QByteArray &line, QString *error) {
    if (path == QLatin1String("-"))
        return writeFile(path, line, error);
    Failure why;
    if (!files::appendToFile(path, line, &why)) {
        *error = QStringLiteral("cannot append to the record %1: %2")
                     .arg(path, why.text(Language::English));
        return false;
    }
    return true;
}

// The exchange that ended a read, unless the port itself failed.
QString faultDetail(const LinkFault &fault, ConfigReadResult::Outcome outcome) {
    if (outcome == ConfigReadResult::Outcome::PortFailed)
        return {};
    return " (" + linkFaultText(fault) + ")";
}

// What a signal left in the module.
QString interruptedText(int written, int planned) {
    if (written == 0)
        return QStringLiteral("interrupted before the first register: nothing was written");
    return QStringLiteral("interrupted after %1 of %2 registers: the module now holds a mixed "
                          "configuration; write it again (--changed-only is fastest)")
        .arg(written)
        .arg(planned);
}

// The register that was on its way when the stop came and got no echo: the module may or
// may not have taken it.
void noteUnechoed(int parameter) {
    if (parameter >= 0)
        note(QStringLiteral("write: register %1 was in flight and not echoed").arg(parameter));
}

class WriteRun {
public:
    WriteRun(const Options &options, const WriteArgs &args)
        : m_options(options), m_args(args), m_session(languageOf(options)) {
        m_record.time = QDateTime::currentDateTime();
        m_record.address = options.address;
        m_record.fileName = args.file == QLatin1String("-") ? fileLabel(args.file)
                                                            : QFileInfo(args.file).fileName();
        m_record.mode = args.changedOnly ? QStringLiteral("changed-only") : QStringLiteral("full");
        m_record.verification = QStringLiteral("not-requested");
        m_record.port = options.port;
        m_clock.start();
    }

    int run();

private:
    // Ends the command: the record (if asked) is written whatever happened.
    // The record keeps English (recorded), the console the --lang text (error).
    int finish(int code, const QString &error = {}, const QString &recorded = {});
    ProvenWriteHooks hooks();
    // What the write did, as notes once it reached its end.
    void noteWritten(const ProvenWriteResult &result);
    // Why the write did not reach its end; sets m_interrupted for a signal.
    QString stopText(const ProvenWriteResult &result);
    // The read-back's lines; false with m_failure set when it proved nothing.
    bool showVerification(const ProvenWriteResult &result);
    bool saveReport(const QByteArray &image, const Coverage &coverage, QString *error);

    const Options &m_options;
    const WriteArgs &m_args;
    ServiceSession m_session;
    ProductionRecord m_record;
    QElapsedTimer m_clock;
    QString m_failure;
    QString m_recordedFailure; // m_failure in English, when --lang made it another language
    std::optional<cmdline::Progress> m_progress;
    // Installed once the file is read: a Ctrl+C while a file is awaited on standard input
    // ends the program as usual.
    std::unique_ptr<StopSignal> m_stop;
    bool m_interrupted = false;
};

ProvenWriteHooks WriteRun::hooks() {
    ProvenWriteHooks hooks;
    hooks.write.progress = [this](int percent) {
        if (m_progress)
            m_progress->update(percent);
    };
    hooks.write.stopRequested = [this] { return m_stop && m_stop->requested(); };
    hooks.written = [this](const ProvenWriteResult &result) {
        m_progress.reset();
        noteWritten(result);
    };
    hooks.verifying = [] { note("verify: reading the configuration back"); };
    return hooks;
}

int WriteRun::finish(int code, const QString &error, const QString &recorded) {
    if (m_interrupted)
        code = m_stop->exitCode();
    m_record.ok = code == ExitOk;
    m_record.interrupted = m_interrupted;
    m_record.error = recorded.isEmpty() ? error : recorded;
    m_record.durationSeconds = m_clock.nsecsElapsed() / 1e9;
    if (!error.isEmpty())
        fail(error);
    if (!m_args.record.isEmpty()) {
        QString why;
        if (!appendRecord(m_args.record, productionRecordLine(m_record), &why))
            return fail(why);
        note("write: recorded in " + fileLabel(m_args.record, true));
    }
    return code;
}

void WriteRun::noteWritten(const ProvenWriteResult &result) {
    if (!result.notWritten.isEmpty())
        return; // a failure, said by stopText's caller
    if (result.scope == WriteScope::Full) {
        note(QStringLiteral("write: 100%, %1 registers written").arg(result.registersWritten));
    } else {
        for (const ConfigDiffRow &row : result.before.differing())
            note("write: " + diffLine(row));
        note(result.changed.isEmpty()
                 ? QStringLiteral("write: the module already holds this configuration; nothing "
                                  "written")
                 : QStringLiteral("write: %1 changed registers written")
                       .arg(result.registersWritten));
    }
    if (m_stop->requested())
        note("write: the stop came after the last register; the verification goes on (Ctrl+C "
             "again ends at once)");
}

QString WriteRun::stopText(const ProvenWriteResult &r) {
    const bool full = r.scope == WriteScope::Full;
    // "(5 registers written)", "(5 of 12 changed registers written)"
    const QString count = full ? QStringLiteral("%1 registers written").arg(r.registersWritten)
                               : QStringLiteral("%1 of %2 changed registers written")
                                     .arg(r.registersWritten)
                                     .arg(r.registersPlanned);
    switch (r.stop) {
    case WriteStop::Unstorable:
    case WriteStop::Refused:
        return r.error.text(Language::English);
    case WriteStop::ReadFailed:
        return "cannot read the module, nothing written: " +
               readFailureText(r.readOutcome, Language::English) +
               faultDetail(r.readFault, r.readOutcome);
    case WriteStop::Collision:
        return QStringLiteral("%1 (%2)").arg(r.error.text(Language::English), count);
    case WriteStop::Failed:
        return QStringLiteral("write stopped: parameter %1 was not echoed (%2)")
            .arg(r.failedParameter)
            .arg(count);
    case WriteStop::Cancelled:
        return QStringLiteral("write cancelled");
    case WriteStop::Interrupted:
        noteUnechoed(r.failedParameter);
        m_interrupted = true;
        return interruptedText(r.registersWritten, r.registersPlanned);
    case WriteStop::None:
        break;
    }
    if (!r.notWritten.isEmpty()) {
        QStringList texts;
        for (int p : r.notWritten)
            texts << QString::number(p);
        return "write incomplete: text items from parameter " + texts.join(", ") +
               " were not written";
    }
    return {};
}

bool WriteRun::showVerification(const ProvenWriteResult &result) {
    const Language lang = languageOf(m_options);
    const VerifyResult &v = *result.verification;
    // What differs is the failure itself: it shows even when notes are hidden.
    const bool proven = result.outcome == ProvenWriteResult::Outcome::Proven;
    for (const QString &line : verifyMismatchLines(v, lang)) {
        if (proven)
            note("verify: " + line);
        else
            cmdline::Console::instance().error("verify: " + line);
    }
    if (!proven) {
        m_failure = verifySummary(v, lang);
        m_recordedFailure = verifySummary(v, Language::English);
        if (v.outcome == VerifyResult::Outcome::ReadFailed) {
            m_failure += faultDetail(result.readFault, v.readOutcome);
            m_recordedFailure += faultDetail(result.readFault, v.readOutcome);
        }
        return false;
    }
    note("verify: " + verifySummary(v, lang));
    return true;
}

bool WriteRun::saveReport(const QByteArray &image, const Coverage &coverage, QString *error) {
    const Language lang = languageOf(m_options);
    report::ReportInfo info;
    info.lang = lang;
    info.source = app::tx("report.sourceModule", lang);
    info.moduleVersion = m_record.moduleVersion;
    const std::optional<LastVerification> &last = m_session.lastVerification();
    info.address = last ? last->result.address : m_options.address;
    info.port = m_session.portText();
    info.time = QDateTime::currentDateTime();
    info.verification = m_session.verificationText({});
    // The verification's rows, when it speaks for what this run wrote.
    if (last && last->stale == VerificationStale::No)
        info.verified = last->result;
    const QString html = report::reportHtml(image, coverage, info);
    Failure failure;
    const std::optional<QByteArray> bytes =
        report::renderReport(report::formatOf(m_args.report), html, &failure);
    if (!bytes) {
        *error = failure.text(Language::English);
        return false;
    }
    return writeFile(m_args.report, *bytes, error);
}

int WriteRun::run() {
    QByteArray content;
    QString error;
    if (!readFile(m_args.file, &content, &error))
        return finish(ExitFailed, error);
    m_record.fileSha256 = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    ConfigModel &model = m_session.config();
    model.Stand_Value();
    const QcfLoad load = LoadConfigVal1(model, content);
    if (load.result != QcfLoadResult::Loaded)
        return finish(ExitFailed, fileLoadFailure(fileLabel(m_args.file), load, Language::English));
    Failure failure;
    const auto items = model.encode(&failure);
    if (!items)
        return finish(ExitFailed, failure.text(Language::English));

    m_stop = std::make_unique<StopSignal>();
    QObject::connect(m_stop.get(), &StopSignal::received, [] {
        note("write: stopping after the register in flight (a second Ctrl+C stops at once)");
    });
    // The version is read at --address, not at the address the file holds: the session
    // takes --address after the file was loaded.
    const bool opened = openSession(m_session, m_options, &error);
    m_record.port = m_session.port();
    if (!opened)
        return finish(ExitFailed, error);
    const int retries = m_options.retries;
    const StopSignal &stop = *m_stop;
    m_session.setRetryHandler([this, retries, &stop](int attempt, LinkError) {
        // A stop ends the write at this register: no retry.
        if (stop.requested())
            return false;
        note(QStringLiteral("write: %1, attempt %2")
                 .arg(linkFaultText(m_session.lastFault()))
                 .arg(attempt));
        return attempt <= retries;
    });

    ProvenWriteRequest request;
    request.scope = m_args.changedOnly ? WriteScope::ChangesOnly : WriteScope::Full;
    request.verify = m_args.verify;
    request.items = *items;
    if (m_args.changedOnly)
        note("write: reading the module to find the changes");
    m_progress.emplace("write");
    const ProvenWriteResult result = writeProven(m_session, request, hooks());
    m_progress.reset();
    recordProvenWrite(result, &m_record);
    using Outcome = ProvenWriteResult::Outcome;
    if (result.outcome == Outcome::Stopped || result.outcome == Outcome::TextsCut)
        return finish(ExitFailed, stopText(result));
    const bool proven = !result.verification || showVerification(result);
    if (!m_args.report.isEmpty()) {
        // The sheet shows what the module was found to hold, else what was sent.
        const std::optional<VerifyResult> &v = result.verification;
        const bool readBack = v && !v->found.isEmpty();
        if (!saveReport(readBack ? v->found : result.sentImage,
                        readBack ? v->coverage : Coverage::all(), &error))
            return finish(ExitFailed, error);
        note("write: report saved in " + m_args.report);
    }
    if (!proven)
        return finish(ExitFailed, m_failure, m_recordedFailure);
    return finish(ExitOk);
}

int runWriteConfig(const Options &options, const QStringList &args) {
    if (args.size() != 1)
        return fail("usage: write-config [--verify] [--changed-only] [--record FILE] "
                    "[--report FILE] FILE.Qcf",
                    ExitUsage);
    WriteArgs w;
    w.file = args[0];
    w.verify = options.isSet("verify");
    w.changedOnly = options.isSet("changed-only");
    w.record = options.value("record");
    w.report = options.value("report");
    return WriteRun(options, w).run();
}

RegisterCommand writeConfigCmd{
    // The synopsis stays short: the options are listed by "write-config --help".
    {"write-config",
     "write-config FILE.Qcf",
     "write a configuration file to the module (--verify, --changed-only, --record)",
     runWriteConfig,
     {QCommandLineOption("verify", "read the configuration back and compare every register"),
      QCommandLineOption("changed-only",
                         "read the module, write only the registers that differ, verify"),
      QCommandLineOption("record",
                         "append one JSON line about this unit (\"-\": standard "
                         "output)",
                         "FILE"),
      QCommandLineOption("report", "save a service report of the module (.pdf or .html)", "FILE")},
     "FILE.Qcf is written parameter by parameter in the tool's order; \"-\" reads it from\n"
     "standard input. Progress shows on standard error (--quiet hides it).\n"
     "--verify reads the configuration back with the block reads and compares every\n"
     "register with what was sent: a mismatch names each parameter with the value sent\n"
     "and the value found and fails the command; a module of version 1.6 or older is\n"
     "verified as far as it sends its configuration back, and the note says so.\n"
     "--changed-only writes only what differs from the module and always verifies.\n"
     "--record appends, also for a unit that failed, one line of JSON: time, port,\n"
     "address, module_version, file, sha256, mode, registers_written, verification\n"
     "(match, partial-match, mismatch, read-failed, not-requested), mismatches, result\n"
     "(ok, failed, interrupted), error, duration_s. A record that cannot be stored fails\n"
     "the command.\n"
     "Ctrl+C or SIGTERM during the write lets the register in flight finish (no retry),\n"
     "stops, says \"interrupted after N of 177 registers\", records the unit as\n"
     "interrupted and exits 130 (SIGINT) or 143 (SIGTERM); write it again, --changed-only\n"
     "is fastest. A second signal ends the program at once, without the record. A signal\n"
     "after the last register lets the verification finish.\n"
     "The registers go to address 0, which every module on the line takes: connect the\n"
     "module alone. An echo that comes garbled (several modules answering at once) stops\n"
     "the write at that register.",
     AddressUse::Broadcast}};

} // namespace
} // namespace trv::cli
