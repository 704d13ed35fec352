// trv572ctl doctor on a tcp:// port: a gateway whose replies come late is said to be late,
// not an intermittent line; a gateway in Modbus TCP (MBAP) mode is named as such, not
// answered with advice on power and A/B wiring.
#include "ctl_process.h"
#include "delay_proxy.h"
#include "hostile_peer.h"
#include "sim_process.h"

#include <QRegularExpression>
#include <QTest>

using trv::test::DelayProxy;
using trv::test::HostilePeer;
using trv::test::runCtlServing;
using trv::test::SimProcess;

namespace {

// The "about N ms" of the summary, -1 when there is none.
int saidDelayMs(const QString &out) {
    static const QRegularExpression about(QStringLiteral("about (\\d+) ms|约 (\\d+) 毫秒"));
    const auto m = about.match(out);
    if (!m.hasMatch())
        return -1;
    return (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toInt();
}

} // namespace

class TestCliDoctorGateway : public QObject {
    Q_OBJECT
private slots:
    // A module behind a proxy that adds a round trip. Up to the read time-out every reply
    // comes in time, only late; beyond it the tries run out of time and doctor measures on
    // a fresh connection.
    void lateGateway_data() {
        QTest::addColumn<int>("roundTripMs");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("notSaid");
        QTest::newRow("straight through")
            << 0 << "en" << QStringList{"The module at address 1 answers every request."}
            << QStringList{"late", "latency="};
        QTest::newRow("+400 ms") << 400 << "en"
                                 << QStringList{"Replies come, but late: the gateway adds about",
                                                "?latency=", "Version 2.0"}
                                 << QStringList{"intermittent", "ran out of time"};
        QTest::newRow("+400 ms, Chinese")
            << 400 << "zh" << QStringList{"有应答，但来得晚", "版本 2.0"}
            << QStringList{"时通时断"};
        QTest::newRow("+1500 ms, past the time-out")
            << 1500 << "en" << QStringList{"Replies come, but late", "Version 2.0"}
            << QStringList{"An intermittent line", "went unanswered"};
    }
    void lateGateway() {
        QFETCH(int, roundTripMs);
        QFETCH(QString, lang);
        QFETCH(QStringList, said);
        QFETCH(QStringList, notSaid);
        SimProcess sim({"--tcp", "0"});
        QVERIFY(sim.start());
        DelayProxy proxy("127.0.0.1", quint16(sim.tcpPort()), roundTripMs);
        QVERIFY(proxy.listen());
        const auto r = runCtlServing({"--port", proxy.url(), "--lang", lang, "doctor"});
        QVERIFY(r.finished);
        QCOMPARE(r.code, 0);
        for (const QString &part : said)
            QVERIFY2(r.out.contains(part), qPrintable(part + " not in:\n" + r.out));
        for (const QString &part : notSaid)
            QVERIFY2(!r.out.contains(part), qPrintable(part + " in:\n" + r.out));
        if (roundTripMs > 0) {
            // The proxy's delay, not the wire's 17 ms nor the time-out.
            const int delay = saidDelayMs(r.out);
            QVERIFY2(delay >= roundTripMs - 20 && delay <= roundTripMs + 150, qPrintable(r.out));
        }
    }

    // No reply to the RTU frames, whether the gateway ignores them or drops the connection;
    // the one MBAP read is answered.
    void modbusTcpGateway_data() {
        QTest::addColumn<bool>("closesOnRtu");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("ignores RTU frames")
            << false << "en"
            << QStringList{"The gateway speaks Modbus TCP (MBAP): switch it to transparent / raw "
                           "TCP mode.",
                           "9600 baud"};
        QTest::newRow("closes on RTU frames")
            << true << "en" << QStringList{"speaks Modbus TCP (MBAP)", "raw TCP"};
        QTest::newRow("Chinese") << false << "zh"
                                 << QStringList{"Modbus TCP（MBAP）模式", "透明 / 原始 TCP 模式"};
    }
    void modbusTcpGateway() {
        QFETCH(bool, closesOnRtu);
        QFETCH(QString, lang);
        QFETCH(QStringList, said);
        HostilePeer gateway(HostilePeer::Behaviour::ModbusTcpGateway);
        gateway.setClosesOnForeignFrames(closesOnRtu);
        QVERIFY(gateway.listen());
        QList<QByteArray> mbap;
        connect(&gateway, &HostilePeer::requestReceived, this,
                [&mbap](const QByteArray &frame) { mbap << frame; });
        const auto r = runCtlServing(
            {"--port", gateway.url(), "--address", "7", "--lang", lang, "--trace", "-", "doctor"});
        QVERIFY(r.finished);
        QCOMPARE(r.code, 1); // no module answered the tool's own frames
        for (const QString &part : said)
            QVERIFY2(r.out.contains(part), qPrintable(part + " not in:\n" + r.out));
        for (const QString &part : QStringList{"A and B", "A 与 B", "Power", "电源", "vanished"})
            QVERIFY2(!r.out.contains(part), qPrintable(part + " in:\n" + r.out));
        // One probe, to the module's address as the unit, and in the trace for support.
        QCOMPARE(mbap.size(), 1);
        QCOMPARE(mbap.first().toHex(' '), QByteArray("00 00 00 00 00 06 07 03 00 32 00 01"));
        QVERIFY2(r.err.contains("TX  00 00 00 00 00 06 07 03 00 32 00 01") &&
                     r.err.contains("MBAP) probe: answered"),
                 qPrintable(r.err));
    }

    // A transparent gateway with a silent line: the MBAP probe goes unanswered and the
    // advice stays the line's.
    void silentLineIsNotAModbusTcpGateway() {
        SimProcess sim({"--no-pacing", "--tcp", "0"});
        QVERIFY(sim.start());
        QVERIFY(sim.control("fault silence").startsWith("ok"));
        const auto r = runCtlServing({"--port", sim.tcpUrl(), "doctor"});
        QVERIFY(r.finished);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.out.contains("Not one byte came back from address 1.") &&
                     r.out.contains("swap A and B") && !r.out.contains("MBAP"),
                 qPrintable(r.out));
    }
};

QTEST_GUILESS_MAIN(TestCliDoctorGateway)
#include "tst_cli_doctor_gateway.moc"
