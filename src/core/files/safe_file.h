#pragma once

#include "app/failure.h"

#include <QByteArray>
#include <QString>

// Every file the tool keeps (configurations, pw.dat, masters.conf) goes through here, so a
// full disk, a special file or a huge file can neither lose the old file nor hang the tool.
namespace trv::files {

enum class ReadStatus {
    Read,    // content holds the whole file
    Missing, // nothing exists at path
    Failed,  // error says why: not a regular file, larger than the limit, a system error
};

// Reads the regular file at path if it holds at most limit bytes. A folder, FIFO, device or
// socket is refused before it is opened for reading, so a FIFO cannot block the caller and
// /dev/zero cannot fill the memory.
ReadStatus readRegularFile(const QString &path, qint64 limit, QByteArray *content, Failure *error);

enum class WriteMode {
    Atomic, // a new file beside the old one, renamed over it: the old file is whole or replaced
    // Atomic, or where the folder refuses new files but the file itself is writable (an
    // installation whose files a group may change), rewritten in place; a failure then
    // writes the old bytes back.
    AtomicOrInPlace,
};

// Writes content to path and returns only when the disk has it: every write, the sync and
// the rename are checked. On failure the old file is kept, error says why and no temporary
// file is left. A symbolic link is followed, so the link stays and its target changes.
bool writeFileSafely(const QString &path, const QByteArray &content, Failure *error,
                     WriteMode mode = WriteMode::Atomic);

// The in-place rewrite of AtomicOrInPlace on its own (tests reach it without a read-only
// folder, which root could write anyway).
bool rewriteInPlace(const QString &path, const QByteArray &content, Failure *error);

} // namespace trv::files
