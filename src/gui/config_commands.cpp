/*
 * Runs the configuration page's commands: reading the module, writing all or only the changed
 * values with optional verification, comparing, reporting, and saving and loading files. Every
 * read and write passes a RunGuard on the shared m_running flag, so only one runs at a time. A
 * write opens the port, shows a DeliverDialog through WriteWindow while the main window is
 * disabled, drives writeProven with progress, cancel and stop hooks, and turns the outcome into
 * one message. stopWriting sets a flag for the running write; that write's guard clears it in
 * finishStop and queues the follow-up.
 */
#include "config_commands.h"

#include "config/config_changes.h"
#include "config/config_model.h"
#include "config/config_sources.h"
#include "config/config_transfer.h"
#include "config/qcf_file.h"
#include "config_report.h"
#include "deliver_dialog.h"
#include "files/safe_file.h"
#include "frm_compare.h"
#include "messages.h"
#include "page_config_manager.h"
#include "pdf/pdf_print.h"
#include "session/proven_write.h"
#include "session/service_session.h"
#include "user_settings.h"
#include "window_geometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace trv::gui {

namespace {

// When set through setFileDialog, it replaces the Qt file dialogs in chooseFile and gets only
// whether a save is wanted.
ConfigCommands::FileDialog g_fileDialog;

// The write ends with this pause before the hint, as the module expects.
constexpr int FinalPauseMs = 1000;

void waitHandlingEvents(int ms)
{
    // A local event loop keeps the windows painting and the Cancel button working during the
    // pause, without blocking the thread.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The hooks that show a write's progress in dialog, once the version is read, and let its
// Cancel stop the write. A write of changes holds at 99 %: its verification always follows.
ConfigWriteHooks progressHooks(QWidget *main, QPointer<DeliverDialog> &dialog,
                               bool verificationFollows)
{
    // The hooks hold dialog by reference, so that QPointer must outlive every call to them;
    // runWrite keeps it in the WriteWindow on its stack.
    ConfigWriteHooks hooks;
    // The dialog appears only once the version check is reached, centred on the main window; the
    // version value itself is not used here.
    hooks.versionChecked = [main, &dialog](std::optional<int16_t>) {
        if (dialog) {
            dialog->adjustSize();
            dialog->move(main->frameGeometry().center() - dialog->rect().center());
            dialog->show();
        }
    };
    hooks.progress = [&dialog, verificationFollows](int percent) {
        // Example: with verification following, a reported 100 shows as 99 until the written hook
        // sets 100.
        if (dialog)
            dialog->setProgress(verificationFollows && percent == 100 ? 99 : percent);
    };
    // A dialog already deleted counts as cancelled.
    hooks.cancelled = [&dialog] { return !dialog || dialog->Write_Cancelled; };
    return hooks;
}

// What a write shows while it runs: the progress window, which lives until its Cancel
// closes it (a failed write leaves it open at its percentage), and the main window
// disabled until the write ends. The progress window is no child of the main window,
// which is disabled meanwhile and would take the Cancel button with it.
class WriteWindow {
public:
    WriteWindow(QWidget *main, Language lang) : main(main), dialog(new DeliverDialog(lang)) {
        // The dialog has no parent; this connection deletes it with the main window.
        QObject::connect(main, &QObject::destroyed, dialog, &QObject::deleteLater);
        main->setEnabled(false);
    }
    // Runs on every return from runWrite after the window is made, so the main window is never
    // left disabled.
    ~WriteWindow() {
        main->setEnabled(true);
        main->activateWindow();
    }
    WriteWindow(const WriteWindow &) = delete;
    WriteWindow &operator=(const WriteWindow &) = delete;

    QWidget *main;
    QPointer<DeliverDialog> dialog;
};

// One read or write at a time: a click while one runs is ignored. then runs when the one
// that entered ends.
class RunGuard {
public:
    explicit RunGuard(bool &running, std::function<void()> then = {})
        : m_running(running), m_entered(!running), m_then(std::move(then))
    {
        m_running = true;
    }
    ~RunGuard()
    {
        // A guard that found a run in progress leaves the flag and its own then alone.
        if (!m_entered)
            return;
        m_running = false;
        if (m_then)
            m_then();
    }
    RunGuard(const RunGuard &) = delete;
    RunGuard &operator=(const RunGuard &) = delete;
    explicit operator bool() const { return m_entered; }

private:
    bool &m_running;
    bool m_entered;
    std::function<void()> m_then;
};

} // namespace

ConfigCommands::ConfigCommands(ServiceSession &session, ConfigManagerPage &page)
    : QObject(&page), m_session(session), m_page(page)
{
    connect(m_page.Read_Command, &QPushButton::clicked, this, &ConfigCommands::Read_Command_Click);
    connect(m_page.Write_Command, &QPushButton::clicked, this,
            &ConfigCommands::Write_Command_Click);
    connect(m_page.Save_Command, &QPushButton::clicked, this, &ConfigCommands::Save_Command_Click);
    connect(m_page.Load_Command, &QPushButton::clicked, this, &ConfigCommands::Load_Command_Click);
    connect(m_page.WriteChanged_Command, &QPushButton::clicked, this,
            &ConfigCommands::WriteChanged_Command_Click);
    connect(m_page.Compare_Command, &QPushButton::clicked, this,
            &ConfigCommands::Compare_Command_Click);
    connect(m_page.Report_Command, &QPushButton::clicked, this,
            &ConfigCommands::Report_Command_Click);
    // The verification label is refreshed whenever the session reports a new verification.
    connect(&m_session, &ServiceSession::verificationChanged, this,
            &ConfigCommands::showVerification);
}

void ConfigCommands::setFileDialog(FileDialog dialog) { g_fileDialog = std::move(dialog); }

ConfigWriteHooks ConfigCommands::writeHooks(QWidget *main, QPointer<DeliverDialog> &dialog,
                                            bool verificationFollows)
{
    ConfigWriteHooks hooks = progressHooks(main, dialog, verificationFollows);
    // Stopping is asked of this object, while progressHooks needs only the dialog.
    hooks.stopRequested = [this] { return m_stopWriting; };
    return hooks;
}

void ConfigCommands::stopWriting(std::function<void()> afterStop)
{
    // The flag stays set until the running write's guard calls finishStop; a later afterStop
    // replaces an earlier one.
    m_stopWriting = true;
    m_afterStop = std::move(afterStop);
}

void ConfigCommands::endInterrupted(int written, int planned)
{
    const Language lang = m_session.language();
    // Example: a stop after 12 of 40 registers shows the message with 12 and 40; after none, the
    // separate nothing-written message.
    showMessage(window(), {QMessageBox::Warning, app::tx("title.writeIncomplete", lang),
                           written == 0 ? app::tx("msg.writeInterruptedNothing", lang)
                                        : app::tx("msg.writeInterrupted", lang)
                                              .arg(written)
                                              .arg(planned),
                           QMessageBox::Ok});
}

void ConfigCommands::finishStop()
{
    // Cleared even when no write saw the flag, so a stop never carries over to the next write.
    m_stopWriting = false;
    // After the click has returned and the window is itself again; also when the stop came
    // too late to interrupt anything.
    if (auto after = std::exchange(m_afterStop, {}))
        QTimer::singleShot(0, this, after);
}

QWidget *ConfigCommands::window() const { return m_page.window(); }

bool ConfigCommands::openPortForWrite()
{
    if (m_session.openPort())
        return true;
    const Language lang = m_session.language();
    showMessage(window(), {QMessageBox::Warning, app::tx("title.comCannotOpen", lang),
                           app::tx("msg.comCannotOpen", lang), QMessageBox::Ok});
    return false;
}

void ConfigCommands::Read_Command_Click()
{
    const RunGuard run(m_running);
    if (!run)
        return;
    const Language lang = m_session.language();
    // Retries until the read succeeds or the answer is anything but Retry; the port is closed
    // once, after the loop, either way.
    for (;;) {
        // openPort short-circuits: a port that will not open counts as a failed read and also
        // offers Retry.
        const bool success = m_session.openPort() && m_session.readConfiguration();
        if (success) {
            showMessage(window(), {QMessageBox::NoIcon, app::tx("title.readOk", lang),
                                   app::tx("msg.readOk", lang), QMessageBox::Ok});
            m_page.FileLoad_Label->setText(app::tx("msg.moduleCurrentConfig", lang));
            break;
        }
        const auto answer = showMessage(
            window(), {QMessageBox::Warning, app::tx("title.readFailed", lang),
                       app::tx("msg.readFailed", lang), QMessageBox::Retry | QMessageBox::Cancel,
                       faultDetails(m_session.faultNow(), m_session.portText(),
                                    m_session.moduleAddress(), m_session.linkCounters(), lang)});
        if (answer != QMessageBox::Retry)
            break;
    }
    m_session.closePort();
}

void ConfigCommands::Write_Command_Click()
{
    runWrite(WriteScope::Full);
}

void ConfigCommands::WriteChanged_Command_Click()
{
    runWrite(WriteScope::ChangesOnly);
}

void ConfigCommands::runWrite(WriteScope scope)
{
    // Locals end in reverse order, so WriteWindow re-enables the main window before this guard's
    // finishStop queues any follow-up.
    const RunGuard run(m_running, [this] { finishStop(); });
    if (!run)
        return;
    ProvenWriteRequest request;
    request.scope = scope;
    request.verify = m_page.Verify_Check->isChecked();
    if (scope == WriteScope::ChangesOnly) {
        // Refused before the port opens.
        Failure error;
        // Encoding before the port opens means a value that cannot be stored stops the write
        // without touching the module.
        const auto items = m_session.config().encode(&error);
        if (!items) {
            refuseUnstorable("title.writeIncomplete", error);
            return;
        }
        request.items = *items;
    }
    const Language lang = m_session.language();
    QWidget *main = window();
    // openPortForWrite shows its own message; no window has been made yet.
    if (!openPortForWrite())
        return;
    WriteWindow shown(main, lang);
    QPointer<DeliverDialog> &dialog = shown.dialog;
    const bool full = scope == WriteScope::Full;

    ProvenWriteHooks hooks;
    // A write of changes holds at 99 %: its verification always follows.
    hooks.write = writeHooks(main, dialog, !full);
    // A full write waits FinalPauseMs, with events handled, before the dialog reaches 100.
    hooks.written = [&dialog, full](const ProvenWriteResult &) {
        if (full)
            waitHandlingEvents(FinalPauseMs);
        if (dialog)
            dialog->setProgress(100);
    };
    m_writing = true;
    const ProvenWriteResult result = writeProven(m_session, request, hooks);
    m_writing = false;

    using Outcome = ProvenWriteResult::Outcome;
    switch (result.outcome) {
    case Outcome::Stopped:
        showStopped(result, dialog);
        return;
    case Outcome::TextsCut:
        showNotWritten(result.notWritten);
        return;
    case Outcome::NotProven:
        showVerifyFailure(*result.verification);
        return;
    case Outcome::Written:
    case Outcome::Proven:
        break;
    }
    // A write of changes that changed nothing shows the result's own text instead of the reminder.
    if (!full && result.changed.isEmpty())
        showMessage(window(), {QMessageBox::Information, app::tx("title.verifyPartial", lang),
                               result.writtenText, QMessageBox::Ok});
    else
        showWritten();
}

void ConfigCommands::showStopped(const ProvenWriteResult &result,
                                 const QPointer<DeliverDialog> &dialog)
{
    const Language lang = m_session.language();
    // Unstorable and Refused reset the dialog to 0 and close the port, ReadFailed shows 100,
    // Collision only reports, Interrupted closes the port and counts the registers, and Cancelled,
    // Failed and None show nothing more here.
    switch (result.stop) {
    case WriteStop::Unstorable:
        if (dialog)
            dialog->setProgress(0);
        m_session.closePort();
        refuseUnstorable("title.writeIncomplete", result.error);
        return;
    case WriteStop::ReadFailed:
        if (dialog)
            dialog->setProgress(100);
        showMessage(window(),
                    {QMessageBox::Warning, app::tx("title.readFailed", lang),
                     app::tx("msg.changedReadFailed", lang)
                         .arg(readFailureText(result.readOutcome, lang)),
                     QMessageBox::Ok});
        return;
    case WriteStop::Refused:
        if (dialog)
            dialog->setProgress(0);
        m_session.closePort();
        showWriteStopped(result.error);
        return;
    case WriteStop::Collision:
        showWriteStopped(result.error);
        return;
    case WriteStop::Interrupted:
        m_session.closePort();
        endInterrupted(result.registersWritten, result.registersPlanned);
        return;
    case WriteStop::Cancelled:
    case WriteStop::Failed:
    case WriteStop::None:
        return;
    }
}

void ConfigCommands::showWritten()
{
    const Language lang = m_session.language();
    // The reminder is modal; the partial-verification note comes only after it closes.
    Reminder reminder(lang, window());
    centreOnScreen(&reminder);
    reminder.exec();
    // A module that cannot send everything back is said so, not passed over.
    const std::optional<LastVerification> &last = m_session.lastVerification();
    // Only a verification with unreadable values adds the note.
    if (last && last->result.unreadable() > 0)
        showMessage(window(), {QMessageBox::Information, app::tx("title.verifyPartial", lang),
                              verifySummary(last->result, lang), QMessageBox::Ok});
}

void ConfigCommands::showVerification()
{
    const std::optional<LastVerification> &last = m_session.lastVerification();
    // The label states the proof as it was made; a later edit shows in the report.
    m_page.Verify_Label->setText(
        m_session.verificationText(last ? last->configuration : QByteArray()));
}

void ConfigCommands::showVerifyFailure(const VerifyResult &v)
{
    const Language lang = m_session.language();
    if (v.outcome == VerifyResult::Outcome::ReadFailed) {
        showMessage(window(), {QMessageBox::Warning, app::tx("title.verifyFailed", lang),
                              verifySummary(v, lang), QMessageBox::Ok});
        return;
    }
    // A long list is cut so the box still fits on the screen.
    constexpr int MaxLines = 20;
    QStringList lines = verifyMismatchLines(v, lang);
    if (lines.size() > MaxLines) {
        // Example: 25 lines keep the first 19 and add one line naming the other 6, so 20 lines
        // show.
        const qsizetype more = lines.size() - (MaxLines - 1);
        lines = lines.mid(0, MaxLines - 1);
        lines << app::tx("msg.verifyMore", lang).arg(more);
    }
    showMessage(window(), {QMessageBox::Warning, app::tx("title.verifyFailed", lang),
                          verifySummary(v, lang) + QStringLiteral("\n\n") + lines.join(u'\n'),
                          QMessageBox::Ok});
}

std::optional<ConfigReadResult> ConfigCommands::readModule(QString *why)
{
    const Language lang = m_session.language();
    const RunGuard run(m_running);
    // why must not be null: each failure path writes to it, including a read refused because
    // another read or write is running.
    if (!run) {
        *why = readFailureText(ConfigReadResult::Outcome::PortFailed, lang);
        return std::nullopt;
    }
    if (!m_session.openPort()) {
        *why = app::tx("msg.comCannotOpen", lang).trimmed();
        return std::nullopt;
    }
    const ConfigReadResult read = m_session.readModuleConfiguration();
    // Closed before the outcome is checked, so a failed read also leaves the port closed.
    m_session.closePort();
    if (read.outcome != ConfigReadResult::Outcome::Ok) {
        *why = readFailureText(read.outcome, lang);
        return std::nullopt;
    }
    return read;
}

void ConfigCommands::Compare_Command_Click()
{
    // This check only avoids opening the compare window during a run; the module read takes its
    // own guard in readModule.
    if (m_running)
        return;
    const Language lang = m_session.language();
    CompareSources sources;
    // These capture this and run whenever the compare window asks for a side.
    sources.module = [this](QString *why) -> std::optional<CompareSide> {
        const std::optional<ConfigReadResult> read = readModule(why);
        if (!read)
            return std::nullopt;
        // The module as a read and a save would store it: a value only coded otherwise
        // is no difference.
        const Coverage coverage = Coverage::ofModule(*read->version);
        return CompareSide{moduleImageAsStored(read->image, coverage, m_session.language()),
                           coverage};
    };
    sources.controls = [this](QString *why) -> std::optional<CompareSide> {
        Failure error;
        const std::optional<QByteArray> image = m_session.config().image(&error);
        if (!image) {
            *why = error.text(m_session.language());
            return std::nullopt;
        }
        // The controls side covers every value, while the module side covers what its version
        // reports.
        return CompareSide{*image, Coverage::all()};
    };
    sources.chooseFile = [this] { return chooseFile(false); };
    auto *compare = new FrmCompare(lang, sources, window());
    // Deleted on close and modal over the whole application, so the other windows' buttons are
    // blocked while it is open.
    compare->setAttribute(Qt::WA_DeleteOnClose);
    compare->setWindowModality(Qt::ApplicationModal);
    compare->show();
}

void ConfigCommands::Report_Command_Click()
{
    const QString path = chooseFile(true, FileKind::Report);
    if (!path.isEmpty())
        saveReport(path);
}

void ConfigCommands::saveReport(const QString &path)
{
    const Language lang = m_session.language();
    Failure failure;
    const std::optional<QByteArray> image = m_session.config().image(&failure);
    if (!image) {
        refuseUnstorable("title.reportFailed", failure);
        return;
    }
    report::ReportInfo info;
    info.lang = lang;
    info.source =
        app::tx("report.sourceControls", lang).arg(m_page.FileLoad_Label->text());
    // A version of zero or below is left out of the report.
    if (m_session.moduleVersion() > 0)
        info.moduleVersion = m_session.moduleVersion();
    info.address = m_session.moduleAddress();
    info.port = m_session.portText();
    info.time = QDateTime::currentDateTime();
    info.verification = m_session.verificationText(*image);
    // Its rows only while it speaks for what is shown.
    if (const auto &last = m_session.lastVerification();
        last && last->stale == VerificationStale::No && last->configuration == *image)
        info.verified = last->result;
    const QString html = report::reportHtml(*image, Coverage::all(), info);
    // The window has the graphical part of Qt: it prints a PDF itself.
    const std::optional<QByteArray> bytes = report::formatOf(path) == report::Format::Pdf
                                                ? report::printPdf(html, &failure)
                                                : report::renderReport(report::Format::Html, html, &failure);
    // Whole or not at all, as the configuration files.
    if (bytes && files::writeFileSafely(path, *bytes, &failure))
        return;
    // Reached when rendering or writing failed; failure holds the reason from whichever step set
    // it.
    showMessage(window(),
                {QMessageBox::Warning, app::tx("title.reportFailed", lang),
                 app::tx("msg.reportFailed", lang).arg(failure.text(lang)), QMessageBox::Ok});
}

void ConfigCommands::refuseUnstorable(const char *titleKey, const Failure &why)
{
    const Language lang = m_session.language();
    showMessage(window(), {QMessageBox::Warning, app::tx(titleKey, lang),
                           app::tx("msg.notANumber", lang).arg(why.text(lang)), QMessageBox::Ok});
}

void ConfigCommands::showWriteStopped(const Failure &why) {
    const Language lang = m_session.language();
    // The reason reads as a clause after "trv572ctl: "; a message box shows it as a sentence.
    QString text = why.text(lang);
    // Example: an English reason "port busy" becomes "Port busy."; other languages are shown
    // unchanged.
    if (lang == Language::English && !text.isEmpty()) {
        text[0] = text[0].toUpper();
        if (!text.endsWith(QLatin1Char('.')))
            text += QLatin1Char('.');
    }
    showMessage(window(), {QMessageBox::Warning, app::tx("title.writeFailed", lang), text,
                           QMessageBox::Ok});
}

void ConfigCommands::showNotWritten(const QList<int> &parameters)
{
    const Language lang = m_session.language();
    QStringList items;
    for (int p : parameters) {
        // Each parameter other than the description names a phone number: FirstPhoneParameter
        // gives 1, and each further PhoneParameterStride adds one.
        items << (p == DescriptionParameter
                      ? app::tx("msg.description", lang)
                      : app::tx("msg.phoneNumber", lang)
                            .arg((p - FirstPhoneParameter) / PhoneParameterStride + 1));
    }
    showMessage(window(), {QMessageBox::Warning, app::tx("title.writeIncomplete", lang),
                           app::tx("msg.textsNotWritten", lang).arg(items.join(", ")),
                          QMessageBox::Ok});
}

QString ConfigCommands::chooseFile(bool save, FileKind kind)
{
    // A set hook skips the filter and the remembered folder.
    if (g_fileDialog)
        return g_fileDialog(save);
    const QString filter = app::tx(kind == FileKind::Report ? "title.reportFilter"
                                                            : "title.fileFilter",
                                   m_session.language());
    const auto folder = kind == FileKind::Report ? remembered::Folder::Reports
                                                 : remembered::Folder::Configurations;
    const QString start = remembered::folder(folder);
    // No default suffix is added and an existing file is replaced without a question.
    const QString path = save ? QFileDialog::getSaveFileName(window(), QString(), start, filter,
                                                             nullptr,
                                                             QFileDialog::DontConfirmOverwrite)
                              : QFileDialog::getOpenFileName(window(), QString(), start, filter);
    // Called also when the dialog was cancelled and the path is empty.
    remembered::keepFolderOf(folder, path);
    return path;
}

void ConfigCommands::Save_Command_Click()
{
    const QString path = chooseFile(true);
    if (!path.isEmpty())
        saveFile(path);
}

void ConfigCommands::Load_Command_Click()
{
    const QString path = chooseFile(false);
    if (!path.isEmpty())
        loadFile(path);
}

void ConfigCommands::saveFile(const QString &path)
{
    const Language lang = m_session.language();
    Failure error;
    // Formatting fails when a value cannot be stored, and nothing is written then.
    const std::optional<QByteArray> text = SaveConfigVal1(m_session.config(), &error);
    if (!text) {
        refuseUnstorable("title.writeIncomplete", error);
        return;
    }
    // Whole or not at all: a failed save never leaves half a configuration behind,
    // and the technician is told, since the configuration is not kept.
    if (!files::writeFileSafely(path, *text, &error)) {
        showMessage(window(), {QMessageBox::Warning, app::tx("title.wrongFile", lang),
                               app::tx("msg.fileSaveFailed", lang).arg(path, error.text(lang)),
                               QMessageBox::Ok});
        return;
    }
    // The label names the file only after a save that succeeded.
    m_page.FileLoad_Label->setText(QFileInfo(path).fileName());
}

void ConfigCommands::loadFile(const QString &path)
{
    const Language lang = m_session.language();
    QByteArray text;
    Failure why;
    // Any status but Read stops the load, showing the path and the reason; QcfReadLimit bounds
    // what is read.
    if (files::readRegularFile(path, QcfReadLimit, &text, &why) != files::ReadStatus::Read) {
        showMessage(window(), {QMessageBox::Warning, app::tx("title.wrongFile", lang),
                               app::tx("msg.fileOpenFailed", lang).arg(path, why.text(lang)),
                               QMessageBox::Ok});
        return;
    }
    // The session applies the file; only the wrong-file and out-of-range results are refused here,
    // and any other result names the file.
    const QcfLoad load = m_session.loadConfigurationFile(text);
    // The label keeps naming what is really loaded.
    if (load.result == QcfLoadResult::WrongFile) {
        showMessage(window(), {QMessageBox::Information, app::tx("title.wrongFile", lang),
                              app::tx("msg.wrongFile", lang), QMessageBox::Ok});
        return;
    }
    if (load.result == QcfLoadResult::FieldOutOfRange) {
        showMessage(window(), {QMessageBox::Warning, app::tx("title.fieldOutOfRange", lang),
                               fileLoadFailure(path, load, lang), QMessageBox::Ok});
        return;
    }
    m_page.FileLoad_Label->setText(QFileInfo(path).fileName());
}

} // namespace trv::gui
