#include "traffic_command.h"

#include "app/texts.h"
#include "files/safe_file.h"
#include "frm_main.h"
#include "link/serial_link.h"
#include "messages.h"
#include "page_setup.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>

namespace trv::gui {

namespace {
TrafficCommand::FileDialog g_fileDialog;
}

TrafficCommand::TrafficCommand(FrmMain &main) : QObject(&main), m_main(main)
{
    connect(main.setup->SaveTraffic_Command, &QPushButton::clicked, this,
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
            &m_main, app::tx("FrmMain.SaveTraffic_Command", m_main.values().lang()),
            QDir::home().filePath(name), app::tx("title.trafficFilter", m_main.values().lang()));
    }
    if (!path.isEmpty())
        saveTo(path);
}

bool TrafficCommand::saveTo(const QString &path)
{
    const QByteArray text = m_main.session().link().traffic().text();
    QString error;
    if (files::writeFileSafely(path, text, &error))
        return true;
    const app::Lang lang = m_main.values().lang();
    showMessage(&m_main, {QMessageBox::Warning, app::tx("FrmMain.SaveTraffic_Command", lang),
                          app::tx("msg.trafficNotSaved", lang).arg(path, error),
                          QMessageBox::Ok});
    return false;
}

} // namespace trv::gui
