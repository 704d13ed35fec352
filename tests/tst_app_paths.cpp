// Where an installed program finds its master passwords: the system configuration folder of
// its prefix when it exists, else beside the program.
#include "app/app_paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using trv::app::AppPaths;

class TestAppPaths : public QObject {
    Q_OBJECT
private slots:
    void mastersFolder() {
        QTemporaryDir prefix;
        QDir(prefix.path()).mkpath("bin");
        const QString bin = prefix.filePath("bin");
        QCOMPARE(AppPaths::mastersDirFor(bin), bin); // not installed with a configuration folder
        QDir(prefix.path()).mkpath("etc/trv572");
        QCOMPARE(AppPaths::mastersDirFor(bin), prefix.filePath("etc/trv572"));
        QDir(prefix.path()).mkpath("tool");
        QCOMPARE(AppPaths::mastersDirFor(prefix.filePath("tool")), prefix.filePath("tool"));
        qputenv("TRV572_HOME", prefix.filePath("tool").toUtf8());
        QCOMPARE(AppPaths::forProgram().mastersFile(),
                 QDir(AppPaths::mastersDirFor(QCoreApplication::applicationDirPath()))
                     .filePath("masters.conf"));
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_app_paths.moc"
