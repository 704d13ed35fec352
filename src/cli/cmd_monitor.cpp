// Live readings on stdout: what the Remote supervision page shows, as a block of captioned
// lines per tick (or one line per label of the page, for scripts that read them).
#include "cli.h"
#include "cmdline/console.h"
#include "link/link_watch.h"
#include "metrics_server.h"
#include "metrics_text.h"
#include "monitor/event_log.h"
#include "monitor/poll_cycle.h"
#include "monitor/reading_schema.h"
#include "monitor/reading_text.h"
#include "monitor_mqtt.h"
#include "mqtt_topics.h"
#include "session/module_bus.h"
#include "stop_signal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace trv::cli {
namespace {

// How long a counted run waits for its brokers before its first tick.
constexpr int BrokerWaitMs = 5000;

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
QString failedReads(const ModuleBus &bus, int address) {
    QStringList failed;
    if (bus.measurementFault(address).error != LinkError::None)
        failed << "measurement read failed: " + linkFaultText(bus.measurementFault(address));
    if (bus.statusFault(address).error != LinkError::None)
        failed << "status read failed: " + linkFaultText(bus.statusFault(address));
    return failed.join(QStringLiteral("; "));
}

// "the module publishes as north (client id trv572-north): trv572/north/state, ...;
// discovery under homeassistant/+/north/"
QString publishedAsText(const mqtt::Settings &s, int address, bool several) {
    const mqtt::Topics &t = s.topics;
    const QString who =
        several ? QStringLiteral("module %1").arg(address) : QStringLiteral("the module");
    return QStringLiteral("%1 publishes as %2 (client id %3): %4, %5, %6; %7")
        .arg(who, t.name, mqtt::clientIdFor(t.name), t.state(), t.event(), t.availability(),
             t.discoveryPrefix.isEmpty()
                 ? QStringLiteral("no discovery")
                 : QStringLiteral("discovery under %1/+/%2/").arg(t.discoveryPrefix, t.name));
}

enum class Format { Text, Labels, Json, Csv };

// The choices of the monitor's own options; false with a usage message.
struct MonitorChoices {
    Format format = Format::Text;
    int intervalMs = 1000;
    int count = 0; // 0: until interrupted
    bool events = false;
    std::optional<metrics::ListenAddress> metrics; // --metrics
    QString metricsName;                           // the label "name" of every module
    bool lineToLine = false;
};

bool parseChoices(const Options &options, MonitorChoices *c, QString *error) {
    if (options.isSet("format")) {
        const QString f = options.value("format");
        if (f == "text")
            c->format = Format::Text;
        else if (f == "labels")
            c->format = Format::Labels;
        else if (f == "json")
            c->format = Format::Json;
        else if (f == "csv")
            c->format = Format::Csv;
        else
            return *error = "--format takes text, labels, json or csv, not " + f, false;
    }
    if (options.isSet("interval")) {
        bool ok = false;
        const double seconds = options.value("interval").toDouble(&ok);
        // One polling tick is the shortest period; a day is the longest that makes sense.
        if (!ok || !(seconds >= 1.0) || seconds > 86400.0)
            return *error =
                       "--interval takes seconds from 1 to 86400, not " + options.value("interval"),
                   false;
        c->intervalMs = int(seconds * 1000.0 + 0.5);
    }
    if (options.isSet("count")) {
        bool ok = false;
        c->count = options.value("count").toInt(&ok);
        if (!ok || c->count < 1)
            return *error =
                       "--count takes a whole number of at least 1, not " + options.value("count"),
                   false;
    }
    c->events = options.isSet("events");
    if (options.isSet("metrics")) {
        c->metrics = metrics::parseListenAddress(options.value("metrics"), error);
        if (!c->metrics)
            return *error = "--metrics " + *error, false;
        // The monitor's name as MQTT has it, so both outputs name it alike.
        c->metricsName =
            options.isSet("metrics-name") ? options.value("metrics-name")
            : options.isSet("mqtt-name")
                ? options.value("mqtt-name")
                : mqtt::defaultModuleName(hostName(), options.port,
                                          options.addresses.size() > 1 ? 1 : options.address);
    } else if (options.isSet("metrics-name")) {
        return *error = "--metrics-name needs --metrics [HOST:]PORT", false;
    }
    c->lineToLine = options.isSet("line-to-line");
    // The other formats carry both views under their own keys.
    if (c->lineToLine && (c->format != Format::Text || c->events))
        return *error = "--line-to-line goes with --format text and the readings, not events",
               false;
    return true;
}

// What the monitor keeps of one module between its ticks.
struct ModuleView {
    // A label a reading leaves alone keeps its text, as on the page: the state line keeps
    // the last state shown ("State delay" at first) for a state it does not show.
    LabelTexts labels = initialMeasurementTexts();
    std::optional<StatusView> status;
    std::optional<ReadingSnapshot> snapshot;
    std::optional<ReadingSnapshot> last; // kept for the metrics page between ticks
    LabelTexts captions; // the inputs' and outputs' functions, from the page entry
    EventLog events;
    std::unique_ptr<mqtt::Publisher> publisher;
    std::unique_ptr<MqttFeed> feed;
};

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
    if (once && choices.metrics)
        return fail("--metrics serves the readings until stopped; it does not go with --once",
                    ExitUsage);
    const Language lang = options.lang == "zh" ? Language::Chinese : Language::English;
    std::vector<mqtt::Settings> mqttWanted;
    QString error;
    if (!mqttSettings(options, &mqttWanted, &error))
        return fail(error, ExitUsage);
    if (options.isSet("mqtt-forget")) {
        // Only names and topics are needed: the module may be long gone.
        for (const mqtt::Settings &s : mqttWanted) {
            if (!mqtt::forget(s, 10000, &error))
                return fail("mqtt: " + error);
            note(QStringLiteral("mqtt: %1 removed: %2%3 cleared")
                     .arg(s.topics.name,
                          s.topics.discoveryPrefix.isEmpty()
                              ? QString()
                              : QStringLiteral("discovery under %1/+/%2/, ")
                                    .arg(s.topics.discoveryPrefix, s.topics.name),
                          s.topics.availability()));
        }
        return ExitOk;
    }
    if (!mqttWanted.empty() && once)
        return fail("--mqtt publishes every tick until stopped; it does not go with --once",
                    ExitUsage);

