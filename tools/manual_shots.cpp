// Screenshots of the manual, taken from the real windows: the main window runs against a
// virtual module in this process (sim://manual), is driven by the objectNames of its
// controls, and each page is saved with QWidget::grab(), once per language.
//   trv572-manual-shots OUTDIR [--lang en|zh]...
// Writes OUTDIR/<en|zh>/images/<name>.png and names every file it wrote on standard output.
#include "app/app_paths.h"
#include "app/app_values.h"
#include "deliver_dialog.h"
#include "frm_access.h"
#include "frm_main.h"
#include "frm_password.h"
#include "in_process_transport.h"
#include "link/port_map.h"
#include "link/serial_link.h"
#include "live_monitor.h"
#include "messages.h"
#include "page_config_manager.h"
#include "page_edit_config.h"
#include "page_remote_supervision.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

using namespace trv;

namespace {

// Lets the windows work for ms milliseconds (polling ticks, replies, repaints).
void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets the windows work until done() holds; false when timeoutMs passed first.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        pause(20);
    }
    return true;
}

template <typename T = QWidget> T *find(const QObject *parent, const char *name) {
    T *w = parent->findChild<T *>(QLatin1String(name));
    if (!w)
        std::fprintf(stderr, "trv572-manual-shots: no control %s\n", name);
    return w;
}

class Shots {
public:
    Shots(const QString &outDir, Language lang)
        : m_lang(lang),
          m_dir(QDir(outDir).filePath(lang == Language::Chinese ? QStringLiteral("zh/images")
                                                                : QStringLiteral("en/images"))) {}

    bool run();

private:
    bool save(QWidget *w, const QString &name) {
        QCoreApplication::processEvents();
        const QString file = QDir(m_dir).filePath(name + QStringLiteral(".png"));
        if (!w || !w->grab().save(file)) {
            std::fprintf(stderr, "trv572-manual-shots: cannot save %s\n", qPrintable(file));
            m_ok = false;
            return false;
        }
        std::printf("%s\n", qPrintable(file));
        return true;
    }
    void shootLogin();
    void shootMain();

    Language m_lang;
    QString m_dir;
    bool m_ok = true;
    QTemporaryDir m_home;
};

bool Shots::run() {
    if (!QDir().mkpath(m_dir) || !m_home.isValid()) {
        std::fprintf(stderr, "trv572-manual-shots: cannot create %s\n", qPrintable(m_dir));
        return false;
    }
    shootLogin();
    shootMain();
    return m_ok;
}

app::AppPaths homeOf(const QTemporaryDir &home) {
    return app::AppPaths(home.path(), home.filePath(QStringLiteral("user")));
}

void Shots::shootLogin() {
    app::AppValues values;
    gui::FrmAccess login(values, homeOf(m_home));
    login.show();
    if (auto *option = find<QRadioButton>(
            &login, m_lang == Language::Chinese ? "Language_Option_1" : "Language_Option_0"))
        option->click();
    pause(100);
    save(&login, QStringLiteral("login"));
    gui::FrmPassword password(m_lang);
    password.show();
    pause(100);
    save(&password, QStringLiteral("password-dialog"));
}

