#include "config_commands.h"

#include "config/config_model.h"
#include "config/config_transfer.h"
#include "config/qcf_file.h"
#include "deliver_dialog.h"
#include "files/safe_file.h"
#include "messages.h"
#include "page_config_manager.h"
#include "session/service_session.h"
#include "window_geometry.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace trv::gui {

namespace {

ConfigCommands::FileDialog g_fileDialog;

// The write ends with this pause before the hint, as the module expects.
constexpr int FinalPauseMs = 1000;

void waitHandlingEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

ConfigCommands::ConfigCommands(ServiceSession &session, ConfigManagerPage &page)
    : QObject(&page), m_session(session), m_page(page)
{
    connect(m_page.Read_Command, &QPushButton::clicked, this, &ConfigCommands::Read_Command_Click);
    connect(m_page.Write_Command, &QPushButton::clicked, this,
            &ConfigCommands::Write_Command_Click);
    connect(m_page.Save_Command, &QPushButton::clicked, this, &ConfigCommands::Save_Command_Click);
    connect(m_page.Load_Command, &QPushButton::clicked, this, &ConfigCommands::Load_Command_Click);
}

void ConfigCommands::setFileDialog(FileDialog dialog) { g_fileDialog = std::move(dialog); }

QWidget *ConfigCommands::window() const { return m_page.window(); }

void ConfigCommands::Read_Command_Click()
{
    if (m_running)
        return;
    m_running = true;
    const auto done = qScopeGuard([this] { m_running = false; });
    const app::Lang lang = m_session.language();
    for (;;) {
        const bool success = m_session.openPort() && m_session.readConfiguration();
        if (success) {
            showMessage(window(), {QMessageBox::NoIcon, app::tx("title.readOk", lang),
                                   app::tx("msg.readOk", lang), QMessageBox::Ok});
            m_page.FileLoad_Label->setText(app::tx("msg.moduleCurrentConfig", lang));
            break;
        }
        const auto answer = showMessage(
            window(), {QMessageBox::Warning, app::tx("title.readFailed", lang),
                      app::tx("msg.readFailed", lang), QMessageBox::Retry | QMessageBox::Cancel});
        if (answer != QMessageBox::Retry)
            break;
    }
    m_session.closePort();
}

void ConfigCommands::Write_Command_Click()
{
    if (m_running)
        return;
    m_running = true;
    const auto done = qScopeGuard([this] { m_running = false; });
    const app::Lang lang = m_session.language();
    QWidget *main = window();
    if (!m_session.openPort()) {
        showMessage(main, {QMessageBox::Warning, app::tx("title.comCannotOpen", lang),
                              app::tx("msg.comCannotOpen", lang), QMessageBox::Ok});
        return;
    }

    // Lives until its Cancel closes it: a failed write leaves it open at its percentage.
    // It is no child of the main window, which is disabled meanwhile and would take
    // the Cancel button with it.
    QPointer<DeliverDialog> dialog = new DeliverDialog(lang);
    connect(main, &QObject::destroyed, dialog, &QObject::deleteLater);
    main->setEnabled(false);
    const auto enable = qScopeGuard([main] {
        main->setEnabled(true);
        main->activateWindow();
    });

    ConfigWriteHooks hooks;
    hooks.versionChecked = [main, &dialog](std::optional<int16_t>) {
        if (dialog) {
            dialog->adjustSize();
            dialog->move(main->frameGeometry().center() - dialog->rect().center());
            dialog->show();
        }
    };
    hooks.progress = [&dialog](int percent) {
        if (dialog)
            dialog->setProgress(percent);
    };
    hooks.cancelled = [&dialog] { return !dialog || dialog->Write_Cancelled; };
    const ConfigWriteResult result = m_session.writeConfiguration(hooks);

    using Outcome = ConfigWriteResult::Outcome;
    switch (result.outcome) {
    case Outcome::Error:
        if (dialog)
            dialog->setProgress(0);
        m_session.closePort();
        showMessage(main, {QMessageBox::Warning, app::tx("title.writeIncomplete", lang),
                              app::tx("msg.notANumber", lang).arg(result.error),
                              QMessageBox::Ok});
        return;
    case Outcome::Cancelled:
    case Outcome::Failed:
        return;
    case Outcome::Completed:
        break;
    }
    waitHandlingEvents(FinalPauseMs);
    if (dialog)
        dialog->setProgress(100);
    if (!result.notWritten.isEmpty()) {
        showNotWritten(result.notWritten);
        return;
    }
    Reminder reminder(lang, main);
    centreOnScreen(&reminder);
    reminder.exec();
}

void ConfigCommands::showNotWritten(const QList<int> &parameters)
{
    const app::Lang lang = m_session.language();
    QStringList items;
    for (int p : parameters) {
        items << (p == 163 ? app::tx("msg.description", lang)
                           : app::tx("msg.phoneNumber", lang).arg((p - 108) / 11 + 1));
    }
    showMessage(window(), {QMessageBox::Warning, app::tx("title.writeIncomplete", lang),
                           app::tx("msg.textsNotWritten", lang).arg(items.join(", ")),
                          QMessageBox::Ok});
}

QString ConfigCommands::chooseFile(bool save)
{
    if (g_fileDialog)
        return g_fileDialog(save);
    const QString filter = app::tx("title.fileFilter", m_session.language());
    // No default suffix is added and an existing file is replaced without a question.
    return save ? QFileDialog::getSaveFileName(window(), QString(), QString(), filter, nullptr,
                                               QFileDialog::DontConfirmOverwrite)
                : QFileDialog::getOpenFileName(window(), QString(), QString(), filter);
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
    const app::Lang lang = m_session.language();
    QString error;
    const std::optional<QByteArray> text = SaveConfigVal1(m_session.config(), &error);
    if (!text) {
        showMessage(window(), {QMessageBox::Warning, app::tx("title.writeIncomplete", lang),
                              app::tx("msg.notANumber", lang).arg(error), QMessageBox::Ok});
        return;
    }
    // Whole or not at all: a failed save never leaves half a configuration behind,
    // and the technician is told, since the configuration is not kept.
    QString why;
    if (!files::writeFileSafely(path, *text, &why)) {
        showMessage(window(), {QMessageBox::Warning, app::tx("title.wrongFile", lang),
                               app::tx("msg.fileSaveFailed", lang).arg(path, why),
                               QMessageBox::Ok});
        return;
    }
    m_page.FileLoad_Label->setText(QFileInfo(path).fileName());
}

void ConfigCommands::loadFile(const QString &path)
{
    const app::Lang lang = m_session.language();
    QByteArray text;
    QString why;
    if (files::readRegularFile(path, QcfReadLimit, &text, &why) != files::ReadStatus::Read) {
        showMessage(window(), {QMessageBox::Warning, app::tx("title.wrongFile", lang),
                               app::tx("msg.fileOpenFailed", lang).arg(path, why),
                               QMessageBox::Ok});
        return;
    }
    const QcfLoad load = LoadConfigVal1(m_session.config(), text);
    if (load.result != QcfLoadResult::Loaded) {
        // Also for a field out of range: the label keeps naming what is really loaded.
        showMessage(window(), {QMessageBox::Information, app::tx("title.wrongFile", lang),
                              app::tx("msg.wrongFile", lang), QMessageBox::Ok});
        return;
    }
    m_page.FileLoad_Label->setText(QFileInfo(path).fileName());
}

} // namespace trv::gui
