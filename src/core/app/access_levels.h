#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace trv::app {

// Pages of the main tab set, in tab order.
enum MainPage {
    ConfigManagerPage = 0,
    EditConfigPage,
    RemoteSupervisionPage,
    SetupPage,
    AdjustPage
};
constexpr int MainPageCount = 5;

constexpr int FirstLevel = 1; // operator
constexpr int LastLevel = 5;  // superuser with the six-letter master password

// What the main window shows for an access level.
struct LevelView {
    int currentPage;
    std::array<bool, MainPageCount> hidden;
    bool changePasswordHidden; // the "Change password" frame
    const char *levelNameKey;  // text key of the name shown in Access_Label
};

// Anything outside 1..5 gets the narrowest view.
LevelView levelView(int level);

// The three pw.dat lines as stored (Operator, Technician, Engineer) and the master hashes.
using PasswordLines = std::array<QByteArray, 3>;
struct MasterSecrets {
    QByteArray level4; // hash of the five-letter master password; empty = disabled
    QByteArray level5; // hash of the six-letter one
};

// True when typed opens a stored line: an empty line takes only the empty password;
// a hash line is verified; any other line is the legacy scrambled form.
bool lineMatches(const QByteArray &line, const QString &typed);

// The login check: line 3, 2, 1, then the two masters; the first match wins.
// 0 when nothing matches.
int checkLogin(const QString &typed, const PasswordLines &lines, const MasterSecrets &masters);

} // namespace trv::app
