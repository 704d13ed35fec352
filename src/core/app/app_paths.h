#pragma once

#include <QString>
#include <QStringList>

namespace trv::app {

// Where the tool keeps its own files.
//
// The program directory is the directory of the executable, or TRV572_HOME when set.
// pw.dat lives there; when it is not there yet and the directory is not writable
// (an installation under /usr or Program Files) it lives in the per-user data
// directory instead (QStandardPaths::AppDataLocation, on Linux ~/.local/share/trv572).
// The installer's log stays in the program directory. The master passwords
// (masters.conf) come only from the executable's own directory: TRV572_HOME does not
// move them, so a user cannot set them for himself.
//
// An installed program (in <prefix>/bin, with <prefix>/etc/trv572 present; /etc/trv572 for
// the prefix /usr) never writes beside itself, even when root runs it, and reads
// masters.conf and the system's ports.conf from that configuration directory, which the
// package installs.
class AppPaths {
public:
    // Where the master passwords of a program in programDir live.
    static QString mastersDirFor(const QString &programDir);
    // The system's port table of a program in programDir: ports.conf in the configuration
    // folder of an installed program (/etc/trv572/ports.conf), beside the program otherwise.
    static QString portsFileFor(const QString &programDir);
    // The paths of this process.
    static AppPaths forProgram();
    // mastersDir empty: masters.conf in programDir (how tests point at their own).
    explicit AppPaths(QString programDir, QString perUserDir = {}, QString mastersDir = {});

    QString programDir() const { return m_programDir; }
    QString perUserDir() const { return m_perUserDir; }
    QString passwordFile() const;
    bool passwordFileBesideProgram() const;
    QString uninstallLog() const;
    QString mastersFile() const;

    // The folders the HTML manual is looked for in, first match wins: the installed
    // <prefix>/share/doc/trv572/manual, then manual/ beside the program (a copied folder,
    // Windows) and the build tree's build/manual. Relative to the executable's folder,
    // never to TRV572_HOME.
    QStringList manualDirs() const;
    // The first of manualDirs() that holds the manual; empty when none does.
    QString manualDir() const;

private:
    QString m_programDir;
    QString m_perUserDir;
    QString m_mastersDir;
    QString m_executableDir; // programDir unless the program sets it
};

} // namespace trv::app
