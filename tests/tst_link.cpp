// The serial link against the virtual module over a real pseudo-terminal.
#include "link/request_frame.h"
#include "link/requests.h"
#include "link/serial_link.h"
#include "sim_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

using namespace trv;
using trv::test::SimProcess;

namespace {

// Every COM number points nowhere except those given.
PortMap mapWith(const QString &pairs)
{
    PortMap map = PortMap::defaults();
    QStringList none;
    for (int n = FirstComPort; n <= LastComPort; ++n)
        none << QStringLiteral("COM%1=/nonexistent/tty%1").arg(n);
    map.applyText(none.join(';'));
    map.applyText(pairs);
    return map;
}

int counterNamed(const LinkCounters &c, const QString &name)
{
    const std::pair<const char *, int> all[] = {{"timeouts", c.timeouts},
                                                {"wrongLength", c.wrongLength},
                                                {"overruns", c.overruns},
                                                {"exceptions", c.exceptions},
                                                {"badCrc", c.badCrc}};
    for (const auto &[n, value] : all)
        if (name == QLatin1String(n))
            return value;
    return -1;
}

// Counts the socket notifications the event loop delivers (the port's readiness).
struct PortWakes : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::SockAct)
            ++count;
        return false;
    }
};

// How often this thread has slept (voluntary context switches).
long threadSleeps()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

bool readVersion(SerialLink &link)
{
    const auto &r = requests::Version;
    return link.Read(1, r.func, int16_t(r.start), r.count, r.replySize);
}

} // namespace

class TestLink : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<SerialLink> m_link;

