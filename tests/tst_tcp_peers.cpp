// The TCP test peers keep their word: the delaying proxy adds its round trip and keeps the
// order of bytes, and passes a close on; each hostile peer misbehaves as named, and a
// stream nobody reads stays small in the peer itself.
#include "delay_proxy.h"
#include "hostile_peer.h"
#include "link/crc.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using trv::test::DelayProxy;
using trv::test::HostilePeer;

Q_DECLARE_METATYPE(trv::test::HostilePeer::Behaviour)

namespace {

// The version read of address 1.
const QByteArray VersionRequest = QByteArray::fromHex("01030032000125c5");

// Sends back whatever it receives, at once.
class EchoServer : public QObject {
public:
    EchoServer() {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QIODevice::readyRead, s, [s] { s->write(s->readAll()); });
                connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        server.listen(QHostAddress::LocalHost);
    }
    QTcpServer server;
};

// What arrives within ms (at most upTo bytes), served by this thread's event loop as the
// peers are.
QByteArray readFor(QTcpSocket &s, int ms, qsizetype upTo) {
    QByteArray got;
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && got.size() < upTo) {
        QSignalSpy ready(&s, &QIODevice::readyRead);
        if (s.bytesAvailable() == 0)
            ready.wait(int(qMax<qint64>(1, deadline.remainingTime())));
        got += s.read(upTo - got.size());
    }
    return got;
}

} // namespace

class TestTcpPeers : public QObject {
    Q_OBJECT
private slots:
    void proxyAddsTheRoundTripInOrder_data() {
        QTest::addColumn<int>("roundTripMs");
        QTest::newRow("0 ms") << 0;
        QTest::newRow("200 ms") << 200;
        QTest::newRow("301 ms, the odd millisecond on the way back") << 301;
    }
    void proxyAddsTheRoundTripInOrder() {
        QFETCH(int, roundTripMs);
        EchoServer echo;
        DelayProxy proxy("127.0.0.1", echo.server.serverPort(), roundTripMs);
        QVERIFY(proxy.listen());
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, proxy.port());
        QVERIFY(client.waitForConnected(2000));

        // One request's round trip.
        QElapsedTimer clock;
        clock.start();
        client.write(VersionRequest);
        QTRY_COMPARE_WITH_TIMEOUT(client.bytesAvailable(), qint64(VersionRequest.size()),
                                  roundTripMs + 2000);
        const qint64 took = clock.elapsed();
        QVERIFY2(took >= roundTripMs && took <= roundTripMs + 200,
                 qPrintable(QString::number(took)));
        QCOMPARE(client.readAll(), VersionRequest);

        // Many writes spread over the delay come back whole and in order.
        QByteArray sent;
        for (int i = 0; i < 200; ++i) {
            const QByteArray chunk(997, char(i));
            sent += chunk;
            client.write(chunk);
            if (i % 50 == 0)
                QTest::qWait(roundTripMs / 8);
        }
        QTRY_COMPARE_WITH_TIMEOUT(client.bytesAvailable(), qint64(sent.size()), roundTripMs + 5000);
        QCOMPARE(client.readAll(), sent);
        QCOMPARE(proxy.connections(), 1);
    }

    // What the target says before it closes still arrives, then the close.
    void proxyPassesACloseOn() {
        HostilePeer closer(HostilePeer::Behaviour::AcceptAndClose);
        QVERIFY(closer.listen());
        DelayProxy proxy("127.0.0.1", closer.port(), 100);
        QVERIFY(proxy.listen());
        QTcpSocket client;
        QSignalSpy closed(&client, &QAbstractSocket::disconnected);
        client.connectToHost(QHostAddress::LocalHost, proxy.port());
        QVERIFY(client.waitForConnected(2000));
        QVERIFY(closed.wait(2000));
        QTRY_COMPARE(proxy.openConnections(), 0);

        // A target that is not there: the client is closed too.
        DelayProxy nowhere("127.0.0.1", 1, 100);
        QVERIFY(nowhere.listen());
        QTcpSocket lost;
        QSignalSpy lostClosed(&lost, &QAbstractSocket::disconnected);
        lost.connectToHost(QHostAddress::LocalHost, nowhere.port());
        QVERIFY(lost.waitForConnected(2000));
        QVERIFY(lostClosed.wait(2000));
    }

    void peersMisbehaveAsNamed_data() {
        QTest::addColumn<HostilePeer::Behaviour>("behaviour");
        QTest::addColumn<QByteArray>("startsWith"); // hex
        QTest::addColumn<bool>("closes");
        using B = HostilePeer::Behaviour;
        QTest::newRow("flood") << B::FloodAfterReply << QByteArray("0103020014b84bffff") << false;
        QTest::newRow("stream") << B::Stream << QByteArray("ffffffff") << false;
        QTest::newRow("drip") << B::Drip << QByteArray("ff") << false;
        QTest::newRow("garbage") << B::Garbage << QByteArray() << false;
        QTest::newRow("reset") << B::Reset << QByteArray() << true;
        QTest::newRow("close") << B::AcceptAndClose << QByteArray() << true;
        QTest::newRow("mbap, RTU frame ignored") << B::ModbusTcpGateway << QByteArray() << false;
    }
    void peersMisbehaveAsNamed() {
        QFETCH(HostilePeer::Behaviour, behaviour);
        QFETCH(QByteArray, startsWith);
        QFETCH(bool, closes);
        HostilePeer peer(behaviour);
        QVERIFY(peer.listen());
        QTcpSocket client;
        QSignalSpy closed(&client, &QAbstractSocket::disconnected);
        client.connectToHost(QHostAddress::LocalHost, peer.port());
        QVERIFY(client.waitForConnected(2000));
        client.write(VersionRequest);
        const QByteArray got = readFor(client, 300, 64 * 1024);
        QVERIFY2(got.startsWith(QByteArray::fromHex(startsWith)),
                 got.left(16).toHex(' ').constData());
        if (closes) {
            QVERIFY(got.isEmpty());
            QVERIFY(closed.size() == 1 || closed.wait(2000));
        } else {
            QCOMPARE(client.state(), QAbstractSocket::ConnectedState);
        }
        if (behaviour == HostilePeer::Behaviour::Drip) // a byte every 50 ms, not a burst
            QVERIFY2(got.size() >= 3 && got.size() <= 8, qPrintable(QString::number(got.size())));
        if (behaviour == HostilePeer::Behaviour::Garbage) {
            QCOMPARE(got.size(), HostilePeer::GarbageSize);
            QVERIFY(!trv::hasValidCrc(got.left(7)));
        }
        QCOMPARE(peer.connections(), 1);
    }

    // A reader that stops stops the stream: the peer hands the system no more than its own
    // buffers and a chunk or two take.
    void streamNobodyReadsStaysSmall() {
        HostilePeer peer(HostilePeer::Behaviour::Stream);
        QVERIFY(peer.listen());
        QTcpSocket client;
        client.setReadBufferSize(4096);
        client.connectToHost(QHostAddress::LocalHost, peer.port());
        QVERIFY(client.waitForConnected(2000));
        QTRY_VERIFY(peer.bytesSent() > 0);
        // Settles once the system's buffers are full: no event says so, so it is watched.
        qint64 last = -1;
        for (int i = 0; i < 50 && peer.bytesSent() != last; ++i) {
            last = peer.bytesSent();
            QTest::qWait(100);
        }
        QCOMPARE(peer.bytesSent(), last);
        QVERIFY2(last < 64 * 1024 * 1024, qPrintable(QString::number(last)));
    }
};

QTEST_GUILESS_MAIN(TestTcpPeers)
#include "tst_tcp_peers.moc"
