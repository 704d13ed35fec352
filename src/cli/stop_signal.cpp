#include "stop_signal.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace trv::cli {
namespace {

std::atomic<int> s_signal{0};
#ifdef Q_OS_UNIX
int s_fds[2] = {-1, -1};

// Only async-signal-safe calls here: write() and _exit().
void handle(int signal) {
    int none = 0;
    if (!s_signal.compare_exchange_strong(none, signal)) {
        static const char line[] = "trv572ctl: stopped at once by a second signal\n";
        [[maybe_unused]] const auto n = ::write(STDERR_FILENO, line, sizeof line - 1);
        ::_exit(128 + signal);
    }
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(s_fds[0], &byte, 1);
}
#endif

} // namespace

StopSignal::StopSignal() {
    s_signal = 0;
#ifdef Q_OS_UNIX
    // Without the pair nothing could wake a waiting loop: the signals keep their default.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_fds) != 0) {
        s_fds[0] = s_fds[1] = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(s_fds[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char byte;
        [[maybe_unused]] const auto n = ::read(s_fds[1], &byte, 1);
        emit received(s_signal);
    });
    struct sigaction action {};
    action.sa_handler = &handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
#endif
}

StopSignal::~StopSignal() {
#ifdef Q_OS_UNIX
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    m_notifier.reset();
    for (int &fd : s_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
#endif
}

int StopSignal::signalNumber() const {
    return s_signal;
}

} // namespace trv::cli
