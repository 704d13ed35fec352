// End-to-end tests of the virtual module: a raw serial port on its pseudo-terminal,
// its control channel on standard input.
#include "link/crc.h"
#include "link/request_frame.h"
#include "link/requests.h"
#include "sim_process.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace trv;
using trv::test::SimProcess;

namespace {

QByteArray request(int addr, int func, int start, int value)
{
    return buildRequest(uint8_t(addr), uint8_t(func), uint16_t(start), uint16_t(value));
}

QByteArray versionRequest()
{
    return request(1, 3, 50, 1);
}

// The tool's end of the line, without the tool's checks: what arrives is what we see.
class Line {
public:
    // Opens the tool's side of the line at 9600 baud with two stop bits, so each byte takes 11 bit
    // times on the wire (start, eight data, two stop), the figure pacingTakesTheWireTime uses.
    // Returns false if the device will not open or either setting is refused.
    bool open(const QString &device)
    {
        m_port.setPortName(device);
        if (!m_port.open(QIODevice::ReadWrite))
            return false;
        // An unplugged module keeps the port signalling; stop listening to it.
        QObject::connect(&m_port, &QSerialPort::errorOccurred,
                         [this](QSerialPort::SerialPortError e) {
                             // Only read and resource errors mark the line lost. Closing the port
                             // here also ends any exchange loop that is waiting, because that loop
                             // checks isOpen on each pass.
                             if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError) {
                                 m_lost = true;
                                 m_port.close();
                             }
                         });
        return m_port.setBaudRate(9600) && m_port.setStopBits(QSerialPort::TwoStop);
    }
    // Once set, m_lost is never cleared and the port stays closed, so after a plug the tests build
    // a fresh Line instead of reopening this one.
    bool lost() const { return m_lost; }

    // Sends bytes and collects what comes back until count bytes are in or time is up.
    QByteArray exchange(const QByteArray &bytes, int count, int timeoutMs = 1000)
    {
        // Both calls throw away stale input, such as a late reply to an earlier request. Only
        // bytes that arrive after this write are counted.
        m_port.clear(QSerialPort::Input);
        m_port.readAll();
        m_port.write(bytes);
        m_port.flush();
        QByteArray got;
        // One deadline covers the whole collection, not each wait, so a slow trickle of bytes
        // cannot stretch the exchange past timeoutMs.
        QDeadlineTimer deadline(timeoutMs);
        // The loop can return fewer than count bytes, and callers compare sizes to detect silence
        // or truncation. To prove nothing extra follows a reply of n bytes, callers ask for n + 1
        // bytes with a short timeout and expect exactly n.
        while (got.size() < count && !deadline.hasExpired() && m_port.isOpen()) {
            // remainingTime is clamped to at least 1 ms. A deadline that ran out between checks
            // would otherwise pass 0, and -1 makes waitForReadyRead wait without limit.
            if (!m_port.bytesAvailable())
                m_port.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            // readAll takes everything buffered, so got can end up longer than count. That is how
            // an over-long reply shows up in a size comparison.
            got += m_port.readAll();
        }
        return got;
    }

private:
    QSerialPort m_port;
    bool m_lost = false;
};

// Forwards to replyRegister with the first register the reply covers and the register wanted. For
// a single-register read both are the same, e.g. registerAt(reply, 50, 50).
uint16_t registerAt(const QByteArray &reply, int start, int reg)
{
    return replyRegister(reply, start, reg);
}

QByteArray withCrc(QByteArray body)
{
    const uint16_t crc = crc16Modbus(body);
    // The CRC goes low byte first, then high byte, as in Modbus RTU framing.
    return body.append(char(crc & 0xFF)).append(char(crc >> 8));
}

// A read of register 123 (parameter 71): each module answers with its own address.
QByteArray addressRead(int addr)
{
    // Register 123 is 52 + 71: parameters start at register 52, so parameter 71 sits there.
    return request(addr, 3, 123, 1);
}

QByteArray addressReply(int addr)
{
    // Six body bytes: the address, function 3, a byte count of 2, then the register value with a
    // zero high byte and the address as the low byte, followed by the CRC.
    return withCrc(QByteArray() + char(addr) + char(3) + char(2) + char(0) + char(addr));
}

} // namespace

// init starts a default module before each test function and before each data row, and cleanup
// tears it down. Tests that need other options call startSim again, which replaces the default
// module.
class TestSim : public QObject {
    Q_OBJECT
private:
    // The module process under test; its device() path is the symlink the Line opens.
    std::unique_ptr<SimProcess> m_sim;
    // Held by pointer so a test can swap in a new Line after the old one was lost, as
    // unplugAndPlug does.
    std::unique_ptr<Line> m_lineHolder;

    Line &line() { return *m_lineHolder; }
    // Starts a module with these options and opens the line to it.
    bool startSim(const QStringList &options)
    {
        // The new Line is assigned first, which closes the old port before the next assignment
        // destroys the old module process.
        m_lineHolder = std::make_unique<Line>();
        m_sim = std::make_unique<SimProcess>(options);
        // Because of the &&, the port is only opened when the process started. Either failure
        // gives false.
        return m_sim->start() && line().open(m_sim->device());
    }
    // One register through function 3; -1 when no good reply came.
    int readRegister(int reg)
    {
        // 7 is the size of a single-register reply: 5 bytes of framing plus 2 bytes per register.
        const QByteArray reply = line().exchange(request(1, 3, reg, 1), 7);
        // A short reply, a bad CRC or silence all give -1. No 16-bit register value can be -1, so
        // a failed read never matches an expected value.
        return reply.size() == 7 && hasValidCrc(reply) ? registerAt(reply, reg, reg) : -1;
    }
    // Sends one line on the module's control channel and returns its one-line answer, e.g. "ok" or
    // "ok 20".
    QString control(const QString &line) { return m_sim->control(line); }

private slots:
    // Replies skip wire pacing so most tests run fast. pacingTakesTheWireTime starts its own
    // module without this option.
    void init() { QVERIFY(startSim({"--no-pacing"})); }
    void cleanup()
    {
        // The line is closed before the process goes, matching the order used in startSim.
        m_lineHolder.reset();
        m_sim.reset();
    }