    const QList<int> &addresses = options.addresses;
    const bool several = addresses.size() > 1;
    // Notes name the module only when there is more than one to tell apart.
    const auto moduleName = [several](int address) {
        return several ? QStringLiteral("module %1").arg(address) : QStringLiteral("the module");
    };

    ServiceSession session(lang);
    const int retries = options.retries;
    session.setRetryHandler([retries](int attempt, LinkError) { return attempt <= retries; });
    // Every listed module takes a broadcast write: none goes on this line.
    session.setLineModules(addresses);
    ModuleBus bus(session, addresses);
    bus.setInterval(choices.intervalMs);
    // An unplugged module is awaited on the port the monitor started on (the live page
    // entry of each re-synchronising tick reopens it), never on whichever other port
    // answers the probe first. Without --port and before any port opened, the first
    // probed port is looked for again before each such round.
    const bool opened = openSession(session, options, &error);
    const bool unpinned = !opened && options.port.isEmpty();
    if (!opened) {
        // A service keeps trying and tells the broker the module is away.
        if (mqttWanted.empty() && !choices.metrics)
            return fail(error);
        note(error + "; retrying");
    }
    if (unpinned)
        session.setPort(session.enumeratePorts().value(0));

    bool stopping = false;
    std::map<int, ModuleView> views;
    for (int address : addresses)
        views[address].events.setModuleAddress(address);
    QObject::connect(&bus, &ModuleBus::measurementsShown, [&views](int a, const LabelTexts &l) {
        for (const auto &[name, text] : l.items())
            views[a].labels.set(name, text);
    });
    QObject::connect(&bus, &ModuleBus::statusShown,
                     [&views](int a, const StatusView &v) { views[a].status = v; });
    QObject::connect(&bus, &ModuleBus::snapshotTaken, [&views](int a, const ReadingSnapshot &s) {
        views[a].snapshot = s;
        views[a].last = s;
    });
    QObject::connect(&bus, &ModuleBus::captionsShown,
                     [&views](int a, const LabelTexts &c) { views[a].captions = c; });

