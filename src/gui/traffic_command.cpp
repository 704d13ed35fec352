#include "traffic_command.h"

#include "app/app_values.h"
#include "app/texts.h"
#include "files/safe_file.h"
#include "link/serial_link.h"
#include "messages.h"
#include "page_setup.h"
#include "session/service_session.h"
#include "user_settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>

namespace trv::gui {

namespace {
TrafficCommand::FileDialog g_fileDialog;
}

TrafficCommand::TrafficCommand(ServiceSession &session, SetupPage &setup)
    : QObject(&setup), m_session(session), m_setup(setup)
{
    connect(setup.SaveTraffic_Command, &QPushButton::clicked, this,
            &TrafficCommand::SaveTraffic_Command_Click);
}

void TrafficCommand::setFileDialog(FileDialog dialog) { g_fileDialog = std::move(dialog); }

void TrafficCommand::SaveTraffic_Command_Click()
{
    QString path;
    if (g_fileDialog) {
        path = g_fileDialog();
    } else {
        const QString name =
            QStringLiteral("trv572-traffic-%1.txt")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        path = QFileDialog::getSaveFileName(
            m_setup.window(), app::withoutMnemonic(app::tx("FrmMain.SaveTraffic_Command", m_session.language())),
            QDir(remembered::folder(remembered::Folder::TrafficLogs)).filePath(name),
            app::tx("title.trafficFilter", m_session.language()));
        remembered::keepFolderOf(remembered::Folder::TrafficLogs, path);
    }
    if (!path.isEmpty())
        saveTo(path);
}

bool TrafficCommand::saveTo(const QString &path)
{
    // A log says where it came from, also when the line was quiet.
    const Language lang = m_session.language();
    const QByteArray traffic = m_session.trafficText();
    QByteArray text = app::tx("traffic.header", lang)
                          .arg(QStringLiteral(TRV572_VERSION), m_session.portText())
                          .arg(int(m_session.moduleAddress()))
                          .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                          .toUtf8() +
                      '\n';
    text += traffic.isEmpty() ? app::tx("traffic.nothing", lang).toUtf8() : traffic;
    Failure error;
    if (files::writeFileSafely(path, text, &error))
        return true;
    showMessage(m_setup.window(),
                {QMessageBox::Warning, app::withoutMnemonic(app::tx("FrmMain.SaveTraffic_Command", lang)),
                 app::tx("msg.trafficNotSaved", lang).arg(path, error.text(lang)),
                 QMessageBox::Ok});
    return false;
}

} // namespace trv::gui
