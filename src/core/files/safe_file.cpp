#include "safe_file.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#else
#include <QLockFile>
#include <QSaveFile>
#endif

namespace trv::files {

namespace {

// A file rewritten in place is read whole first, to put it back if the rewrite fails;
// pw.dat and the installer's log are a few kilobytes.
constexpr qint64 InPlaceLimit = 16 * 1024 * 1024;

Failure notRegular() {
    return {FailureCode::NotRegularFile};
}

Failure tooLarge(qint64 limit) {
    return {FailureCode::TooLarge, {QString::number(limit)}};
}

template <typename T> T failWith(Failure *error, const Failure &why, T result) {
    if (error)
        *error = why;
    return result;
}

bool fail(Failure *error, const Failure &why) {
    return failWith(error, why, false);
}

#ifdef Q_OS_UNIX

Failure systemError(int code) {
    return {FailureCode::System, {qt_error_string(code)}};
}

// Closes the descriptor on every path out.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    // Closing reports errors (a network file system may report a failed write only here).
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

int openFile(const QByteArray &path, int flags, mode_t mode = 0) {
    int fd;
    do
        fd = ::open(path.constData(), flags | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes all of data at offset, or the whole of it after the current position when
// offset < 0; a short write that cannot go on (disk full, file size limit) sets errno.
bool writeAll(int fd, const QByteArray &data, off_t offset = -1) {
    qsizetype done = 0;
    while (done < data.size()) {
        const size_t left = size_t(data.size() - done);
        const ssize_t n = offset < 0 ? ::write(fd, data.constData() + done, left)
                                     : ::pwrite(fd, data.constData() + done, left, offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// Reads from the current position until the end, at most limit bytes; false with errno set
// on a read error, and with *over set when there is more than limit.
bool readAll(int fd, qint64 limit, QByteArray *out, bool *over) {
    constexpr qint64 Chunk = 64 * 1024;
    out->clear();
    *over = false;
    for (;;) {
        const qint64 want = std::min(Chunk, limit + 1 - out->size());
        const qsizetype at = out->size();
        out->resize(at + want);
        ssize_t n;
        do
            n = ::read(fd, out->data() + at, size_t(want));
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            out->clear();
            return false;
        }
        out->resize(at + n);
        if (out->size() > limit) {
            *over = true;
            out->clear();
            return true;
        }
        if (n == 0)
            return true;
    }
}

// The rename is only lasting once the folder is on the disk too.
bool syncFolder(const QString &folder, int *code) {
    const int fd = openFile(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        *code = errno;
        return false;
    }
    Fd dir(fd);
    // Some file systems cannot sync a folder; they keep their metadata by other means.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        *code = errno;
        return false;
    }
    return true;
}

QString resolvedTarget(const QString &path) {
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : path;
}

// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int MaxLinks = 40;

QByteArray linkTarget(const QByteArray &link) {
    QByteArray target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.constData(), target.data(), size_t(target.size()));
    return n > 0 && n < target.size() ? target.left(n) : QByteArray();
}

// The kernel's protected-symlinks rule for every link on the way to path, the links their
// targets pass included: a link in a sticky folder everyone may write to is followed only
// when it belongs to this user or to the folder's owner. What does not exist is left for
// the open to report. *lastIsLink says whether path itself names a link.
bool linksAllowed(const QByteArray &path, int *links, Failure *error, bool *lastIsLink) {
    const QList<QByteArray> parts = path.split('/');
    qsizetype lastPart = parts.size() - 1;
    while (lastPart > 0 && parts[lastPart].isEmpty())
        --lastPart;
    QByteArray at = path.startsWith('/') ? QByteArray("/") : QByteArray(".");
    for (qsizetype i = 0; i <= lastPart; ++i) {
        const QByteArray &part = parts[i];
        if (part.isEmpty() || part == ".")
            continue;
        const QByteArray next = at.endsWith('/') ? at + part : at + '/' + part;
        struct stat link;
        if (::lstat(next.constData(), &link) != 0)
            return true;
        if (!S_ISLNK(link.st_mode)) {
            at = next;
            continue;
        }
        if (i == lastPart && lastIsLink)
            *lastIsLink = true;
        struct stat folder;
        const bool shared = ::stat(at.constData(), &folder) == 0 && (folder.st_mode & S_ISVTX) &&
                            (folder.st_mode & S_IWOTH);
        if (shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid)
            return fail(error, {FailureCode::ForeignLink, {QFile::decodeName(next)}});
        QByteArray target = linkTarget(next);
        if (target.isEmpty() || ++*links > MaxLinks)
            return true;
        if (!target.startsWith('/'))
            target = at + '/' + target;
        if (!linksAllowed(target, links, error, nullptr))
            return false;
        at = target;
    }
    return true;
}

// Checks path as above; the flags to open it with: O_NOFOLLOW unless path itself is an
// allowed link, so a link put in its place after the check is not followed either.
bool checkLinks(const QByteArray &path, Failure *error, int *openFlags) {
    int links = 0;
    bool lastIsLink = false;
    if (!linksAllowed(path, &links, error, &lastIsLink))
        return false;
    *openFlags = lastIsLink ? 0 : O_NOFOLLOW;
    return true;
}

// Takes the advisory lock every appender takes; false with *code set (0: still held by
// another after the wait).
bool lockForAppend(int fd, int *code) {
    const QDeadlineTimer deadline(AppendLockWaitSeconds * 1000);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            *code = errno;
            return false;
        }
        if (deadline.hasExpired()) {
            *code = 0;
            return false;
        }
        // Another append holds it for one write and one sync: a few milliseconds.
        const struct timespec pause { 0, 10'000'000 };
        ::nanosleep(&pause, nullptr);
    }
}

// One write of all of data; false with errno set, or with errno 0 after a short write.
bool writeOnce(int fd, const char *data, size_t size, size_t *done) {
    ssize_t n;
    do
        n = ::write(fd, data, size);
    while (n < 0 && errno == EINTR);
    *done = n > 0 ? size_t(n) : 0;
    if (n < 0)
        return false;
    if (size_t(n) < size) {
        errno = 0;
        return false;
    }
    return true;
}

#endif

} // namespace

#ifdef Q_OS_UNIX

ReadStatus readRegularFile(const QString &path, qint64 limit, QByteArray *content, Failure *error) {
    content->clear();
    const QByteArray native = QFile::encodeName(path);
    int noFollow = 0;
    if (!checkLinks(native, error, &noFollow))
        return ReadStatus::Failed;
    struct stat st;
    // Looked at before it is opened: opening a FIFO or a device can block or act.
    if (::stat(native.constData(), &st) != 0) {
        const int code = errno;
        const bool missing = code == ENOENT || code == ENOTDIR;
        return failWith(error, systemError(code),
                        missing ? ReadStatus::Missing : ReadStatus::Failed);
    }
    if (!S_ISREG(st.st_mode))
        return failWith(error, notRegular(), ReadStatus::Failed);
    if (st.st_size > limit)
        return failWith(error, tooLarge(limit), ReadStatus::Failed);
    // Non-blocking, so a FIFO put in the file's place meanwhile cannot block either.
    const int fd = openFile(native, O_RDONLY | O_NONBLOCK | noFollow);
    if (fd < 0)
        return failWith(error, systemError(errno), ReadStatus::Failed);
    Fd file(fd);
    if (::fstat(fd, &st) != 0)
        return failWith(error, systemError(errno), ReadStatus::Failed);
    if (!S_ISREG(st.st_mode))
        return failWith(error, notRegular(), ReadStatus::Failed);
    bool over = false;
    if (!readAll(fd, limit, content, &over))
        return failWith(error, systemError(errno), ReadStatus::Failed);
    if (over)
        return failWith(error, tooLarge(limit), ReadStatus::Failed);
    return ReadStatus::Read;
}

bool writeFileSafely(const QString &path, const QByteArray &content, Failure *error, WriteMode mode,
                     Access access) {
    // The target is then found here, not by the kernel, so its rule is checked here.
    int noFollow = 0;
    if (!checkLinks(QFile::encodeName(path), error, &noFollow))
        return false;
    const QString target = resolvedTarget(path);
    const QByteArray native = QFile::encodeName(target);
    struct stat st;
    const bool exists = ::stat(native.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        return fail(error, systemError(errno));
    if (exists && !S_ISREG(st.st_mode))
        return fail(error, notRegular());

    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    // A new file gets the permissions access asks for (less the umask), a replaced one keeps
    // its own: a rewrite never opens a file to more people.
    const mode_t permissions =
        exists ? (st.st_mode & 07777) : (access == Access::Private ? 0600 : 0666);
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const QString name =
            QStringLiteral(".%1.%2.tmp")
                .arg(info.fileName(), QString::number(QRandomGenerator::global()->generate(), 36));
        temp = QFile::encodeName(QDir(folder).filePath(name));
        fd = openFile(temp, O_WRONLY | O_CREAT | O_EXCL, permissions);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int code = errno;
        if (mode == WriteMode::AtomicOrInPlace && exists && (code == EACCES || code == EPERM))
            return rewriteInPlace(target, content, error);
        return fail(error, systemError(code));
    }

    Fd file(fd);
    auto abandon = [&](int code) {
        if (file.get() >= 0)
            file.close();
        ::unlink(temp.constData());
        return fail(error, systemError(code));
    };
    if (exists) {
        if (::fchmod(fd, permissions) != 0)
            return abandon(errno);
        // Keeps the owner where allowed (root saving a user's file); others cannot and
        // need not: their new file is theirs, as the old one was.
        [[maybe_unused]] const int owned = ::fchown(fd, st.st_uid, st.st_gid);
    }
    if (!writeAll(fd, content))
        return abandon(errno);
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (!file.close())
        return abandon(errno);
    if (::rename(temp.constData(), native.constData()) != 0)
        return abandon(errno);
    int code = 0;
    if (!syncFolder(folder, &code))
        return fail(error, {FailureCode::FolderNotSynced, {qt_error_string(code)}});
    return true;
}

bool rewriteInPlace(const QString &path, const QByteArray &content, Failure *error) {
    const QByteArray native = QFile::encodeName(path);
    int noFollow = 0;
    if (!checkLinks(native, error, &noFollow))
        return false;
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return fail(error, systemError(errno));
    if (!S_ISREG(st.st_mode))
        return fail(error, notRegular());
    const int fd = openFile(native, O_RDWR | O_NONBLOCK | noFollow);
    if (fd < 0)
        return fail(error, systemError(errno));
    Fd file(fd);
    if (::fstat(fd, &st) != 0)
        return fail(error, systemError(errno));
    if (!S_ISREG(st.st_mode))
        return fail(error, notRegular());
    QByteArray old;
    bool over = false;
    if (!readAll(fd, InPlaceLimit, &old, &over))
        return fail(error, systemError(errno));
    if (over)
        return fail(error, tooLarge(InPlaceLimit));

    // Room for a longer file is taken before a byte changes, so a full disk fails here.
    if (content.size() > old.size()) {
        const int code = ::posix_fallocate(fd, 0, off_t(content.size()));
        if (code != 0 && code != EOPNOTSUPP && code != EINVAL) {
            [[maybe_unused]] const int undone = ::ftruncate(fd, off_t(old.size()));
            return fail(error, systemError(code));
        }
    }
    if (writeAll(fd, content, 0) && ::fsync(fd) == 0 &&
        ::ftruncate(fd, off_t(content.size())) == 0 && ::fsync(fd) == 0) {
        if (!file.close())
            return fail(error, systemError(errno));
        return true;
    }
    const int code = errno;
    // Puts the old bytes back; they fit, since they were there before.
    if (!writeAll(fd, old, 0) || ::ftruncate(fd, off_t(old.size())) != 0 || ::fsync(fd) != 0)
        return fail(error, {FailureCode::NotRestored, {qt_error_string(code)}});
    return fail(error, systemError(code));
}

bool appendToFile(const QString &path, const QByteArray &bytes, Failure *error, Access access) {
    const QByteArray native = QFile::encodeName(path);
    int noFollow = 0;
    if (!checkLinks(native, error, &noFollow))
        return false;
    // A file renamed away (rotated) between the open and the lock would take the line with
    // it: the name is opened again then.
    for (int attempt = 0;; ++attempt) {
        struct stat st;
        // Looked at before it is opened, as for a read: a FIFO or a device is never opened.
        if (::stat(native.constData(), &st) == 0) {
            if (!S_ISREG(st.st_mode))
                return fail(error, notRegular());
        } else if (errno != ENOENT) {
            return fail(error, systemError(errno));
        }
        const int flags = O_APPEND | O_CREAT | O_NONBLOCK | noFollow;
        const mode_t permissions = access == Access::Private ? 0600 : 0666;
        // Read access only to look at the last byte; a file we may append to but not read
        // is appended to all the same.
        int fd = openFile(native, O_RDWR | flags, permissions);
        if (fd < 0 && errno == EACCES)
            fd = openFile(native, O_WRONLY | flags, permissions);
        if (fd < 0)
            return fail(error, systemError(errno));
        Fd file(fd);
        if (::fstat(fd, &st) != 0)
            return fail(error, systemError(errno));
        if (!S_ISREG(st.st_mode))
            return fail(error, notRegular());

        int code = 0;
        if (!lockForAppend(fd, &code)) {
            // A file system without locks (some network shares) still appends each write
            // whole at the end; only appenders on several hosts could then meet.
            if (code != ENOLCK && code != EOPNOTSUPP && code != EINVAL)
                return fail(error, code ? systemError(code)
                                        : Failure{FailureCode::Locked,
                                                  {QString::number(AppendLockWaitSeconds)}});
        }
        if (::fstat(fd, &st) != 0)
            return fail(error, systemError(errno));
        struct stat named;
        const bool gone = ::stat(native.constData(), &named) != 0
                              ? errno == ENOENT
                              : named.st_dev != st.st_dev || named.st_ino != st.st_ino;
        if (gone && attempt < 3)
            continue;
        const off_t before = st.st_size;

        QByteArray data = bytes;
        char last = '\n';
        if (!data.isEmpty() && before > 0 && ::pread(fd, &last, 1, before - 1) == 1 && last != '\n')
            data.prepend('\n');
        // Cuts off what this append wrote, so a record that did not fit leaves no part line.
        const auto undo = [&](const Failure &why) {
            if (::fstat(fd, &st) == 0 && st.st_size == before)
                return fail(error, why);
            if (::ftruncate(fd, before) != 0 || ::fsync(fd) != 0)
                return fail(error, {FailureCode::NotRestored, {why.text(Language::English)}});
            return fail(error, why);
        };
        if (!data.isEmpty()) {
            // One write, so an appender that takes no lock cannot split the line either.
            size_t done = 0;
            if (!writeOnce(fd, data.constData(), size_t(data.size()), &done)) {
                // A short write (a full disk, a size limit): one more for the rest either
                // completes the line, still under the lock, or gives the system's reason.
                size_t rest = 0;
                if (errno != 0 || done == 0 ||
                    !writeOnce(fd, data.constData() + done, size_t(data.size()) - done, &rest)) {
                    const int why = errno;
                    return undo(why != 0 ? systemError(why)
                                         : Failure{FailureCode::ShortWrite,
                                                   {QString::number(done + rest),
                                                    QString::number(data.size())}});
                }
            }
        }
        if (::fsync(fd) != 0)
            return undo(systemError(errno));
        // Closing releases the lock; a network file system may report a lost write only here.
        if (!file.close())
            return fail(error, systemError(errno));
        return true;
    }
}

#else

ReadStatus readRegularFile(const QString &path, qint64 limit, QByteArray *content, Failure *error) {
    content->clear();
    const QFileInfo info(path);
    if (!info.exists())
        return failWith(error, {FailureCode::NoSuchFile}, ReadStatus::Missing);
    if (!info.isFile())
        return failWith(error, notRegular(), ReadStatus::Failed);
    if (info.size() > limit)
        return failWith(error, tooLarge(limit), ReadStatus::Failed);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(error, {FailureCode::System, {file.errorString()}}, ReadStatus::Failed);
    *content = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        content->clear();
        return failWith(error, {FailureCode::System, {file.errorString()}}, ReadStatus::Failed);
    }
    if (content->size() > limit) {
        content->clear();
        return failWith(error, tooLarge(limit), ReadStatus::Failed);
    }
    return ReadStatus::Read;
}

