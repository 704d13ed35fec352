#include "user_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace trv::gui::remembered {

namespace {

QSettings store() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("trv572"),
                     QStringLiteral("window"));
}

QString folderKey(Folder kind) {
    switch (kind) {
    case Folder::Configurations:
        return QStringLiteral("folders/configurations");
    case Folder::Reports:
        return QStringLiteral("folders/reports");
    case Folder::Recordings:
        return QStringLiteral("folders/recordings");
    case Folder::TrafficLogs:
        return QStringLiteral("folders/traffic");
    }
    return {};
}

void keep(const QString &key, const QVariant &value) {
    QSettings s = store();
    s.setValue(key, value);
}

} // namespace

QString folder(Folder kind) {
    const QString kept = store().value(folderKey(kind)).toString();
    // A folder removed or unmounted since (a USB stick) is not offered.
    if (!kept.isEmpty() && QFileInfo(kept).isDir())
        return kept;
    return QDir::homePath();
}

void keepFolderOf(Folder kind, const QString &filePath) {
    if (!filePath.isEmpty())
        keep(folderKey(kind), QFileInfo(filePath).absolutePath());
}

QString port() {
    return store().value(QStringLiteral("link/port")).toString();
}

void keepPort(const QString &port) {
    keep(QStringLiteral("link/port"), port);
}

QString language() {
    const QString kept = store().value(QStringLiteral("login/language")).toString();
    return kept == QLatin1String("English") || kept == QLatin1String("Chinese") ? kept : QString();
}

void keepLanguage(const QString &language) {
    keep(QStringLiteral("login/language"), language);
}

QByteArray windowGeometry() {
    return store().value(QStringLiteral("window/geometry")).toByteArray();
}

void keepWindowGeometry(const QByteArray &geometry) {
    keep(QStringLiteral("window/geometry"), geometry);
}

} // namespace trv::gui::remembered
