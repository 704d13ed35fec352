// Standard output that cannot be written (a full disk): every command of trv572ctl that
// prints a result fails with one line on standard error instead of ending in success.
#include "ctl_process.h"
#include "sim_process.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using trv::test::SimProcess;

namespace {

const QString FullDisk = QStringLiteral("cannot write to standard output: No space left on device");

} // namespace

class TestCliOutput : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<SimProcess> m_sim;
    QString m_defaults;

private slots:
    void initTestCase() {
        m_sim = std::make_unique<SimProcess>(QStringList{"--no-pacing"});
        QVERIFY(m_sim->start());
        m_defaults = m_dir.filePath("defaults.Qcf");
        QCOMPARE(trv::test::runCtl({"defaults", "-o", m_defaults}).code, 0);
    }

    void fullDiskFailsTheCommand_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        const auto row = [](const char *name, const QStringList &args, int code = 1,
                            const QByteArray &input = {}) {
            QTest::newRow(name) << args << input << code;
        };
        row("--version", {"--version"});
        row("--help", {"--help"});
        row("command help", {"write-config", "--help"});
        row("version", {"version"});
        row("ports", {"ports"});
        row("paths", {"paths"});
        row("hash-password", {"hash-password"}, 1, "secret\n");
        // diff's 1 means "different": a result that never arrived is trouble, 2.
        // The module's empty texts are zeros, the file's blanks: registers to print.
        row("diff --raw", {"diff", "--raw", "DEFAULTS", "module"}, 2);
        row("diff json", {"diff", "--format", "json", "DEFAULTS", "DEFAULTS"}, 2);
        row("monitor --once", {"monitor", "--once"});
        row("monitor --once json", {"monitor", "--once", "--format", "json"});
        row("monitor --count text", {"monitor", "--count", "3"});
        row("monitor --count json", {"monitor", "--count", "3", "--format", "json"});
        row("monitor --count csv", {"monitor", "--count", "3", "--format", "csv"});
        row("read-config -o -", {"read-config", "-o", "-"});
        row("defaults -o -", {"defaults", "-o", "-"});
        row("load -o -", {"load", "DEFAULTS", "-o", "-"});
        row("report -o -", {"report", "-o", "-", "DEFAULTS"});
        row("write-config --record -", {"write-config", "--record", "-", "DEFAULTS"});
        row("command", {"command", "auto"});
        row("set-starts", {"set-starts", "5"});
        row("doctor", {"doctor"});
        row("doctor --scan", {"doctor", "--scan", "1-2"});
    }
    void fullDiskFailsTheCommand() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        args.replaceInStrings("DEFAULTS", m_defaults);
        QProcess p;
        p.setProcessEnvironment(trv::test::isolatedPorts("COM5=" + m_sim->device()));
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(TRV572CTL_PATH, QStringList{"--port", "COM5"} + args);
        p.write(input);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == code, qPrintable(err));
        QVERIFY2(err.count(FullDisk) == 1, qPrintable(err));
        QVERIFY2(err.contains("trv572ctl: " + FullDisk + "\n"), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_cli_output.moc"
