#pragma once

#include "access_levels.h"
#include "app_paths.h"
#include "base/failure.h"
#include "texts.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace trv::app {

// pw.dat: line 1 Operator, line 2 Technician, line 3 Engineer, each ended by CR LF,
// then 1001 filler characters and a final CR LF. An empty line means "no password".
constexpr int FillerLength = 1001;

enum class FileProblem {
    None,
    CannotRead,        // pw.dat exists but cannot be read: nobody may log in
    CannotCreate,      // pw.dat cannot be created: passwords cannot be stored
    CannotWrite,       // a changed password could not be stored
    CannotUpgrade,     // a legacy line that logged in could not be replaced by its hash
    LogCannotWrite,    // the installer's uninstall log could not be updated
    MastersCannotRead, // masters.conf exists but cannot be read
    MastersMalformed,  // masters.conf lacks a valid hash for one level
};

struct FileIssue {
    FileProblem problem = FileProblem::None;
    QString path;
    Failure reason; // why the file could not be read or written
    QString detail; // or the entry concerned
};

// The message telling the user about an issue.
QString issueText(const FileIssue &issue, Language lang);

// Up to three lines as stored (without CR LF); a missing file reads as three empty lines.
bool readPasswordLines(const QString &path, PasswordLines *lines, FileIssue *issue);

// The whole text of pw.dat for these lines and this filler.
QByteArray passwordFileText(const PasswordLines &lines, const QByteArray &filler);
QByteArray randomFiller();

// What a line holds for a new password: empty for "no password", otherwise its hash.
std::optional<QByteArray> storedLineFor(const QString &password);

// Stores password in line lineNo (1..3); the other two lines are kept byte for byte.
// The old file stays as it was when anything fails.
bool changePassword(const QString &path, int lineNo, const QString &password, FileIssue *issue);

// After a login by line lineNo (1..3) with typed: a line still in the legacy scrambled form,
// which gives the password away to anyone who can read the file, is replaced by the hash of
// typed. Every other byte of the file stays as it was; nothing to do counts as success.
bool upgradeLegacyLine(const QString &path, int lineNo, const QString &typed, FileIssue *issue);

// Appends the pw.dat line to the installer's uninstall log (rewriting its lines with
// CR LF, as the installer reads them).
bool registerInUninstallLog(const QString &logPath, const QString &passwordPath, FileIssue *issue);

// The file steps of the login check: register a new pw.dat in the uninstall log,
// create pw.dat when missing, read its three lines. Nothing is read past line 3.
struct LoginLines {
    bool readable = false; // false: the lines are unknown and nobody may log in
    PasswordLines lines;
    QList<FileIssue> issues;
};
LoginLines preparePasswordFile(const AppPaths &paths);

} // namespace trv::app
