#include "app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace trv::app {

// An installed program (<prefix>/bin) finds its master passwords in the system's
// configuration folder, which only the administrator may write: /etc/trv572 for the prefix
// /usr, <prefix>/etc/trv572 otherwise. Elsewhere they stay beside the program. Never from
// the environment, so a user cannot choose them.
QString AppPaths::mastersDirFor(const QString &programDir) {
    QDir dir(programDir);
    if (dir.dirName() == QLatin1String("bin") && dir.cdUp()) {
        const QString prefix = dir.absolutePath();
        const QString etc = prefix == QLatin1String("/usr")
                                ? QStringLiteral("/etc/trv572")
                                : QDir(prefix).filePath(QStringLiteral("etc/trv572"));
        if (QFileInfo(etc).isDir())
            return etc;
    }
    return programDir;
}

AppPaths AppPaths::forProgram() {
    const QString own = QCoreApplication::applicationDirPath();
    const QString home = qEnvironmentVariable("TRV572_HOME");
    return AppPaths(home.isEmpty() ? own : home, {}, mastersDirFor(own));
}

AppPaths::AppPaths(QString programDir, QString perUserDir, QString mastersDir)
    : m_programDir(std::move(programDir)), m_perUserDir(std::move(perUserDir)),
      m_mastersDir(std::move(mastersDir)) {
    if (m_perUserDir.isEmpty())
        m_perUserDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (m_mastersDir.isEmpty())
        m_mastersDir = m_programDir;
}

bool AppPaths::passwordFileBesideProgram() const {
    const QString beside = QDir(m_programDir).filePath(QStringLiteral("pw.dat"));
    return QFileInfo::exists(beside) || QFileInfo(m_programDir).isWritable() ||
           m_perUserDir.isEmpty();
}

QString AppPaths::passwordFile() const {
    const QString dir = passwordFileBesideProgram() ? m_programDir : m_perUserDir;
    return QDir(dir).filePath(QStringLiteral("pw.dat"));
}

QString AppPaths::uninstallLog() const {
    return QDir(m_programDir).filePath(QStringLiteral("ST6UNST.LOG"));
}

QString AppPaths::mastersFile() const {
    return QDir(m_mastersDir).filePath(QStringLiteral("masters.conf"));
}

} // namespace trv::app
