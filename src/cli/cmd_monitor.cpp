// Live readings on stdout: what the Remote supervision page shows, one line per label.
#include "cli.h"
#include "monitor/poll_cycle.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace trv::cli {
namespace {

using namespace trv::monitor;

QStringList statusLines(const StatusView &view) {
    QStringList lines;
    lines << QStringLiteral("NORMAL_Label: ") + (view.normalLabelVisible ? "shown" : "hidden");
    for (const auto &[name, colour] : view.lamps())
        lines << name + ": " + lampColourName(colour);
    auto contact = [](bool closed) { return closed ? QStringLiteral("closed") : "open"; };
    lines << QStringLiteral("Input_EmgStop: ") + contact(view.emergencyStopClosed);
    for (int i = 0; i < 5; ++i) {
        // Inputs 3 and 4 may serve the analogue senders; then they are not drawn.
        if (view.inputClosed[i])
            lines << QStringLiteral("Input_%1: ").arg(i + 1) + contact(*view.inputClosed[i]);
    }
    const QString separator = QStringLiteral(" | ");
    lines << "GENS_State_List: " + view.gensState.join(separator)
          << "MAINS_State_List: " + view.mainsState.join(separator)
          << "WARN_List: " + view.warnings.join(separator)
          << "SHUTDOWN_List: " + view.shutdowns.join(separator);
    return lines;
}

// SIGINT and SIGTERM end the monitor between or during exchanges: the handler only
// writes a byte that the event loop picks up.
class StopSignal {
public:
    StopSignal() {
#ifdef Q_OS_UNIX
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_fds) == 0) {
            m_notifier = std::make_unique<QSocketNotifier>(s_fds[1], QSocketNotifier::Read);
            struct sigaction action {};
            action.sa_handler = &StopSignal::handle;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(SIGINT, &action, nullptr);
            ::sigaction(SIGTERM, &action, nullptr);
        }
#endif
    }
    ~StopSignal() {
#ifdef Q_OS_UNIX
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        m_notifier.reset();
        ::close(s_fds[0]);
        ::close(s_fds[1]);
#endif
    }
    QSocketNotifier *notifier() const {
        return m_notifier.get();
    }
    void drain() {
#ifdef Q_OS_UNIX
        char byte;
        [[maybe_unused]] const auto n = ::read(s_fds[1], &byte, 1);
#endif
    }

private:
#ifdef Q_OS_UNIX
    static void handle(int) {
        const char byte = 1;
        [[maybe_unused]] const auto n = ::write(s_fds[0], &byte, 1);
    }
    static inline int s_fds[2] = {-1, -1};
#endif
    std::unique_ptr<QSocketNotifier> m_notifier;
};

int runMonitor(const Options &options, const QStringList &args) {
    if (!args.isEmpty())
        return fail("monitor takes only --once, not " + args.first(), ExitUsage);
    const bool once = options.isSet("once");

    SerialLink link;
    QString error;
    const int retries = options.retries;
    link.setRetryHandler([retries](int attempt, LinkError) { return attempt <= retries; });
    if (!openLink(link, options, &error))
        return fail(error);

    PollCycle poll(link);
    poll.setModuleAddress(uint8_t(options.address));
    poll.setLanguage(options.lang == "zh" ? Lang::Chinese : Lang::English);

    bool stopping = false;
    // The page entry of a re-synchronising tick: reopen a port that was lost.
    poll.setPageEntry([&] {
        if (!stopping && !link.isOpen()) {
            QString ignored;
            openLink(link, options, &ignored);
        }
        poll.readCaptions();
    });

    LabelTexts labels;
    std::optional<StatusView> status;
    QObject::connect(&poll, &PollCycle::measurementsShown,
                     [&](const LabelTexts &l) { labels = l; });
    QObject::connect(&poll, &PollCycle::statusShown, [&](const StatusView &v) { status = v; });

    QTextStream out(stdout);
    auto print = [&] {
        for (const auto &[name, text] : labels.items())
            out << name << ": " << text << '\n';
        for (const QString &line : statusLines(*status))
            out << line << '\n';
        out.flush();
    };

    // The page entry, as when the Remote supervision page is shown.
    const bool captionsOk = poll.readCaptions();

    if (once) {
        if (!captionsOk)
            return fail("no answer from the module: " + linkErrorText(link.lastError()));
        bool measurementsOk = false, statusOk = false;
        QObject::connect(&poll, &PollCycle::tickFinished, [&](bool, bool m, bool s) {
            measurementsOk = m;
            statusOk = s;
        });
        poll.Sample_Timer_Tick();
        if (!measurementsOk || !statusOk) {
            return fail(QStringLiteral("%1 read failed: %2")
                            .arg(measurementsOk ? "status" : "measurement",
                                 linkErrorText(link.lastError())));
        }
        print();
        return ExitOk;
    }

    QEventLoop loop;
    StopSignal stop;
    if (stop.notifier()) {
        QObject::connect(stop.notifier(), &QSocketNotifier::activated, [&] {
            stop.drain();
            stopping = true;
            // Ends a waiting exchange at once; the rest of the tick fails fast.
            link.abort();
            link.closePort();
            loop.quit();
        });
    }
    QObject::connect(&poll, &PollCycle::staleChanged, [&](bool stale) {
        if (stale && !stopping)
            note("no answer from the module (" + linkErrorText(link.lastError()) +
                 "); retrying every second");
        else if (!stale)
            note("the module answers again");
    });
    bool first = true;
    QObject::connect(&poll, &PollCycle::tickFinished, [&](bool polled, bool m, bool s) {
        if (stopping || !polled || !m || !s)
            return;
        if (!first)
            out << '\n';
        first = false;
        print();
    });
    QTimer timer;
    timer.setInterval(1000);
    QObject::connect(&timer, &QTimer::timeout, &poll, &PollCycle::Sample_Timer_Tick);
    timer.start();
    QTimer::singleShot(0, &poll, &PollCycle::Sample_Timer_Tick);
    loop.exec();
    return ExitOk;
}

RegisterCommand monitor{{"monitor", "monitor [--once]",
                         "print the live readings, once or every second until Ctrl+C", runMonitor,
                         {QCommandLineOption("once", "print one set of readings and exit")}}};

} // namespace
} // namespace trv::cli