    // Every line is checked: readings nobody receives end the run (exit 1).
    cmdline::Print out;
    bool first = true;
    auto printLabels = [&](int address) {
        const ModuleView &view = views[address];
        if (!first)
            out << '\n';
        first = false;
        if (several)
            out << "address " << address << ":\n";
        for (const auto &[name, text] : view.labels.items())
            out << name << ": " << text << '\n';
        for (const QString &line : statusLines(*view.status))
            out << line << '\n';
        return out.flush();
    };
    bool singlePhaseNoted = false;
    // For people: a block per tick, headed by its time and, on a shared line, the module.
    auto printText = [&](int address) {
        const ModuleView &view = views[address];
        if (!view.snapshot)
            return true;
        ReadingTextLayout layout;
        layout.lang = lang;
        layout.acSystem = bus.acSystem(address);
        layout.lineToLine = choices.lineToLine;
        if (layout.lineToLine && layout.acSystem == 2 && !singlePhaseNoted) {
            singlePhaseNoted = true;
            note(moduleName(address) + " has a single-phase system: phase to neutral only");
        }
        layout.captions = view.captions;
        if (view.status) {
            for (size_t i = 0; i < layout.inputShown.size(); ++i)
                layout.inputShown[i] = view.status->inputClosed[i].has_value();
        }
        if (!first)
            out << '\n';
        first = false;
        QString head = view.snapshot->time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (several)
            head += QStringLiteral("  address %1").arg(address);
        out << head << '\n';
        for (const QString &line : readingTextBlock(*view.snapshot, layout))
            out << "  " << line << '\n';
        return out.flush();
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
        return out.flush();
    };
    auto printEvent = [&](const Event &e) {
        switch (choices.format) {
        case Format::Text:
        case Format::Labels:
            out << eventLine(e, lang) << '\n';
            break;
        case Format::Json:
            out << eventJson(e) << '\n';
            break;
        case Format::Csv:
            if (first)
                out << eventCsvHeader(true) << '\n';
            out << eventCsvRow(e);
            break;
        }
        first = false;
        return out.flush();
    };

    if (once) {
        // The page entry, as when the Remote supervision page is shown, then one tick of
        // each module that answered it.
        bus.enter();
        int failed = 0;
        for (int address : addresses) {
            const LinkFault &entry = bus.entryFault(address);
            QString why;
            if (entry.error != LinkError::None) {
                why = "no answer from " + moduleName(address) + ": " + linkFaultText(entry);
            } else {
                bus.tick(address);
                why = failedReads(bus, address);
                if (!why.isEmpty() && several)
                    why = moduleName(address) + ": " + why;
            }
            if (!why.isEmpty()) {
                fail(why);
                ++failed;
                continue;
            }
            const bool printed = choices.format == Format::Text     ? printText(address)
                                 : choices.format == Format::Labels ? printLabels(address)
                                 : views[address].snapshot ? printSnapshot(*views[address].snapshot)
                                                           : true;
            if (!printed)
                return ExitFailed; // said once, by the command line
        }
        return failed ? ExitFailed : ExitOk;
    }

    if (!mqttWanted.empty()) {
        for (size_t i = 0; i < mqttWanted.size(); ++i) {
            const int address = addresses[int(i)];
            ModuleView &view = views[address];
            // Several devices: each note says whose connection it is about.
            const QString who = several
                                    ? QStringLiteral("mqtt (%1): ").arg(mqttWanted[i].topics.name)
                                    : QStringLiteral("mqtt: ");
            view.publisher = std::make_unique<mqtt::Publisher>(mqttWanted[i]);
            QObject::connect(
                view.publisher.get(), &mqtt::Publisher::connected,
                [who](const QString &broker) { note(who + "connected to " + broker); });
            QObject::connect(view.publisher.get(), &mqtt::Publisher::connectionProblem,
                             [who](const QString &message) { note(who + message); });
            if (!view.publisher->start(&error))
                return fail(error);
            // What the broker and Home Assistant will see, so a clash of names shows at once.
            note(who + publishedAsText(mqttWanted[i], address, several));
            view.feed = std::make_unique<MqttFeed>(*view.publisher, address);
            // The tick a stop cut short is no news: the module did not go away.
            QObject::connect(&bus, &ModuleBus::snapshotTaken,
                             [&view, &stopping, address](int a, const ReadingSnapshot &s) {
                                 if (a == address && !stopping)
                                     view.feed->snapshot(s);
                             });
        }
    }

