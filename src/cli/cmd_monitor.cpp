// Live readings on stdout: what the Remote supervision page shows, one line per label.
#include "cli.h"
#include "link/link_watch.h"
#include "monitor/event_log.h"
#include "monitor/poll_cycle.h"
#include "monitor_mqtt.h"
#include "monitor/reading_schema.h"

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

// Each read of the last polling tick that failed, with what arrived: "measurement read
// failed: a reply of 5 bytes instead of 109"; empty when both succeeded.
QString failedReads(const PollCycle &poll) {
    QStringList failed;
    if (poll.measurementFault().error != LinkError::None)
        failed << "measurement read failed: " + linkFaultText(poll.measurementFault());
    if (poll.statusFault().error != LinkError::None)
        failed << "status read failed: " + linkFaultText(poll.statusFault());
    return failed.join(QStringLiteral("; "));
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

enum class Format { Text, Json, Csv };

// The choices of the monitor's own options; false with a usage message.
struct MonitorChoices {
    Format format = Format::Text;
    int intervalMs = 1000;
    int count = 0; // 0: until interrupted
    bool events = false;
};

bool parseChoices(const Options &options, MonitorChoices *c, QString *error) {
    if (options.isSet("format")) {
        const QString f = options.value("format");
        if (f == "text")
            c->format = Format::Text;
        else if (f == "json")
            c->format = Format::Json;
        else if (f == "csv")
            c->format = Format::Csv;
        else
            return *error = "--format takes text, json or csv, not " + f, false;
    }
    if (options.isSet("interval")) {
        bool ok = false;
        const double seconds = options.value("interval").toDouble(&ok);
        // One polling tick is the shortest period; a day is the longest that makes sense.
        if (!ok || !(seconds >= 1.0) || seconds > 86400.0)
            return *error = "--interval takes seconds from 1 to 86400, not " +
                            options.value("interval"),
                   false;
        c->intervalMs = int(seconds * 1000.0 + 0.5);
    }
    if (options.isSet("count")) {
        bool ok = false;
        c->count = options.value("count").toInt(&ok);
        if (!ok || c->count < 1)
            return *error = "--count takes a whole number of at least 1, not " +
                            options.value("count"),
                   false;
    }
    c->events = options.isSet("events");
    return true;
}

int runMonitor(const Options &options, const QStringList &args) {
    if (!args.isEmpty())
        return fail("monitor takes no arguments, not " + args.first(), ExitUsage);
    MonitorChoices choices;
    QString usage;
    if (!parseChoices(options, &choices, &usage))
        return fail(usage, ExitUsage);
    const bool once = options.isSet("once");
    if (once && (choices.count || choices.events))
        return fail("--once goes with neither --count nor --events", ExitUsage);
    const Language lang = options.lang == "zh" ? Language::Chinese : Language::English;
    std::optional<mqtt::Settings> mqttWanted;
    QString error;
    if (!mqttSettings(options, &mqttWanted, &error))
        return fail(error, ExitUsage);
    if (mqttWanted && once)
        return fail("--mqtt publishes every tick until stopped; it does not go with --once",
                    ExitUsage);

    ServiceSession session(lang);
    SerialLink &link = session.link();
    PollCycle &poll = session.poll();
    const int retries = options.retries;
    link.setRetryHandler([retries](int attempt, LinkError) { return attempt <= retries; });
    session.setSampleInterval(choices.intervalMs);
    // An unplugged module is awaited on the port the monitor started on (the live page
    // entry of each re-synchronising tick reopens it), never on whichever other port
    // answers the probe first. Without --port and before any port opened, the first
    // probed port is looked for again before each such tick.
    const bool opened = openSession(session, options, &error);
    const bool unpinned = !opened && options.port.isEmpty();
    if (!opened) {
        // A service keeps trying and tells the broker the module is away.
        if (!mqttWanted)
            return fail(error);
        note(error + "; retrying");
    }
    if (unpinned)
        session.setPort(link.Enumerate_Ports().value(0));

    bool stopping = false;

    // A label a reading leaves alone keeps its text, as on the page: the state line
    // keeps the last state shown ("State delay" at first) for a state it does not show.
    LabelTexts labels = initialMeasurementTexts();
    std::optional<StatusView> status;
    std::optional<ReadingSnapshot> snapshot;
    QObject::connect(&poll, &PollCycle::measurementsShown, [&](const LabelTexts &l) {
        for (const auto &[name, text] : l.items())
            labels.set(name, text);
    });
    QObject::connect(&poll, &PollCycle::statusShown, [&](const StatusView &v) { status = v; });
    QObject::connect(&poll, &PollCycle::snapshotTaken,
                     [&](const ReadingSnapshot &s) { snapshot = s; });

    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    bool first = true;
    auto printText = [&] {
        if (!first)
            out << '\n';
        first = false;
        for (const auto &[name, text] : labels.items())
            out << name << ": " << text << '\n';
        for (const QString &line : statusLines(*status))
            out << line << '\n';
        out.flush();
    };
    // json and csv: every tick, with what was not read at it left null or empty.
    auto printSnapshot = [&](const ReadingSnapshot &s) {
        if (choices.format == Format::Json) {
            out << snapshotJson(s) << '\n';
        } else {
            if (first)
                out << csvHeader() << '\n';
            out << snapshotCsv(s) << '\n';
        }
        first = false;
        out.flush();
    };
    auto printEvent = [&](const Event &e) {
        switch (choices.format) {
        case Format::Text:
            out << eventLine(e, lang) << '\n';
            break;
        case Format::Json:
            out << eventJson(e) << '\n';
            break;
        case Format::Csv:
            if (first)
                out << "time,kind,key,text\n";
            out << eventCsvRow(e);
            break;
        }
        first = false;
        out.flush();
    };

    // The page entry, as when the Remote supervision page is shown: the caption block is
    // read and the polling starts.
    session.setActivity(Activity::Live);
    const bool captionsOk = !session.resyncPending();

    if (once) {
        if (!captionsOk)
            return fail("no answer from the module: " + linkFaultText(link.lastFault()));
        poll.Sample_Timer_Tick();
        if (const QString failed = failedReads(poll); !failed.isEmpty())
            return fail(failed);
        if (choices.format == Format::Text)
            printText();
        else if (snapshot)
            printSnapshot(*snapshot);
        return ExitOk;
    }

    std::unique_ptr<mqtt::Publisher> publisher;
    std::optional<MqttFeed> feed;
    if (mqttWanted) {
        publisher = std::make_unique<mqtt::Publisher>(*mqttWanted);
        QObject::connect(publisher.get(), &mqtt::Publisher::connected,
                         [](const QString &broker) { note("mqtt: connected to " + broker); });
        QObject::connect(publisher.get(), &mqtt::Publisher::connectionProblem,
                         [](const QString &message) { note("mqtt: " + message); });
        if (!publisher->start(&error))
            return fail(error);
        feed.emplace(*publisher);
        QObject::connect(&poll, &PollCycle::snapshotTaken,
                         [&](const ReadingSnapshot &s) { feed->snapshot(s); });
    }

    QEventLoop loop;
    StopSignal stop;
    if (stop.notifier()) {
        QObject::connect(stop.notifier(), &QSocketNotifier::activated, [&] {
            stop.drain();
            stopping = true;
            // Ends a waiting exchange at once; the rest of the tick fails fast, and a
            // live page entry still waiting is superseded: no port reopens, no timer starts.
            link.abort();
            session.setActivity(Activity::Idle);
            loop.quit();
        });
    }
    const QString period = choices.intervalMs == 1000
                               ? QStringLiteral("every second")
                               : QStringLiteral("every %1 s").arg(choices.intervalMs / 1000.0);
    QObject::connect(&poll, &PollCycle::staleChanged, [&](bool stale) {
        if (stale && feed && !stopping)
            feed->linkLost(QDateTime::currentDateTime());
        if (stale && !stopping) {
            const QString failed = failedReads(poll);
            note("no answer from the module (" +
                 (failed.isEmpty() ? linkFaultText(link.lastFault()) : failed) + "); retrying " +
                 period);
        } else if (!stale) {
            note("the module answers again");
        }
    });
    EventLog events;
    int ticks = 0;
    QObject::connect(&poll, &PollCycle::tickFinished, [&](bool polled, bool m, bool s) {
        if (stopping)
            return;
        if (unpinned && !link.isOpen())
            session.setPort(link.Enumerate_Ports().value(0));
        if (choices.events) {
            if (snapshot) {
                const QDateTime time = snapshot->time;
                for (const Event &e : events.link(time, snapshot->link == "answering"))
                    printEvent(e);
                for (const Event &e : events.observe(*snapshot))
                    printEvent(e);
            }
        } else if (choices.format == Format::Text) {
            if (polled && m && s)
                printText();
        } else if (snapshot) {
            printSnapshot(*snapshot);
        }
        snapshot.reset();
        if (choices.count && ++ticks >= choices.count) {
            stopping = true;
            loop.quit();
        }
    });
    // Sample_Timer ticks every --interval; the first readings come at once.
    QTimer::singleShot(0, &poll, &PollCycle::Sample_Timer_Tick);
    loop.exec();
    // What the link did over the run, on standard error: standard output stays the readings.
    note(QStringLiteral("--- %1 ---").arg(unpinned ? linkPortText({}, link.portMap(), lang)
                                                   : session.portText()));
    note(linkCountersText(link.counters(), lang));
    if (publisher) {
        publisher->stop();
        const mqtt::PublisherCounters c = publisher->counters();
        note(QStringLiteral("mqtt: %1 readings and %2 events published; %3 readings and %4 "
                            "events not published while the broker was away")
                 .arg(c.states)
                 .arg(c.events)
                 .arg(c.statesDropped)
                 .arg(c.eventsDropped));
    }
    return ExitOk;
}

RegisterCommand monitor{
    {"monitor",
     "monitor [--once] [--format text|json|csv] [--interval SECONDS] [--count N] [--events] "
     "[--mqtt HOST[:PORT] [--mqtt-...]]",
     "print the live readings, once or every polling tick until Ctrl+C; publish them to MQTT",
     runMonitor,
     QList<QCommandLineOption>{QCommandLineOption("once", "print one set of readings and exit"),
      QCommandLineOption("format",
                         "text (window names and texts, for people), json (one object per "
                         "line) or csv (a header row, then one row per tick)",
                         "FORMAT", "text"),
      QCommandLineOption("interval", "seconds between ticks, at least 1 (default 1)", "SECONDS"),
      QCommandLineOption("count", "stop after N ticks", "N"),
      QCommandLineOption("events",
                         "print alarms on and off, state and mode changes and link losses "
                         "as they happen instead of the readings")} +
         mqttOptions(),
     "json and csv carry every reading of the schema in the README under its key; a reading "
     "the tick could not read is null (json) or empty (csv), never an old value."}};

} // namespace
} // namespace trv::cli
