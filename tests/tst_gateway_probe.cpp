// The Modbus TCP probe: its frame, what counts as an MBAP answer (never the request's own
// echo nor an RTU reply), and how it ends against peers that misbehave.
#include "broker_process.h"
#include "hostile_peer.h"
#include "link/mbap_probe.h"

#include <QElapsedTimer>
#include <QTest>

using namespace trv;
using trv::test::HostilePeer;

// Both enum types are registered so they can serve as QTest data columns and be read with QFETCH.
Q_DECLARE_METATYPE(trv::MbapProbeResult)
Q_DECLARE_METATYPE(trv::test::HostilePeer::Behaviour)

class TestGatewayProbe : public QObject {
    Q_OBJECT
private slots:
    void frame() {
        // The frame is transaction, protocol 0, length 6, unit 7, then function 3 reading 1
        // register from 50 (0x0032); MbapProbeTransaction encodes as 00 00.
        QCOMPARE(mbapReadFrame(MbapProbeTransaction, 7, 50, 1).toHex(' '),
                 QByteArray("00 00 00 00 00 06 07 03 00 32 00 01"));
        // 500 and 21 show the start and count going out big-endian, as 01 f4 and 00 15.
        QCOMPARE(mbapReadFrame(0x1234, 1, 500, 21).toHex(' '),
                 QByteArray("12 34 00 00 00 06 01 03 01 f4 00 15"));
    }

    void answerLength_data() {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<int>("length");
        // A complete answer's length is the six header bytes plus the MBAP length field: 6 + 5 =
        // 11 here, and 6 + 3 = 9 for the refusal.
        QTest::newRow("00 00 00 00 00 05 07 03 02 00 14: the version")
            << QByteArray("0000000000050703020014") << 11;
        QTest::newRow("00 00 00 00 00 03 07 83 0b: the gateway's refusal")
            << QByteArray("00000000000307830b") << 9;
        // Bytes past the answer are not counted, so the length stays 11.
        QTest::newRow("... 03 02 00 14 00: an answer and one byte more")
            << QByteArray("000000000005070302001400") << 11;
        // -1 marks a prefix that could still become an answer, and 0 marks bytes that can never be
        // one.
        QTest::newRow("00 00 00 00 00 05 07 03: not complete yet")
            << QByteArray("0000000000050703") << -1;
        QTest::newRow("00: not complete yet") << QByteArray("00") << -1;
        QTest::newRow("00 00 00 00 00 06 07 03 00 32 00 01: the request's echo")
            << QByteArray("000000000006070300320001") << 0;
        QTest::newRow("00 09 ...: another transaction")
            << QByteArray("0009000000050703020014") << 0;
        QTest::newRow("00 00 00 01 ...: not protocol 0")
            << QByteArray("0000000100050703020014") << 0;
        // The byte count is judged as soon as it arrives: with one register asked for, 04 is
        // refused without waiting for the rest.
        QTest::newRow("... 07 03 04: a byte count for two registers")
            << QByteArray("00000000000507030400") << 0;
        // A refusal (function 0x83) must have length 3, so a length of 5 is refused.
        QTest::newRow("... 00 05 07 83: a refusal with a data length")
            << QByteArray("0000000000050783") << 0;
        QTest::newRow("... 00 05 07 06: another function") << QByteArray("0000000000050706") << 0;
        QTest::newRow("01 03 02 00 14 b8 4b: an RTU reply") << QByteArray("0103020014b84b") << 0;
        QTest::newRow("ff ff: a stream") << QByteArray("ffff") << 0;
    }
    void answerLength() {
        QFETCH(QByteArray, hex);
        QFETCH(int, length);
        // The last argument, 1, matches the one register the probe reads, so only a byte count of
        // 02 is accepted.
        QCOMPARE(mbapAnswerLength(QByteArray::fromHex(hex), MbapProbeTransaction, 1), length);
    }

    // Each ends by the first bytes or the close, not the wait; none keeps more than an answer.
    void againstPeers_data() {
        QTest::addColumn<HostilePeer::Behaviour>("behaviour");
        QTest::addColumn<MbapProbeResult>("result");
        using B = HostilePeer::Behaviour;
        QTest::newRow("Modbus TCP gateway") << B::ModbusTcpGateway << MbapProbeResult::Answered;
        QTest::newRow("stream") << B::Stream << MbapProbeResult::NotAnswered;
        QTest::newRow("flood after a reply") << B::FloodAfterReply << MbapProbeResult::NotAnswered;
        QTest::newRow("drip") << B::Drip << MbapProbeResult::NotAnswered;
        QTest::newRow("garbage") << B::Garbage << MbapProbeResult::NotAnswered;
        QTest::newRow("reset") << B::Reset << MbapProbeResult::NotAnswered;
        QTest::newRow("accept and close") << B::AcceptAndClose << MbapProbeResult::NotAnswered;
    }
    void againstPeers() {
        QFETCH(HostilePeer::Behaviour, behaviour);
        QFETCH(MbapProbeResult, result);
        HostilePeer peer(behaviour);
        peer.setDripIntervalMs(20);
        QVERIFY(peer.listen());
        QElapsedTimer clock;
        clock.start();
        QByteArray sent, received;
        const TcpTarget target{"127.0.0.1", peer.port(), 0};
        QCOMPARE(probeModbusTcp(target, 7, 2000, 5000, &sent, &received), result);
        // The probe is given limits of 2000 and 5000 ms, so finishing under 2000 ms shows that no
        // behaviour ended by waiting out either limit.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        // Whatever the peer does, the probe has sent exactly its one read frame for unit 7.
        QCOMPARE(sent, mbapReadFrame(MbapProbeTransaction, 7, 50, 1));
        // 260 bytes is the largest Modbus TCP frame and caps what any peer may leave in received.
        QVERIFY(received.size() <= 260);
        if (result == MbapProbeResult::Answered)
            QCOMPARE(received.toHex(' '), QByteArray("00 00 00 00 00 05 07 03 02 00 14"));
    }

    void unreachable() {
        const TcpTarget target{"127.0.0.1", quint16(trv::test::freeLoopbackPort()), 0};
        // freeLoopbackPort gives a loopback port with nothing listening, so the connection fails
        // and the probe reports Unreachable rather than NotAnswered; sent and received are left at
        // their defaults.
        QCOMPARE(probeModbusTcp(target, 1, 2000, 2000), MbapProbeResult::Unreachable);
    }
};

QTEST_GUILESS_MAIN(TestGatewayProbe)
#include "tst_gateway_probe.moc"
