#pragma once

#include "base/failure.h"

#include <QByteArray>
#include <QString>

// Every file the tool keeps (configurations, pw.dat, masters.conf, records) goes through here,
// so a full disk, a special file or a huge file can neither lose the old file nor hang the tool.
//
// Symbolic links are followed as the kernel's protected-symlinks rule allows: a link in a
// sticky folder everyone may write to (/tmp) is followed only when it belongs to this user
// or to the folder's owner. Anyone could have planted it, pointing at a file of ours, and
// the checks here resolve links themselves, where that kernel guard does not apply.
namespace trv::files {

// Who may read a file the helper creates.
enum class Access {
    Shared,  // as the umask allows (0666 less the umask)
    Private, // its owner only (0600): it holds secrets
};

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
// A new file is created as access says; a replaced one keeps its mode and owner.
bool writeFileSafely(const QString &path, const QByteArray &content, Failure *error,
                     WriteMode mode = WriteMode::Atomic, Access access = Access::Shared);

// The in-place rewrite of AtomicOrInPlace on its own (tests reach it without a read-only
// folder, which root could write anyway).
bool rewriteInPlace(const QString &path, const QByteArray &content, Failure *error);

// How long appendToFile waits for another writer's lock; an append holds it for one write
// and one sync, milliseconds.
constexpr int AppendLockWaitSeconds = 10;

// Appends bytes to the file at path in place, creating it (as access says) when missing:
// under an advisory lock, with one write and a sync, so appenders in several processes never
// lose or mix each other's lines, and nothing limits the file's size. When the bytes do not
// all fit (a full disk), the part written is cut off again: the file is as it was before and
// error gives the system's reason. A last line someone left without its end gets one first,
// so bytes holding a line stay a line of their own. Empty bytes only create the file.
bool appendToFile(const QString &path, const QByteArray &bytes, Failure *error,
                  Access access = Access::Shared);

} // namespace trv::files
