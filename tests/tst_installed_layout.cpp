// Where an installed program finds masters.conf and keeps pw.dat; the files "cmake --install"
// puts into a staging directory (DESTDIR), and the installed programs run from there.
#include "app/app_paths.h"
#include "app/master_passwords.h"
#include "app/program_version.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using trv::app::AppPaths;

namespace {

bool makeDir(const QString &path) {
    return QDir().mkpath(path);
}

// Runs a program with HOME and XDG_DATA_HOME inside root; its standard output.
QString runIn(const QString &root, const QString &program, const QStringList &args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TRV572_HOME"));
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/home/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/home/config"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestInstalledLayout : public QObject {
    Q_OBJECT
private slots:
    void layouts_data() {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QString>("configDir"); // created when not empty
        QTest::addColumn<QString>("masters");   // expected, relative to the root
        QTest::addColumn<bool>("passwordsPerUser");
        QTest::newRow("/usr/bin with /etc/trv572") << "usr/bin"
                                                   << "etc/trv572"
                                                   << "etc/trv572/masters.conf" << true;
        QTest::newRow("/usr/local/bin with /usr/local/etc/trv572")
            << "usr/local/bin"
            << "usr/local/etc/trv572"
            << "usr/local/etc/trv572/masters.conf" << true;
        QTest::newRow("/opt/trv572/bin with its etc")
            << "opt/trv572/bin"
            << "opt/trv572/etc/trv572"
            << "opt/trv572/etc/trv572/masters.conf" << true;
        QTest::newRow("/usr/bin without /etc/trv572: not installed")
            << "usr/bin"
            << ""
            << "usr/bin/masters.conf" << false;
        QTest::newRow("a build tree's bin") << "build/bin"
                                            << ""
                                            << "build/bin/masters.conf" << false;
        QTest::newRow("a prefix ending in usr with its own etc")
            << "srv/usr/bin"
            << "srv/usr/etc/trv572"
            << "srv/usr/etc/trv572/masters.conf" << true;
        QTest::newRow("/usr/local/bin does not take /etc") << "usr/local/bin"
                                                           << "etc/trv572"
                                                           << "usr/local/bin/masters.conf" << false;
        QTest::newRow("a folder not named bin ignores etc beside it")
            << "tool"
            << "etc/trv572"
            << "tool/masters.conf" << false;
    }
    void layouts() {
        QFETCH(QString, programDir);
        QFETCH(QString, configDir);
        QFETCH(QString, masters);
        QFETCH(bool, passwordsPerUser);
        QTemporaryDir root;
        QVERIFY(makeDir(root.filePath(programDir)));
        if (!configDir.isEmpty())
            QVERIFY(makeDir(root.filePath(configDir)));
        // The program directory is writable here (and for root everywhere): an installed
        // program still keeps pw.dat per user.
        const QString program = root.filePath(programDir);
        const AppPaths paths(program, root.filePath("user"), AppPaths::mastersDirFor(program));
        QCOMPARE(paths.mastersFile(), root.filePath(masters));
        QCOMPARE(paths.passwordFile(), passwordsPerUser ? root.filePath("user/pw.dat")
                                                        : root.filePath(programDir + "/pw.dat"));
    }

    void installedWithDestdir() {
        QTemporaryDir root;
        const QString dest = root.filePath("dest");
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DESTDIR"), dest);
        install.setProcessEnvironment(env);
        install.start(TRV572_CMAKE, {"--install", TRV572_BUILD_DIR, "--prefix", "/usr"});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

        for (const char *file :
             {"usr/bin/trv572", "usr/bin/trv572ctl", "usr/bin/trv572-sim",
              "usr/libexec/trv572/trv572-report-pdf", "usr/share/applications/trv572.desktop",
              "usr/share/icons/hicolor/scalable/apps/trv572.svg",
              "usr/share/icons/hicolor/16x16/apps/trv572.png",
              "usr/share/icons/hicolor/256x256/apps/trv572.png", "usr/share/man/man1/trv572.1.gz",
              "usr/share/man/man1/trv572ctl.1.gz", "usr/share/man/man1/trv572-sim.1.gz",
              "usr/share/doc/trv572/copyright", "usr/share/doc/trv572/changelog.gz",
              "usr/share/doc/trv572/manual/index.html", "usr/share/doc/trv572/manual/style.css",
              "usr/share/doc/trv572/manual/en/index.html",
              "usr/share/doc/trv572/manual/zh/troubleshooting.html",
              "usr/share/doc/trv572/manual/en/images/monitor.png",
              "usr/share/doc/trv572/manual/zh/images/monitor.png", "etc/trv572/masters.conf",
              "etc/trv572/ports.conf"})
            QVERIFY2(QFile::exists(dest + '/' + file), file);
        QCOMPARE(QDir(dest + "/usr/share/metainfo").entryList({"*.metainfo.xml"}).size(), 1);

        // The installed masters.conf holds the default hashes.
        QFile masters(dest + "/etc/trv572/masters.conf");
        QVERIFY(masters.open(QIODevice::ReadOnly));
        QStringList missing;
        const auto secrets = trv::app::parseMastersText(masters.readAll(), &missing);
        QVERIFY(missing.isEmpty());
        QCOMPARE(secrets.level4, trv::app::defaultMasterSecrets().level4);
        QCOMPARE(secrets.level5, trv::app::defaultMasterSecrets().level5);

        // The installed tool reads masters.conf from the installed configuration and keeps
        // pw.dat in the user's data directory.
        const QString ctl = dest + "/usr/bin/trv572ctl";
        QCOMPARE(runIn(root.path(), ctl, {"--version"}),
                 QStringLiteral("trv572ctl " TRV572_VERSION "\n"));
        const QString installed = runIn(root.path(), ctl, {"paths"});
        QVERIFY2(installed.contains("\nmasters.conf\t" + dest + "/etc/trv572/masters.conf\n"),
                 qPrintable(installed));
        QVERIFY2(installed.contains("\npw.dat\t" + root.path() + "/home/data/trv572/pw.dat\n"),
                 qPrintable(installed));

        // The system's port table is the installed conffile, a commented template that keeps
        // the default table; a ports.conf in /usr/bin is not read.
        QFile ports(dest + "/etc/trv572/ports.conf");
        QVERIFY(ports.open(QIODevice::ReadOnly));
        for (const QByteArray &line : ports.readAll().split('\n'))
            QVERIFY2(line.trimmed().isEmpty() || line.startsWith('#'), line.constData());
        ports.close();
        QVERIFY(installed.contains("\nports.conf\t" + dest + "/etc/trv572/ports.conf\n"));
        const auto writeFile = [](const QString &path, const QByteArray &text) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   f.write(text) == text.size();
        };
        QVERIFY(writeFile(dest + "/usr/bin/ports.conf", "COM3=/dev/trv572-beside-program\n"));
        QVERIFY(writeFile(dest + "/etc/trv572/ports.conf", "COM3=/dev/trv572-system\n"));
        const QString opened = runIn(root.path(), ctl, {"--port", "COM3", "version"});
        QVERIFY2(opened.contains("/dev/trv572-system does not exist"), qPrintable(opened));

        // The installed tool prints a PDF through the installed printer program, and loads
        // no graphical library itself.
        const QString pdf = root.filePath("report.pdf");
        QCOMPARE(runIn(root.path(), ctl, {"report", "-o", pdf, "defaults"}), QString());
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.read(4) == "%PDF");
        const QString libraries = runIn(root.path(), "ldd", {ctl});
        QVERIFY2(libraries.contains("libQt6Core") && !libraries.contains("libQt6Gui"),
                 qPrintable(libraries));

