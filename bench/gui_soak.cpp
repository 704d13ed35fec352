// Soak of the live pages: the main window polls a module (normally trv572-sim) with one
// live sub-page shown at a time, and the process's resident memory is sampled while it
// runs. Prints the growth of each sub-page per hour, from a least-squares line through
// the samples after a warm-up, next to the scatter of the samples about that line.
//   trv572-soak DEVICE [--minutes M] [--warmup S] [--pages mimic,state,engine,date]
//               [--lang en|zh]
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
#include <QEventLoop>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <vector>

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

struct SubPage {
    const char *key;
    const char *name;
    int mainPage; // SSTab1
    int inner;    // SSTab9 on Remote supervision, SSTab2 on Edit Config
};

constexpr SubPage SubPages[] = {
    {"mimic", "Remote supervision / Mimic display", 2, 0},
    {"state", "Remote supervision / State display", 2, 1},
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
               "mimic,state,engine,date] [--lang en|zh]\n";
        return 2;
    }
    const QString device = args.takeFirst();
    double minutes = 3;
    int warmupSeconds = 30;
    QStringList pages = {"mimic", "state", "engine", "date"};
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
    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg("live sub-page", -36)
               .arg("minutes", 7)
               .arg("RSS MB", 8)
               .arg("MB/h", 8)
               .arg("scatter MB", 10)
               .arg("samples", 7);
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
        runFor(int(minutes * 60000), sample, 2000);
        sample();
        const Fit fit = leastSquares(samples);
        const double perHour = fit.slopePerSecond * 3600;
        // Growth counts when the line rises over the run by more than the samples scatter
        // (3 standard deviations) and by more than 1 MB an hour.
        const double overRun = fit.slopePerSecond * samples.back().first;
        const bool flat = overRun <= 3 * fit.scatter || perHour <= 1.0;
        allFlat = allFlat && flat;
        out << QStringLiteral("%1 %2 %3 %4 %5 %6%7\n")
                   .arg(QLatin1String(page->name), -36)
                   .arg(minutes, 7, 'f', 1)
                   .arg(samples.back().second, 8, 'f', 1)
                   .arg(perHour, 8, 'f', 2)
                   .arg(fit.scatter, 10, 'f', 3)
                   .arg(samples.size(), 7)
                   .arg(flat ? "" : "  GROWS");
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
