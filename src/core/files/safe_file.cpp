#include "safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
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

#endif

} // namespace

#ifdef Q_OS_UNIX

ReadStatus readRegularFile(const QString &path, qint64 limit, QByteArray *content, Failure *error) {
    content->clear();
    const QByteArray native = QFile::encodeName(path);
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
    const int fd = openFile(native, O_RDONLY | O_NONBLOCK);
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

bool writeFileSafely(const QString &path, const QByteArray &content, Failure *error,
                     WriteMode mode) {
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
    // A new file gets the usual permissions (umask applies), a replaced one keeps its own.
    const mode_t permissions = exists ? (st.st_mode & 07777) : 0666;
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
    const QByteArray native = QFile::encodeName(resolvedTarget(path));
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return fail(error, systemError(errno));
    if (!S_ISREG(st.st_mode))
        return fail(error, notRegular());
    const int fd = openFile(native, O_RDWR | O_NONBLOCK);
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

bool writeFileSafely(const QString &path, const QByteArray &content, Failure *error,
                     WriteMode mode) {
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

#endif

} // namespace trv::files
