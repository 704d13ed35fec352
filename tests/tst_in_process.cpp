// The in-process line: the simulator's modules behind a transport in the test's own
// process, reached as "sim://NAME".
#include "in_process_transport.h"
#include "link/crc.h"
#include "link/request_frame.h"
#include "link/serial_link.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace trv;
using namespace trv::sim;

Q_DECLARE_METATYPE(trv::LinkError)

namespace {

using Addresses = QList<uint8_t>;

QByteArray request(int addr, int func, int start, int value)
{
    return buildRequest(uint8_t(addr), uint8_t(func), uint16_t(start), uint16_t(value));
}

QByteArray withCrc(const QByteArray &body)
{
    const uint16_t crc = crc16Modbus(body);
    return body + char(crc & 0xFF) + char(crc >> 8);
}

// What several modules leave on the line when they answer at once: the CRC never checks.
QByteArray garbled(const QByteArray &reply)
{
    const uint16_t crc = ~crc16Modbus(QByteArrayView(reply).first(reply.size() - 2));
    return reply.first(reply.size() - 2) + char(crc & 0xFF) + char(crc >> 8);
}

// A read of register 123 (parameter 71): each module answers with its own address.
QByteArray addressRead(int addr)
{
    return request(addr, 3, 123, 1);
}

QByteArray addressReply(int addr)
{
    QByteArray body;
    body.append(char(addr)).append(char(3)).append(char(2)).append('\0').append(char(addr));
    return withCrc(body);
}

// Collects what comes back until count bytes are in, waiting on readyRead; a few more
// are taken when there, so an over-long reply shows.
QByteArray collect(Transport &t, int count, int timeoutMs = 2000)
{
    QSignalSpy ready(&t, &Transport::readyRead);
    QByteArray got;
    QDeadlineTimer deadline(timeoutMs);
    while (got.size() < count && !deadline.hasExpired()) {
        if (t.available() == 0 && !ready.wait(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        got += t.take(count - got.size() + 16);
    }
    return got;
}

QByteArray exchange(Transport &t, const QByteArray &frame, int count)
{
    return t.send(frame) ? collect(t, count) : QByteArray();
}

QString failureText(const Failure &f)
{
    return f.text(Language::English);
}

} // namespace

class TestInProcess : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<InProcessLine> m_line;
    std::unique_ptr<InProcessTransport> m_transport;

    // A line of these modules, named "bus", with a transport open on it.
    bool openLine(const InProcessOptions &options)
    {
        m_transport.reset();
        m_line = std::make_unique<InProcessLine>("bus", options);
        m_transport = m_line->open();
        return m_transport && m_transport->isOpen();
    }
    InProcessLine &line() { return *m_line; }
    InProcessTransport &transport() { return *m_transport; }

private slots:
    void initTestCase() { registerSimScheme(); }
    void cleanup()
    {
        m_transport.reset();
        m_line.reset();
    }

    // Each module answers from its own registers; a broadcast write answered by more
    // than one module arrives as one echo whose CRC does not check.
    void replies_data()
    {
        QTest::addColumn<Addresses>("modules");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("expected");
        const Addresses three{1, 2, 5};
        for (int a : {1, 2, 5}) {
            QTest::addRow("0%d 03 00 7B 00 01 module %d reads its own address", a, a)
                << three << addressRead(a) << addressReply(a);
        }
        const QByteArray broadcast = request(0, 6, 5, 300);
        QTest::newRow("00 06 00 05 01 2C one module: a clean echo")
            << Addresses{1} << broadcast << broadcast;
        QTest::newRow("00 06 00 05 01 2C two modules: one garbled echo")
            << Addresses{1, 2} << broadcast << garbled(broadcast);
        QTest::newRow("00 06 00 05 01 2C three modules: one garbled echo")
            << three << broadcast << garbled(broadcast);
        QTest::newRow("02 06 00 05 00 07 a write to one module's address")
            << three << request(2, 6, 5, 7) << request(2, 6, 5, 7);
        QTest::newRow("05 05 00 03 00 FF a remote command")
            << three << request(5, 5, 3, 0xFF) << request(5, 5, 3, 0xFF);
        QTest::newRow("02 04 00 00 00 01 a refusal names the module")
            << three << request(2, 4, 0, 1) << withCrc(QByteArray::fromHex("028401"));
    }
    void replies()
    {
        QFETCH(Addresses, modules);
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, expected);
        QVERIFY(openLine({.addresses = modules}));
        QCOMPARE(exchange(transport(), frame, int(expected.size())).toHex(' '),
                 expected.toHex(' '));
        QCOMPARE(transport().available(), qint64(0));
    }

