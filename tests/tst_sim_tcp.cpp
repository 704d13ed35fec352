// The virtual module behind a gateway: the same frames over TCP, one client at a time,
// dropped connections and a gateway switched off.
#include "link/crc.h"
#include "link/request_frame.h"
#include "sim_process.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

using namespace trv;
using trv::test::SimProcess;

namespace {

QByteArray versionRequest() {
    return buildRequest(1, 3, 50, 1);
}

// A raw TCP client: what arrives is what we see.
class Client {
public:
    bool open(int port) {
        m_socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        return m_socket.waitForConnected(3000);
    }
    bool connected() { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // The readAll() first throws away anything left over, so the bytes counted are only the reply
    // to this request. flush() pushes the bytes out without waiting for the event loop.
    QByteArray exchange(const QByteArray &bytes, int count, int timeoutMs = 2000) {
        m_socket.readAll();
        m_socket.write(bytes);
        m_socket.flush();
        return collect(count, timeoutMs);
    }
    // Reads until count bytes have arrived, the deadline passes or the peer disconnects. The last
    // readAll() picks up bytes that came in after the final check, so the result can be longer
    // than count, or shorter on a time-out or close.
    QByteArray collect(int count, int timeoutMs) {
        QByteArray got;
        QDeadlineTimer deadline(timeoutMs);
        while (got.size() < count && !deadline.hasExpired()) {
            got += m_socket.readAll();
            if (got.size() >= count || !connected())
                break;
            // Waits at least 1 ms, so an expired deadline never turns into a zero or negative
            // wait.
            m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        return got + m_socket.readAll();
    }
    // Waits until the module closes the connection.
    bool waitClosed(int timeoutMs = 3000) {
        // Returns true at once if the socket is already closed.
        QDeadlineTimer deadline(timeoutMs);
        while (connected() && !deadline.hasExpired())
            m_socket.waitForDisconnected(int(std::max<qint64>(1, deadline.remainingTime())));
        return !connected();
    }

private:
    QTcpSocket m_socket;
};

} // namespace

// Each slot starts its own simulator with port 0, so the tests never depend on a fixed port.
class TestSimTcp : public QObject {
    Q_OBJECT
private slots:
    void readyLineNamesTheTcpPort() {
        // Port 0 lets the system choose a free port; the sim reports the one it got on its ready
        // line, which tcpUrl() and tcpPort() read back.
        SimProcess sim({"--no-pacing", "--tcp", "0"});
        QVERIFY(sim.start());
        QVERIFY2(sim.tcpUrl().startsWith("tcp://127.0.0.1:"), qPrintable(sim.tcpUrl()));
        QVERIFY(sim.tcpPort() > 0);
        // Without --tcp the ready line is as it always was.
        SimProcess plain({"--no-pacing"});
        QVERIFY(plain.start());
        QVERIFY(plain.tcpUrl().isEmpty());
    }

    void sameFramesOverTcpAndTheTerminal() {
        SimProcess sim({"--no-pacing", "--tcp", "0"});
        QVERIFY(sim.start());
        Client client;
        QVERIFY(client.open(sim.tcpPort()));
        const QByteArray reply = client.exchange(versionRequest(), 7);
        // A reply of seven bytes: address and function, a byte count of 2, one register, then two
        // CRC bytes.
        QCOMPARE(reply.toHex(), QByteArray("0103020014b84b"));
        // A write over TCP lands in the same registers.
        QCOMPARE(client.exchange(buildRequest(0, 6, 5, 7), 8), buildRequest(0, 6, 5, 7));
        // The control line reports the write as register=value, which shows that the TCP write
        // reached the registers.
        QCOMPARE(sim.control("writes"), QString("ok 5=7"));
        // Garbage and a torn frame before a request cost nothing but themselves.
        QCOMPARE(client.exchange(QByteArray("\x55\x01\x03", 3) + versionRequest(), 7), reply);
    }

    void pacedOverTcpToo() {
        SimProcess sim({"--tcp", "0", "--latency", "2"});
        QVERIFY(sim.start());
        Client client;
        QVERIFY(client.open(sim.tcpPort()));
        // The measurement block: 8 + 109 bytes at 11 bits a byte, 9600 baud, plus 2 ms.
        const double wireMs = (8 + 109) * 11 * 1000.0 / 9600 + 2;
        QElapsedTimer clock;
        clock.start();
        // 52 registers give 5 + 52 × 2 = 109 bytes.
        QCOMPARE(client.exchange(buildRequest(1, 3, 0, 52), 109).size(), 109);
        // The check allows 10% under the wire time, so the exchange must take at least about 122
        // ms.
        QVERIFY2(clock.elapsed() >= 0.9 * wireMs, qPrintable(QString::number(clock.elapsed())));
    }