    // Each scrape reads what the last tick of every module left; it never waits on the line.
    std::unique_ptr<metrics::MetricsServer> metricsServer;
    if (choices.metrics) {
        metricsServer = std::make_unique<metrics::MetricsServer>([&] {
            std::vector<metrics::ModuleMetrics> modules;
            for (int address : addresses) {
                modules.push_back({address, choices.metricsName, views[address].last,
                                   session.linkCountersFor(uint8_t(address)),
                                   session.measuredRoundTripMs()});
            }
            return metrics::metricsText(modules);
        });
        if (!metricsServer->listen(*choices.metrics, &error))
            return fail(QStringLiteral("--metrics %1: %2").arg(options.value("metrics"), error));
        note("metrics: serving " + metricsServer->url() + " as name=\"" + choices.metricsName +
             "\"");
    }

    QEventLoop loop;
    bool outputLost = false;
    const auto endRun = [&] {
        stopping = true;
        bus.stop();
        loop.quit();
    };
    const StopSignal stop;
    QObject::connect(&stop, &StopSignal::received, [&] {
        endRun();
        // Ends a waiting exchange at once; the rest of the round fails fast on the closed
        // port, and no page entry reopens it.
        session.abortExchange();
        session.setActivity(Activity::Idle);
    });
    const QString period = choices.intervalMs == 1000
                               ? QStringLiteral("every second")
                               : QStringLiteral("every %1 s").arg(choices.intervalMs / 1000.0);
    for (int address : addresses) {
        ModuleView &view = views[address];
        QObject::connect(&bus, &ModuleBus::staleChanged, [&, address](int a, bool stale) {
            if (a != address || stopping)
                return;
            if (stale && view.feed)
                view.feed->linkLost(QDateTime::currentDateTime());
            if (stale) {
                // A re-synchronising tick says so before its reads: the page entry that
                // failed is what is known of this module.
                const QString failed = failedReads(bus, address);
                const LinkFault &entry = bus.entryFault(address);
                note("no answer from " + moduleName(address) + " (" +
                     (!failed.isEmpty()                ? failed
                      : entry.error != LinkError::None ? linkFaultText(entry)
                                                       : linkFaultText(session.lastFault())) +
                     "); retrying " + period);
            } else {
                note(moduleName(address) + " answers again");
            }
        });
        QObject::connect(
            &bus, &ModuleBus::tickFinished, [&, address](int a, bool polled, bool m, bool s) {
                if (a != address || stopping)
                    return;
                bool printed = true;
                if (choices.events) {
                    if (view.snapshot) {
                        const QDateTime time = view.snapshot->time;
                        for (const Event &e :
                             view.events.link(time, view.snapshot->answering()))
                            printed = printed && printEvent(e);
                        for (const Event &e : view.events.observe(*view.snapshot))
                            printed = printed && printEvent(e);
                    }
                } else if (choices.format == Format::Text || choices.format == Format::Labels) {
                    if (polled && m && s)
                        printed = choices.format == Format::Text ? printText(address)
                                                                 : printLabels(address);
                } else if (view.snapshot) {
                    printed = printSnapshot(*view.snapshot);
                }
                view.snapshot.reset();
                if (!printed) {
                    outputLost = true;
                    endRun();
                }
            });
    }
    QObject::connect(&bus, &ModuleBus::roundStretched, [&](int modules, qint64 ms) {
        const QString seconds = QString::number(ms / 1000.0, 'f', 1);
        note(QStringLiteral("the line carries %1 modules in %2 s: readings come every %2 s, not %3")
                 .arg(modules)
                 .arg(seconds, period));
    });
    int rounds = 0;
    QObject::connect(&bus, &ModuleBus::roundFinished, [&] {
        if (stopping)
            return;
        if (unpinned && !session.isPortOpen())
            session.setPort(session.enumeratePorts().value(0));
        if (choices.count && ++rounds >= choices.count)
            endRun();
    });
    // A counted run is a script's: its few readings go to the brokers once they took the
    // connection (a few seconds at most), rather than being lost while it is made.
    if (choices.count && !mqttWanted.empty()) {
        QEventLoop wait;
        // Each publisher connected, or said why it cannot yet.
        size_t waiting = 0;
        for (auto &[address, view] : views) {
            if (!view.publisher || view.publisher->isConnected())
                continue;
            ++waiting;
            auto answered = std::make_shared<bool>(false);
            const auto settle = [&wait, &waiting, answered] {
                if (!std::exchange(*answered, true) && --waiting == 0)
                    wait.quit();
            };
            QObject::connect(view.publisher.get(), &mqtt::Publisher::connected, &wait, settle);
            QObject::connect(view.publisher.get(), &mqtt::Publisher::connectionProblem, &wait,
                             settle);
        }
        QObject::connect(&stop, &StopSignal::received, &wait, &QEventLoop::quit);
        QTimer::singleShot(BrokerWaitMs, &wait, &QEventLoop::quit);
        if (waiting > 0 && !stopping)
            wait.exec();
    }
    // A round every --interval; the first readings come at once.
    bus.start();
    if (!stopping)
        loop.exec();
    // What the link did over the run, on standard error: standard output stays the readings.
    note(QStringLiteral("--- %1 ---")
             .arg(unpinned ? linkPortText({}, session.portMap(), lang) : session.portText()));
    note(linkCountersText(session.linkCounters(), lang));
    if (several) {
        for (int address : addresses)
            note(QStringLiteral("address %1: ").arg(address) +
                 linkCountersText(session.linkCountersFor(uint8_t(address)), lang));
    }
    mqtt::PublisherCounters c;
    bool published = false;
    QStringList unreached;
    for (auto &[address, view] : views) {
        if (!view.publisher)
            continue;
        // A broker away holds each stop for its wait: the whole stays near a second.
        view.publisher->stop(std::max(200, 1000 / int(views.size())));
        const mqtt::PublisherCounters one = view.publisher->counters();
        c.states += one.states;
        c.events += one.events;
        c.statesDropped += one.statesDropped;
        c.eventsDropped += one.eventsDropped;
        published = true;
        if (!view.publisher->everConnected())
            unreached << mqttWanted[size_t(addresses.indexOf(address))].topics.name;
    }
    if (published) {
        note(QStringLiteral("mqtt: %1 readings and %2 events published; %3 readings and %4 "
                            "events not published while the broker was away")
                 .arg(c.states)
                 .arg(c.events)
                 .arg(c.statesDropped)
                 .arg(c.eventsDropped));
    }
    if (outputLost)
        return ExitFailed; // said once, by the command line
    // Publishing was asked for and could never happen (a login refused, a CA that does not
    // match, no broker): a run that did not do its work.
    if (!unreached.isEmpty()) {
        const QString broker = views.begin()->second.publisher->broker();
        return fail(several ? QStringLiteral("mqtt: nothing was published for %1: the broker "
                                             "%2 never took the connection")
                                  .arg(unreached.join(QStringLiteral(", ")), broker)
                            : QStringLiteral("mqtt: nothing was published: the broker %1 "
                                             "never took the connection")
                                  .arg(broker));
    }
    return ExitOk;
}

