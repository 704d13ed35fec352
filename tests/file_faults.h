#pragma once

// Faults of the file system: a disk that fills up, a FIFO in a file's place, another user.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trv::test {

// Makes every write past limit bytes of a file fail with EFBIG, as a full disk fails a write;
// SIGXFSZ is ignored so the process lives on to report it. Inherited across exec.
inline bool limitFileSize(rlim_t limit) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit current;
    if (::getrlimit(RLIMIT_FSIZE, &current) != 0)
        return false;
    current.rlim_cur = limit;
    return ::setrlimit(RLIMIT_FSIZE, &current) == 0;
}

// Runs work in a child process after prepare (a failed prepare exits 3). The child's exit
// code: 0 when work returned true (it reported success), 1 when false; -1 when it died.
inline int runInChild(const std::function<bool()> &prepare, const std::function<bool()> &work) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (!prepare())
            ::_exit(3);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs work in a child process under limitFileSize(limit); exit codes as runInChild.
inline int runWithFileSizeLimit(rlim_t limit, const std::function<bool()> &work) {
    return runInChild([limit] { return limitFileSize(limit); }, work);
}

inline bool isRoot() {
    return ::geteuid() == 0;
}

// The user "nobody" of most systems, for what root may do but another user may not.
constexpr uid_t NobodyId = 65534;

// Runs work in a child process as the user nobody (only root can); exit codes as runInChild.
inline int runAsNobody(const std::function<bool()> &work) {
    return runInChild(
        [] {
            return ::setgroups(0, nullptr) == 0 && ::setgid(NobodyId) == 0 &&
                   ::setuid(NobodyId) == 0;
        },
        work);
}

// Runs work(0) .. work(count - 1) in as many child processes at once; how many returned true.
inline int runConcurrently(int count, const std::function<bool(int)> &work) {
    std::fflush(stdout);
    std::fflush(stderr);
    QList<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(work(i) ? 0 : 1);
        if (pid > 0)
            children << pid;
    }
    int succeeded = 0;
    for (const pid_t pid : children) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            ++succeeded;
    }
    return succeeded;
}

// A tmpfs of size bytes on the folder dir while the object lives: a disk that really fills
// up. Only root may mount, and a container may forbid even root; ok() says whether it is there.
class SmallDisk {
public:
    SmallDisk(const QString &dir, qint64 size) : m_dir(QFile::encodeName(dir)) {
        const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0755";
        m_ok = ::mount("tmpfs", m_dir.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       options.constData()) == 0;
    }
    ~SmallDisk() {
        if (m_ok)
            ::umount2(m_dir.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool ok() const { return m_ok; }

private:
    QByteArray m_dir;
    bool m_ok = false;
};

// In-process form for code that cannot run in a forked child (windows): the limit holds
// while the object lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = ::signal(SIGXFSZ, SIG_IGN);
        m_ok = limitFileSize(limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool ok() const { return m_ok; }

private:
    struct rlimit m_saved {};
    void (*m_savedHandler)(int) = SIG_DFL;
    bool m_ok = false;
};

// Releases a reader blocked on a FIFO: if the guard still lives after timeoutMs, it opens the
// FIFO for writing and closes it, so the reader sees the end and the test fails instead of
// hanging. fired() says whether it had to.
class FifoGuard {
public:
    explicit FifoGuard(const QString &fifo, int timeoutMs = 5000)
        : m_path(QFile::encodeName(fifo)), m_thread([this, timeoutMs] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [this] { return m_stop; }))
                  return;
              m_fired = true;
              // Retried: the reader may not be blocked in open yet.
              while (!m_stop) {
                  const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                      ::close(fd);
                  m_cv.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; });
              }
          }) {}
    ~FifoGuard() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    FifoGuard(const FifoGuard &) = delete;
    FifoGuard &operator=(const FifoGuard &) = delete;
    bool fired() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_fired;
    }

private:
    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_fired = false;
    std::thread m_thread;
};

inline bool makeFifo(const QString &path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A sparse file of size bytes: huge on paper, nothing on the disk.
inline bool makeSparseFile(const QString &path, qint64 size) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.resize(size);
}

inline QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Everything in a folder, hidden files included: temporary files left behind show here.
inline QStringList folderEntries(const QString &dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace trv::test