    // A request no module takes gets nothing: the next answered request's reply is all
    // that arrives.
    void unanswered_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("03 03 00 7B 00 01 no module at 3") << addressRead(3);
        QTest::newRow("00 03 00 7B 00 01 a read to address 0") << addressRead(0);
        QTest::newRow("00 05 00 03 00 FF a command to address 0") << request(0, 5, 3, 0xFF);
        QByteArray badCrc = addressRead(2);
        badCrc[7] = char(badCrc[7] ^ 1);
        QTest::newRow("02 03 00 7B 00 01 with a bad CRC") << badCrc;
    }
    void unanswered()
    {
        QFETCH(QByteArray, frame);
        QVERIFY(openLine({.addresses = {1, 2, 5}}));
        QVERIFY(transport().send(frame));
        QCOMPARE(exchange(transport(), addressRead(5), 7).toHex(' '),
                 addressReply(5).toHex(' '));
        QCOMPARE(line().control("module 5"), QString("ok"));
        QCOMPARE(line().control("commands"), QString("ok"));
    }

    void eachModuleKeepsItsOwnState()
    {
        QVERIFY(openLine({.addresses = {1, 2, 5}}));
        line().module(2)->registers().set(24, 123);
        QCOMPARE(line().control("module 5"), QString("ok"));
        QCOMPARE(line().control("set 24 77"), QString("ok"));
        QCOMPARE(line().control("stuck 7"), QString("ok"));
        for (const auto &[addr, battery] : {std::pair{1, 246}, {2, 123}, {5, 77}}) {
            const QByteArray reply = exchange(transport(), request(addr, 3, 24, 1), 7);
            QCOMPARE(reply.size(), 7);
            QCOMPARE(replyRegister(reply, 24, 24), uint16_t(battery));
        }
        // Writes to each address: module 5 keeps its stuck register, module 2 takes it.
        for (int addr : {2, 5})
            QCOMPARE(exchange(transport(), request(addr, 6, 7, 9), 8), request(addr, 6, 7, 9));
        QCOMPARE(line().module(2)->registers().config(7), uint16_t(9));
        QCOMPARE(line().module(5)->registers().config(7), uint16_t(1));
        QCOMPARE(line().control("writes"), QString("ok 7=9"));
        QCOMPARE(line().module(2)->takeWrites(), (QList<QPair<int, uint16_t>>{{7, 9}}));
        QCOMPARE(line().module(1)->takeWrites(), (QList<QPair<int, uint16_t>>{}));
    }

    // A module kept silent by its fault does not take part: the other's echo is clean.
    void collisionNeedsTwoReplies()
    {
        QVERIFY(openLine({.addresses = {1, 2}}));
        QCOMPARE(line().control("module 2"), QString("ok"));
        QCOMPARE(line().control("fault silence 1"), QString("ok"));
        const QByteArray first = request(0, 6, 5, 300);
        const QByteArray second = request(0, 6, 5, 301);
        QCOMPARE(exchange(transport(), first, 8).toHex(' '), first.toHex(' '));
        QCOMPARE(exchange(transport(), second, 8).toHex(' '), garbled(second).toHex(' '));
        // Both modules took both writes, echoed or not.
        QCOMPARE(line().control("writes"), QString("ok 5=300 5=301"));
        QCOMPARE(line().control("module 1"), QString("ok"));
        QCOMPARE(line().control("writes"), QString("ok 5=300 5=301"));
    }

    // Parameter 71 moves one module, or all of them when broadcast: then they share an
    // address and every reply there collides.
    void parameter71MovesModules()
    {
        QVERIFY(openLine({.addresses = {1, 2, 5}}));
        QCOMPARE(line().control("module 2"), QString("ok"));
        QCOMPARE(exchange(transport(), request(2, 6, 71, 9), 8), request(2, 6, 71, 9));
        QCOMPARE(line().control("modules"), QString("ok 1 9 5"));
        QCOMPARE(line().control("module"), QString("ok 9")); // the choice moved with it
        QCOMPARE(exchange(transport(), addressRead(9), 7).toHex(' '), addressReply(9).toHex(' '));

        const QByteArray all = request(0, 6, 71, 4);
        QCOMPARE(exchange(transport(), all, 8).toHex(' '), garbled(all).toHex(' '));
        QCOMPARE(line().control("modules"), QString("ok 4 4 4"));
        QCOMPARE(exchange(transport(), addressRead(4), 7).toHex(' '),
                 garbled(addressReply(4)).toHex(' '));
    }

    void controlCommands_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("fault exception 4 1 at module 2")
            << QStringList{"module 2", "fault exception 4 1"} << request(2, 3, 50, 1)
            << withCrc(QByteArray::fromHex("028304"));
        QTest::newRow("fault exception at module 2 leaves module 1 whole")
            << QStringList{"module 2", "fault exception 4"} << request(1, 3, 50, 1)
            << withCrc(QByteArray::fromHex("0103020014"));
        QTest::newRow("fault truncate 1 at the first module")
            << QStringList{"fault truncate 1"} << request(1, 3, 50, 1)
            << QByteArray::fromHex("0103020014b8");
        QTest::newRow("set 50 99 at module 2")
            << QStringList{"module 2", "set 50 99"} << request(2, 3, 50, 1)
            << withCrc(QByteArray::fromHex("0203020063"));
    }
    void controlCommands()
    {
        QFETCH(QStringList, commands);
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, expected);
        QVERIFY(openLine({.addresses = {1, 2}}));
        for (const QString &c : commands)
            QCOMPARE(line().control(c), QString("ok"));
        QCOMPARE(exchange(transport(), frame, int(expected.size())).toHex(' '),
                 expected.toHex(' '));
    }

    void controlErrors_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("empty") << "";
        QTest::newRow("frobnicate") << "frobnicate";
        QTest::newRow("module 3 (none there)") << "module 3";
        QTest::newRow("module 0") << "module 0";
        QTest::newRow("module 1 2") << "module 1 2";
        QTest::newRow("drop (no TCP)") << "drop";
    }
    void controlErrors()
    {
        QFETCH(QString, command);
        QVERIFY(openLine({.addresses = {1, 2}}));
        QCOMPARE(line().control("module 2"), QString("ok"));
        QVERIFY(line().control(command).startsWith("error "));
        QCOMPARE(line().control("module"), QString("ok 2")); // the choice is kept
    }

    // Nothing happens inside send(): the reply is there after readyRead.
    void replyComesLater()
    {
        QVERIFY(openLine({}));
        QSignalSpy ready(&transport(), &Transport::readyRead);
        QVERIFY(transport().send(request(1, 3, 50, 1)));
        QCOMPARE(transport().available(), qint64(0));
        QCOMPARE(ready.count(), 0);
        QVERIFY(ready.wait());
        QCOMPARE(transport().available(), qint64(7));
    }

    void takeAndDiscard()
    {
        QVERIFY(openLine({}));
        const QByteArray reply = withCrc(QByteArray::fromHex("0103020014"));
        QVERIFY(transport().send(request(1, 3, 50, 1)));
        QTRY_COMPARE(transport().available(), qint64(7));
        QCOMPARE(transport().take(0), QByteArray());
        const QByteArray head = transport().take(3);
        QCOMPARE(transport().available(), qint64(4));
        QCOMPARE((head + transport().take(100)).toHex(' '), reply.toHex(' '));
        QCOMPARE(transport().available(), qint64(0));

        QVERIFY(transport().send(request(1, 3, 50, 1)));
        QTRY_COMPARE(transport().available(), qint64(7));
        QCOMPARE(transport().discardInput(), qint64(7));
        QCOMPARE(transport().available(), qint64(0));
        QCOMPARE(transport().take(10), QByteArray());
    }

    // Replies nobody takes fill the input up to its size; the rest is dropped and counted.
    void inputIsBounded()
    {
        QVERIFY(openLine({}));
        constexpr int Requests = 300;
        constexpr int ReplyBytes = 5 + 2 * 125;
        for (int i = 0; i < Requests; ++i)
            QVERIFY(transport().send(request(1, 3, 0, 125)));
        QTRY_COMPARE(transport().available() + transport().droppedBytes(),
                     qint64(Requests) * ReplyBytes);
        QCOMPARE(transport().available(), qint64(InProcessTransport::MaxInputBytes));
    }

    void pacingTakesTheWireTime_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("length");
        QTest::newRow("version, 7 bytes") << request(1, 3, 50, 1) << 7;
        QTest::newRow("measurement block, 109 bytes") << request(1, 3, 0, 52) << 109;
        QTest::newRow("write echo, 8 bytes") << request(0, 6, 5, 1) << 8;
    }
    void pacingTakesTheWireTime()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, length);
        QVERIFY(openLine({.pacing = true, .latencyMs = 2}));
        // 11 bits a byte at 9600 baud, request and reply, plus the module's 2 ms.
        const double wireMs = (8 + length) * 11 * 1000.0 / 9600 + 2;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(exchange(transport(), frame, length).size(), length);
        const qint64 ms = clock.elapsed();
        QVERIFY2(ms >= 0.9 * wireMs,
                 qPrintable(QStringLiteral("%1 ms, wire %2 ms").arg(ms).arg(wireMs)));
        QVERIFY2(ms < 1000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    }

    // The wake count holds readyRead back until that many bytes are in, or the whole
    // reply when it is shorter (a refusal).
    void wakeCountHint_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("length");
        QTest::newRow("109-byte reply") << request(1, 3, 0, 52) << 109;
        QTest::newRow("5-byte refusal") << request(1, 3, 300, 1) << 5;
    }
    void wakeCountHint()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, length);
        QVERIFY(openLine({.pacing = true}));
        transport().setWakeCount(109);
        QSignalSpy ready(&transport(), &Transport::readyRead);
        QVERIFY(transport().send(frame));
        QVERIFY(ready.wait());
        QCOMPARE(transport().available(), qint64(length));
        QCOMPARE(ready.count(), 1);
    }

    void unplugClosesAndLoses_data()
    {
        QTest::addColumn<bool>("byControl");
        QTest::newRow("unplug()") << false;
        QTest::newRow("control unplug") << true;
    }
    void unplugClosesAndLoses()
    {
        QFETCH(bool, byControl);
        QVERIFY(openLine({}));
        QSignalSpy closing(&transport(), &Transport::closing);
        QSignalSpy lost(&transport(), &Transport::lost);
        if (byControl)
            QCOMPARE(line().control("unplug"), QString("ok"));
        else
            line().unplug();
        QCOMPARE(closing.count(), 1);
        QCOMPARE(lost.count(), 1);
        QVERIFY(!transport().isOpen());
        QVERIFY(!transport().send(request(1, 3, 50, 1)));

        Failure why;
        QVERIFY(!line().open(&why));
        QVERIFY2(failureText(why).contains("sim://bus is unplugged"), qPrintable(failureText(why)));
        QVERIFY(line().module(1)); // the modules keep running

        if (byControl)
            QCOMPARE(line().control("plug"), QString("ok sim://bus"));
        else
            QVERIFY(line().plug());
        m_transport = line().open();
        QVERIFY(m_transport);
        QCOMPARE(exchange(transport(), request(1, 3, 50, 1), 7).size(), 7);
    }

    // Like a serial port: one connection at a time; closing frees the line, and what
    // was still coming to the closed transport is gone.
    void oneTransportAtATime()
    {
        QVERIFY(openLine({.pacing = true}));
        Failure why;
        QVERIFY(!line().open(&why));
        QVERIFY2(failureText(why).contains("in use"), qPrintable(failureText(why)));

        QSignalSpy closing(&transport(), &Transport::closing);
        QSignalSpy lost(&transport(), &Transport::lost);
        QVERIFY(transport().send(request(1, 3, 0, 52)));
        transport().close();
        QCOMPARE(closing.count(), 1);
        QCOMPARE(lost.count(), 0);
        QVERIFY(!line().isInUse());

        auto second = line().open();
        QVERIFY(second);
        QCOMPARE(exchange(*second, request(1, 3, 50, 1), 7).size(), 7);
        second.reset();
        QVERIFY(!line().isInUse());
    }

    void schemeOpensByName_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("failure"); // empty: it opens
        QTest::newRow("sim://bus") << "sim://bus" << "";
        QTest::newRow("SIM://bus") << "SIM://bus" << "";
        QTest::newRow("sim://nobody") << "sim://nobody" << "no in-process line named \"nobody\"";
        QTest::newRow("sim://Bus") << "sim://Bus" << "no in-process line named \"Bus\"";
    }
    void schemeOpensByName()
    {
        QFETCH(QString, device);
        QFETCH(QString, failure);
        InProcessLine bus("bus", {.addresses = {3}});
        const TransportFactory factory = transportFactoryFor(device);
        QVERIFY(factory);
        Failure why;
        const std::unique_ptr<Transport> t = factory(device, &why);
        if (!failure.isEmpty()) {
            QVERIFY(!t);
            QCOMPARE(failureText(why), failure);
            return;
        }
        QVERIFY(t);
        QCOMPARE(exchange(*t, addressRead(3), 7).toHex(' '), addressReply(3).toHex(' '));
    }

    void lineGoneLosesTheTransport()
    {
        QVERIFY(openLine({}));
        QSignalSpy lost(&transport(), &Transport::lost);
        m_line.reset();
        QCOMPARE(lost.count(), 1);
        QVERIFY(!transport().isOpen());
        QVERIFY(!transport().send(request(1, 3, 50, 1)));
        QVERIFY(!InProcessLine::find("bus"));
    }

    // The tool's own link over the line: the exchange rules meet the modules' replies,
    // faults and collisions as over a port.
    void linkOverTheLine_data()
    {
        QTest::addColumn<Addresses>("modules");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QByteArray>("frame"); // a read of one register, or a write
        QTest::addColumn<LinkError>("error");
        QTest::addColumn<int>("check"); // the register read, or whether the echo is intact
        const Addresses two{1, 2};
        QTest::newRow("02 03 00 7B 00 01 module 2 of two")
            << two << QStringList{} << addressRead(2) << LinkError::None << 2;
        QTest::newRow("03 03 00 7B 00 01 no module at 3")
            << two << QStringList{} << addressRead(3) << LinkError::Timeout << -1;
        QTest::newRow("fault badcrc 1")
            << two << QStringList{"fault badcrc 1"} << addressRead(1) << LinkError::BadCrc << -1;
        QTest::newRow("fault exception 2 1 at module 2")
            << two << QStringList{"module 2", "fault exception 2 1"} << addressRead(2)
            << LinkError::Exception << -1;
        QTest::newRow("fault long 1")
            << two << QStringList{"fault long 1"} << addressRead(1) << LinkError::Overrun << -1;
        QTest::newRow("00 06 00 05 01 2C two modules: a garbled echo")
            << two << QStringList{} << request(0, 6, 5, 300) << LinkError::None << 0;
        QTest::newRow("00 06 00 05 01 2C one module: a clean echo")
            << Addresses{1} << QStringList{} << request(0, 6, 5, 300) << LinkError::None << 1;
    }
    void linkOverTheLine()
    {
        QFETCH(Addresses, modules);
        QFETCH(QStringList, commands);
        QFETCH(QByteArray, frame);
        QFETCH(LinkError, error);
        QFETCH(int, check);
        InProcessLine bus("link", {.addresses = modules});
        for (const QString &c : commands)
            QCOMPARE(bus.control(c), QString("ok"));
        SerialLink link;
        link.setReadTimeout(300);
        link.setRetryHandler([](int, LinkError) { return false; });
        QCOMPARE(link.openDevice(bus.device()), PortState::Usable);

        const Request r = decodeRequest(frame);
        if (r.func == 6) {
            QCOMPARE(link.WriteConfig_Value(r.addr, r.func, int16_t(r.start), r.value),
                     error == LinkError::None);
            QCOMPARE(link.lastError(), error);
            QCOMPARE(link.lastEchoIntact(), check == 1);
        } else {
            QCOMPARE(link.Read(r.addr, r.func, int16_t(r.start), r.value, 7),
                     error == LinkError::None);
            QCOMPARE(link.lastError(), error);
            if (check >= 0)
                QCOMPARE(int(replyRegister(link.Reply_Buf, r.start, r.start)), check);
        }
        // The next exchange is whole whatever the last one left.
        QVERIFY(link.Read(1, 3, 123, 1, 7));
    }

    void linkLosesTheUnpluggedLine()
    {
        InProcessLine bus("link");
        SerialLink link;
        QCOMPARE(link.openDevice(bus.device()), PortState::Usable);
        QSignalSpy lost(&link, &SerialLink::portLost);
        bus.unplug();
        QCOMPARE(lost.count(), 1);
        QVERIFY(!link.isOpen());
        QCOMPARE(link.openDevice(bus.device()), PortState::Missing);
        QCOMPARE(failureText(link.openError()), QString("sim://link is unplugged"));
        QVERIFY(bus.plug());
        QCOMPARE(link.openDevice(bus.device()), PortState::Usable);
        QVERIFY(link.Read(1, 3, 50, 1, 7));
    }

    // A fixture that makes the next line before it drops the last keeps the name.
    void newerLineTakesTheName()
    {
        auto older = std::make_unique<InProcessLine>("twin");
        InProcessLine newer("twin", {.addresses = {7}});
        QCOMPARE(InProcessLine::find("twin"), &newer);
        older.reset();
        QCOMPARE(InProcessLine::find("twin"), &newer);
        const std::unique_ptr<Transport> t = transportFactoryFor("sim://twin")("sim://twin", nullptr);
        QVERIFY(t);
        QCOMPARE(exchange(*t, addressRead(7), 7).toHex(' '), addressReply(7).toHex(' '));
    }
};

QTEST_GUILESS_MAIN(TestInProcess)
#include "tst_in_process.moc"