bool writeFileSafely(const QString &path, const QByteArray &content, Failure *error, WriteMode mode,
                     Access) {
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
        return fail(error, notRegular());
    QSaveFile file(path);
    file.setDirectWriteFallback(mode == WriteMode::AtomicOrInPlace);
    // The write is buffered: only the flush tells whether the disk took it.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.flush() || !file.commit()) {
        const Failure why{FailureCode::System, {file.errorString()}};
        file.cancelWriting();
        return fail(error, why);
    }
    return true;
}

bool rewriteInPlace(const QString &path, const QByteArray &content, Failure *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return fail(error, {FailureCode::System, {file.errorString()}});
    const QByteArray old = file.read(InPlaceLimit + 1);
    if (old.size() > InPlaceLimit)
        return fail(error, tooLarge(InPlaceLimit));
    if (file.seek(0) && file.write(content) == content.size() && file.flush() &&
        file.resize(content.size()))
        return true;
    const Failure why{FailureCode::System, {file.errorString()}};
    file.seek(0);
    file.write(old);
    file.flush();
    file.resize(old.size());
    return fail(error, why);
}

bool appendToFile(const QString &path, const QByteArray &bytes, Failure *error, Access) {
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
        return fail(error, notRegular());
    // No advisory lock on the file itself here: a lock file beside it serves every appender.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(AppendLockWaitSeconds * 1000))
        return fail(error, {FailureCode::Locked, {QString::number(AppendLockWaitSeconds)}});
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return fail(error, {FailureCode::System, {file.errorString()}});
    const qint64 before = file.size();
    QByteArray data = bytes;
    if (!data.isEmpty() && before > 0 && file.seek(before - 1) && file.read(1) != "\n")
        data.prepend('\n');
    if (!file.seek(before) || file.write(data) != data.size() || !file.flush()) {
        const Failure why{FailureCode::System, {file.errorString()}};
        if (!file.resize(before))
            return fail(error, {FailureCode::NotRestored, {why.text(Language::English)}});
        return fail(error, why);
    }
    return true;
}

#endif

} // namespace trv::files