private slots:
    void init()
    {
        m_sim = std::make_unique<SimProcess>(QStringList{"--no-pacing", "--version", "20"});
        QVERIFY(m_sim->start());
        m_link = std::make_unique<SerialLink>();
        m_link->setPortMap(mapWith("COM2=" + m_sim->device()));
        QCOMPARE(m_link->choosePort(2), PortState::Usable);
    }
    void cleanup()
    {
        m_link.reset();
        m_sim.reset();
    }

    void readsVersionAndRegisters()
    {
        QVERIFY(readVersion(*m_link));
        QCOMPARE(m_link->Reply_Buf.size(), 7);
        QCOMPARE(replyRegister(m_link->Reply_Buf, 50, 50), uint16_t(20));

        QCOMPARE(m_sim->control("set 10 4660"), QString("ok"));
        const auto &m = requests::MeasurementBlock;
        QVERIFY(m_link->Read(1, m.func, m.start, m.count, m.replySize));
        QCOMPARE(m_link->Reply_Buf.size(), 109);
        QCOMPARE(replyRegister(m_link->Reply_Buf, 0, 10), uint16_t(0x1234));

        const auto &b = requests::StatusBits;
        QVERIFY(m_link->Read(1, b.func, b.start, b.count, b.replySize));
        QCOMPARE(m_link->Reply_Buf.size(), 15);
    }

    // At the line rate a reply arrives a few bytes at a time. The exchange wakes when a
    // refusal could be whole and when the rest could be, not for every few bytes.
    void pacedReplyWakesFewTimes()
    {
        SimProcess paced(QStringList{"--version", "20"});
        QVERIFY(paced.start());
        SerialLink link;
        link.setPortMap(mapWith("COM3=" + paced.device()));
        QCOMPARE(link.choosePort(3), PortState::Usable);
        const auto &m = requests::MeasurementBlock;
        PortWakes wakes;
        qApp->installEventFilter(&wakes);
        const bool read = link.Read(1, m.func, m.start, m.count, m.replySize);
        qApp->removeEventFilter(&wakes);
        QVERIFY(read);
        QCOMPARE(link.Reply_Buf.size(), 109);
        QVERIFY2(wakes.count <= 6, qPrintable(QString::number(wakes.count)));
        // Once replies of this length have come whole, the port is not watched while the
        // next is still on its way: the bytes trickling in no longer wake the wait (in the
        // kernel, where the wake count does not reach) every few milliseconds.
        for (int i = 0; i < 8; ++i)
            QVERIFY(link.Read(1, m.func, m.start, m.count, m.replySize));
        const long sleepsBefore = threadSleeps();
        QElapsedTimer took;
        took.start();
        QVERIFY(link.Read(1, m.func, m.start, m.count, m.replySize));
        const long sleeps = threadSleeps() - sleepsBefore;
        QVERIFY2(sleeps <= 15, qPrintable(QStringLiteral("%1 sleeps in %2 ms")
                                             .arg(sleeps)
                                             .arg(took.elapsed())));
        QCOMPARE(link.Reply_Buf.size(), 109);

        // A refusal is still found long before the time-out: when the whole reply was due.
        QCOMPARE(paced.control("fault exception 2 1"), QString("ok"));
        QElapsedTimer refused;
        refused.start();
        QVERIFY(!link.Read(1, m.func, m.start, m.count, m.replySize));
        QCOMPARE(link.lastFault().error, LinkError::Exception);
        QVERIFY2(refused.elapsed() < 500, qPrintable(QString::number(refused.elapsed())));
        QVERIFY(link.Read(1, m.func, m.start, m.count, m.replySize));
    }

    // Each bad reply fails the exchange and says what arrived, in its error, its text and
    // the counters; the next exchange works again.
    void readFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        QTest::addColumn<LinkError>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("counter");
        QTest::newRow("silence") << "silence" << 990 << 1400 << LinkError::Timeout
                                 << "no reply from the module: nothing arrived"
                                 << "timeouts";
        QTest::newRow("six of seven bytes")
            << "truncate" << 990 << 1400 << LinkError::WrongLength
            << "a reply of 6 bytes instead of 7" << "wrongLength";
        // More than the reply can never come down to it: no need to wait either.
        QTest::newRow("one byte too many")
            << "long" << 0 << 500 << LinkError::Overrun
            << "the module sent more bytes than one reply: at least 8 bytes for a reply of 7"
            << "overruns";
        QTest::newRow("noise before the reply")
            << "noise" << 0 << 500 << LinkError::Overrun
            << "the module sent more bytes than one reply: at least 8 bytes for a reply of 7"
            << "overruns";
        // A refusal is whole at five bytes: no need to wait out the time-out.
        QTest::newRow("exception 2")
            << "exception 2" << 0 << 500 << LinkError::Exception
            << "the module refused the request: Modbus exception 2 (illegal data address)"
            << "exceptions";
        QTest::newRow("exception 4")
            << "exception 4" << 0 << 500 << LinkError::Exception
            << "the module refused the request: Modbus exception 4 (device failure)"
            << "exceptions";
        QTest::newRow("CRC bytes swapped") << "badcrc" << 0 << 500 << LinkError::BadCrc
                                           << "reply with a bad CRC" << "badCrc";
    }
    void readFaults()
    {
        QFETCH(QString, fault);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        QFETCH(LinkError, error);
        QFETCH(QString, text);
        QFETCH(QString, counter);
        QVERIFY(readVersion(*m_link));
        const QByteArray before = m_link->Reply_Buf;
        const LinkCounters was = m_link->counters();

        QCOMPARE(m_sim->control("fault " + fault + " 1"), QString("ok"));
        QElapsedTimer clock;
        clock.start();
        QTest::ignoreMessage(QtInfoMsg, qPrintable(text));
        QLoggingCategory::setFilterRules("trv572.link.info=true");
        QVERIFY(!readVersion(*m_link));
        QLoggingCategory::setFilterRules({});
        const qint64 ms = clock.elapsed();
        QCOMPARE(m_link->lastError(), error);
        QCOMPARE(linkFaultText(m_link->lastFault()), text);
        QVERIFY2(ms >= minMs && ms <= maxMs, qPrintable(QString::number(ms)));
        if (error != LinkError::BadCrc)
            QCOMPARE(m_link->Reply_Buf, before); // a reply not taken keeps the former one
        else
            QCOMPARE(m_link->Reply_Buf.size(), 7); // the rejected reply is kept
        const LinkCounters &now = m_link->counters();
        QCOMPARE(counterNamed(now, counter), counterNamed(was, counter) + 1);
        QCOMPARE(now.sent, was.sent + 1);
        QCOMPARE(now.accepted, was.accepted);
        QCOMPARE(now.rejected, was.rejected + (error == LinkError::Timeout ? 0 : 1));
        QCOMPARE(now.timeouts + now.wrongLength + now.overruns + now.exceptions + now.badCrc,
                 was.timeouts + was.wrongLength + was.overruns + was.exceptions + was.badCrc + 1);
        QVERIFY(m_link->isOpen());
        QVERIFY(readVersion(*m_link));
    }

    // A write the module refuses is asked about like a lost echo, with its reason.
    void refusedWriteReachesTheRetryQuestion()
    {
        QList<LinkError> asked;
        m_link->setRetryHandler([&](int, LinkError error) {
            asked << error;
            return false;
        });
        QVERIFY(!m_link->WriteConfig_Value(0, 6, 300, 1));
        QCOMPARE(asked, QList<LinkError>{LinkError::Exception});
        QCOMPARE(m_link->lastFault().exceptionCode, 2);
        QCOMPARE(m_sim->control("writes"), QString("ok"));
    }

    void readRefusesCountOutOfRangeWithoutSending()
    {
        const int sent = m_link->counters().sent;
        QVERIFY(!m_link->Read(1, 3, 0, 40000, 7));
        QCOMPARE(m_link->lastError(), LinkError::BadArgument);
        QCOMPARE(m_link->counters().sent, sent);
        QVERIFY(readVersion(*m_link));
    }

    void writeEchoedAndStored()
    {
        m_link->setRetryHandler([](int, LinkError) {
            qFatal("no retry expected");
            return false;
        });
        QVERIFY(m_link->WriteConfig_Value(0, 6, 5, 1234));
        QVERIFY(m_link->WriteConfig_Value(0, 6, 510, 65535));
        QCOMPARE(m_sim->control("writes"), QString("ok 5=1234 510=65535"));
        QCOMPARE(m_sim->control("get 57"), QString("ok 1234"));
        // An echo with wrong contents still counts: only its length is checked.
        QCOMPARE(m_sim->control("fault badcrc 1"), QString("ok"));
        QVERIFY(m_link->WriteConfig_Value(0, 6, 6, 7));
    }

    void writeRetryThenCancel_data()
    {
        QTest::addColumn<int>("silentReplies");
        QTest::addColumn<int>("retries");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("questions");
        QTest::newRow("one silence, Retry once, then echoed") << 1 << 1 << true << 1;
        QTest::newRow("two silences, Retry once, then Cancel") << 2 << 1 << false << 2;
        QTest::newRow("silence, Cancel at once") << 1 << 0 << false << 1;
    }
    void writeRetryThenCancel()
    {
        QFETCH(int, silentReplies);
        QFETCH(int, retries);
        QFETCH(bool, result);
        QFETCH(int, questions);
        int asked = 0;
        m_link->setRetryHandler([&](int attempt, LinkError error) {
            ++asked;
            if (error != LinkError::Timeout)
                return false;
            return attempt <= retries;
        });
        QCOMPARE(m_sim->control(QStringLiteral("fault silence %1").arg(silentReplies)),
                 QString("ok"));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(m_link->WriteConfig_Value(0, 6, 20, 99), result);
        QCOMPARE(asked, questions);
        // 400 ms a silent attempt.
        QVERIFY(clock.elapsed() >= 390 * questions);
        QVERIFY(clock.elapsed() < 400 * questions + 600);
        // Every attempt reaches the module, silenced or not.
        const int attempts = result ? questions + 1 : questions;
        const QString expected = QStringList(attempts, "20=99").join(' ');
        QCOMPARE(m_sim->control("writes"), "ok " + expected);
    }

    void overlappingExchangeIsRefused()
    {
        QCOMPARE(m_sim->control("delay 300"), QString("ok"));
        bool innerResult = true;
        LinkError innerError = LinkError::None;
        QElapsedTimer inner;
        QTimer::singleShot(50, [&] {
            inner.start();
            innerResult = m_link->WriteConfig_Value(0, 6, 1, 1);
            innerError = m_link->lastError();
            QVERIFY(inner.elapsed() < 50);
        });
        QSignalSpy busy(m_link.get(), &SerialLink::busyChanged);
        QVERIFY(readVersion(*m_link));
        QVERIFY(!innerResult);
        QCOMPARE(innerError, LinkError::Busy);
        QCOMPARE(m_link->counters().refused, 1);
        QCOMPARE(busy.count(), 2); // true, then false: the inner call changed nothing
        QCOMPARE(m_sim->control("writes"), QString("ok"));
    }

    void portVanishingEndsTheWait()
    {
        QCOMPARE(m_sim->control("fault silence"), QString("ok"));
        QSignalSpy lost(m_link.get(), &SerialLink::portLost);
        QTimer::singleShot(100, [&] { QCOMPARE(m_sim->control("unplug"), QString("ok")); });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!readVersion(*m_link));
        QVERIFY2(clock.elapsed() < 900, "the lost port must end the wait early");
        QCOMPARE(m_link->lastError(), LinkError::PortLost);
        QVERIFY(!m_link->isOpen());
        QCOMPARE(lost.count(), 1);

        // The next exchanges fail at once, and a re-plugged module is reachable again.
        QVERIFY(!readVersion(*m_link));
        QCOMPARE(m_link->lastError(), LinkError::NotOpen);
        QVERIFY(m_sim->control("plug").startsWith("ok"));
        QCOMPARE(m_sim->control("fault none"), QString("ok"));
        QCOMPARE(m_link->choosePort(2), PortState::Usable);
        QVERIFY(readVersion(*m_link));
    }

    void closingThePortEndsTheWait()
    {
        QCOMPARE(m_sim->control("fault silence"), QString("ok"));
        QTimer::singleShot(50, [&] { m_link->closePort(); });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!readVersion(*m_link));
        QVERIFY(clock.elapsed() < 900);
        QCOMPARE(m_link->lastError(), LinkError::PortLost);
    }

    void portsAndChoice()
    {
        // Only COM2 exists; COM12 counts as twelve, not one.
        QCOMPARE(m_link->Enumerate_Ports(), QStringList{"COM2"});
        QCOMPARE(comNumberOf("COM12"), 12);
        QCOMPARE(comNumberOf(""), 0);
        QCOMPARE(m_link->choosePort(12), PortState::Missing);
        QVERIFY(!m_link->isOpen());
        QVERIFY(!m_link->Open_Port(""));
        QVERIFY(m_link->Open_Port("COM2"));
        QCOMPARE(m_link->ComPortNo, 2);
        // Open_Port on an open port changes nothing, even with another list text.
        QVERIFY(m_link->Open_Port("COM5"));
        QVERIFY(readVersion(*m_link));
    }

    void portHeldByAnotherProgramIsListed()
    {
        // The link holds COM2 open; a second link sees it as in use, still listed.
        SerialLink other;
        other.setPortMap(mapWith("COM2=" + m_sim->device()));
        QCOMPARE(other.Enumerate_Ports(), QStringList{"COM2"});
    }

    void portMapOverrides()
    {
        PortMap map = PortMap::defaults();
#ifndef Q_OS_WIN
        QCOMPARE(map.device(1), QString("/dev/ttyUSB0"));
        QCOMPARE(map.device(9), QString("/dev/ttyACM0"));
        QCOMPARE(map.device(16), QString("/dev/ttyS3"));
#endif
        map.applyText("# bench\nCOM1 = /tmp/a b\ncom3=/dev/x;COM17=/dev/no,COMx=/bad\nCOM4=");
        QCOMPARE(map.device(1), QString("/tmp/a b"));
        QCOMPARE(map.device(3), QString("/dev/x"));
        QVERIFY(!map.devices().contains(17));
    }
};

QTEST_GUILESS_MAIN(TestLink)
#include "tst_link.moc"
