// The command lines of trv572ctl, trv572-sim and trv572: options, help, version, exit
// codes and which stream each answer goes to; standard input and output as files;
// progress on a terminal and into a pipe.
#include "app/program_version.h"
#include "ctl_process.h"
#include "sim_process.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using trv::test::CtlRun;
using trv::test::runCtl;
using trv::test::SimProcess;

namespace {

enum class Stream { Out, Err };

// The defaults file, as the tool writes it.
QByteArray defaultsFile() {
    const CtlRun r = runCtl({"defaults", "-o", "-"});
    return r.code == 0 ? r.out.toUtf8() : QByteArray();
}

// Roff source as text: "\-" is a dash, font changes vanish.
QString manualText(const QString &name) {
    QFile file(QStringLiteral(TRV572_SOURCE_DIR "/packaging/man/%1").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QLatin1String("\\-"), QLatin1String("-"));
    text.remove(QRegularExpression(QStringLiteral(R"(\\f[BIRP])")));
    return text;
}

QString run(const char *program, const QStringList &args, int *code = nullptr) {
    QProcess p;
    p.start(QString::fromUtf8(program), args);
    if (!p.waitForFinished(20000))
        return {};
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

QStringList optionsIn(const QString &help) {
    QStringList found;
    static const QRegularExpression option(QStringLiteral(R"((?<![\w-])--?[a-zA-Z][\w-]*)"));
    for (const auto &m : option.globalMatch(help))
        found << m.captured();
    found.removeDuplicates();
    return found;
}

// A pseudo-terminal whose slave end stands for the user's terminal, raw so the bytes the
// program writes arrive unchanged.
class Terminal {
public:
    Terminal() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_slaveName = QString::fromLocal8Bit(::ptsname(m_master));
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        termios raw{};
        ::tcgetattr(m_slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
        ::fcntl(m_master, F_SETFL, O_NONBLOCK);
    }
    ~Terminal() {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    bool isOpen() const { return m_slave >= 0; }
    QString slaveName() const { return m_slaveName; }
    int master() const { return m_master; }
    void drain() {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_master, buffer, sizeof buffer)) > 0)
            m_received.append(buffer, n);
    }
    QByteArray received() const { return m_received; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slaveName;
    QByteArray m_received;
};

} // namespace

Q_DECLARE_METATYPE(Stream)

class TestCliCommandLine : public QObject {
    Q_OBJECT
private slots:
    void commandLines_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<Stream>("stream");
        QTest::addColumn<QString>("text");
        const QByteArray none;
        const auto out = Stream::Out;
        const auto err = Stream::Err;
        // Help and version: standard output, exit 0.
        QTest::newRow("--help") << QStringList{"--help"} << none << 0 << out
                                << "Usage: trv572ctl [OPTIONS] COMMAND";
        QTest::newRow("-h") << QStringList{"-h"} << none << 0 << out << "\nCommands:\n";
        QTest::newRow("help") << QStringList{"help"} << none << 0 << out << "\nCommands:\n";
        QTest::newRow("--version")
            << QStringList{"--version"} << none << 0 << out << "trv572ctl " TRV572_VERSION "\n";
        QTest::newRow("-V") << QStringList{"-V"} << none << 0 << out
                            << "trv572ctl " TRV572_VERSION "\n";
        QTest::newRow("write-config --help")
            << QStringList{"write-config", "--help"} << none << 0 << out
            << "Usage: trv572ctl [OPTIONS] write-config FILE.Qcf";
        QTest::newRow("write-config -h")
            << QStringList{"write-config", "-h"} << none << 0 << out << "write-config FILE.Qcf";
        QTest::newRow("help write-config")
            << QStringList{"help", "write-config"} << none << 0 << out << "write-config FILE.Qcf";
        QTest::newRow("monitor --help after a global option")
            << QStringList{"--port", "COM1", "monitor", "--help"} << none << 0 << out << "--once";
        QTest::newRow("read-config --help names -o")
            << QStringList{"read-config", "--help"} << none << 0 << out << "-o, --output FILE.Qcf";

