#pragma once

#include <QByteArray>
#include <QString>

namespace trv::gui::remembered {

// What the window remembers for its user between runs: an ini file in the user's
// configuration folder (trv572/window.ini under XDG_CONFIG_HOME, by default ~/.config).
// A value missing or unreadable gives the default: a damaged file costs a remembered
// folder, never a start.

enum class Folder { Configurations, Reports, Recordings, TrafficLogs };

// The folder a file of kind was last chosen in, while it exists; else the home folder.
QString folder(Folder kind);
// Keeps the folder of filePath, a file just chosen, for the next choice of kind.
void keepFolderOf(Folder kind, const QString &filePath);

// The port last chosen ("COM3"), or empty.
QString port();
void keepPort(const QString &port);

// The language of the last login ("English" or "Chinese"), or empty.
QString language();
void keepLanguage(const QString &language);

// The main window's geometry as QWidget::saveGeometry gave it, or empty.
QByteArray windowGeometry();
void keepWindowGeometry(const QByteArray &geometry);

} // namespace trv::gui::remembered
