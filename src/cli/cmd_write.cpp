// Writing a configuration file to the module: in full or the changes only, proven by
// reading it back, recorded for production lines.
#include "app/texts.h"
#include "cli.h"
#include "config/config_changes.h"
#include "config/config_model.h"
#include "config/config_sources.h"
#include "config/config_transfer.h"
#include "config/config_verify.h"
#include "config/production_record.h"
#include "config/qcf_file.h"
#include "config_report.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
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

bool parseWriteArgs(const QStringList &args, WriteArgs *w, QString *error) {
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const auto value = [&](QString *out) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                *error = a + " needs a file name";
                return false;
            }
            *out = args[++i];
            return true;
        };
        if (a == QLatin1String("--verify")) {
            w->verify = true;
        } else if (a == QLatin1String("--changed-only")) {
            w->changedOnly = true;
        } else if (a == QLatin1String("--record")) {
            if (!value(&w->record))
                return false;
        } else if (a == QLatin1String("--report")) {
            if (!value(&w->report))
                return false;
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = "unknown option " + a + " for write-config";
            return false;
        } else if (w->file.isEmpty()) {
            w->file = a;
        } else {
            *error = "write-config takes one file";
            return false;
        }
    }
    if (w->file.isEmpty()) {
        *error = "usage: write-config [--verify] [--changed-only] [--record FILE] "
                 "[--report FILE] FILE.Qcf";
        return false;
    }
    return true;
}