    void registerReadReplies_data()
    {
        // The expected reply length is 5 + 2 * count, e.g. 52 registers give 5 + 104 = 109 bytes,
        // and the largest read of 125 registers gives 255.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("length");
        QTest::newRow("01 03 00 32 00 01 version") << 50 << 1 << 7;
        QTest::newRow("01 03 00 00 00 34 measurement block") << 0 << 52 << 109;
        QTest::newRow("01 03 00 34 00 51 caption block") << 52 << 81 << 167;
        QTest::newRow("01 03 00 34 00 64 configuration block 1") << 52 << 100 << 205;
        QTest::newRow("01 03 00 98 00 46 block 2 short") << 152 << 70 << 145;
        QTest::newRow("01 03 00 98 00 52 block 2 long") << 152 << 82 << 169;
        QTest::newRow("01 03 01 F4 00 15 60 Hz set") << 500 << 21 << 47;
        QTest::newRow("01 03 00 88 00 11 calibration") << 136 << 17 << 39;
        // The top of the address space is off the map (refusedRequests); the map ends at 233.
        QTest::newRow("01 03 00 6D 00 7D largest read, to the end of the map") << 109 << 125 << 255;
    }
    void registerReadReplies()
    {
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(int, length);
        // Example: start 109 with count 125 gives last 233, the final register of the map.
        const int last = start + count - 1;
        // The first and last registers get different values so both ends of the reply can be
        // checked. With count 1 they are the same register and the second set wins, hence the
        // count == 1 case below.
        QCOMPARE(control(QStringLiteral("set %1 4660").arg(start)), QString("ok"));
        QCOMPARE(control(QStringLiteral("set %1 43981").arg(last)), QString("ok"));

        // Asking for one byte more and waiting 300 ms makes any trailing byte show up as a size
        // mismatch.
        const QByteArray reply = line().exchange(request(1, 3, start, count), length + 1, 300);
        QCOMPARE(reply.size(), length);
        QVERIFY(hasValidCrc(reply));
        QCOMPARE(uint8_t(reply[0]), uint8_t(1));
        QCOMPARE(uint8_t(reply[1]), uint8_t(3));
        // The byte count field is 2 * count, at most 250 for 125 registers, so it fits in one
        // byte.
        QCOMPARE(uint8_t(reply[2]), uint8_t(2 * count));
        QCOMPARE(registerAt(reply, start, start), count == 1 ? uint16_t(43981) : uint16_t(4660));
        QCOMPARE(registerAt(reply, start, last), uint16_t(43981));
    }

    void statusBitReplies_data()
    {
        // Bits pack eight to a byte, bit n at position n % 8 of data byte n / 8. So bit 0 gives
        // 0x01 in byte 0, bit 9 gives 0x02 in byte 1, bit 43 gives 0x08 in byte 5, and bit 79
        // gives 0x80 in byte 9.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("data");
        // Bits 0, 9 and 79 set; the Stop mode bit 43 is the module's own.
        QTest::newRow("01 01 00 00 00 50 status block")
            << 0 << 80 << QByteArray::fromHex("01020000000800000080");
        // Bits 8, 9 and 10 fill one byte from position 0, so the set bit 9 lands at position 1,
        // giving 02.
        QTest::newRow("01 01 00 08 00 03 three bits from 8") << 8 << 3 << QByteArray::fromHex("02");
        QTest::newRow("01 01 00 4F 00 01 last bit") << 79 << 1 << QByteArray::fromHex("01");
    }
    void statusBitReplies()
    {
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QByteArray, data);
        for (int bit : {0, 9, 79})
            QCOMPARE(control(QStringLiteral("bit %1 1").arg(bit)), QString("ok"));
        // Reading bits back over the control channel checks the setup before the line is used; bit
        // 10 stays clear as a control.
        QCOMPARE(control("getbit 9"), QString("ok 1"));
        QCOMPARE(control("getbit 10"), QString("ok 0"));

