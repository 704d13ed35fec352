#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace trv {
class ServiceSession;
}

namespace trv::gui {

class SetupPage;

// "Save traffic log" on the Setup page: the frames of the last hour with their outcomes,
// to a text file a technician can send to support.
class TrafficCommand : public QObject {
    Q_OBJECT
public:
    TrafficCommand(ServiceSession &session, SetupPage &setup);

    void SaveTraffic_Command_Click();
    // Writes the log whole or not at all; false with a message shown.
    bool saveTo(const QString &path);

    // Replaces the file dialog (tests): returns the chosen path, empty for Cancel.
    using FileDialog = std::function<QString()>;
    static void setFileDialog(FileDialog dialog);

private:
    ServiceSession &m_session;
    SetupPage &m_setup;
};

} // namespace trv::gui