RegisterCommand monitor{
    {"monitor",
     "monitor [--once] [--format text|labels|json|csv] [--line-to-line] [--interval SECONDS] "
     "[--count N] [--events] [--mqtt HOST[:PORT] [--mqtt-...]] [--metrics [HOST:]PORT "
     "[--metrics-name NAME]]",
     "print the live readings, once or every polling tick until Ctrl+C; publish them to MQTT "
     "or serve them to Prometheus",
     runMonitor,
     QList<QCommandLineOption>{
         QCommandLineOption("once", "print one set of readings and exit"),
         QCommandLineOption("format",
                            "text (a block of captioned readings per tick, for people), labels "
                            "(one \"NAME: text\" line per label of the window, for scripts), "
                            "json (one object per line) or csv (a header row, then one row per "
                            "tick)",
                            "FORMAT", "text"),
         QCommandLineOption("line-to-line",
                            "text: generator voltages phase to phase (L1-L2 ...) instead of phase "
                            "to neutral"),
         QCommandLineOption("interval", "seconds between ticks, at least 1 (default 1)", "SECONDS"),
         QCommandLineOption("count", "stop after N ticks (of every module listed)", "N"),
         QCommandLineOption("events",
                            "print alarms on and off, state and mode changes and link losses "
                            "as they happen instead of the readings")} +
         mqttOptions() +
         QList<QCommandLineOption>{
             QCommandLineOption(
                 "metrics",
                 "also serve the readings to Prometheus at http://HOST:PORT/metrics; "
                 "without HOST on 127.0.0.1 only (0.0.0.0 or [::] for every "
                 "network; port 0 takes a free one)",
                 "[HOST:]PORT"),
             QCommandLineOption("metrics-name",
                                "the label name=\"NAME\" of every module on the metrics page "
                                "(default: --mqtt-name, else from the port as for MQTT)",
                                "NAME")},
     "text shows what the Remote supervision page shows, with its captions: the\n"
     "generator voltages of the phases the module's AC system has (phase to neutral, or\n"
     "phase to phase with --line-to-line; a 3-phase 3-wire system has only phase to\n"
     "phase, a single-phase system only phase to neutral), frequency, engine, battery,\n"
     "run time, state and mode, each input and output with the function it is\n"
     "configured for, and the alarms in words; a block per tick headed by its time.\n"
     "labels prints the window's label names and texts (\"Bat_Label: 24.1\").\n"
     "json and csv carry every reading of the schema (trv572ctl schema, installed as\n"
     "/usr/share/trv572/trv572-readings.schema.json) under its key; a reading the tick\n"
     "could not read is null (json) or empty (csv), never an old value. Every line\n"
     "carries the module's address; every event names it.\n"
     "Several modules on one line: --address 1,2,5 (or 1-4) polls each in turn over the one\n"
     "connection, a tick of each every interval; text prints a block per module, its\n"
     "head naming the address; labels heads each block \"address N:\". A line that cannot carry "
     "them all in one interval polls them as fast as\n"
     "it can, and says so once. With --mqtt each module is a device of its own: NAME_aN\n"
     "(--mqtt-name boiler gives boiler_a1, boiler_a2, ...), topics under PREFIX_aN; each\n"
     "module's name, client id and topics are said on standard error at the start. A name\n"
     "with other characters than [A-Za-z0-9_-] is refused (exit 2), never rewritten.\n"
     "Without --mqtt-name the name is the host's, the port and the address (north_com5), so\n"
     "two hosts that both watch COM5 never share topics or a client id.\n"
     "--mqtt-forget removes a module that is gone or renamed: its discovery (Home Assistant\n"
     "deletes the entities) and its retained availability; give the options it ran with.\n"
     "Ctrl+C or SIGTERM ends the run (exit 0) without a link event: the broker gets\n"
     "\"offline\" once. The run fails (exit 1) when --mqtt was given and the broker never\n"
     "took the connection, or when standard output cannot be written. The counters at the\n"
     "end are the line's, then each address's.\n"
     "With --metrics, GET /metrics answers in the Prometheus text format: every number of\n"
     "the schema as a gauge with its unit in the name (trv572_battery_voltage_volts), every\n"
     "flag and alarm as a 0/1 gauge, module state and mode as trv572_module_state{state=...}\n"
     "and trv572_mode{mode=...}, the link (trv572_link_answering, _round_trip_seconds) and\n"
     "its counters (trv572_link_..._total), each with the labels address and name. A reading\n"
     "the last tick did not read is left out. The page has no password and no TLS: keep it\n"
     "on loopback or a trusted network. The address served is said on standard error.",
     AddressUse::List}};

} // namespace
} // namespace trv::cli
