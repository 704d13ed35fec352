// The link over TCP to a module behind a gateway (trv572-sim --tcp): the same exchanges,
// a refused or malformed address said clearly, a dropped connection as a lost port, and
// the latency allowance on network links only.
#include "broker_process.h"
#include "link/serial_link.h"
#include "link/tcp_target.h"
#include "sim_process.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace trv;
using trv::test::SimProcess;

// The text trv572ctl shows.
QString english(const Failure &failure) {
    return failure.text(Language::English);
}

class TestLinkTcp : public QObject {
    Q_OBJECT
private slots:
    void urls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("latency");
        QTest::newRow("tcp://gateway7:4001") << "tcp://gateway7:4001"
                                             << "gateway7" << 4001 << -1;
        QTest::newRow("TCP://10.0.0.5:502?latency=200") << "TCP://10.0.0.5:502?latency=200"
                                                        << "10.0.0.5" << 502 << 200;
        QTest::newRow("tcp://[::1]:4001") << "tcp://[::1]:4001"
                                          << "::1" << 4001 << -1;
        QTest::newRow("no port") << "tcp://gateway7"
                                 << "" << 0 << 0;
        QTest::newRow("port 0") << "tcp://gateway7:0"
                                << "" << 0 << 0;
        QTest::newRow("port 70000") << "tcp://gateway7:70000"
                                    << "" << 0 << 0;
        QTest::newRow("latency 10001") << "tcp://g:1?latency=10001"
                                       << "" << 0 << 0;
        QTest::newRow("other query") << "tcp://g:1?x=1"
                                     << "" << 0 << 0;
        QTest::newRow("space in host") << "tcp://a b:1"
                                       << "" << 0 << 0;
    }
    void urls() {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(int, latency);
        QVERIFY(isTcpUrl(url));
        Failure error;
        const auto target = parseTcpUrl(url, &error);
        if (host.isEmpty()) {
            QVERIFY(!target);
            QVERIFY2(english(error).contains(url), qPrintable(english(error)));
            return;
        }
        QVERIFY2(target, qPrintable(english(error)));
        QCOMPARE(target->host, host);
        QCOMPARE(int(target->port), port);
        QCOMPARE(target->latencyMs, latency);
    }

    void exchangesOverTcp() {
        SimProcess sim({"--tcp", "0"});
        QVERIFY(sim.start());
        SerialLink link;
        QCOMPARE(link.openDevice(sim.tcpUrl()), PortState::Usable);
        QVERIFY(link.isNetwork());
        QVERIFY(link.Read(1, 3, 50, 1, 7));
        QCOMPARE(link.Reply_Buf.toHex(), QByteArray("0103020014b84b"));
        QVERIFY(link.WriteConfig_Value(0, 6, 5, 3));
        QCOMPARE(sim.control("writes"), QString("ok 5=3"));
    }

    void refusedAndMalformedAreSaid() {
        SerialLink link;
        const int port = trv::test::freeLoopbackPort();
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(link.openDevice(QStringLiteral("tcp://127.0.0.1:%1").arg(port)),
                 PortState::Unreachable);
        QVERIFY(clock.elapsed() < SerialLink::ConnectTimeoutMs);
        QVERIFY2(english(link.openError()).contains("refused"),
                 qPrintable(english(link.openError())));
        QVERIFY(!link.isOpen());
        QCOMPARE(link.openDevice("tcp://nowhere"), PortState::Missing);
        QVERIFY2(english(link.openError()).contains("tcp://HOST:PORT"),
                 qPrintable(english(link.openError())));
        QVERIFY(!link.Read(1, 3, 50, 1, 7));
        QCOMPARE(link.lastError(), LinkError::NotOpen);
    }

    void mappedEntryIsListedWithoutConnecting() {
        SerialLink link;
        PortMap map;
        map.applyText("COM5=tcp://127.0.0.1:1");
        link.setPortMap(map);
        QCOMPARE(link.Probe_Port(5), PortState::Usable);
        QCOMPARE(link.choosePort(5), PortState::Unreachable);
    }

    void droppedMidWriteIsALostPort() {
        SimProcess sim({"--no-pacing", "--tcp", "0"});
        QVERIFY(sim.start());
        SerialLink link;
        QSignalSpy lost(&link, &SerialLink::portLost);
        QCOMPARE(link.openDevice(sim.tcpUrl()), PortState::Usable);
        QCOMPARE(sim.control("drop 3"), QString("ok"));
        int written = 0;
        for (int reg = 1; reg <= 10 && link.WriteConfig_Value(0, 6, int16_t(reg), reg); ++reg)
            ++written;
        QCOMPARE(written, 3);
        QVERIFY(link.lastError() == LinkError::PortLost || link.lastError() == LinkError::NotOpen);
        QVERIFY(!link.isOpen());
        QCOMPARE(lost.size(), 1);
        QCOMPARE(sim.control("writes"), QString("ok 1=1 2=2 3=3"));
        // Connecting again is the same as plugging the adapter back in.
        QCOMPARE(link.openDevice(sim.tcpUrl()), PortState::Usable);
        QVERIFY(link.WriteConfig_Value(0, 6, 4, 4));
    }

    void latencyAllowanceOnNetworkLinksOnly() {
        SimProcess sim({"--no-pacing", "--tcp", "0"});
        QVERIFY(sim.start());
        QCOMPARE(sim.control("delay 1200"), QString("ok"));
        SerialLink link;
        // Not measured yet: a network link allows for a slow gateway by itself.
        QCOMPARE(link.openDevice(sim.tcpUrl()), PortState::Usable);
        QVERIFY(link.Read(1, 3, 50, 1, 7));
        // A fixed allowance of none: the 1000 ms read time-out, as on a serial line.
        QCOMPARE(link.openDevice(sim.tcpUrl() + "?latency=0"), PortState::Usable);
        QVERIFY(!link.Read(1, 3, 50, 1, 7));
        QCOMPARE(link.lastError(), LinkError::Timeout);
        QCOMPARE(link.openDevice(sim.tcpUrl() + "?latency=600"), PortState::Usable);
        QVERIFY(link.Read(1, 3, 50, 1, 7));
        // The serial line of the same module keeps its time-out exactly.
        QCOMPARE(link.openDevice(sim.device()), PortState::Usable);
        QVERIFY(!link.isNetwork());
        QVERIFY(!link.Read(1, 3, 50, 1, 7));
    }
};

QTEST_GUILESS_MAIN(TestLinkTcp)
#include "tst_link_tcp.moc"