        // A copy of the program outside an installation keeps both beside itself.
        const QString portable = root.filePath("portable");
        QVERIFY(makeDir(portable));
        QVERIFY(QFile::copy(ctl, portable + "/trv572ctl"));
        const QString beside = runIn(root.path(), portable + "/trv572ctl", {"paths"});
        QVERIFY2(beside.contains("\nmasters.conf\t" + portable + "/masters.conf\n"),
                 qPrintable(beside));
        QVERIFY2(beside.contains("\npw.dat\t" + portable + "/pw.dat\n"), qPrintable(beside));
    }

    // The monitor's unit runs the trv572ctl of its own installation, wherever that is, and
    // systemd takes it and rates its sandbox OK or better (exposure below 5.0).
    void monitorUnitFollowsThePrefix_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("unitDir");
        QTest::newRow("/usr") << "/usr"
                              << "/lib/systemd/system";
        QTest::newRow("/usr/local") << "/usr/local"
                                    << "/usr/local/lib/systemd/system";
        QTest::newRow("/opt/trv572") << "/opt/trv572"
                                     << "/opt/trv572/lib/systemd/system";
    }
    void monitorUnitFollowsThePrefix() {
        QFETCH(QString, prefix);
        QFETCH(QString, unitDir);
        QTemporaryDir root;
        const QString dest = root.filePath("dest");
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DESTDIR"), dest);
        install.setProcessEnvironment(env);
        install.start(TRV572_CMAKE, {"--install", TRV572_BUILD_DIR, "--prefix", prefix});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

        QFile unit(dest + unitDir + "/trv572-monitor@.service");
        QVERIFY(unit.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(unit.readAll());
        const QString program = prefix + "/bin/trv572ctl";
        QVERIFY2(text.contains("\nExecStart=" + program + " --port ${PORT} "), qPrintable(text));
        QVERIFY(QFile::exists(dest + program));
        for (const char *line :
             {"\nRestartPreventExitStatus=2\n", "\nDocumentation=man:trv572ctl(1)\n",
              "\nLoadCredential=mqtt-password:/etc/trv572/monitor-%i.password\n"})
            QVERIFY2(text.contains(QLatin1String(line)), line);

        const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
        if (analyze.isEmpty())
            QSKIP("systemd-analyze is not installed: the unit is not rated");
        // systemd checks that the program exists: the one of this build stands in for it.
        QFile copy(root.filePath("trv572-monitor@.service"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(
            QString(text).replace("ExecStart=" + program, "ExecStart=" TRV572CTL_PATH).toUtf8());
        copy.close();
        const auto run = [&](const QStringList &args) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(analyze, args);
            p.waitForFinished(60000);
            return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAll()));
        };
        const auto verified = run({"verify", "--man=no", copy.fileName()});
        QVERIFY2(verified.first == 0, qPrintable(verified.second));
        const auto rated = run({"security", "--offline=true", "--threshold=49", copy.fileName()});
        if (rated.second.contains("--offline"))
            QSKIP("this systemd-analyze cannot rate a unit file offline (systemd 250 or later)");
        QVERIFY2(rated.first == 0, qPrintable(rated.second));
    }
};

QTEST_GUILESS_MAIN(TestInstalledLayout)
#include "tst_installed_layout.moc"
