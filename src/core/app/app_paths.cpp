#include "app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace trv::app {

namespace {

// The configuration folder of a program installed in <prefix>/bin, or empty when programDir
// is not that: /etc/trv572 for the prefix /usr, <prefix>/etc/trv572 otherwise, as the install
// step puts it. A staged installation (DESTDIR/usr/bin) finds DESTDIR/etc/trv572.
QString installedConfigDir(const QString &programDir) {
    QDir dir(QDir::cleanPath(QDir(programDir).absolutePath()));
    if (dir.dirName() != QLatin1String("bin") || !dir.cdUp())
        return {};
    const QString prefix = dir.absolutePath();
    QStringList candidates;
    if (prefix.endsWith(QLatin1String("/usr")))
        candidates << QDir::cleanPath(prefix + QStringLiteral("/../etc/trv572"));
    if (prefix != QLatin1String("/usr"))
        candidates << prefix + QStringLiteral("/etc/trv572");
    for (const QString &etc : candidates) {
        if (QFileInfo(etc).isDir())
            return etc;
    }
    return {};
}

} // namespace

// An installed program finds its master passwords in the system's configuration folder,
// which only the administrator may write. Elsewhere they stay beside the program. Never
// from the environment, so a user cannot choose them.
QString AppPaths::mastersDirFor(const QString &programDir) {
    const QString installed = installedConfigDir(programDir);
    return installed.isEmpty() ? programDir : installed;
}

// /usr/bin is no place for configuration: an installed program's port table is with its other
// configuration, where the package puts it as a conffile.
QString AppPaths::portsFileFor(const QString &programDir) {
    return QDir(mastersDirFor(programDir)).filePath(QStringLiteral("ports.conf"));
}

AppPaths AppPaths::forProgram() {
    const QString own = QCoreApplication::applicationDirPath();
    const QString home = qEnvironmentVariable("TRV572_HOME");
    AppPaths paths(home.isEmpty() ? own : home, {}, mastersDirFor(own));
    paths.m_executableDir = own;
    return paths;
}

AppPaths::AppPaths(QString programDir, QString perUserDir, QString mastersDir)
    : m_programDir(std::move(programDir)), m_perUserDir(std::move(perUserDir)),
      m_mastersDir(std::move(mastersDir)), m_executableDir(m_programDir) {
    if (m_perUserDir.isEmpty())
        m_perUserDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (m_mastersDir.isEmpty())
        m_mastersDir = m_programDir;
}

// An installed program never writes beside itself, even when root runs it.
bool AppPaths::passwordFileBesideProgram() const {
    const QString beside = QDir(m_programDir).filePath(QStringLiteral("pw.dat"));
    return QFileInfo::exists(beside) || m_perUserDir.isEmpty() ||
           (QFileInfo(m_programDir).isWritable() && installedConfigDir(m_programDir).isEmpty());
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

QStringList AppPaths::manualDirs() const {
    const QDir own(m_executableDir);
    return {QDir::cleanPath(own.filePath(QStringLiteral("../share/doc/trv572/manual"))),
            QDir::cleanPath(own.filePath(QStringLiteral("manual"))),
            QDir::cleanPath(own.filePath(QStringLiteral("../manual")))};
}

// A folder counts when it holds the start page, so an empty or half-copied one is passed over.
QString AppPaths::manualDir() const {
    for (const QString &dir : manualDirs()) {
        if (QFileInfo(QDir(dir).filePath(QStringLiteral("index.html"))).isFile())
            return dir;
    }
    return {};
}

} // namespace trv::app
