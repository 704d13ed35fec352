// trv572ctl stopped by a signal in the middle of a write: the register in flight finishes,
// the count said, the count recorded and the count the module received are one number.
#include "ctl_process.h"
#include "sim_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using trv::test::SimProcess;

namespace {

// The registers the module took since the last time it was asked.
int writesTaken(SimProcess &sim) {
    return int(sim.control("writes").mid(3).split(u' ', Qt::SkipEmptyParts).size());
}

// trv572ctl started on its own, to be signalled while it works.
class Ctl {
public:
    explicit Ctl(const QStringList &args) {
        m_process.setProcessEnvironment(trv::test::isolatedPorts());
        m_process.start(TRV572CTL_PATH, args);
        m_process.closeWriteChannel();
    }
    ~Ctl() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    // Whether standard error holds text yet (reads what has come).
    bool said(const QString &text) {
        m_err += QString::fromUtf8(m_process.readAllStandardError());
        return m_err.contains(text);
    }
    bool waitForFinished(int ms) { return m_process.waitForFinished(ms); }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    QString err() {
        said({});
        return m_err;
    }

private:
    QProcess m_process;
    QString m_err;
};

QList<QJsonObject> records(const QString &path) {
    QFile f(path);
    QList<QJsonObject> out;
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty())
                out << QJsonDocument::fromJson(line).object();
    }
    return out;
}

} // namespace

class TestCliStop : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_defaults;
    QString m_texts; // the defaults with every telephone number and the description set

