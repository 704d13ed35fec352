// Soak of the live pages: the main window polls a module (normally trv572-sim) with one
// live sub-page shown at a time, and the process's resident memory and CPU time are
// sampled while it runs. Prints the growth of each sub-page per hour, from a least-squares
// line through the samples after a warm-up, next to the scatter of the samples about that
// line, and the window's CPU use over the run in percent of one core.
//   trv572-soak DEVICE [--minutes M] [--warmup S]
//               [--pages mimic,state,trend,events,engine,date] [--lang en|zh]
#include "app/app_paths.h"
#include "app/app_values.h"
#include "frm_main.h"
#include "link/port_map.h"
#include "link/serial_link.h"
#include "messages.h"
#include "page_edit_config.h"
#include "page_remote_supervision.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QEventLoop>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <sys/resource.h>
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

// CPU time of the whole process (every thread), user and system, in seconds.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Counts the paint events of every widget and the area they cover, to tell which widget
// repaints what on each tick.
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

void runFor(int ms, const std::function<void()> &each = {}, int everyMs = 0)
{
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer sample;
    if (each) {
        QObject::connect(&sample, &QTimer::timeout, each);
        sample.start(everyMs);
    }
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
    if (args.isEmpty() || args.first().startsWith("-")) {
        err << "usage: trv572-soak DEVICE [--minutes M] [--warmup S] [--pages "
               "mimic,state,trend,events,engine,date] [--lang en|zh] [--paints N]\n";
        return 2;
    }
    const QString device = args.takeFirst();
    double minutes = 3;
    int warmupSeconds = 30;
    int paints = 0;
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
        else
            ok = false;
        if (!ok) {
            err << "trv572-soak: bad option " << option << ' ' << value << '\n';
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

    QTextStream out(stdout);
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
               .arg("live sub-page", -36)
               .arg("minutes", 7)
               .arg("RSS MB", 8)
               .arg("MB/h", 8)
               .arg("scatter MB", 10)
               .arg("samples", 7)
               .arg("CPU %", 6);
    out.flush();
    bool allFlat = true;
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
        PaintCounter counter;
        if (paints > 0)
            app.installEventFilter(&counter);
        runFor(int(minutes * 60000), sample, 2000);
        app.removeEventFilter(&counter);
        const double cpuPercent = 100 * (cpuSeconds() - cpuStart) / (clock.elapsed() / 1000.0);
        sample();
        const Fit fit = leastSquares(samples);
        const double perHour = fit.slopePerSecond * 3600;
        // Growth counts when the line rises over the run by more than the samples scatter
        // (3 standard deviations) and by more than 1 MB an hour.
        const double overRun = fit.slopePerSecond * samples.back().first;
        const bool flat = overRun <= 3 * fit.scatter || perHour <= 1.0;
        allFlat = allFlat && flat;
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7%8\n")
                   .arg(QLatin1String(page->name), -36)
                   .arg(minutes, 7, 'f', 1)
                   .arg(samples.back().second, 8, 'f', 1)
                   .arg(perHour, 8, 'f', 2)
                   .arg(fit.scatter, 10, 'f', 3)
                   .arg(samples.size(), 7)
                   .arg(cpuPercent, 6, 'f', 2)
                   .arg(flat ? "" : "  GROWS");
        std::vector<std::pair<qint64, QString>> painters;
        for (const auto &[name, t] : counter.tallies)
            painters.emplace_back(t.pixels, QStringLiteral("  %1 paints/min %2 kpixel/min  %3")
                                                .arg(t.events / minutes, 7, 'f', 0)
                                                .arg(t.pixels / minutes / 1000, 8, 'f', 0)
                                                .arg(name));
        std::sort(painters.rbegin(), painters.rend());
        for (int i = 0; i < paints && i < int(painters.size()); ++i)
            out << painters[i].second << '\n';
        out.flush();
    }
    const auto &c = main.session().link().counters();
    out << QStringLiteral("%1 sent, %2 answered, %3 timed out, %4 rejected\n")
               .arg(c.sent)
               .arg(c.accepted)
               .arg(c.timeouts)
               .arg(c.rejected);
    return allFlat ? 0 : 1;
}
