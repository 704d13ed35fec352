#pragma once

#include <QString>

namespace trv::app {

// Where the tool keeps its own files.
//
// The program directory is the directory of the executable, or TRV572_HOME when set.
// pw.dat lives there; when it is not there yet and the directory is not writable
// (an installation under /usr or Program Files) it lives in the per-user data
// directory instead (QStandardPaths::AppDataLocation, on Linux ~/.local/share/trv572).
// The master passwords (masters.conf) and the installer's log stay in the program
// directory only, so a user cannot set them for himself.
class AppPaths {
public:
    // The paths of this process.
    static AppPaths forProgram();
    explicit AppPaths(QString programDir, QString perUserDir = {});

    QString programDir() const { return m_programDir; }
    QString perUserDir() const { return m_perUserDir; }
    QString passwordFile() const;
    bool passwordFileBesideProgram() const;
    QString uninstallLog() const;
    QString mastersFile() const;

private:
    QString m_programDir;
    QString m_perUserDir;
};

} // namespace trv::app
