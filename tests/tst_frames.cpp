/*
 * Checks the serial link's CRC-16/MODBUS helpers and request framing against fixed byte strings.
 * crcCheckValue pins the check value for "123456789" and shows that the byte-wise CrcAccumulator
 * ends on the same high and low bytes, while shiftR tests the two-byte right shift by itself.
 * requestFrames passes each count or value through readCountField before buildRequest, so the
 * range rules tested in countFieldRanges decide what reaches the frame, and every expected frame
 * must also pass hasValidCrc. replyChecks builds a reply, appends its CRC low byte first, and
 * checks both the register read back and the refusal of damaged or short replies.
 */
#include "link/crc.h"
#include "link/request_frame.h"
#include "link/requests.h"

#include <QTest>

using namespace trv;

class TestFrames : public QObject {
    Q_OBJECT
private slots:
    void crcCheckValue()
    {
        // 0x4B37 is the standard CRC-16/MODBUS check value for the nine ASCII digits.
        QCOMPARE(crc16Modbus("123456789"), uint16_t(0x4B37));
        // The accumulator walk and the convenience function agree byte by byte.
        CrcAccumulator acc;
        for (char c : QByteArray("123456789"))
            acc.Calc_CRC(uint8_t(c));
        // Crc_Hi and Crc_Lo hold the two halves of that same 0x4B37, so the accumulator keeps its
        // register split across two bytes.
        QCOMPARE(acc.Crc_Hi, uint8_t(0x4B));
        QCOMPARE(acc.Crc_Lo, uint8_t(0x37));
    }

    void shiftR_data()
    {
        QTest::addColumn<int>("vh");
        QTest::addColumn<int>("vl");
        QTest::addColumn<int>("expectedHigh");
        QTest::addColumn<int>("expectedLow");
        // The pair acts as one 16-bit value high:low shifted right by one: 0x0100 becomes 0x0080,
        // the high byte's bit 0 moving into the low byte's bit 7.
        QTest::newRow("01:00 carries into bit 7") << 0x01 << 0x00 << 0x00 << 0x80;
        QTest::newRow("FF:FF") << 0xFF << 0xFF << 0x7F << 0xFF;
        // 0x0001 becomes 0x0000: the bit shifted out of the low byte is lost, not wrapped round.
        QTest::newRow("00:01 drops bit 0") << 0x00 << 0x01 << 0x00 << 0x00;
    }
    void shiftR()
    {
        QFETCH(int, vh);
        QFETCH(int, vl);
        uint8_t h = uint8_t(vh), l = uint8_t(vl);
        ShiftR(h, l);
        QFETCH(int, expectedHigh);
        QFETCH(int, expectedLow);
        QCOMPARE(int(h), expectedHigh);
        QCOMPARE(int(l), expectedLow);
    }

    void requestFrames_data()
    {
        QTest::addColumn<int>("addr");
        QTest::addColumn<int>("func");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("frame");
        // Each frame is address, function, start and count, both big-endian, then two CRC bytes.
        QTest::newRow("measurement block 01 03 00 00 00 34")
            << 1 << 3 << 0 << 52 << QByteArray::fromHex("010300000034441D");
        QTest::newRow("caption block 01 03 00 34 00 51")
            << 1 << 3 << 52 << 81 << QByteArray::fromHex("010300340051C5F8");
        QTest::newRow("status bits 01 01 00 00 00 50")
            << 1 << 1 << 0 << 80 << QByteArray::fromHex("0101000000503C36");
        QTest::newRow("version 01 03 00 32 00 01")
            << 1 << 3 << 50 << 1 << QByteArray::fromHex("01030032000125C5");
        QTest::newRow("calibration 1000 to 84: 00 06 00 54 03 E8")
            << 0 << 6 << 84 << 1000 << QByteArray::fromHex("0006005403E8C975");
        // -199 passes readCountField as its two's complement, 0x10000 - 199 = 0xFF39, which is how
        // it appears in the frame.
        QTest::newRow("calibration -199 to 93: 00 06 00 5D FF 39")
            << 0 << 6 << 93 << -199 << QByteArray::fromHex("0006005DFF39982B");
        QTest::newRow("remote command 0: 01 05 00 00 00 FF")
            << 1 << 5 << 0 << 0xFF << QByteArray::fromHex("0105000000FF8D8A");
    }
    void requestFrames()
    {
        QFETCH(int, addr);
        QFETCH(int, func);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QByteArray, frame);
        const auto field = readCountField(count);
        QVERIFY(field);
        QCOMPARE(buildRequest(uint8_t(addr), uint8_t(func), uint16_t(start), *field).toHex(' '),
                 frame.toHex(' '));
        // The expected bytes must carry a valid CRC themselves, so a wrong table row fails here
        // and not only in the comparison.
        QVERIFY(hasValidCrc(frame));
    }

    void countFieldRanges()
    {
        // Signed counts map onto 16 bits: -1 gives 0xFFFF and -32768 gives 0x8000, while anything
        // outside -32768..32767 yields an empty optional.
        QCOMPARE(readCountField(-1), std::optional<uint16_t>(0xFFFF));
        QCOMPARE(readCountField(-32768), std::optional<uint16_t>(0x8000));
        QCOMPARE(readCountField(32767), std::optional<uint16_t>(0x7FFF));
        QVERIFY(!readCountField(32768));
        QVERIFY(!readCountField(40000));
        QVERIFY(!readCountField(-32769));
        // writeValueField takes the unsigned range instead, 0..65535, and refuses -1.
        QCOMPARE(writeValueField(65535), std::optional<uint16_t>(0xFFFF));
        QVERIFY(!writeValueField(65536));
        QVERIFY(!writeValueField(-1));
    }

    void replyChecks()
    {
        // A 7-byte version reply carrying 20, and the same with its CRC bytes swapped.
        QByteArray reply = QByteArray::fromHex("0103020014");
        const uint16_t crc = crc16Modbus(reply);
        // The CRC is appended low byte first, the byte order that hasValidCrc accepts here.
        reply.append(char(crc & 0xFF)).append(char(crc >> 8));
        QVERIFY(hasValidCrc(reply));
        QCOMPARE(replyRegister(reply, 50, 50), uint16_t(20));
        QByteArray swapped = reply;
        std::swap(swapped[5], swapped[6]);
        QVERIFY(!hasValidCrc(swapped));
        // A two-byte array, shorter than any reply with a CRC, is refused.
        QVERIFY(!hasValidCrc(QByteArray("\x01\x03", 2)));
    }
};

// Runs without a GUI application object, since only byte handling is tested.
QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