        // Usage errors: one line on standard error, exit 2.
        QTest::newRow("nothing") << QStringList{} << none << 2 << err << "no command given";
        QTest::newRow("unknown command")
            << QStringList{"frobnicate"} << none << 2 << err << "unknown command frobnicate";
        QTest::newRow("help of an unknown command")
            << QStringList{"help", "frobnicate"} << none << 2 << err << "help takes one command";
        QTest::newRow("unknown global option")
            << QStringList{"--bogus", "version"} << none << 2 << err << "unknown option --bogus";
        QTest::newRow("unknown option with a value") << QStringList{"--bogus=1", "version"} << none
                                                     << 2 << err << "unknown option --bogus (see";
        QTest::newRow("unknown option of a command")
            << QStringList{"version", "--bogus"} << none << 2 << err
            << "unknown option --bogus: version takes only the global options";
        QTest::newRow("monitor --twice") << QStringList{"monitor", "--twice"} << none << 2 << err
                                         << "monitor takes only --once, --format, --line-to-line, --interval, --count, "
                                            "--events, --mqtt,";
        QTest::newRow("--port without value")
            << QStringList{"--port"} << none << 2 << err << "--port needs a value";
        QTest::newRow("--port without value after the command")
            << QStringList{"version", "--port"} << none << 2 << err << "--port needs a value";
        QTest::newRow("--port ''") << QStringList{"--port", "", "version"} << none << 2 << err
                                   << "--port needs a value, not an empty one";
        QTest::newRow("--port=") << QStringList{"--port=", "version"} << none << 2 << err
                                 << "--port needs a value, not an empty one";
        QTest::newRow("--address=0") << QStringList{"--address=0", "version"} << none << 2 << err
                                     << "bad value for --address: 0";
        QTest::newRow("--address 255 after the command")
            << QStringList{"version", "--address", "255"} << none << 2 << err
            << "bad value for --address: 255";
        // --address: a list for monitor only; a broadcast write says why it refuses one.
        QTest::newRow("--address 3-1")
            << QStringList{"--address", "3-1", "monitor"} << none << 2 << err
            << "bad value for --address: 3-1 (a range runs upwards";
        QTest::newRow("--address 1,2,1") << QStringList{"--address", "1,2,1", "monitor"} << none
                                         << 2 << err << "address 1 is listed twice";
        QTest::newRow("--address 1,,2") << QStringList{"--address=1,,2", "monitor"} << none << 2
                                        << err << "bad value for --address: 1,,2";
        QTest::newRow("--address 250-255") << QStringList{"monitor", "--address", "250-255"} << none
                                           << 2 << err << "bad value for --address: 250-255";
        QTest::newRow("--address 1-")
            << QStringList{"--address", "1-", "monitor"} << none << 2 << err
            << "bad value for --address: 1- (addresses are 1..254, as 5, 1,2,5 or 1-4)";
        QTest::newRow("version of a list")
            << QStringList{"--address", "1,2", "version"} << none << 2 << err
            << "version takes one --address, not 1, 2; only monitor takes a list";
        QTest::newRow("read-config of a range")
            << QStringList{"read-config", "-o", "-", "--address", "1-3"} << none << 2 << err
            << "read-config takes one --address, not 1, 2, 3";
        QTest::newRow("command to a list") << QStringList{"--address", "4,9", "command", "start"}
                                           << none << 2 << err << "command takes one --address";
        QTest::newRow("write-config to a list")
            << QStringList{"--address", "1,2,5", "write-config", "x.Qcf"} << none << 2 << err
            << "several modules share this line (addresses 1, 2, 5): a configuration write goes "
               "to address 0 and every module would take it; connect the module alone and "
               "write again";
        QTest::newRow("set-clock to a range")
            << QStringList{"set-clock", "pc", "--address", "2-3"} << none << 2 << err
            << "several modules share this line (addresses 2, 3)";
        QTest::newRow("set-starts to a list")
            << QStringList{"--address", "1,7", "set-starts", "5"} << none << 2 << err
            << "several modules share this line (addresses 1, 7)";
        QTest::newRow("doctor --scan 20-1") << QStringList{"doctor", "--scan", "20-1"} << none << 2
                                            << err << "bad value for --scan: 20-1";
        QTest::newRow("doctor --scan 0-5") << QStringList{"doctor", "--scan", "0-5"} << none << 2
                                           << err << "bad value for --scan: 0-5";
        QTest::newRow("doctor with a range but no --scan")
            << QStringList{"doctor", "1-20"} << none << 2 << err << "doctor takes no arguments";
        QTest::newRow("doctor --scan with two ranges")
            << QStringList{"doctor", "--scan", "1-2", "5-6"} << none << 2 << err
            << "--scan takes one range, as --scan 1-20";
        QTest::newRow("--retries -1") << QStringList{"--retries", "-1", "version"} << none << 2
                                      << err << "bad value for --retries: -1";
        QTest::newRow("--lang fr") << QStringList{"--lang", "fr", "version"} << none << 2 << err
                                   << "bad value for --lang: fr";
        QTest::newRow("--quiet=yes") << QStringList{"--quiet=yes", "version"} << none << 2 << err
                                     << "--quiet takes no value";
        QTest::newRow("defaults without -o")
            << QStringList{"defaults"} << none << 2 << err << "usage: defaults -o FILE.Qcf";
        QTest::newRow("defaults -o without file")
            << QStringList{"defaults", "-o"} << none << 2 << err << "-o needs a value";
        QTest::newRow("load without -o")
            << QStringList{"load", "x.Qcf"} << none << 2 << err << "usage: load FILE.Qcf -o";
        QTest::newRow("negative number reaches the command")
            << QStringList{"set-hours", "-1", "0"} << none << 2 << err << "not a whole number";
        QTest::newRow("version x")
            << QStringList{"version", "x"} << none << 2 << err << "version takes no arguments";
        QTest::newRow("hash-password with an argument")
            << QStringList{"hash-password", "secret"} << none << 2 << err << "standard input";