// A record line is appended and flushed at once, so a crash loses at most the unit
// in progress; a record that cannot be stored fails the command.
bool appendRecord(const QString &path, const QByteArray &line, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size() ||
        !file.flush()) {
        *error = QStringLiteral("cannot append to the record %1: %2").arg(path, file.errorString());
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot append to the record %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

class WriteRun {
public:
    WriteRun(const Options &options, const WriteArgs &args) : m_options(options), m_args(args) {
        m_record.time = QDateTime::currentDateTime();
        m_record.address = options.address;
        m_record.fileName = QFileInfo(args.file).fileName();
        m_record.mode = args.changedOnly ? QStringLiteral("changed-only") : QStringLiteral("full");
        m_record.verification = QStringLiteral("not-requested");
        m_record.port = options.port;
        m_clock.start();
    }

    int run();

private:
    // Ends the command: the record (if asked) is written whatever happened.
    int finish(int code, const QString &error = {});
    bool writeFull(SerialLink &link, const QList<ConfigModel::EncodedItem> &items);
    bool writeChanges(SerialLink &link, const QList<ConfigModel::EncodedItem> &items);
    bool verify(SerialLink &link, const QByteArray &sent);
    bool saveReport(const QByteArray &image, const Coverage &coverage, QString *error);

    const Options &m_options;
    const WriteArgs &m_args;
    ProductionRecord m_record;
    QElapsedTimer m_clock;
    QString m_failure;
    std::optional<VerifyResult> m_verified;
};

int WriteRun::finish(int code, const QString &error) {
    m_record.ok = code == ExitOk;
    m_record.error = error;
    m_record.durationSeconds = m_clock.nsecsElapsed() / 1e9;
    if (!error.isEmpty())
        fail(error);
    if (!m_args.record.isEmpty()) {
        QString why;
        if (!appendRecord(m_args.record, productionRecordLine(m_record), &why))
            return fail(why);
        note("write: recorded in " + m_args.record);
    }
    return code;
}

bool WriteRun::writeFull(SerialLink &link, const QList<ConfigModel::EncodedItem> &items) {
    int shown = -1;
    ConfigWriteHooks hooks;
    hooks.progress = [&shown](int percent) {
        if (percent / 10 != shown / 10)
            note(QStringLiteral("write: %1%").arg(percent));
        shown = percent;
    };
    const ConfigWriteResult result =
        writeConfigItems(link, items, uint8_t(m_options.address), hooks);
    m_record.moduleVersion = result.version;
    m_record.registersWritten = result.registersWritten;
    using O = ConfigWriteResult::Outcome;
    switch (result.outcome) {
    case O::Error:
        m_failure = result.error;
        return false;
    case O::Failed:
        m_failure = QStringLiteral("write stopped: parameter %1 was not echoed (%2 registers "
                                   "written)")
                        .arg(result.failedParameter)
                        .arg(result.registersWritten);
        return false;
    case O::Cancelled:
        m_failure = QStringLiteral("write cancelled");
        return false;
    case O::Completed:
        break;
    }
    if (!result.notWritten.isEmpty()) {
        QStringList texts;
        for (int p : result.notWritten)
            texts << QString::number(p);
        m_failure =
            "write incomplete: text items from parameter " + texts.join(", ") + " were not written";
        return false;
    }
    note(QStringLiteral("write: 100%, %1 registers written").arg(result.registersWritten));
    return true;
}

bool WriteRun::writeChanges(SerialLink &link, const QList<ConfigModel::EncodedItem> &items) {
    note("write: reading the module to find the changes");
    int shown = -1;
    ConfigWriteHooks hooks;
    hooks.progress = [&shown](int percent) {
        if (percent / 10 != shown / 10)
            note(QStringLiteral("write: %1%").arg(percent));
        shown = percent;
    };
    const ChangedWriteResult result =
        writeChangedOnly(link, items, uint8_t(m_options.address), languageOf(m_options), hooks);
    m_record.moduleVersion = result.version;
    m_record.registersWritten = result.registersWritten;
    using O = ChangedWriteResult::Outcome;
    switch (result.outcome) {
    case O::ReadFailed:
        m_failure = "cannot read the module, nothing written: " +
                    readFailureText(result.readOutcome, Language::English);
        return false;
    case O::Failed:
        m_failure = QStringLiteral("write stopped: parameter %1 was not echoed (%2 of %3 changed "
                                   "registers written)")
                        .arg(result.failedParameter)
                        .arg(result.registersWritten)
                        .arg(result.changed.size());
        return false;
    case O::Cancelled:
        m_failure = QStringLiteral("write cancelled");
        return false;
    case O::Completed:
        break;
    }
    for (const ConfigDiffRow &row : result.before.differing())
        note("write: " + diffLine(row));
    note(result.changed.isEmpty()
             ? QStringLiteral("write: the module already holds this configuration; nothing "
                              "written")
             : QStringLiteral("write: %1 changed registers written").arg(result.registersWritten));
    return true;
}

bool WriteRun::verify(SerialLink &link, const QByteArray &sent) {
    note("verify: reading the configuration back");
    const Language lang = languageOf(m_options);
    m_verified = verifyConfig(link, uint8_t(m_options.address), sent, lang);
    const VerifyResult &v = *m_verified;
    m_record.verification = verifyKeyword(v);
    if (v.version)
        m_record.moduleVersion = v.version;
    m_record.mismatches = verifyMismatchLines(v, Language::English);
    for (const QString &line : verifyMismatchLines(v, lang))
        note("verify: " + line);
    if (v.outcome != VerifyResult::Outcome::Match) {
        m_failure = verifySummary(v, lang);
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
    info.address = m_verified ? m_verified->address : m_options.address;
    info.time = QDateTime::currentDateTime();
    info.verification =
        m_verified ? verifySummary(*m_verified, lang) : app::tx("verify.notRun", lang);
    const QString html = report::reportHtml(image, coverage, info);
    return report::saveReport(m_args.report, report::formatOf(m_args.report), html, error);
}

int WriteRun::run() {
    QByteArray content;
    QString error;
    if (!readFile(m_args.file, &content, &error))
        return finish(ExitFailed, error);
    m_record.fileSha256 = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    const Language lang = languageOf(m_options);
    ConfigModel model(lang);
    model.Stand_Value();
    const QcfLoad load = LoadConfigVal1(model, content);
    if (load.result != QcfLoadResult::Loaded)
        return finish(ExitFailed, fileLoadFailure(m_args.file, load, Language::English));
    const auto items = model.encode(&error);
    if (!items)
        return finish(ExitFailed, error);

    SerialLink link;
    Options options = m_options;
    if (options.port.isEmpty())
        options.port = link.Enumerate_Ports().value(0);
    m_record.port = options.port;
    if (!openLink(link, options, &error))
        return finish(ExitFailed, error);
    const int retries = m_options.retries;
    link.setRetryHandler([retries, &link](int attempt, LinkError) {
        note(QStringLiteral("write: %1, attempt %2")
                 .arg(linkFaultText(link.lastFault()))
                 .arg(attempt));
        return attempt <= retries;
    });

    const bool written = m_args.changedOnly ? writeChanges(link, *items) : writeFull(link, *items);
    if (!written)
        return finish(ExitFailed, m_failure);
    const QByteArray sent = ConfigModel::imageOf(*items);
    // Changes only is proven always: it rests on a read that may have raced a change.
    const bool proven = !(m_args.verify || m_args.changedOnly) || verify(link, sent);
    if (!m_args.report.isEmpty()) {
        // The sheet shows what the module was found to hold, else what was sent.
        const bool readBack = m_verified && !m_verified->found.isEmpty();
        if (!saveReport(readBack ? m_verified->found : sent,
                        readBack ? m_verified->coverage : Coverage::all(), &error))
            return finish(ExitFailed, error);
        note("write: report saved in " + m_args.report);
    }
    if (!proven)
        return finish(ExitFailed, m_failure);
    return finish(ExitOk);
}

int runWriteConfig(const Options &options, const QStringList &args) {
    WriteArgs w;
    QString error;
    if (!parseWriteArgs(args, &w, &error))
        return fail(error, ExitUsage);
    return WriteRun(options, w).run();
}

RegisterCommand writeConfigCmd{
    {"write-config",
     "write-config [--verify] [--changed-only] [--record FILE] [--report FILE] FILE.Qcf",
     "write a configuration file to the module; --verify reads it back and compares, "
     "--changed-only writes only what differs (and verifies), --record appends a JSON line, "
     "--report saves a service report (.html or .pdf)",
     runWriteConfig}};

} // namespace
} // namespace trv::cli
