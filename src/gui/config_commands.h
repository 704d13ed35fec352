#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace trv {
class ServiceSession;
}

namespace trv::gui {

class ConfigManagerPage;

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

    // Replaces the file dialog (tests): returns the chosen path, empty for Cancel.
    using FileDialog = std::function<QString(bool save)>;
    static void setFileDialog(FileDialog dialog);

private:
    QString chooseFile(bool save);
    void showNotWritten(const QList<int> &parameters);

    QWidget *window() const;

    ServiceSession &m_session;
    ConfigManagerPage &m_page;
    bool m_running = false; // a read or write is under way; further clicks are ignored
};

} // namespace trv::gui