private slots:
    void initTestCase() {
        m_defaults = m_dir.filePath("defaults.Qcf");
        QCOMPARE(trv::test::runCtl({"defaults", "-o", m_defaults}).code, 0);
        // Fields 108..117, 119..128, 130..139, 141..150, 152..161 and 163..181 hold text, 162
        // its length: 5 x 10 + 1 + 19 registers a fresh module (zeros) must take.
        QFile defaults(m_defaults);
        QVERIFY(defaults.open(QIODevice::ReadOnly));
        QByteArray content = defaults.readAll();
        const auto setField = [&](int field, int value) {
            content.replace(10 + 5 * field, 5, QByteArray::number(value).rightJustified(5, '0'));
        };
        for (int first : {108, 119, 130, 141, 152})
            for (int i = 0; i < 10; ++i)
                setField(first + i, 0x3231); // "12"
        for (int i = 0; i < 19; ++i)
            setField(163 + i, 0x4241); // "AB"
        setField(162, 38);
        m_texts = m_dir.filePath("texts.Qcf");
        QFile texts(m_texts);
        QVERIFY(texts.open(QIODevice::WriteOnly));
        QCOMPARE(texts.write(content), content.size());
    }

    // Paced at 9600 baud a whole configuration takes over 3 s and the changes a fresh module
    // needs for a file with all its texts set (70 registers) over 1 s: the signal comes at
    // 20 %.
    void signalMidWrite_data() {
        QTest::addColumn<QStringList>("mode");
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("modeName");
        QTest::newRow("full, SIGINT") << QStringList{} << SIGINT << 130 << "full";
        QTest::newRow("full, SIGTERM") << QStringList{} << SIGTERM << 143 << "full";
        QTest::newRow("changes only, SIGINT")
            << QStringList{"--changed-only"} << SIGINT << 130 << "changed-only";
        QTest::newRow("changes only, SIGTERM")
            << QStringList{"--changed-only"} << SIGTERM << 143 << "changed-only";
    }
    void signalMidWrite() {
        QFETCH(QStringList, mode);
        QFETCH(int, signal);
        QFETCH(int, code);
        QFETCH(QString, modeName);
        SimProcess sim;
        QVERIFY(sim.start());
        const QString record =
            m_dir.filePath(QStringLiteral("record-%1.jsonl").arg(code) + modeName);
        Ctl ctl(QStringList{"--port", sim.device(), "write-config", "--record", record} + mode +
                QStringList{modeName == "full" ? m_defaults : m_texts});
        QTRY_VERIFY_WITH_TIMEOUT(ctl.said("write: 20%"), 10000);
        ctl.signal(signal);
        QVERIFY(ctl.waitForFinished(5000));
        QCOMPARE(ctl.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ctl.exitCode(), code);

        const QString err = ctl.err();
        const auto said = QRegularExpression(
                              "trv572ctl: interrupted after (\\d+) of (\\d+) registers: the module "
                              "now holds a mixed configuration; write it again \\(--changed-only "
                              "is fastest\\)\\n")
                              .match(err);
        QVERIFY2(said.hasMatch(), qPrintable(err));
        const int written = said.captured(1).toInt();
        const int planned = said.captured(2).toInt();
        QCOMPARE(planned, modeName == "full" ? 177 : 70);
        QVERIFY2(written > 0 && written < planned, qPrintable(err));
        QVERIFY(!err.contains("was in flight and not echoed"));
        QCOMPARE(writesTaken(sim), written);

        const QList<QJsonObject> lines = records(record);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0]["result"].toString(), QString("interrupted"));
        QCOMPARE(lines[0]["registers_written"].toInt(), written);
        QCOMPARE(lines[0]["mode"].toString(), modeName);
        QCOMPARE(lines[0]["verification"].toString(), QString("not-requested"));
        QVERIFY(lines[0]["error"].toString().startsWith("interrupted after"));
    }

    // A register in flight that takes long (a silent module behind a gateway 8 s away): the
    // second Ctrl+C ends the program at once, without the record.
    void secondSignalEndsAtOnce() {
        SimProcess sim({"--no-pacing", "--tcp", "0", "--trace"});
        QVERIFY(sim.start());
        QCOMPARE(sim.control("fault silence"), QString("ok"));
        const QString record = m_dir.filePath("twice.jsonl");
        Ctl ctl({"--port", sim.tcpUrl() + "?latency=8000", "write-config", "--record", record,
                 m_defaults});
        // The version read (register 50 of address 1) has reached the module.
        QTRY_VERIFY_WITH_TIMEOUT(
            (sim.control("state"), sim.trace().contains("rx 01030032000125c5")), 10000);
        ctl.signal(SIGINT);
        QTRY_VERIFY_WITH_TIMEOUT(ctl.said("write: stopping after the register in flight"), 5000);
        QElapsedTimer clock;
        clock.start();
        ctl.signal(SIGINT);
        QVERIFY(ctl.waitForFinished(3000));
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(ctl.exitCode(), 130);
        QVERIFY2(ctl.err().contains("stopped at once by a second signal"), qPrintable(ctl.err()));
        QVERIFY(!QFile::exists(record));
    }

    // A preset is a chain of registers: a stop lets the one in flight finish and says how
    // many went.
    void presetStopsBetweenRegisters_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("code");
        QTest::newRow("SIGINT") << SIGINT << 130;
        QTest::newRow("SIGTERM") << SIGTERM << 143;
    }
    void presetStopsBetweenRegisters() {
        QFETCH(int, signal);
        QFETCH(int, code);
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        // A quarter second a register: the six of the clock take 1.5 s.
        QCOMPARE(sim.control("delay 250"), QString("ok"));
        Ctl ctl({"--port", sim.device(), "set-clock", "2024-05-06 07:08:09"});
        int taken = 0;
        QTRY_VERIFY_WITH_TIMEOUT((taken += writesTaken(sim)) > 0, 10000);
        ctl.signal(signal);
        QVERIFY(ctl.waitForFinished(5000));
        QCOMPARE(ctl.exitCode(), code);
        taken += writesTaken(sim);
        const QString err = ctl.err();
        QVERIFY2(err.contains(QStringLiteral("set-clock: interrupted after %1 of 6 registers: the "
                                             "module now holds part of the setting; set it again")
                                  .arg(taken)),
                 qPrintable(err));
        QVERIFY(taken < 6);
    }
};

QTEST_GUILESS_MAIN(TestCliStop)
#include "tst_cli_stop.moc"
