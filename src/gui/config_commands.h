#pragma once

#include "base/failure.h"
#include "config/config_diff.h"
#include "config/config_transfer.h"
#include "config/config_verify.h"
#include "session/proven_write.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace trv {
class ServiceSession;
}

namespace trv::gui {

class ConfigManagerPage;
class DeliverDialog;

// The four configuration actions of " Config Manager ": read from and write to the
// module through the session, save to and load from a file.
class ConfigCommands : public QObject {
    Q_OBJECT
public:
    ConfigCommands(ServiceSession &session, ConfigManagerPage &page);

    void Read_Command_Click();
    void Write_Command_Click();
    void Save_Command_Click();
    void Load_Command_Click();
    void loadFile(const QString &path);
    void saveFile(const QString &path);
    // Reads the module, writes only the registers that differ, and verifies.
    void WriteChanged_Command_Click();
    // Opens the Compare window (application-modal, not blocking).
    void Compare_Command_Click();
    void Report_Command_Click();
    void saveReport(const QString &path);

    // Whether registers are being written now (a write, or a write of changes).
    bool writing() const { return m_writing; }
    // The program is closing during a write: the register in flight finishes, the write
    // stops and says how far it got, then afterStop runs (once the click has returned).
    void stopWriting(std::function<void()> afterStop);

    // The module's configuration read now (port opened and closed again), for the
    // Compare window; nullopt with the reason when it cannot be read.
    std::optional<ConfigReadResult> readModule(QString *why);

    // Replaces the file dialog (tests): returns the chosen path, empty for Cancel.
    enum class FileKind { Config, Report };
    using FileDialog = std::function<QString(bool save)>;
    static void setFileDialog(FileDialog dialog);

private:
    // Opens the port for a write; false, with the message shown, when it cannot.
    bool openPortForWrite();
    QString chooseFile(bool save, FileKind kind = FileKind::Config);
    // A write refused on a shared line, or stopped by a garbled echo: the sentence says why.
    void showWriteStopped(const Failure &why);
    void showNotWritten(const QList<int> &parameters);
    // A value of the controls that cannot become a register stops the command.
    void refuseUnstorable(const char *titleKey, const Failure &why);
    // A write, proven by reading it back (always for changes, else when Verify_Check is
    // checked), with its progress window.
    void runWrite(WriteScope scope);
    // A write that did not reach its end: what it left, when the reason needs saying.
    void showStopped(const ProvenWriteResult &result, const QPointer<DeliverDialog> &dialog);
    // A read-back that failed or found registers that differ.
    void showVerifyFailure(const VerifyResult &result);
    // Verify_Label follows the session's last verification.
    void showVerification();
    // The hint of a complete write, and the note of a partial verification.
    void showWritten();
    // A write stopped by stopWriting(): what the module holds now.
    void endInterrupted(int written, int planned);
    // Runs the afterStop of stopWriting(), if one waits.
    void finishStop();
    ConfigWriteHooks writeHooks(QWidget *main, QPointer<DeliverDialog> &dialog,
                                bool verificationFollows);

    QWidget *window() const;

    ServiceSession &m_session;
    ConfigManagerPage &m_page;
    bool m_running = false; // a read or write is under way; further clicks are ignored
    bool m_writing = false; // registers are being written
    bool m_stopWriting = false;
    std::function<void()> m_afterStop;
};

} // namespace trv::gui
