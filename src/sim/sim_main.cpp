// trv572-sim: virtual TRV572 modules on a pseudo-terminal.
#include "app/program_version.h"
#include "cmdline/argument_parser.h"
#include "control_channel.h"
#include "sim_options.h"
#include "sim_output.h"
#include "virtual_line.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Self-pipe for signals: the handler writes to end 1, and a notifier on end 0 hands the signal
// over to the event loop.
int signalPipe[2] = {-1, -1};

// Only write() is called here, as it is one of the calls allowed in a signal handler; a failed
// write is ignored, since a byte already waiting still causes the quit.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP end the event loop normally, so the link is removed.
bool installSignalHandlers()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return false;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupts instead of failing them with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    // A reader that went away must not kill the module; a module started in the
    // background of a shell must not stop on reading the terminal.
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGTTIN, SIG_IGN);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("trv572-sim");
    QCoreApplication::setApplicationVersion(QLatin1String(trv::app::ProgramVersion));

    using namespace trv::sim;
    SimOptions options;
    QString error;
    // Exit codes follow the help text: 0 for help or version, 2 for bad arguments, and 1 below
    // when the module cannot start.
    switch (parseOptions(QCoreApplication::arguments(), options, &error)) {
    case ParseResult::Help:
        std::fputs(HelpText, stdout);
        return 0;
    case ParseResult::ProgramVersion:
        std::printf("%s\n", qPrintable(trv::cmdline::versionLine("trv572-sim")));
        return 0;
    case ParseResult::Error:
        std::fprintf(stderr, "trv572-sim: %s (see trv572-sim --help)\n", qPrintable(error));
        return 2;
    case ParseResult::Run:
        break;
    }

    if (!installSignalHandlers()) {
        std::perror("trv572-sim: socketpair");
        return 1;
    }
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    // The byte is read so the notifier stops firing; quit() makes app.exec() return, and main's
    // objects are then destroyed in reverse order.
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });

    VirtualLine line(options);
    if (!line.start(&error)) {
        std::fprintf(stderr, "trv572-sim: %s\n", qPrintable(error));
        return 1;
    }
    ControlChannel control(line, options.exitOnEof);
    // Queued, so the quit runs from the event loop after the control channel's own slot has
    // returned.
    QObject::connect(&control, &ControlChannel::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    control.listen();
    if (!options.quiet)
        printLine("ready " + line.where().toLocal8Bit());
    return app.exec();
}
