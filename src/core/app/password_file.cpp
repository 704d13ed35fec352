#include "password_file.h"

#include "access_levels.h"
#include "files/safe_file.h"
#include "password_hash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace trv::app {

namespace {

// pw.dat is about 1.4 KB; a bigger file is not one the tool wrote.
constexpr qint64 ReadLimit = 64 * 1024;
// The installer's log lists the installed files: kilobytes.
constexpr qint64 LogReadLimit = 4 * 1024 * 1024;

QList<QByteArray> splitLines(const QByteArray &text, int maxLines) {
    QList<QByteArray> lines;
    qsizetype pos = 0;
    while (pos < text.size() && lines.size() < maxLines) {
        qsizetype end = text.indexOf('\n', pos);
        const bool lastOne = end < 0;
        if (lastOne)
            end = text.size();
        QByteArray line = text.mid(pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        pos = end + 1;
    }
    return lines;
}

bool saveWhole(const QString &path, const QByteArray &text, Failure *error, files::Access access) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A writable file in a read-only directory is still updated, in place.
    return files::writeFileSafely(path, text, error, files::WriteMode::AtomicOrInPlace, access);
}

} // namespace

QString issueText(const FileIssue &issue, Language lang) {
    const char *key = "";
    switch (issue.problem) {
    case FileProblem::None:
        return {};
    case FileProblem::CannotRead:
        key = "msg.fileCannotRead";
        break;
    case FileProblem::CannotCreate:
        key = "msg.fileCannotCreate";
        break;
    case FileProblem::CannotWrite:
        key = "msg.fileCannotWrite";
        break;
    case FileProblem::CannotUpgrade:
        key = "msg.fileCannotUpgrade";
        break;
    case FileProblem::LogCannotWrite:
        key = "msg.logCannotWrite";
        break;
    case FileProblem::MastersCannotRead:
        key = "msg.mastersCannotRead";
        break;
    case FileProblem::MastersMalformed:
        key = "msg.mastersMalformed";
        break;
    }
    return tx(key, lang).arg(QDir::toNativeSeparators(issue.path),
                             issue.reason.isNone() ? issue.detail : issue.reason.text(lang));
}

bool readPasswordLines(const QString &path, PasswordLines *lines, FileIssue *issue) {
    *lines = {};
    QByteArray text;
    Failure error;
    switch (files::readRegularFile(path, ReadLimit, &text, &error)) {
    case files::ReadStatus::Missing:
        return true;
    case files::ReadStatus::Failed:
        *issue = {FileProblem::CannotRead, path, error, {}};
        return false;
    case files::ReadStatus::Read:
        break;
    }
    const QList<QByteArray> read = splitLines(text, 3);
    for (qsizetype i = 0; i < read.size(); ++i)
        (*lines)[i] = read[i];
    return true;
}

QByteArray passwordFileText(const PasswordLines &lines, const QByteArray &filler) {
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + "\r\n";
    return text + filler + "\r\n";
}

QByteArray randomFiller() {
    // Printable characters, so the file stays plain text in any code page.
    QByteArray filler(FillerLength, ' ');
    for (char &c : filler)
        c = char(QRandomGenerator::global()->bounded('!', '~' + 1));
    return filler;
}

std::optional<QByteArray> storedLineFor(const QString &password) {
    if (password.isEmpty())
        return QByteArray("");
    return hashPassword(password);
}

