#include "request_frame.h"

#include "crc.h"

namespace trv {

QByteArray buildRequest(uint8_t addr, uint8_t func, uint16_t start, uint16_t value)
{
    QByteArray frame(RequestFrameSize, '\0');
    frame[0] = char(addr);
    frame[1] = char(func);
    frame[2] = char(start >> 8);
    frame[3] = char(start & 0xFF);
    frame[4] = char(value >> 8);
    frame[5] = char(value & 0xFF);
    const uint16_t crc = crc16Modbus(QByteArrayView(frame).first(6));
    frame[6] = char(crc & 0xFF);
    frame[7] = char(crc >> 8);
    return frame;
}

std::optional<uint16_t> readCountField(int32_t byteCount)
{
    if (byteCount < -32768 || byteCount > 32767)
        return std::nullopt;
    return uint16_t(int16_t(byteCount));
}

std::optional<uint16_t> writeValueField(int32_t value)
{
    if (value < 0 || value > 65535)
        return std::nullopt;
    return uint16_t(value);
}

uint16_t replyRegister(const QByteArray &reply, int start, int r)
{
    const int at = 3 + 2 * (r - start);
    if (at < 0 || at + 1 >= reply.size())
        return 0;
    return uint16_t(uint8_t(reply[at]) << 8 | uint8_t(reply[at + 1]));
}

} // namespace trv