void Shots::shootMain() {
    sim::registerSimScheme();
    // The generator steps five times a second: the set runs up within the few seconds the
    // live pages are shown.
    sim::InProcessLine line(QStringLiteral("manual"), {.stepMs = 200});
    app::AppValues values;
    values.AccessLevel = 5; // every page, Adjust too
    values.UserLanguage =
        m_lang == Language::Chinese ? QStringLiteral("Chinese") : QStringLiteral("English");
    gui::FrmMain main(values, homeOf(m_home));
    PortMap ports;
    ports.applyText(QStringLiteral("COM1=") + line.device());
    main.session().link().setPortMap(ports);
    main.Form_Load();
    main.show();
    pause(200);

    // Message boxes answer at once; a failure with details is shown for real once, for
    // the troubleshooting page.
    bool shootFailure = false;
    gui::setMessageHandler([&](QWidget *parent, const gui::Message &m) {
        if (!shootFailure || m.details.isEmpty())
            return QMessageBox::Ok;
        shootFailure = false;
        // The box the window shows, sized as it sizes it.
        const std::unique_ptr<QMessageBox> box = gui::messageBox(parent, m);
        box->show();
        for (QAbstractButton *b : box->buttons()) {
            if (box->buttonRole(b) == QMessageBox::ActionRole)
                b->click(); // "Show Details..."
        }
        pause(100);
        save(box.get(), QStringLiteral("failure-details"));
        return QMessageBox::Cancel;
    });

    QTabWidget *pages = main.SSTab1;
    gui::ConfigManagerPage *manager = main.configManager;

    // Connect: the Setup page with the port open.
    pages->setCurrentIndex(3);
    pause(300);
    save(&main, QStringLiteral("connect"));

    // Read.
    pages->setCurrentIndex(0);
    manager->Read_Command->click();
    pause(100);
    save(&main, QStringLiteral("read"));

    // Edit: the timers and the inputs and outputs.
    pages->setCurrentIndex(1);
    gui::EditConfigPage *edit = main.editConfig;
    edit->SSTab2->setCurrentIndex(3);
    pause(100);
    save(&main, QStringLiteral("edit-timers"));
    edit->SSTab2->setCurrentIndex(2);
    edit->SSTab3->setCurrentIndex(1);
    pause(100);
    save(&main, QStringLiteral("edit-inputs"));
    edit->SSTab2->setCurrentIndex(0);

    // Write and verify: the progress window during the write, the verdict after it.
    pages->setCurrentIndex(0);
    if (auto *verify = manager->Verify_Check)
        verify->setChecked(true);
    QTimer watch;
    watch.setInterval(2);
    bool progressShot = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<gui::DeliverDialog *>(w);
            if (!progressShot && d && d->isVisible() && d->progress() >= 30) {
                progressShot = true;
                save(d, QStringLiteral("write-progress"));
            }
        }
    });
    watch.start();
    manager->Write_Command->click();
    watch.stop();
    waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<gui::Reminder *>(w) && w->isVisible())
                return false;
        return true;
    });
    if (!progressShot)
        std::fprintf(stderr, "trv572-manual-shots: the write's progress window never showed\n");
    save(&main, QStringLiteral("write"));

    // Compare: the module changed behind the tool's back (parameter 3, read at register 55).
    line.control(QStringLiteral("set 55 12"));
    manager->Compare_Command->click();
    QWidget *compare = nullptr;
    waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FrmCompare") && w->isVisible())
                compare = w;
        return compare != nullptr;
    });
    if (compare) {
        find<QComboBox>(compare, "CompareA_Combo")->setCurrentIndex(0); // the module
        find<QComboBox>(compare, "CompareB_Combo")->setCurrentIndex(1); // the editing pages
        find<QPushButton>(compare, "CompareRun_Command")->click();
        pause(200);
        save(compare, QStringLiteral("compare"));
        compare->close();
    }

    // Monitor and record: the state of the set at rest, with a warning; then the set started by hand while
    // recording, its run-up on the trend, the mimic at rated speed, and the events.
    pages->setCurrentIndex(2);
    gui::RemoteSupervisionPage *live = main.remoteSupervision;
    live->SSTab9->setCurrentIndex(gui::RemoteSupervisionPage::StatePage);
    line.control(QStringLiteral("alarm fuel-low 1")); // the alarm list shows a warning
    pause(2000);
    save(&main, QStringLiteral("monitor-state"));
    line.control(QStringLiteral("alarm fuel-low 0"));
    QTemporaryDir records;
    main.liveMonitor->setPathChooser(
        [&](const QString &, const QString &name) { return records.filePath(name); });
    live->Record_Command->click();
    line.control(QStringLiteral("manual"));
    line.control(QStringLiteral("start"));
    live->SSTab9->setCurrentIndex(gui::RemoteSupervisionPage::TrendPage);
    pause(7000);
    save(&main, QStringLiteral("record"));
    live->SSTab9->setCurrentIndex(gui::RemoteSupervisionPage::MimicPage);
    pause(1200);
    save(&main, QStringLiteral("monitor"));
    line.control(QStringLiteral("alarm fuel-low 1"));
    pause(1500);
    line.control(QStringLiteral("alarm fuel-low 0"));
    pause(1500);
    live->SSTab9->setCurrentIndex(gui::RemoteSupervisionPage::EventsPage);
    pause(300);
    save(&main, QStringLiteral("record-events"));
    live->Record_Command->click();

    // Calibrate.
    pages->setCurrentIndex(4);
    pause(1500);
    save(&main, QStringLiteral("calibrate"));

    // Troubleshooting: the module falls silent on the live page, then a read fails.
    pages->setCurrentIndex(2);
    live->SSTab9->setCurrentIndex(gui::RemoteSupervisionPage::MimicPage);
    pause(1500);
    line.control(QStringLiteral("fault silence"));
    waitFor([&] { return main.session().linkStatus().condition == LinkCondition::Silent; });
    pause(1500);
    save(&main, QStringLiteral("troubleshooting"));
    pages->setCurrentIndex(0);
    shootFailure = true;
    manager->Read_Command->click();

    gui::setMessageHandler({});
    main.session().end();
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    QList<Language> languages;
    for (qsizetype i = args.indexOf(QStringLiteral("--lang")); i >= 0;
         i = args.indexOf(QStringLiteral("--lang"))) {
        const QString value = args.value(i + 1);
        if (value != QLatin1String("en") && value != QLatin1String("zh")) {
            std::fprintf(stderr, "trv572-manual-shots: --lang takes en or zh\n");
            return 2;
        }
        languages << (value == QLatin1String("zh") ? Language::Chinese : Language::English);
        args.remove(i, 2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: trv572-manual-shots OUTDIR [--lang en|zh]...\n");
        return 2;
    }
    if (languages.isEmpty())
        languages = {Language::English, Language::Chinese};
    for (Language lang : languages) {
        Shots shots(args.first(), lang);
        if (!shots.run())
            return 1;
    }
    return 0;
}