        // 5 bytes of framing (address, function, byte count, two CRC bytes) plus the packed data
        // bytes, e.g. 5 + 10 = 15 for 80 bits.
        const int length = 5 + int(data.size());
        const QByteArray reply = line().exchange(request(1, 1, start, count), length + 1, 300);
        QCOMPARE(reply.size(), length);
        QVERIFY(hasValidCrc(reply));
        QCOMPARE(uint8_t(reply[2]), uint8_t(data.size()));
        // Hex strings with spaces make a failed comparison print readable bytes.
        QCOMPARE(reply.mid(3, data.size()).toHex(' '), data.toHex(' '));
    }

    void factorySettings()
    {
        QCOMPARE(readRegister(50), 20);        // version 2.0
        QCOMPARE(readRegister(52 + 71), 1);    // module address
        QCOMPARE(readRegister(52 + 8), 3);     // start attempts
        QCOMPARE(readRegister(52 + 33), 1500); // rated speed
        QCOMPARE(readRegister(508), 1500);     // 60 Hz rated speed
        QCOMPARE(readRegister(136 + 3), 1000); // gain of phase 1
        QCOMPARE(readRegister(136 + 9), 0);    // water temperature offset
        QCOMPARE(readRegister(24), 246);       // battery 24.6 V at rest
        QCOMPARE(readRegister(34), 0);         // stand-by
    }

    void versionAndAddressOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("version");
        // Rows without --address expect address 1, and the --address row expects the default
        // version 20.
        QTest::newRow("--version 16") << QStringList{"--version", "16"} << 1 << 16;
        QTest::newRow("--version 17") << QStringList{"--version", "17"} << 1 << 17;
        QTest::newRow("--version 19") << QStringList{"--version", "19"} << 1 << 19;
        QTest::newRow("--address 7") << QStringList{"--address", "7"} << 7 << 20;
    }
    void versionAndAddressOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(int, address);
        QFETCH(int, version);
        // The appended option goes onto the fetched copy of the row's list, so the row data itself
        // is unchanged.
        QVERIFY(startSim(options << "--no-pacing"));
        const QByteArray reply = line().exchange(request(address, 3, 50, 1), 7);
        QCOMPARE(reply.size(), 7);
        QCOMPARE(uint8_t(reply[0]), uint8_t(address));
        QCOMPARE(registerAt(reply, 50, 50), uint16_t(version));
        // Register 123 holds the module's own address, so it must follow --address.
        QCOMPARE(registerAt(line().exchange(request(address, 3, 123, 1), 7), 123, 123),
                 uint16_t(address));
        // A module moved off address 1 must stay silent to a request for address 1.
        if (address != 1)
            QVERIFY(line().exchange(versionRequest(), 1, 300).isEmpty());
    }

    void writeEchoAndReadBack_data()
    {
        // The write register is a parameter number, and the read register is where it shows up.
        // Parameters 0..181 read at 52 + n (5 to 57, 181 to 233). The 500s read in place.
        // Parameters 84..100 read at 136..152, and 192..197 read at 42..47.
        QTest::addColumn<int>("addr");
        QTest::addColumn<int>("writeReg");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("readReg");
        // Address 0 is a broadcast. The single module still takes the write and echoes it, as the
        // echo check below expects.
        QTest::newRow("parameter 5 reads at 57") << 0 << 5 << 300 << 57;
        QTest::newRow("parameter 0 reads at 52") << 0 << 0 << 77 << 52;
        QTest::newRow("parameter 181 reads at 233") << 0 << 181 << 4242 << 233;
        QTest::newRow("60 Hz 510 reads at 510") << 0 << 510 << 65535 << 510;
        QTest::newRow("calibration 84 reads at 136") << 0 << 84 << 952 << 136;
        // 0xFF39 is -199 in 16-bit two's complement and reads back as the unsigned value 65337.
        QTest::newRow("calibration 100 = -199 reads at 152") << 0 << 100 << 0xFF39 << 152;
        QTest::newRow("run hours 192 reads at 42") << 0 << 192 << 3 << 42;
        QTest::newRow("run hours 193 reads at 43") << 0 << 193 << 12 << 43;
        QTest::newRow("run minutes 194 reads at 44") << 0 << 194 << 30 << 44;
        QTest::newRow("run seconds 195 reads at 45") << 0 << 195 << 15 << 45;
        QTest::newRow("starts 196 reads at 46") << 0 << 196 << 2 << 46;
        QTest::newRow("starts 197 reads at 47") << 0 << 197 << 345 << 47;
        QTest::newRow("write to the module's own address") << 1 << 7 << 9 << 59;
    }
    void writeEchoAndReadBack()
    {
        QFETCH(int, addr);
        QFETCH(int, writeReg);
        QFETCH(int, value);
        QFETCH(int, readReg);
        const QByteArray frame = request(addr, 6, writeReg, value);
        // A write is answered by an exact copy of its 8-byte request. Waiting for 9 bytes proves
        // there is no extra byte.
        QCOMPARE(line().exchange(frame, 9, 300).toHex(' '), frame.toHex(' '));
        QCOMPARE(readRegister(readReg), value);
        // The write log lists reg=value pairs by the written register number, not by where the
        // value reads back.
        QCOMPARE(control("writes"), QStringLiteral("ok %1=%2").arg(writeReg).arg(value));
        QCOMPARE(control("writes"), QString("ok")); // taken, so cleared
        // Parameter 0 lands at 52: the measurement block is not the configuration.
        QCOMPARE(readRegister(0), 0);
    }

    // Several modules on one line. Each row's request is followed by a read of the
    // first module's address, so what comes back shows that nothing else was sent: no
    // reply where none is due, one echo where several modules collide.
    void severalModules_data()
    {
        // Each row gives the module list, the frame to send and the bytes expected before the
        // probe's reply.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("expected");
        const QStringList three{"--modules", "1,2,5"};
        for (int a : {1, 2, 5}) {
            // One row per listed module: each answers a read addressed to it with its own address.
            QTest::addRow("0%d 03 00 7B 00 01 module %d of 1,2,5 reads its own address", a, a)
                << three << addressRead(a) << addressReply(a);
        }
        QTest::newRow("04 03 00 7B 00 01 module 4 of 1,3-5")
            << QStringList{"--modules", "1,3-5"} << addressRead(4) << addressReply(4);
        QTest::newRow("03 03 00 7B 00 01 no module at 3: nothing")
            << three << addressRead(3) << QByteArray();
        // Writes and commands to one module are echoed by that module alone, so a clean copy of
        // the request comes back.
        QTest::newRow("02 06 00 05 00 07 a write to module 2: its echo")
            << three << request(2, 6, 5, 7) << request(2, 6, 5, 7);
        QTest::newRow("02 05 00 03 00 FF a command to module 2: its echo")
            << three << request(2, 5, 3, 0xFF) << request(2, 5, 3, 0xFF);
        // Broadcast: every module takes it; two or more echoes collide into one whose
        // CRC does not check.
        const QByteArray broadcast = request(0, 6, 5, 300);
        // The expected collision keeps the six body bytes and inverts both CRC bytes, so
        // hasValidCrc fails on it.
        QByteArray garbled = broadcast;
        garbled[6] = char(~garbled[6]);
        garbled[7] = char(~garbled[7]);
        QTest::newRow("00 06 00 05 01 2C three modules: one garbled echo")
            << three << broadcast << garbled;
        QTest::newRow("00 06 00 05 01 2C modules 1-2: one garbled echo")
            << QStringList{"--modules", "1-2"} << broadcast << garbled;
        // With one module listed nothing collides, so a broadcast gets a plain echo.
        QTest::newRow("00 06 00 05 01 2C one module listed: a clean echo")
            << QStringList{"--modules", "1"} << broadcast << broadcast;
    }
    void severalModules()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, expected);
        QVERIFY(startSim(options << "--no-pacing"));
        // Module 1 answers the probe in every row, so its reply always ends the expected bytes.
        const QByteArray probe = addressReply(1);
        const QByteArray reply =
            line().exchange(frame + addressRead(1), int(expected.size() + probe.size()));
        QCOMPARE(reply.toHex(' '), (expected + probe).toHex(' '));
    }

    // Control commands act on the chosen module; the line-wide ones on all.
    void moduleChoosesTheTarget()
    {
        // Without a module command, control acts on the first listed module, 1.
        QVERIFY(startSim({"--no-pacing", "--modules", "1,2,5"}));
        QCOMPARE(control("modules"), QString("ok 1 2 5"));
        QCOMPARE(control("module"), QString("ok 1"));
        QCOMPARE(control("module 5"), QString("ok"));
        QCOMPARE(control("set 24 77"), QString("ok"));
        QCOMPARE(control("module 2"), QString("ok"));
        QCOMPARE(control("fault exception 4 1"), QString("ok"));
        // An unknown address is refused and leaves module 2 chosen, as the next query shows.
        QCOMPARE(control("module 3"), QString("error no module at address 3 (modules: 1 2 5)"));
        QCOMPARE(control("module"), QString("ok 2"));

        // Like readRegister, but for any address. It also gives -1 on a short or bad reply.
        const auto battery = [this](int addr) {
            const QByteArray reply = line().exchange(request(addr, 3, 24, 1), 7);
            return reply.size() == 7 && hasValidCrc(reply) ? int(registerAt(reply, 24, 24)) : -1;
        };
        // Module 2's one-shot exception 4 produces a 5-byte reply. Using it up here makes
        // battery(2) below get a normal value.
        QCOMPARE(line().exchange(request(2, 3, 24, 1), 5).toHex(' '),
                 withCrc(QByteArray::fromHex("028304")).toHex(' '));
        // Modules 1 and 2 keep the factory 246. Only module 5 took the earlier set of 77.
        QCOMPARE(battery(1), 246);
        QCOMPARE(battery(2), 246);
        QCOMPARE(battery(5), 77);

        // A write to one address lands in that module's log only; a broadcast in all.
        QCOMPARE(line().exchange(request(5, 6, 7, 9), 8).size(), 8);
        // The broadcast write reaches all three modules, so the echo is the garbled collision.
        // Only its size is checked here.
        QCOMPARE(line().exchange(request(0, 6, 8, 4), 8).size(), 8);
        // Choosing a module and then taking its writes shows each log: module 5 has its own write
        // and the broadcast, module 1 only the broadcast.
        for (const auto &[addr, writes] : {std::pair{5, "ok 7=9 8=4"}, {1, "ok 8=4"}}) {
            QCOMPARE(control(QStringLiteral("module %1").arg(addr)), QString("ok"));
            QCOMPARE(control("writes"), QString(writes));
        }
        // The line is one: unplugging it takes every module off.
        QCOMPARE(control("unplug"), QString("ok"));
        // QTRY_VERIFY keeps polling, running the event loop, until the Line's error handler marks
        // the port lost.
        QTRY_VERIFY(line().lost());
        // plug answers with the device path it restored.
        QCOMPARE(control("plug"), "ok " + m_sim->device());
    }

    void clockSetTicksAndCarries()
    {
        // 2024-02-28 23:59:57, one register at a time as the tool sends it.
        const int values[] = {24, 2, 28, 23, 59, 57};
        // Registers 200..205 take year, month, day, hour, minute and second, each as a broadcast
        // write with an 8-byte echo.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(line().exchange(request(0, 6, 200 + i, values[i]), 8).size(), 8);
        // The clock reads back at 26..32: year, month, day, weekday, hour, minute, second.
        QCOMPARE(readRegister(26), 24);
        QCOMPARE(readRegister(29), 3); // a Wednesday
        // A leap year: the next day is the 29th.
        QTRY_COMPARE_WITH_TIMEOUT(readRegister(28), 29, 5000);
        // After midnight rolls over, month, hour and minute are as shown. Seconds may have moved
        // on by up to two, which the next check allows.
        QCOMPARE(readRegister(27), 2);
        QCOMPARE(readRegister(30), 0);
        QCOMPARE(readRegister(31), 0);
        QVERIFY(readRegister(32) <= 2);
        // The weekday advances with the day, from 3 to 4.
        QCOMPARE(readRegister(29), 4);
    }

    void ignoredRequests_data()
    {
        QTest::addColumn<QByteArray>("frame");
        // Swapping the two CRC bytes keeps the body and breaks the check.
        QByteArray swapped = versionRequest();
        std::swap(swapped[6], swapped[7]);
        QTest::newRow("bad CRC") << swapped;
        QTest::newRow("read to address 2") << request(2, 3, 50, 1);
        // A broadcast read gets no reply, unlike a broadcast write.
        QTest::newRow("read to address 0") << request(0, 3, 50, 1);
        QTest::newRow("write to address 2") << request(2, 6, 5, 1);
        QTest::newRow("command to address 0") << request(0, 5, 0, 0xFF);
    }
    void ignoredRequests()
    {
        QFETCH(QByteArray, frame);
        // An empty result after the 300 ms wait means no byte at all came back.
        QCOMPARE(line().exchange(frame, 1, 300).toHex(' '), QByteArray());
        QCOMPARE(control("writes"), QString("ok"));
        QCOMPARE(control("commands"), QString("ok"));
        // Neither the write log, the command log nor the mode changed: an ignored frame has no
        // effect.
        QCOMPARE(control("state"), QString("ok stop 0"));
        // Whatever the ignored frame left behind, the next request is answered.
        QCOMPARE(line().exchange(versionRequest(), 7).size(), 7);
    }

    // A request to the module that it cannot serve gets a Modbus exception reply
    // [addr, func | 0x80, code, CRC], and changes nothing.
    void refusedRequests_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("code");
        // The codes are the standard Modbus exception codes: 1 for a function the module lacks, 2
        // for addresses off the map, 3 for a bad count or value.
        QTest::newRow("function 4") << request(1, 4, 0, 1) << 1;
        QTest::newRow("function 16") << request(1, 16, 0, 1) << 1;
        QTest::newRow("count 0") << request(1, 3, 0, 0) << 3;
        // 125 registers is the largest read allowed, so 126 is a bad value rather than a bad
        // address.
        QTest::newRow("count 126") << request(1, 3, 0, 126) << 3;
        QTest::newRow("register 300") << request(1, 3, 300, 1) << 2;
        // Registers 230..239 are refused because the map ends at 233. 499..500 is refused because
        // 499 lies in the gap before the 500s.
        QTest::newRow("registers 230..239 leave the map") << request(1, 3, 230, 10) << 2;
        QTest::newRow("registers 499..500") << request(1, 3, 499, 2) << 2;
        QTest::newRow("register 521") << request(1, 3, 521, 1) << 2;
        QTest::newRow("past register 65535") << request(1, 3, 65535, 2) << 2;
        // 65411 + 125 = 65536, one register past the top of the address space.
        QTest::newRow("largest read at the top") << request(1, 3, 65411, 125) << 2;
        // Bits 0..80 is 81 bits, one past the last bit, 79.
        QTest::newRow("bits past 79") << request(1, 1, 0, 81) << 2;
        QTest::newRow("bit count 0") << request(1, 1, 0, 0) << 3;
        // Even a broadcast write is refused here, and the exception reply starts with address 0.
        QTest::newRow("write to register 300") << request(0, 6, 300, 1) << 2;
        // Parameter 181 is the last one that takes writes, so 182 is off the map.
        QTest::newRow("write to register 182 of address 1") << request(1, 6, 182, 1) << 2;
        QTest::newRow("command index 5") << request(1, 5, 5, 0xFF) << 2;
        QTest::newRow("command value FF00") << request(1, 5, 0, 0xFF00) << 3;
    }
    void refusedRequests()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, code);
        QByteArray expected;
        // The expected reply is the request's address, its function with the top bit set, the
        // code, and the CRC over those three bytes.
        expected.append(frame[0]);
        expected.append(char(uint8_t(frame[1]) | 0x80));
        expected.append(char(code));
        const uint16_t crc = crc16Modbus(expected);
        expected.append(char(crc & 0xFF));
        expected.append(char(crc >> 8));
        // The reply is 5 bytes; asking for 6 proves nothing follows it.
        QCOMPARE(line().exchange(frame, 6, 300).toHex(' '), expected.toHex(' '));
        QCOMPARE(control("writes"), QString("ok"));
        QCOMPARE(control("commands"), QString("ok"));
        QCOMPARE(control("state"), QString("ok stop 0"));
        // The map's edges are readable.
        QCOMPARE(line().exchange(request(1, 3, 0, 125), 255).size(), 255);
        QCOMPARE(line().exchange(request(1, 3, 229, 5), 15).size(), 15);
        QCOMPARE(line().exchange(request(1, 3, 500, 21), 47).size(), 47);
    }

    void garbageBeforeRequest_data()
    {
        QTest::addColumn<QByteArray>("garbage");
        // Stray bytes, half a request, or a whole frame for another address come before a good
        // request.
        QTest::newRow("one byte 55") << QByteArray::fromHex("55");
        QTest::newRow("seven bytes") << QByteArray::fromHex("00ff0103000000");
        QTest::newRow("torn request") << versionRequest().left(5);
        QTest::newRow("a whole request for another module") << request(9, 3, 0, 52);
    }
    void garbageBeforeRequest()
    {
        QFETCH(QByteArray, garbage);
        // Only the version reply may come back. Waiting for 8 bytes proves the garbage drew no
        // reply of its own.
        const QByteArray reply = line().exchange(garbage + versionRequest(), 8, 300);
        QCOMPARE(reply.toHex(' '), QByteArray::fromHex("0103020014b84b").toHex(' '));
    }

    void faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("expected");
        // The reply to the version read is 01 03 02 00 14 B8 4B.
        QTest::newRow("silence") << "silence" << QByteArray();
        // Each expected reply varies the good one: truncate drops the last byte, badcrc swaps the
        // two CRC bytes, long adds a zero byte, noise puts a 55 before it, and exception gives a
        // 5-byte exception reply with code 4.
        QTest::newRow("truncate") << "truncate" << QByteArray::fromHex("0103020014b8");
        QTest::newRow("badcrc") << "badcrc" << QByteArray::fromHex("01030200144bb8");
        QTest::newRow("long") << "long" << QByteArray::fromHex("0103020014b84b00");
        QTest::newRow("noise") << "noise" << QByteArray::fromHex("550103020014b84b");
        QTest::newRow("exception 4") << "exception 4" << QByteArray::fromHex("01830440f3");
    }
    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(QByteArray, expected);
        // The trailing 1 limits the fault to one reply, as the check below shows.
        QCOMPARE(control("fault " + fault + " 1"), QString("ok"));
        // One more byte than expected is waited for, so an empty result for silence and the extra
        // byte for long are both caught.
        QCOMPARE(line().exchange(versionRequest(), int(expected.size()) + 1, 300).toHex(' '),
                 expected.toHex(' '));
        // One reply only: the next is whole again.
        QCOMPARE(line().exchange(versionRequest(), 8, 300).toHex(' '),
                 QByteArray::fromHex("0103020014b84b").toHex(' '));
    }

    void faultLastsUntilNone()
    {
        // With no count the fault stays until "fault none".
        QCOMPARE(control("fault silence"), QString("ok"));
        QVERIFY(line().exchange(versionRequest(), 1, 300).isEmpty());
        // A silenced write is still taken: only the reply is lost.
        QVERIFY(line().exchange(request(0, 6, 5, 44), 1, 300).isEmpty());
        QCOMPARE(control("writes"), QString("ok 5=44"));
        QCOMPARE(control("fault none"), QString("ok"));
        QCOMPARE(line().exchange(versionRequest(), 7).size(), 7);

        QCOMPARE(control("fault truncate 2"), QString("ok"));
        // With a count of 2, two replies lose their last byte and the third is whole.
        QCOMPARE(line().exchange(versionRequest(), 7, 300).size(), 6);
        QCOMPARE(line().exchange(versionRequest(), 7, 300).size(), 6);
        QCOMPARE(line().exchange(versionRequest(), 7, 300).size(), 7);
    }

    // A faulty memory cell: the write is echoed, the old value stays.
    void stuckRegisterKeepsItsValue()
    {
        // A broadcast write of 300 to parameter 23, which reads back at 75.
        const QByteArray write = request(0, 6, 23, 300);
        QCOMPARE(control("stuck 23"), QString("ok"));
        QCOMPARE(line().exchange(write, 9, 300).toHex(' '), write.toHex(' '));
        // 264 is the value already in parameter 23; the stuck cell keeps it while echoing and
        // logging the write.
        QCOMPARE(readRegister(52 + 23), 264);
        QCOMPARE(control("writes"), QString("ok 23=300"));
        // Other registers are not touched.
        QCOMPARE(line().exchange(request(0, 6, 24, 90), 8).size(), 8);
        QCOMPARE(readRegister(52 + 24), 90);
        QCOMPARE(control("stuck none"), QString("ok"));
        // With stuck cleared, the same write takes effect.
        QCOMPARE(line().exchange(write, 8).size(), 8);
        QCOMPARE(readRegister(52 + 23), 300);
    }

    void delayHoldsReplies()
    {
        QCOMPARE(control("delay 300"), QString("ok"));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(line().exchange(versionRequest(), 7).size(), 7);
        // 10 ms below the configured delay is allowed, so scheduling jitter does not fail the
        // check.
        QVERIFY2(clock.elapsed() >= 290, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(control("delay 0"), QString("ok"));
        clock.start();
        QCOMPARE(line().exchange(versionRequest(), 7).size(), 7);
        // With the delay removed the reply arrives before that mark.
        QVERIFY2(clock.elapsed() < 290, qPrintable(QString::number(clock.elapsed())));
    }

    void remoteCommands_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("state");
        // Each string is bits 41, 42 and 43 in that order, so "100" means only bit 41 is set.
        QTest::addColumn<QByteArray>("modeBits"); // bits 41, 42, 43
        QTest::newRow("01 05 00 03 00 FF auto") << 3 << "auto 0" << QByteArray("100");
        QTest::newRow("01 05 00 04 00 FF manual") << 4 << "manual 0" << QByteArray("010");
        QTest::newRow("01 05 00 01 00 FF stop") << 1 << "stop 0" << QByteArray("001");
        QTest::newRow("01 05 00 00 00 FF start, ignored in stop mode")
            << 0 << "stop 0" << QByteArray("001");
        QTest::newRow("01 05 00 02 00 FF test, no action") << 2 << "stop 0" << QByteArray("001");
    }
    void remoteCommands()
    {
        QFETCH(int, index);
        QFETCH(QString, state);
        QFETCH(QByteArray, modeBits);
        const QByteArray frame = request(1, 5, index, 0xFF);
        // A command is echoed byte for byte like a write; the ninth byte is the check that nothing
        // extra follows.
        QCOMPARE(line().exchange(frame, 9, 300).toHex(' '), frame.toHex(' '));
        // The command log records the index received over the line.
        QCOMPARE(control("commands"), "ok " + QString::number(index));
        QCOMPARE(control("state"), "ok " + state);
        // Three bits fit one data byte, so the reply is 6 bytes: address, function, count, data
        // and two CRC bytes.
        const QByteArray bits = line().exchange(request(1, 1, 41, 3), 6);
        QCOMPARE(bits.size(), 6);
        // Bit 41 is at position 0 of the data byte and makes the first character of the string.
        const int b = uint8_t(bits[3]);
        QCOMPARE(QByteArray() + char('0' + (b & 1)) + char('0' + (b >> 1 & 1)) +
                     char('0' + (b >> 2 & 1)),
                 modeBits);
    }

    void startAndStopWalkTheSequence()
    {
        // Fifty milliseconds a generator second.
        QVERIFY(startSim({"--no-pacing", "--step", "50"}));
        // set holds register 13 at 499 over what the running module computes, until release 13
        // lets it go back to 500.
        QCOMPARE(control("set 13 499"), QString("ok")); // held against the model
        QCOMPARE(control("manual"), QString("ok"));
        // Command index 0 is start; it is echoed as 8 bytes.
        QCOMPARE(line().exchange(request(1, 5, 0, 0xFF), 8).size(), 8);

        QList<int> seen;
        // The answer is "ok N", and mid(3) drops the "ok ". Only changes are recorded, so seen
        // lists the states in the order polled.
        const auto watch = [&] {
            const int s = control("get 34").mid(3).toInt();
            if (seen.isEmpty() || seen.last() != s)
                seen << s;
            return s;
        };
        // QTRY keeps calling watch until state 9 shows. States passed between two polls can be
        // missed, so the checks below only demand a start at 1 or 2, a sorted run, and state 3
        // seen.
        QTRY_COMPARE_WITH_TIMEOUT(watch(), 9, 5000);
        QVERIFY(seen.first() == 1 || seen.first() == 2);
        // is_sorted allows no step back: the sequence only climbs.
        QVERIFY2(std::is_sorted(seen.begin(), seen.end()), qPrintable(QDebug::toString(seen)));
        QVERIFY(seen.contains(3)); // cranked
        // QTRY_COMPARE polls with its default timeout of five seconds.
        QTRY_COMPARE(readRegister(23), 1500);
        QCOMPARE(readRegister(7), 230);
        QCOMPARE(readRegister(8), 231);
        QCOMPARE(readRegister(13), 499);
        // Register 47 is the start counter.
        QCOMPARE(readRegister(47), 1);                   // one start
        QCOMPARE(control("getbit 5"), QString("ok 1"));  // generator normal
        QCOMPARE(control("getbit 7"), QString("ok 1"));  // on load
        QCOMPARE(control("getbit 57"), QString("ok 1")); // fuel
        // Registers 44 and 45 hold run minutes and seconds, so the total in seconds must grow
        // while the generator runs.
        const auto runSeconds = [this] { return readRegister(44) * 60 + readRegister(45); };
        const int ran = runSeconds();
        QTRY_VERIFY(runSeconds() > ran);
        QCOMPARE(control("release 13"), QString("ok"));
        // Released, the register shows the module's own value again.
        QCOMPARE(readRegister(13), 500);

        // A gain coefficient scales the reading at once: 230 x 0.952 = 218.96.
        QCOMPARE(line().exchange(request(0, 6, 87, 952), 8).size(), 8);
        QCOMPARE(readRegister(7), 219);

        seen.clear();
        // Command index 1 is stop.
        QCOMPARE(line().exchange(request(1, 5, 1, 0xFF), 8).size(), 8);
        QTRY_COMPARE_WITH_TIMEOUT(watch(), 0, 5000);
        // The first state seen after stop is 10, before the climb through 13 ends at 0.
        QCOMPARE(seen.first(), 10); // cooling first
        QVERIFY(seen.contains(13));
        QTRY_COMPARE(readRegister(23), 0);
        QCOMPARE(readRegister(7), 0);
        QCOMPARE(control("state"), QString("ok stop 0"));
        QCOMPARE(control("getbit 43"), QString("ok 1"));
        QCOMPARE(control("getbit 57"), QString("ok 0"));
    }

    void shutdownAlarmStopsAndBlocks()
    {
        QVERIFY(startSim({"--no-pacing", "--step", "50"}));
        QCOMPARE(control("manual"), QString("ok"));
        // A start from the control channel needs no request on the line.
        QCOMPARE(control("start"), QString("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(control("state"), QString("ok manual 9"), 5000);

        // Over-speed sets bit 9, and the state jumps straight to 12, skipping cooling.
        QCOMPARE(control("alarm over-speed 1"), QString("ok"));
        QCOMPARE(control("state"), QString("ok manual 12")); // fuel cut, no cooling
        QCOMPARE(control("getbit 9"), QString("ok 1"));
        QCOMPARE(control("getbit 0"), QString("ok 1")); // common alarm
        // Here 12 winds down to 0.
        QTRY_COMPARE(control("state"), QString("ok manual 0"));
        QCOMPARE(control("start"), QString("ok"));
        // While a shutdown alarm is active, start is taken with "ok" but the state stays at 0.
        QCOMPARE(control("state"), QString("ok manual 0")); // blocked by the alarm

        // Clearing by bit number 9 removes the over-speed alarm and with it common alarm bit 0.
        QCOMPARE(control("alarm 9 0"), QString("ok"));
        QCOMPARE(control("getbit 0"), QString("ok 0"));
        // Fuel-low sets bit 28 only and leaves start allowed, so the state moves off 0.
        QCOMPARE(control("alarm fuel-low 1"), QString("ok")); // a warning does not block
        QCOMPARE(control("getbit 28"), QString("ok 1"));
        QCOMPARE(control("start"), QString("ok"));
        QVERIFY(control("state") != QString("ok manual 0"));
    }

    void calibrationScalesReadings_data()
    {
        QTest::addColumn<int>("coefficientReg");
        QTest::addColumn<int>("coefficient");
        QTest::addColumn<int>("readingReg");
        QTest::addColumn<int>("reading");
        // Rounded to the nearest unit: 246 x 1.100 = 270.6 gives 271, and 241 x 0.900 = 216.9
        // gives 217. The 1.000 row shows the scale is identity.
        QTest::newRow("battery x 1.100") << 96 << 1100 << 24 << 271; // 24.6 V -> 27.06 V
        QTest::newRow("charger x 0.900") << 97 << 900 << 25 << 217;  // 24.1 V -> 21.69 V
        QTest::newRow("battery x 1.000") << 96 << 1000 << 24 << 246;
    }
    void calibrationScalesReadings()
    {
        QFETCH(int, coefficientReg);
        QFETCH(int, coefficient);
        QFETCH(int, readingReg);
        QFETCH(int, reading);
        // The tool sends calibration writes with Read: the echo's CRC must hold.
        const QByteArray echo = line().exchange(request(0, 6, coefficientReg, coefficient), 8);
        QVERIFY(hasValidCrc(echo));
        // Calibration parameters read back at 52 + n, e.g. 96 at 148.
        QCOMPARE(readRegister(coefficientReg + 52), coefficient);
        QCOMPARE(readRegister(readingReg), reading);
    }

    void unplugAndPlug()
    {
        // device() is the symlink path; unplug removes it and plug puts it back.
        const QString link = m_sim->device();
        QCOMPARE(line().exchange(versionRequest(), 7).size(), 7);
        QCOMPARE(control("unplug"), QString("ok"));
        QVERIFY(!QFileInfo(link).isSymLink());
        // The open port learns it is gone, as with a pulled adapter.
        QTRY_VERIFY(line().lost());
        // A fresh Line cannot open the path while the link is gone.
        QVERIFY(!Line().open(link));
        // The control channel still answers while unplugged.
        QCOMPARE(control("get 50"), QString("ok 20")); // still running

        QCOMPARE(control("plug"), "ok " + link);
        QVERIFY(QFileInfo(link).isSymLink());
        // The old Line stays lost after plug, so a new one is opened.
        m_lineHolder = std::make_unique<Line>();
        QVERIFY(line().open(link));
        QCOMPARE(line().exchange(versionRequest(), 7).size(), 7);
    }

    void pacingTakesTheWireTime_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("length");
        QTest::newRow("version, 7 bytes") << versionRequest() << 7;
        QTest::newRow("measurement block, 109 bytes") << request(1, 3, 0, 52) << 109;
        QTest::newRow("configuration block 1, 205 bytes") << request(1, 3, 52, 100) << 205;
        QTest::newRow("write echo, 8 bytes") << request(0, 6, 5, 1) << 8;
    }
    void pacingTakesTheWireTime()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, length);
        // Without --no-pacing, replies take their wire time, and --latency 2 adds the module's 2
        // ms.
        QVERIFY(startSim({"--latency", "2"}));
        // 11 bits a byte at 9600 baud, request and reply, plus the module's 2 ms.
        const double wireMs = (8 + length) * 11 * 1000.0 / 9600 + 2;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(line().exchange(frame, length).size(), length);
        const qint64 ms = clock.elapsed();
        // 10% below the computed time is allowed.
        QVERIFY2(ms >= 0.9 * wireMs,
                 qPrintable(QStringLiteral("%1 ms, wire %2 ms").arg(ms).arg(wireMs)));
        QVERIFY2(ms < 1000,
                 qPrintable(QStringLiteral("%1 ms").arg(ms))); // inside the tool's time-out
    }

    void traceShowsAcceptedFrames()
    {
        QVERIFY(startSim({"--no-pacing", "--trace"}));
        QCOMPARE(line().exchange(versionRequest(), 7).size(), 7);
        // A request for address 2 is not traced, because the module does not accept it.
        QVERIFY(line().exchange(request(2, 3, 50, 1), 1, 200).isEmpty()); // not ours: no trace
        QCOMPARE(control("fault silence 1"), QString("ok"));
        // The silence fault swallows the reply, yet the received frame is still traced.
        QVERIFY(line().exchange(request(1, 3, 0, 1), 1, 200).isEmpty());
        QCOMPARE(control("get 50"), QString("ok 20"));
        // Three entries: the version request, its reply, and the silenced read's request, with no
        // tx after it.
        QCOMPARE(m_sim->trace(),
                 (QStringList{"rx 01030032000125c5", "tx 0103020014b84b", "rx 010300000001840a"}));
    }

    void controlErrors_data()
    {
        QTest::addColumn<QString>("line");
        // Reasons include 70000 over 65535, bit 80 past 79, a fault count of 0, exception codes
        // outside 1..255, register 300 taking no writes, delays outside 0..60000, bit 7 not being
        // an alarm, and a 5000-character line.
        QTest::newRow("frobnicate") << "frobnicate";
        QTest::newRow("set 70000 1") << "set 70000 1";
        QTest::newRow("set 5 70000") << "set 5 70000";
        QTest::newRow("set 5") << "set 5";
        QTest::newRow("get x") << "get x";
        QTest::newRow("bit 80 1") << "bit 80 1";
        QTest::newRow("bit 3 2") << "bit 3 2";
        QTest::newRow("getbit -1") << "getbit -1";
        QTest::newRow("release bit 99") << "release bit 99";
        QTest::newRow("fault sideways") << "fault sideways";
        QTest::newRow("fault silence 0") << "fault silence 0";
        QTest::newRow("fault exception without code") << "fault exception";
        QTest::newRow("fault exception 0") << "fault exception 0";
        QTest::newRow("fault exception 256") << "fault exception 256";
        QTest::newRow("fault exception 2 1 after") << "fault exception 2 1 after";
        QTest::newRow("fault silence 1 after 0 x") << "fault silence 1 after 0 x";
        QTest::newRow("stuck 70000") << "stuck 70000";
        QTest::newRow("stuck 300 (takes no writes)") << "stuck 300";
        QTest::newRow("stuck") << "stuck";
        QTest::newRow("delay -5") << "delay -5";
        QTest::newRow("delay 60001") << "delay 60001";
        QTest::newRow("alarm bogus 1") << "alarm bogus 1";
        QTest::newRow("alarm 7 1 (not an alarm bit)") << "alarm 7 1";
        QTest::newRow("alarm over-speed yes") << "alarm over-speed yes";
        QTest::newRow("writes now") << "writes now";
        QTest::newRow("over-long line") << QString(5000, 'x');
    }
    void controlErrors()
    {
        QFETCH(QString, line);
        // Any refusal starts with "error ", whatever its wording.
        QVERIFY(control(line).startsWith("error "));
        // Exactly one answer: the next command gets its own.
        QCOMPARE(control("get 50"), QString("ok 20"));
        QCOMPARE(control("getbit 3"), QString("ok 0"));
        QCOMPARE(control("writes"), QString("ok"));
    }

    void controlAnswers()
    {
        QVERIFY(control("help").startsWith("ok set get bit getbit"));
        // Register 300 is off the Modbus map yet settable over control; -199 is stored as 65537 -
        // 200, that is 65337.
        QCOMPARE(control("set 300 -199"), QString("ok"));
        QCOMPARE(control("get 300"), QString("ok 65337"));
        QCOMPARE(control("release all"), QString("ok"));
        QCOMPARE(control("state"), QString("ok stop 0"));
        QCOMPARE(control("auto"), QString("ok"));
        QCOMPARE(control("state"), QString("ok auto 0"));
        // Mode changes from the control channel are not logged as commands.
        QCOMPARE(control("commands"), QString("ok")); // only what came over the line
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text");
        // Help goes to standard output with exit code 0. Usage errors exit with 2 and are written
        // to standard error.
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--no-pacing";
        QTest::newRow("no --link") << QStringList{} << 2 << "--link PATH is required";
        QTest::newRow("--address 255") << QStringList{"--link", "x", "--address", "255"} << 2
                                       << "--address must be a number from 1 to 254";
        QTest::newRow("--version x")
            << QStringList{"--link", "x", "--version", "x"} << 2 << "--version";
        QTest::newRow("--latency -1")
            << QStringList{"--link", "x", "--latency", "-1"} << 2 << "--latency";
        QTest::newRow("--bogus") << QStringList{"--link", "x", "--bogus"} << 2 << "bogus";
        // Each bad --modules list with the message it must produce.
        const struct {
            const char *list;
            const char *message;
        } badLists[] = {
            {"1,2,1", "--modules: address 1 is listed twice"},
            {"1-3,2", "--modules: address 2 is listed twice"},
            {"5-3", "--modules: the range \"5-3\" runs backwards"},
            {"1,,2", "--modules: \"1,,2\" has an empty item"},
            {"0,1", "--modules: \"0\" is not an address from 1 to 254"},
            {"1-255", "--modules: \"255\" is not an address from 1 to 254"},
            {"x", "--modules: \"x\" is not an address from 1 to 254"},
            {"1-2-3", "--modules: \"1-2-3\" is not an address or a range"},
            {"1-33", "--modules: at most 32 modules on one line"},
        };
        for (const auto &bad : badLists) {
            // addRow formats the list into the row name; each row also passes --link x, so only
            // the module list is at fault.
            QTest::addRow("--modules %s", bad.list)
                << QStringList{"--link", "x", "--modules", bad.list} << 2 << bad.message;
        }
        // The two options are refused together even when each is valid alone.
        QTest::newRow("--address 2 --modules 1")
            << QStringList{"--link", "x", "--address", "2", "--modules", "1"} << 2
            << "--address and --modules cannot be used together";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        QProcess p;
        p.start(TRV572_SIM_PATH, args);
        // A process that hangs instead of exiting fails here after five seconds.
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), exitCode);
        const QString out =
            QString::fromUtf8(exitCode == 0 ? p.readAllStandardOutput() : p.readAllStandardError());
        QVERIFY2(out.contains(text), qPrintable(out));
    }

    void helpDocumentsEverything()
    {
        QProcess p;
        p.start(TRV572_SIM_PATH, {"--help"});
        QVERIFY(p.waitForFinished(5000));
        const QString help = QString::fromUtf8(p.readAllStandardOutput());
        // Each listed option, control command, fault kind and phrase must appear in the help text.
        for (const char *word :
             {"--link",   "--address",     "--version",  "--no-pacing", "--trace",  "--latency",
              "--step",   "--exit-on-eof", "ready PATH", "set REG",     "get REG",  "bit N",
              "getbit N", "release",       "fault KIND", "silence",     "truncate", "badcrc",
              "long",     "noise",         "exception CODE", "exception reply",
              "delay MS",   "writes",      "commands", "alarm NAME",
              "unplug",   "plug",          "quit",       "stuck REG|none",
              "--modules LIST", "module [N]", "modules", "Collision", "garbled 8-byte echo"})
            QVERIFY2(help.contains(QLatin1String(word)), word);
    }

    void staleLinkIsReplaced()
    {
        // The device path is known before start, so the test can place something there first.
        SimProcess sim({"--no-pacing"});
        // A dangling symlink stands at the device path.
        QVERIFY(QFile::link("/nonexistent/ttyOld", sim.device()));
        QVERIFY(sim.start());
        // The module replaces the link with one pointing into /dev/pts/, and the line opens
        // through it.
        QVERIFY(QFileInfo(sim.device()).symLinkTarget().startsWith("/dev/pts/"));
        Line port;
        QVERIFY(port.open(sim.device()));
        QCOMPARE(port.exchange(versionRequest(), 7).size(), 7);
    }

    void otherFileIsLeftAlone()
    {
        SimProcess sim;
        QFile file(sim.device());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();
        // A regular file at the device path makes start fail.
        QVERIFY(!sim.start());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file keeps its contents.
        QCOMPARE(file.readAll(), QByteArray("keep me"));
    }

    void endingRemovesTheLink_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("quit") << "quit";
        QTest::newRow("SIGTERM") << "SIGTERM";
        QTest::newRow("end of input with --exit-on-eof") << "eof";
    }
    void endingRemovesTheLink()
    {
        QFETCH(QString, how);
        // --exit-on-eof is only needed by the eof row; the other rows end the module by quit or
        // SIGTERM.
        SimProcess sim({"--no-pacing", "--exit-on-eof"});
        QVERIFY(sim.start());
        QVERIFY(QFileInfo(sim.device()).isSymLink());
        int code = -1;
        if (how == "quit") {
            QCOMPARE(sim.control("quit"), QString("ok"));
            code = sim.waitForExit();
        } else if (how == "SIGTERM") {
            code = sim.terminate();
        } else {
            sim.closeControl();
            code = sim.waitForExit();
        }
        QCOMPARE(code, 0);
        // Each way of ending exits with code 0 and leaves no link behind.
        QVERIFY(!QFileInfo(sim.device()).isSymLink());
    }

    void keepsRunningAfterEndOfInput()
    {
        // The module from init has no --exit-on-eof, so closing its input must leave it serving
        // the line.
        m_sim->closeControl();
        QCOMPARE(line().exchange(versionRequest(), 7).size(), 7);
        QVERIFY(m_sim->isRunning());
    }
};

QTEST_GUILESS_MAIN(TestSim)
#include "tst_sim.moc"