bool changePassword(const QString &path, int lineNo, const QString &password, FileIssue *issue) {
    if (lineNo < 1 || lineNo > 3) {
        *issue = {FileProblem::CannotWrite,
                  path,
                  {FailureCode::BadPasswordEntry, {QString::number(lineNo)}},
                  {}};
        return false;
    }
    PasswordLines lines;
    FileIssue readIssue;
    if (!readPasswordLines(path, &lines, &readIssue)) {
        *issue = {FileProblem::CannotWrite, path, readIssue.reason, {}};
        return false;
    }
    const std::optional<QByteArray> stored = storedLineFor(password);
    if (!stored) {
        *issue = {FileProblem::CannotWrite, path, {FailureCode::HashingFailed}, {}};
        return false;
    }
    lines[lineNo - 1] = *stored;
    Failure error;
    if (!saveWhole(path, passwordFileText(lines, randomFiller()), &error, files::Access::Private)) {
        *issue = {FileProblem::CannotWrite, path, error, {}};
        return false;
    }
    return true;
}

bool upgradeLegacyLine(const QString &path, int lineNo, const QString &typed, FileIssue *issue) {
    if (lineNo < 1 || lineNo > 3)
        return true;
    QByteArray text;
    Failure error;
    if (files::readRegularFile(path, ReadLimit, &text, &error) != files::ReadStatus::Read) {
        *issue = {FileProblem::CannotUpgrade, path, error, {}};
        return false;
    }
    // The bytes of line lineNo, without its CR LF.
    qsizetype start = 0;
    for (int n = 1; n < lineNo; ++n) {
        const qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            return true; // no such line: it is empty, not legacy
        start = end + 1;
    }
    qsizetype end = text.indexOf('\n', start);
    if (end < 0)
        end = text.size();
    if (end > start && text[end - 1] == '\r')
        --end;
    const QByteArray line = text.mid(start, end - start);
    // Only the line this login matched, as it still stands in the file.
    if (line.isEmpty() || isHashLine(line) || !lineMatches(line, typed))
        return true;
    const std::optional<QByteArray> hash = hashPassword(typed);
    if (!hash) {
        *issue = {FileProblem::CannotUpgrade, path, {FailureCode::HashingFailed}, {}};
        return false;
    }
    text.replace(start, end - start, *hash);
    if (!saveWhole(path, text, &error, files::Access::Private)) {
        *issue = {FileProblem::CannotUpgrade, path, error, {}};
        return false;
    }
    return true;
}

bool registerInUninstallLog(const QString &logPath, const QString &passwordPath, FileIssue *issue) {
    QByteArray old;
    Failure error;
    if (files::readRegularFile(logPath, LogReadLimit, &old, &error) != files::ReadStatus::Read) {
        *issue = {FileProblem::LogCannotWrite, logPath, error, {}};
        return false;
    }

    QByteArray text;
    for (const QByteArray &line : splitLines(old, int(old.size()) + 1))
        text += line + "\r\n";
    const QString fullPath = QDir::toNativeSeparators(QFileInfo(passwordPath).absoluteFilePath());
    text += "ACTION: PrivateFile:  \"" + fullPath.toLocal8Bit() + "\"\r\n";

    if (!saveWhole(logPath, text, &error, files::Access::Shared)) {
        *issue = {FileProblem::LogCannotWrite, logPath, error, {}};
        return false;
    }
    return true;
}

LoginLines preparePasswordFile(const AppPaths &paths) {
    LoginLines result;
    const QString path = paths.passwordFile();
    const bool isNew = !QFileInfo::exists(path);

    // The installer's log covers the program directory only.
    if (isNew && paths.passwordFileBesideProgram() && QFileInfo::exists(paths.uninstallLog())) {
        FileIssue issue;
        if (!registerInUninstallLog(paths.uninstallLog(), path, &issue))
            result.issues << issue;
    }

    if (isNew) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Created for its owner only: the hashes in it are worth guessing at. Appending
        // nothing creates it without ever emptying one that appeared meanwhile.
        Failure error;
        if (!files::appendToFile(path, {}, &error, files::Access::Private))
            result.issues << FileIssue{FileProblem::CannotCreate, path, error, {}};
    }

    FileIssue issue;
    result.readable = readPasswordLines(path, &result.lines, &issue);
    if (!result.readable)
        result.issues << issue;
    return result;
}

} // namespace trv::app
