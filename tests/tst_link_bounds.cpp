// The link under peers that misbehave and networks that are slow: it keeps at most one
// reply, ends every exchange within its time-out, says what happened, and tunes its reply
// time-outs to the measured round trip of a network link.
#include "delay_proxy.h"
#include "hostile_peer.h"
#include "link/serial_link.h"
#include "sim_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace trv;
using trv::test::DelayProxy;
using trv::test::HostilePeer;
using trv::test::SimProcess;

namespace {

// The process's resident memory in KiB.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// No received burst in the traffic log is larger than one reply and the margin.
bool trafficBounded(SerialLink &link, int replySize)
{
    for (const TrafficLog::Entry &e : link.traffic().entries()) {
        if (e.kind == TrafficLog::Kind::Received && e.bytes.size() > replySize + SerialLink::InputMargin)
            return false;
    }
    return true;
}

constexpr int VersionReply = 7;

} // namespace

class TestLinkBounds : public QObject {
    Q_OBJECT
private slots:
    void hostilePeers_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("query");     // appended to the peer's address
        QTest::addColumn<bool>("firstAnswers"); // the first read gets a valid reply
        QTest::addColumn<QList<int>>("errors"); // how the failing read may end
        QTest::addColumn<int>("boundMs");       // the failing read ends within this
        const QList<int> overrun{int(LinkError::Overrun)};
        const QList<int> lost{int(LinkError::PortLost), int(LinkError::NotOpen)};
        QTest::newRow("flood after a valid reply") << "flood" << "" << true << overrun << 1000;
        QTest::newRow("endless stream") << "stream" << "" << false << overrun << 1000;
        QTest::newRow("endless stream, ?latency=0")
            << "stream" << "?latency=0" << false << overrun << 1000;
        QTest::newRow("endless stream, ?latency=3000")
            << "stream" << "?latency=3000" << false << overrun << 1000;
        // Seven bytes that form no reply: a wrong CRC, after 7 drips.
        QTest::newRow("drip") << "drip" << "" << false
                              << QList<int>{int(LinkError::BadCrc), int(LinkError::Overrun)}
                              << 3000 + 1000;
        QTest::newRow("garbage") << "garbage" << "" << false << overrun << 1000;
        QTest::newRow("reset") << "reset" << "" << false << lost << 1000;
        QTest::newRow("accept and close") << "close" << "" << false << lost << 1000;
    }
    void hostilePeers()
    {
        QFETCH(QString, peer);
        QFETCH(QString, query);
        QFETCH(bool, firstAnswers);
        QFETCH(QList<int>, errors);
        QFETCH(int, boundMs);
        HostilePeer hostile(*HostilePeer::behaviourNamed(peer));
        QVERIFY(hostile.listen());
        SerialLink link;
        const PortState opened = link.openDevice(hostile.url() + query);
        if (peer == "close" && opened != PortState::Usable)
            return; // closed before the connection counted as made: as good an outcome
        QCOMPARE(opened, PortState::Usable);
        if (peer == "close")
            QTRY_VERIFY(!link.isOpen() || hostile.connections() > 0);
        if (firstAnswers) {
            QVERIFY2(link.Read(1, 3, 50, 1, VersionReply), qPrintable(linkFaultText(link.lastFault())));
            QCOMPARE(link.Reply_Buf.size(), VersionReply);
        }
        const qint64 before = residentKiB();
        QElapsedTimer t;
        t.start();
        // A monitor's worth of reads against the peer: each ends, none keeps the stream.
        for (int i = 0; i < 5; ++i) {
            t.restart();
            QVERIFY(!link.Read(1, 3, 50, 1, VersionReply));
            QVERIFY2(errors.contains(int(link.lastError())), qPrintable(linkFaultText(link.lastFault())));
            QVERIFY2(t.elapsed() <= boundMs, qPrintable(QString::number(t.elapsed())));
            if (!link.isOpen())
                break;
        }
        if (link.lastError() == LinkError::Overrun) {
            QVERIFY(linkFaultText(link.lastFault()).startsWith("the module sent more bytes than one reply"));
            QVERIFY(link.counters().overruns > 0);
        }
        QVERIFY(trafficBounded(link, VersionReply));
        // Whatever the peer sent, memory did not follow it.
        QVERIFY2(residentKiB() - before < 20 * 1024, qPrintable(QString::number(residentKiB() - before)));
    }

    // A peer streaming for a whole time-out: the bytes are counted and dropped.
    void streamIsCountedAndDropped()
    {
        HostilePeer hostile(HostilePeer::Behaviour::Stream);
        QVERIFY(hostile.listen());
        SerialLink link;
        QCOMPARE(link.openDevice(hostile.url() + "?latency=0"), PortState::Usable);
        QTRY_VERIFY(hostile.bytesSent() > 100000);
        QVERIFY(!link.WriteConfig_Value(0, 6, 5, 3));
        QCOMPARE(link.lastError(), LinkError::Overrun);
        QVERIFY(link.counters().dropped > 0);
        QCOMPARE(link.countersFor(0).overruns, 1);
        QVERIFY(link.traffic().bytes() < 64 * 1024);
    }

    // No option: reads and writes through a slow gateway work, and the link knows its
    // round trip.
    void adaptsToTheRoundTrip_data()
    {
        QTest::addColumn<int>("roundTripMs");
        QTest::newRow("400 ms") << 400;
        QTest::newRow("1600 ms") << 1600;
    }
    void adaptsToTheRoundTrip()
    {
        QFETCH(int, roundTripMs);
        SimProcess sim({"--tcp", "0"});
        QVERIFY(sim.start());
        DelayProxy proxy("127.0.0.1", quint16(sim.tcpPort()), roundTripMs);
        QVERIFY(proxy.listen());
        SerialLink link;
        QCOMPARE(link.openDevice(proxy.url()), PortState::Usable);
        QVERIFY(link.networkAllowanceMs() >= SerialLink::InitialNetworkAllowanceMs);
        QVERIFY2(link.Read(1, 3, 50, 1, VersionReply), qPrintable(linkFaultText(link.lastFault())));
        QVERIFY(link.WriteConfig_Value(0, 6, 5, 3));
        QVERIFY(link.WriteConfig_Value(0, 6, 5, 4));
        QCOMPARE(link.counters().timeouts, 0);
        QVERIFY2(qAbs(link.measuredRoundTripMs() - roundTripMs) < 200,
                 qPrintable(QString::number(link.measuredRoundTripMs())));
        QVERIFY(link.networkAllowanceMs() > roundTripMs);
        // A fixed allowance is kept as given, too small or not.
        QCOMPARE(link.openDevice(proxy.url() + "?latency=0"), PortState::Usable);
        QCOMPARE(link.networkAllowanceMs(), 0);
        QVERIFY(!link.WriteConfig_Value(0, 6, 5, 5));
        QCOMPARE(link.lastError(), LinkError::Timeout);
    }

    // A gateway that becomes slow: the reply that comes after its exchange gave up teaches
    // the link the new round trip, and the next exchange waits long enough.
    void lateReplyWidensTheTimeOut()
    {
        SimProcess sim({"--tcp", "0"});
        QVERIFY(sim.start());
        DelayProxy proxy("127.0.0.1", quint16(sim.tcpPort()), 50);
        QVERIFY(proxy.listen());
        SerialLink link;
        QCOMPARE(link.openDevice(proxy.url()), PortState::Usable);
        for (int i = 0; i < 8; ++i)
            QVERIFY(link.Read(1, 3, 50, 1, VersionReply));
        QVERIFY2(link.networkAllowanceMs() < 1000, qPrintable(QString::number(link.networkAllowanceMs())));
        proxy.setRoundTripMs(1500);
        QVERIFY(!link.WriteConfig_Value(0, 6, 5, 3));
        QCOMPARE(link.lastError(), LinkError::Timeout);
        QSignalSpy late(&link, &SerialLink::inputArrived);
        QVERIFY(late.wait(3000));
        // The rest of the late echo, byte by byte at the line's pace, until the line is quiet.
        while (late.wait(200)) {
        }
        QVERIFY2(link.networkAllowanceMs() > 1500 - 400, qPrintable(QString::number(link.networkAllowanceMs())));
        QVERIFY2(link.WriteConfig_Value(0, 6, 5, 4), qPrintable(linkFaultText(link.lastFault())));
    }

    // A serial port allows nothing for a network: the write time-out is its own.
    void serialTimeOutsStayExact()
    {
        SimProcess sim;
        QVERIFY(sim.start());
        SerialLink link;
        QCOMPARE(link.openDevice(sim.device()), PortState::Usable);
        QCOMPARE(link.networkAllowanceMs(), 0);
        QCOMPARE(sim.control("delay 450"), QString("ok"));
        QElapsedTimer t;
        t.start();
        QVERIFY(!link.WriteConfig_Value(0, 6, 5, 3));
        QCOMPARE(link.lastError(), LinkError::Timeout);
        QVERIFY(t.elapsed() >= SerialLink::WriteTimeoutMs - 5 && t.elapsed() < SerialLink::WriteTimeoutMs + 300);
    }
};

QTEST_GUILESS_MAIN(TestLinkBounds)
#include "tst_link_bounds.moc"