        // Work failures: exit 1; every spelling of an option reaches the command.
        QTest::newRow("--port=COM3")
            << QStringList{"--port=COM3", "version"} << none << 1 << err << "cannot open COM3";
        QTest::newRow("--port after the command")
            << QStringList{"version", "--port", "COM3"} << none << 1 << err << "cannot open COM3";
        QTest::newRow("-port COM3")
            << QStringList{"-port", "COM3", "version"} << none << 1 << err << "cannot open COM3";
        QTest::newRow("hash-password of nothing")
            << QStringList{"hash-password"} << none << 1 << err << "no password";
        QTest::newRow("load from standard input, not a configuration")
            << QStringList{"load", "-", "-o", "-"} << QByteArray("hello\n") << 1 << err
            << "standard input is not a TRV572 configuration file";
        QTest::newRow("write-config from standard input, not a configuration")
            << QStringList{"write-config", "-"} << QByteArray("hello\n") << 1 << err
            << "standard input is not a TRV572 configuration file";
        QTest::newRow("load from an endless standard input")
            << QStringList{"load", "-", "-o", "-"} << QByteArray(200000, '0') << 1 << err
            << "standard input holds more than 65536 bytes";
        QTest::newRow("defaults into a missing folder")
            << QStringList{"defaults", "--output=/nonexistent-folder/x.Qcf"} << none << 1 << err
            << "cannot write /nonexistent-folder/x.Qcf";
    }
    void commandLines() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        QFETCH(Stream, stream);
        QFETCH(QString, text);
        const CtlRun r = runCtl(args, {}, 20000, input);
        QVERIFY(r.finished);
        QCOMPARE(r.code, code);
        if (stream == Stream::Out) {
            QVERIFY2(r.out.contains(text), qPrintable(r.out));
            QCOMPARE(r.err, QString());
        } else {
            QVERIFY2(r.err.contains(text), qPrintable(r.err));
            QVERIFY2(r.err.startsWith("trv572ctl: "), qPrintable(r.err));
            QCOMPARE(r.err.count('\n'), 1);
            QCOMPARE(r.out, QString());
        }
        if (code == 2)
            QVERIFY2(r.err.contains("--help)"), qPrintable(r.err)); // says where to look
    }

    void standardInputAndOutput() {
        const QByteArray defaults = defaultsFile();
        QCOMPARE(defaults.size(), 1025);
        QTemporaryDir dir;
        const QString path = dir.filePath("start.Qcf");
        QCOMPARE(runCtl({"defaults", "--output", path}).code, 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), defaults);
        QVERIFY(!QFile::exists("-"));

        // load: standard input to standard output, unchanged; nothing else on either.
        const CtlRun r = runCtl({"load", "-", "-o", "-"}, {}, 20000, defaults);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.toUtf8(), defaults);
        QCOMPARE(r.err, QString());
    }

    void simulatorCommandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("--version alone")
            << QStringList{"--version"} << 0 << "trv572-sim " TRV572_VERSION "\n";
        QTest::newRow("-V") << QStringList{"--link", "x", "-V"} << 0
                            << "trv572-sim " TRV572_VERSION "\n";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "--module-version";
        QTest::newRow("--module-version=x") << QStringList{"--link", "x", "--module-version=x"} << 2
                                            << "--module-version must be a number from 0 to 65535";
        QTest::newRow("--address=0") << QStringList{"--link=x", "--address=0"} << 2
                                     << "--address must be a number from 1 to 254";
        QTest::newRow("--latency -1") << QStringList{"--link", "x", "--latency", "-1"} << 2
                                      << "--latency must be a number from 0 to 10000, not \"-1\"";
        QTest::newRow("--link ''")
            << QStringList{"--link", ""} << 2 << "--link needs a value, not an empty one";
        QTest::newRow("--trace=1")
            << QStringList{"--link", "x", "--trace=1"} << 2 << "--trace takes no value";
    }
    void simulatorCommandLine() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, text);
        QProcess p;
        p.start(TRV572_SIM_PATH, args);
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), code);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2((code == 0 ? out : err).contains(text), qPrintable(out + err));
        QCOMPARE(code == 0 ? err : out, QString());
        if (code == 2)
            QCOMPARE(err.count('\n'), 1);
    }

    void quietSimulatorPrintsNoReadyLine() {
        QTemporaryDir dir;
        const QString link = dir.filePath("tty");
        QProcess p;
        p.start(TRV572_SIM_PATH, {"--link", link, "--quiet", "--no-pacing"});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY(QFile::exists(link));
        p.write("get 50\n");
        QVERIFY(p.waitForReadyRead(5000));
        QTRY_VERIFY(p.canReadLine());
        QCOMPARE(p.readLine(), QByteArray("ok 20\n")); // the first line is the answer
        p.write("quit\n");
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 0);
    }

    void windowProgramOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("--version")
            << QStringList{"--version"} << 0 << "trv572 " TRV572_VERSION "\n";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: trv572 [OPTIONS]";
        QTest::newRow("--bogus") << QStringList{"--bogus"} << 2 << "trv572: unknown option --bogus";
        QTest::newRow("an argument")
            << QStringList{"x.Qcf"} << 2 << "trv572: unexpected argument x.Qcf";
    }
    void windowProgramOptions() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, text);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(TRV572_GUI_PATH, args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), code);
        const QString out =
            QString::fromUtf8(code == 0 ? p.readAllStandardOutput() : p.readAllStandardError());
        QVERIFY2(out.contains(text), qPrintable(out));
    }

    void progressRedrawsOnATerminalOnly() {
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        QTemporaryDir dir;
        const QString file = dir.filePath("start.Qcf");
        QCOMPARE(runCtl({"defaults", "-o", file}).code, 0);
        const QStringList write{"--port", sim.device(), "write-config", file};

        // Into a pipe: plain lines, at most one per tenth.
        CtlRun r = runCtl(write);
        QCOMPARE(r.code, 0);
        QVERIFY(!r.err.contains('\r'));
        const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 5 && lines.size() <= 12, qPrintable(r.err));
        QCOMPARE(lines.last(), QString("write: 100%, 177 registers written"));
        static const QRegularExpression step(QStringLiteral(R"(^write: \d+%$)"));
        for (const QString &line : lines.mid(0, lines.size() - 1))
            QVERIFY2(step.match(line).hasMatch(), qPrintable(line));

        // On a terminal: one line redrawn in place, erased before the last note.
        Terminal terminal;
        QVERIFY(terminal.isOpen());
        QProcess p;
        p.setProcessEnvironment(trv::test::isolatedPorts());
        p.setStandardErrorFile(terminal.slaveName());
        QSocketNotifier readable(terminal.master(), QSocketNotifier::Read);
        connect(&readable, &QSocketNotifier::activated, this, [&] { terminal.drain(); });
        QSignalSpy finished(&p, &QProcess::finished);
        p.start(TRV572CTL_PATH, write);
        QVERIFY(finished.wait(30000));
        QCOMPARE(p.exitCode(), 0);
        QTRY_VERIFY(terminal.received().endsWith("registers written\n"));
        const QByteArray shown = terminal.received();
        QVERIFY2(shown.count("\rwrite: ") > 2 * lines.size(), shown.constData());
        QCOMPARE(shown.count('\n'), 1);
        QVERIFY(shown.endsWith("     \rwrite: 100%, 177 registers written\n"));

        // --quiet: nothing on standard error when all goes well.
        r = runCtl(QStringList{"--quiet"} + write);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QString());
        QCOMPARE(sim.control("writes").count('='), 3 * 177);
    }

    void readIntoStandardOutput() {
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        QCOMPARE(sim.control("set 75 555"), QString("ok"));
        CtlRun r = runCtl({"--port", sim.device(), "read-config", "-o", "-"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.size(), 1025);
        QCOMPARE(r.out.mid(10 + 5 * 23, 5), QString("00555"));
        QVERIFY2(r.err.contains("read: saved standard output"), qPrintable(r.err));
        QVERIFY(!QFile::exists("-"));

        // And back into the module from standard input, quietly.
        sim.control("writes");
        const QByteArray file = r.out.toUtf8();
        r = runCtl({"-q", "--port", sim.device(), "write-config", "-"}, {}, 30000, file);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QString());
        QVERIFY(sim.control("writes").contains(" 23=555 "));
    }

    // The manual pages name every command and option the programs' help shows.
    void manualPagesKeepUpWithTheHelp() {
        const QString ctlPage = manualText("trv572ctl.1");
        QVERIFY(!ctlPage.isEmpty());
        const QString help = run(TRV572CTL_PATH, {"--help"});
        const QString commandList = help.section("\nCommands:\n", 1).section("\n\n", 0, 0);
        QStringList names;
        for (const QString &line : commandList.split('\n', Qt::SkipEmptyParts))
            names << line.simplified().section(' ', 0, 0);
        QVERIFY(names.size() >= 10);
        for (const QString &name : names) {
            // A bold heading: ".B name", ".BI "name " ARG", ...
            const QRegularExpression heading("^\\.B[IR]?\\s+\"?" +
                                                 QRegularExpression::escape(name) + "(\\s|\"|$)",
                                             QRegularExpression::MultilineOption);
            QVERIFY2(ctlPage.contains(heading),
                     qPrintable("trv572ctl.1 does not describe the command " + name));
            for (const QString &option : optionsIn(run(TRV572CTL_PATH, {name, "--help"})))
                QVERIFY2(ctlPage.contains(option),
                         qPrintable("trv572ctl.1 does not name " + option + " of " + name));
        }
        for (const QString &option : optionsIn(help))
            QVERIFY2(ctlPage.contains(option), qPrintable("trv572ctl.1 lacks " + option));

        const QString simPage = manualText("trv572-sim.1");
        QVERIFY(!simPage.isEmpty());
        for (const QString &option : optionsIn(run(TRV572_SIM_PATH, {"--help"})))
            QVERIFY2(simPage.contains(option), qPrintable("trv572-sim.1 lacks " + option));

        const QString guiPage = manualText("trv572.1");
        QVERIFY(!guiPage.isEmpty());
        for (const QString &option : optionsIn(run(TRV572_GUI_PATH, {"--help"})))
            QVERIFY2(guiPage.contains(option), qPrintable("trv572.1 lacks " + option));
    }
};

QTEST_GUILESS_MAIN(TestCliCommandLine)
#include "tst_cli_command_line.moc"
