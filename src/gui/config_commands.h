#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace trv::gui {

class FrmMain;

// The four configuration actions of " Config Manager ": read from and write to the
// module, save to and load from a file.
class ConfigCommands : public QObject {
    Q_OBJECT
public:
    explicit ConfigCommands(FrmMain &main);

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

    FrmMain &m_main;
    bool m_running = false; // a read or write is under way; further clicks are ignored
};

} // namespace trv::gui
