// trv572ctl's link commands against the virtual module.
#include "ctl_process.h"
#include "sim_process.h"

#include "link/serial_link.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using Run = trv::test::CtlRun;
using trv::test::runCtl;
using trv::test::SimProcess;

class TestCliLink : public QObject {
    Q_OBJECT
private slots:
    void versionAndPorts()
    {
        SimProcess sim({"--no-pacing", "--version", "17"});
        QVERIFY(sim.start());
        const QString ports = "COM4=" + sim.device();

        Run r = runCtl({"--port", "COM4", "version"}, ports);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("1.7\n"));
        // A device path works as well, and without --port the first listed port is used.
        QCOMPARE(runCtl({"--port", sim.device(), "version"}).out, QString("1.7\n"));
        QCOMPARE(runCtl({"version"}, ports).out, QString("1.7\n"));

        r = runCtl({"ports"}, ports);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, "COM4\t" + sim.device() + "\n");

        // Another module address gets no answer: a clean failure, not a hang.
        r = runCtl({"--port", "COM4", "--address", "7", "version"}, ports);
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("no reply"));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no port at all") << QStringList{"version"} << 1 << "no serial port";
        QTest::newRow("missing port") << QStringList{"--port", "COM3", "version"} << 1
                                      << "does not exist";
        QTest::newRow("COM17") << QStringList{"--port", "COM17", "version"} << 1
                               << "COM1..COM16";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "unknown command";
        QTest::newRow("bad address") << QStringList{"--address", "0", "version"} << 2
                                     << "bad value";
        QTest::newRow("option without value") << QStringList{"--port"} << 2 << "needs a value";
        QTest::newRow("empty port") << QStringList{"--port", "", "version"} << 2
                                    << "--port needs a value, not an empty one";
        QTest::newRow("/dev/null") << QStringList{"--port", "/dev/null", "version"} << 1
                                   << "/dev/null is not a serial port";
        QTest::newRow("a folder") << QStringList{"--port", "/", "version"} << 1
                                  << "/ is not a serial port";
        QTest::newRow("extra argument") << QStringList{"version", "x"} << 2 << "no arguments";
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run r = runCtl(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count('\n'), 1); // one line
    }

    // An empty --port is no request for the first probed port: the module there hears nothing.
    void emptyPortReachesNoModule()
    {
        SimProcess sim({"--no-pacing", "--trace"});
        QVERIFY(sim.start());
        const Run r = runCtl({"--port", "", "version"}, "COM1=" + sim.device());
        QCOMPARE(r.code, 2);
        QCOMPARE(r.out, QString());
        QCOMPARE(sim.control("get 50"), QString("ok 20"));
        QCOMPARE(sim.trace(), QStringList());
    }

    void regularFileIsNotASerialPort()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("notes.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hello\n");
        file.close();
        const Run r = runCtl({"--port", file.fileName(), "version"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(file.fileName() + " is not a serial port"), qPrintable(r.err));
        QVERIFY2(!r.err.contains("in use"), qPrintable(r.err));
    }

    // What arrived instead of the reply, as the command line tells it.
    void replyFaultsAreTold_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("silence") << "silence" << "no reply from the module: nothing arrived";
        QTest::newRow("truncate") << "truncate" << "a reply of 6 bytes instead of 7";
        QTest::newRow("noise") << "noise" << "the module sent more bytes than one reply: at least 8 bytes for a reply of 7";
        QTest::newRow("exception 2")
            << "exception 2"
            << "the module refused the request: Modbus exception 2 (illegal data address)";
        QTest::newRow("badcrc") << "badcrc" << "reply with a bad CRC";
    }
    void replyFaultsAreTold()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        QCOMPARE(sim.control("fault " + fault), QString("ok"));
        const Run r = runCtl({"--port", sim.device(), "version"});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, "trv572ctl: version read failed: " + message + "\n");
    }

    // A version register no version can have is shown as what it is, not as -0.1.
    void versionRegisterThatIsNoVersion()
    {
        SimProcess sim({"--no-pacing", "--version", "65535"});
        QVERIFY(sim.start());
        Run r = runCtl({"--port", sim.device(), "version"});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err, QString("trv572ctl: version read: register 50 holds 0xFFFF (65535), not "
                                "a software version\n"));

        QTemporaryDir dir;
        r = runCtl({"--port", sim.device(), "read-config", "-o", dir.filePath("m.Qcf")});
        QVERIFY2(!r.err.contains("-0.1"), qPrintable(r.err));
        QVERIFY2(r.err.contains("register 50 holds 0xFFFF (65535), not a software version"),
                 qPrintable(r.err));
    }

    // read-config says which read failed and what arrived.
    void readConfigTellsWhatFailed()
    {
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        QCOMPARE(sim.control("fault exception 4 1 after 2"), QString("ok"));
        QTemporaryDir dir;
        const Run r = runCtl({"--port", sim.device(), "read-config", "-o", dir.filePath("m.Qcf")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.endsWith("trv572ctl: read failed: parameters 100..181 did not arrive (the "
                                "module refused the request: Modbus exception 4 (device "
                                "failure))\n"),
                 qPrintable(r.err));
        QVERIFY(!QFile::exists(dir.filePath("m.Qcf")));
    }

    // The same terminal under two names (the module's symbolic link and /dev/pts/N) is one
    // port: while one program holds it, the other name finds it in use.
    void sameTerminalUnderTwoNames()
    {
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        const QString canonical = QFileInfo(sim.device()).canonicalFilePath();
        QVERIFY(canonical.startsWith("/dev/"));
        QVERIFY(canonical != sim.device());
        for (const auto &[first, second] : {std::pair{sim.device(), canonical},
                                            std::pair{canonical, sim.device()}}) {
            trv::SerialLink holder;
            QCOMPARE(holder.openDevice(first), trv::PortState::Usable);
            const Run r = runCtl({"--port", second, "version"});
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains("in use by another program"), qPrintable(r.err));
            trv::SerialLink other;
            QCOMPARE(other.openDevice(second), trv::PortState::InUse);
        }
        // Free again, it opens under either name.
        QCOMPARE(runCtl({"--port", canonical, "version"}).out, QString("2.0\n"));
    }
};

QTEST_GUILESS_MAIN(TestCliLink)
#include "tst_cli_link.moc"
