// Soak of the live pages: the main window polls a module (normally trv572-sim) with one
// live sub-page shown at a time, and the process's resident memory and CPU time are
// sampled while it runs. Prints the growth of each sub-page per hour, from a least-squares
// line through the samples (taken in the window's own polling ticks) after a warm-up, next
// to the scatter of the samples about that line, and the window's CPU use over the run in
// percent of one core. With --beside, a
// `trv572ctl monitor` polls a second module at the window's interval all the while, and
// its CPU over the same minutes stands beside the window's, each sub-page passing when
// the window takes at most --cpu-limit percent (default 0.5).
//   trv572-soak DEVICE [--minutes M] [--warmup S]
//               [--pages mimic,state,trend,events,engine,date] [--lang en|zh]
//               [--beside DEVICE2 [--ctl PATH]] [--cpu-limit PERCENT] [--paints N]
#include "app/app_paths.h"
#include "app/app_values.h"
#include "frm_main.h"
#include "link/port_map.h"
#include "link/serial_link.h"
#include "messages.h"
#include "page_edit_config.h"
#include "page_remote_supervision.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPaintEvent>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace trv;

namespace {

// Resident set size in bytes, from /proc/self/statm (its second field, in pages).
double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// CPU time of a process (every thread), in seconds: the run times the scheduler keeps in
// nanoseconds, not the 10 ms ticks of /proc/PID/stat, as a minute of a quiet monitor is
// a few ticks only. pid 0 is this process. Negative when the process is gone.
double cpuSeconds(qint64 pid = 0)
{
    const QString base =
        pid ? QStringLiteral("/proc/%1/task").arg(pid) : QStringLiteral("/proc/self/task");
    const QStringList tasks = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (tasks.isEmpty())
        return -1;
    double ns = 0;
    for (const QString &task : tasks) {
        QFile stat(base + '/' + task + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            ns += stat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e9;
}

// Whether a process is there and has not ended (a detached child that ended may stay a
// zombie until its new parent reaps it).
bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.size() > close + 2 && text[close + 2] != 'Z';
}

// The load average over the last minute, as the kernel says it.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().split(' ').value(0))
                                          : QStringLiteral("?");
}

// Counts the paint events of every widget and the area they cover, to tell which widget
// repaints what on each tick, and the layout requests each widget takes ("layout ...": a
// text change that lays out its box again, up to the window).
class PaintCounter : public QObject {
public:
    struct Tally {
        int events = 0;
        qint64 pixels = 0;
    };
    std::map<QString, Tally> tallies;

protected:
    bool eventFilter(QObject *object, QEvent *event) override {
        if (qEnvironmentVariableIsSet("TRV572_SOAK_MOVES") && object->isWidgetType() &&
            (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
            Tally &t = tallies[QStringLiteral("geometry %1 %2").arg(
                QLatin1String(object->metaObject()->className()), object->objectName())];
            ++t.events;
            t.pixels += 1000000;
        }
        if (event->type() == QEvent::LayoutRequest && object->isWidgetType()) {
            ++tallies[QStringLiteral("layout %1 %2").arg(
                          QLatin1String(object->metaObject()->className()), object->objectName())]
                  .events;
        }
        if (event->type() == QEvent::Paint && object->isWidgetType()) {
            const QString name = QStringLiteral("%1 %2").arg(
                QLatin1String(object->metaObject()->className()), object->objectName());
            Tally &t = tallies[name];
            ++t.events;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                t.pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
};

struct SubPage {
    const char *key;
    const char *name;
    int mainPage; // SSTab1
    int inner;    // SSTab9 on Remote supervision, SSTab2 on Edit Config
};

constexpr SubPage SubPages[] = {
    {"mimic", "Remote supervision / Mimic display", 2, 0},
    {"state", "Remote supervision / State display", 2, 1},
    {"trend", "Remote supervision / Trend", 2, gui::RemoteSupervisionPage::TrendPage},
    {"events", "Remote supervision / Events", 2, gui::RemoteSupervisionPage::EventsPage},
    {"engine", "Edit Config / Engine Run", 1, gui::EditConfigPage::EngineRunPage},
    {"date", "Edit Config / Date", 1, gui::EditConfigPage::DatePage},
};

void show(gui::FrmMain &main, const SubPage &page)
{
    if (page.mainPage == 2)
        main.remoteSupervision->SSTab9->setCurrentIndex(page.inner);
    else
        main.editConfig->SSTab2->setCurrentIndex(page.inner);
    main.SSTab1->setCurrentIndex(page.mainPage);
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    end.start(ms);
    loop.exec();
}

struct Fit {
    double slopePerSecond = 0;
    double scatter = 0; // standard deviation of the samples about the line
};

Fit leastSquares(const std::vector<std::pair<double, double>> &points)
{
    const double n = double(points.size());
    if (n < 3)
        return {};
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto &[x, y] : points) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / n;
    double residual = 0;
    for (const auto &[x, y] : points)
        residual += std::pow(y - (intercept + slope * x), 2);
    return {slope, std::sqrt(residual / (n - 2))};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    const char usage[] = "usage: trv572-soak DEVICE [--minutes M] [--warmup S] [--pages "
                         "mimic,state,trend,events,engine,date] [--lang en|zh] [--beside DEVICE2 "
                         "[--ctl PATH]] [--cpu-limit PERCENT] [--paints N]\n";
    if (args.isEmpty() || args.first().startsWith("-")) {
        err << usage;
        return 2;
    }
    const QString device = args.takeFirst();
    double minutes = 3;
    int warmupSeconds = 30;
    int paints = 0;
    double cpuLimit = 0.5;
    QString beside;
    QString ctl = QDir(QCoreApplication::applicationDirPath()).filePath("trv572ctl");
    QStringList pages = {"mimic", "state", "trend", "events", "engine", "date"};
    QString language = QStringLiteral("English");
    while (args.size() >= 2) {
        const QString option = args.takeFirst(), value = args.takeFirst();
        bool ok = true;
        if (option == "--minutes")
            minutes = value.toDouble(&ok), ok = ok && minutes > 0;
        else if (option == "--warmup")
            warmupSeconds = value.toInt(&ok), ok = ok && warmupSeconds >= 0;
        else if (option == "--pages")
            pages = value.split(',');
        else if (option == "--paints")
            paints = value.toInt(&ok), ok = ok && paints >= 0;
        else if (option == "--lang")
            language = value == "zh" ? "Chinese" : "English", ok = value == "zh" || value == "en";
        else if (option == "--beside")
            beside = value;
        else if (option == "--ctl")
            ctl = value;
        else if (option == "--cpu-limit")
            cpuLimit = value.toDouble(&ok), ok = ok && cpuLimit > 0;
        else
            ok = false;
        if (!ok) {
            err << "trv572-soak: bad option " << option << ' ' << value << '\n' << usage;
            return 2;
        }
    }
    if (!args.isEmpty()) {
        err << "trv572-soak: " << args.first() << " needs a value\n";
        return 2;
    }

    // A message box would stop the run; it is noted and answered at once.
    gui::setMessageHandler([&err](QWidget *, const gui::Message &m) {
        err << "message: " << m.text << '\n';
        return QMessageBox::Ok;
    });
    QTemporaryDir home;
    app::AppValues values;
    values.AccessLevel = 5;
    values.UserLanguage = language;
    gui::FrmMain main(values, app::AppPaths(home.path(), home.filePath("user")));
    PortMap ports;
    ports.applyText("COM1=" + device);
    main.session().link().setPortMap(ports);
    main.Form_Load();
    main.show();

    // The bare monitor beside the window: the same polling, its text going nowhere. It runs
    // detached, so that watching it adds nothing to the window's own event loop.
    qint64 monitorPid = 0;
    const int intervalMs = main.session().timerIntervals().sampleMs;
    if (!beside.isEmpty()) {
        QProcess monitor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TRV572_PORTS", QString());
        monitor.setProcessEnvironment(env);
        monitor.setStandardOutputFile(QProcess::nullDevice());
        monitor.setProgram(ctl);
        monitor.setArguments({"--port", beside, "monitor", "--interval",
                              QString::number(intervalMs / 1000.0)});
        if (!monitor.startDetached(&monitorPid)) {
            err << "trv572-soak: " << ctl << " does not start: " << monitor.errorString() << '\n';
            return 2;
        }
    }
    const auto monitorCpu = [&]() -> double {
        return monitorPid && processRuns(monitorPid) ? cpuSeconds(monitorPid) : -1;
    };

    QTextStream out(stdout);
    out << QStringLiteral("platform %1, polling every %2 s, load average %3 at the start\n")
               .arg(QGuiApplication::platformName())
               .arg(intervalMs / 1000.0)
               .arg(loadAverage());
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
               .arg("live sub-page", -36)
               .arg("minutes", 7)
               .arg("RSS MB", 8)
               .arg("MB/h", 8)
               .arg("scatter MB", 10)
               .arg("samples", 7)
               .arg("CPU %", 6);
    if (!beside.isEmpty())
        out << QStringLiteral(" %1 %2  CPU <= %3 %").arg("ctl %", 6).arg("ratio", 5).arg(cpuLimit);
    out << '\n';
    out.flush();
    bool allFlat = true;
    bool allLean = true;
    for (const QString &key : pages) {
        const SubPage *page = nullptr;
        for (const SubPage &p : SubPages)
            if (key == QLatin1String(p.key))
                page = &p;
        if (!page) {
            err << "trv572-soak: no live sub-page " << key << '\n';
            return 2;
        }
        show(main, *page);
        runFor(warmupSeconds * 1000);

        std::vector<std::pair<double, double>> samples;
        QElapsedTimer clock;
        clock.start();
        const auto sample = [&] {
            samples.emplace_back(clock.elapsed() / 1000.0, residentBytes() / 1e6);
        };
        sample();
        const double cpuStart = cpuSeconds();
        const double monitorStart = monitorCpu();
        PaintCounter counter;
        if (paints > 0)
            app.installEventFilter(&counter);
        // Memory is sampled in the window's own ticks, every other tick: a timer of the
        // soak's own would wake the window's event loop for nothing but the soak.
        qint64 lastSampleMs = 0;
        const QMetaObject::Connection sampling =
            QObject::connect(&main.session(), &ServiceSession::snapshotTaken, [&] {
                if (clock.elapsed() - lastSampleMs >= 1500) {
                    lastSampleMs = clock.elapsed();
                    sample();
                }
            });
        runFor(int(minutes * 60000));
        QObject::disconnect(sampling);
        app.removeEventFilter(&counter);
        const double seconds = clock.elapsed() / 1000.0;
        const double cpuPercent = 100 * (cpuSeconds() - cpuStart) / seconds;
        const double monitorEnd = monitorCpu();
        sample();
        const Fit fit = leastSquares(samples);
        const double perHour = fit.slopePerSecond * 3600;
        // Growth counts when the line rises over the run by more than the samples scatter
        // (3 standard deviations) and by more than 1 MB an hour.
        const double overRun = fit.slopePerSecond * samples.back().first;
        const bool flat = overRun <= 3 * fit.scatter || perHour <= 1.0;
        allFlat = allFlat && flat;
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(QLatin1String(page->name), -36)
                   .arg(minutes, 7, 'f', 1)
                   .arg(samples.back().second, 8, 'f', 1)
                   .arg(perHour, 8, 'f', 2)
                   .arg(fit.scatter, 10, 'f', 3)
                   .arg(samples.size(), 7)
                   .arg(cpuPercent, 6, 'f', 2);
        if (!beside.isEmpty()) {
            const bool lean = cpuPercent <= cpuLimit;
            allLean = allLean && lean;
            if (monitorStart < 0 || monitorEnd < 0) {
                out << QStringLiteral(" %1 %2  %3").arg("-", 6).arg("-", 5).arg(lean ? "pass" : "FAIL");
            } else {
                const double monitorPercent = 100 * (monitorEnd - monitorStart) / seconds;
                out << QStringLiteral(" %1 %2  %3")
                           .arg(monitorPercent, 6, 'f', 2)
                           .arg(monitorPercent > 0 ? cpuPercent / monitorPercent : 0.0, 5, 'f', 1)
                           .arg(lean ? "pass" : "FAIL");
            }
        }
        out << (flat ? "" : "  GROWS") << '\n';
        std::vector<std::pair<qint64, QString>> painters;
        for (const auto &[name, t] : counter.tallies) {
            if (name.startsWith(QLatin1String("layout ")))
                painters.emplace_back(t.events * 1000,
                                      QStringLiteral("  %1 layouts/min  %2")
                                          .arg(t.events / minutes, 7, 'f', 0)
                                          .arg(name.mid(7)));
            else
                painters.emplace_back(t.pixels, QStringLiteral("  %1 paints/min %2 kpixel/min  %3")
                                                    .arg(t.events / minutes, 7, 'f', 0)
                                                    .arg(t.pixels / minutes / 1000, 8, 'f', 0)
                                                    .arg(name));
        }
        std::sort(painters.rbegin(), painters.rend());
        for (int i = 0; i < paints && i < int(painters.size()); ++i)
            out << painters[i].second << '\n';
        out.flush();
    }
    const auto &c = main.session().link().counters();
    out << QStringLiteral("%1 sent, %2 answered, %3 timed out, %4 rejected; load average %5 at "
                          "the end\n")
               .arg(c.sent)
               .arg(c.accepted)
               .arg(c.timeouts)
               .arg(c.rejected)
               .arg(loadAverage());
    if (!beside.isEmpty()) {
        const bool wasRunning = processRuns(monitorPid);
        // Not our child (detached): its end is waited for through a descriptor of it.
        const int ended = int(::syscall(SYS_pidfd_open, pid_t(monitorPid), 0));
        ::kill(pid_t(monitorPid), SIGTERM); // it ends between two exchanges
        if (ended >= 0) {
            pollfd p{ended, POLLIN, 0};
            ::poll(&p, 1, 5000);
            ::close(ended);
        }
        if (processRuns(monitorPid))
            ::kill(pid_t(monitorPid), SIGKILL);
        if (!wasRunning)
            err << "trv572-soak: the monitor beside ended early\n";
    }
    return allFlat && allLean ? 0 : 1;
}