    void newClientTakesTheLineOver() {
        SimProcess sim({"--no-pacing", "--tcp", "0"});
        QVERIFY(sim.start());
        Client first;
        QVERIFY(first.open(sim.tcpPort()));
        QCOMPARE(first.exchange(versionRequest(), 7).size(), 7);
        Client second;
        QVERIFY(second.open(sim.tcpPort()));
        // The second connection makes the module close the first one before the second is served.
        QVERIFY(first.waitClosed());
        QCOMPARE(second.exchange(versionRequest(), 7).size(), 7);
    }

    void dropNowAndAfterReplies() {
        SimProcess sim({"--no-pacing", "--tcp", "0"});
        QVERIFY(sim.start());
        Client client;
        QVERIFY(client.open(sim.tcpPort()));
        // A bare "drop" hangs up the current client at once.
        QCOMPARE(sim.control("drop"), QString("ok"));
        QVERIFY(client.waitClosed());

        Client again;
        QVERIFY(again.open(sim.tcpPort()));
        // "drop 2" keeps the line open through two more replies and then closes it.
        QCOMPARE(sim.control("drop 2"), QString("ok"));
        QCOMPARE(again.exchange(versionRequest(), 7).size(), 7);
        // The second reply still arrives whole, then the gateway hangs up.
        QCOMPARE(again.exchange(buildRequest(0, 6, 5, 1), 8).size(), 8);
        QVERIFY(again.waitClosed());
        // The write made just before the hang-up still reached the registers.
        QCOMPARE(sim.control("writes"), QString("ok 5=1"));
    }

    void unplugRefusesConnectionsUntilPlug() {
        SimProcess sim({"--no-pacing", "--tcp", "0"});
        QVERIFY(sim.start());
        Client client;
        QVERIFY(client.open(sim.tcpPort()));
        QCOMPARE(sim.control("unplug"), QString("ok"));
        QVERIFY(client.waitClosed());
        // While unplugged, a new connection fails: open() returns false when it is refused or
        // after its 3 s wait.
        QVERIFY(!Client().open(sim.tcpPort()));
        // After "plug", the answer names the device and then the TCP URL.
        QCOMPARE(sim.control("plug"), sim.device().prepend("ok ") + ' ' + sim.tcpUrl());
        Client back;
        QVERIFY(back.open(sim.tcpPort()));
        QCOMPARE(back.exchange(versionRequest(), 7).size(), 7);
    }

    void dropNeedsTcp() {
        SimProcess sim({"--no-pacing"});
        QVERIFY(sim.start());
        // Without --tcp there is no line to drop, with or without an AFTER count.
        QVERIFY(sim.control("drop").startsWith("error no TCP line"));
        QVERIFY(sim.control("drop 0").startsWith("error"));
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("text");
        // 65536 is one past the largest 16-bit port, so it must be rejected.
        QTest::newRow("--tcp 65536") << QStringList{"--link", "x", "--tcp", "65536"} << "--tcp";
        QTest::newRow("--tcp x") << QStringList{"--link", "x", "--tcp", "x"} << "--tcp";
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(QString, text);
        QProcess p;
        p.start(TRV572_SIM_PATH, args);
        QVERIFY(p.waitForFinished(5000));
        // Exit code 2 marks a bad command line, and the error text must name --tcp.
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(text));
    }

    void portInUseIsSaid() {
        SimProcess first({"--no-pacing", "--tcp", "0"});
        QVERIFY(first.start());
        QProcess p;
        p.start(TRV572_SIM_PATH,
                {"--link", first.device() + "-2", "--tcp", QString::number(first.tcpPort())});
        QVERIFY(p.waitForFinished(5000));
        // Exit code 1, not 2: the arguments were valid, but the port could not be opened.
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains("cannot listen on TCP port"), qPrintable(err));
    }

    void helpNamesTcp() {
        QProcess p;
        p.start(TRV572_SIM_PATH, {"--help"});
        QVERIFY(p.waitForFinished(5000));
        const QString help = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY(help.contains("--tcp PORT"));
        QVERIFY(help.contains("drop [AFTER]"));
    }
};

QTEST_GUILESS_MAIN(TestSimTcp)
#include "tst_sim_tcp.moc"
