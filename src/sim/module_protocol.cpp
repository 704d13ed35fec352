/*
 * Frames requests coming in and builds replies going out for the simulated modules.
 * RequestAssembler buffers bytes and slides a window one frame long over them, keeping each window
 * whose CRC checks. decodeRequest reads the fixed fields of a kept frame, and isAddressedTo
 * decides which modules take it. dataReply and exceptionReply build the replies, each ending in a
 * CRC with its low byte first.
 */
#include "module_protocol.h"

#include "link/crc.h"
#include "link/request_frame.h"
#include "link/requests.h"

namespace trv::sim {

QList<QByteArray> RequestAssembler::feed(QByteArrayView bytes)
{
    m_buffer.append(bytes);
    QList<QByteArray> frames;
    int at = 0;
    // The loop ends with fewer than RequestFrameSize bytes past at, and those stay buffered for
    // the next feed.
    while (m_buffer.size() - at >= RequestFrameSize) {
        const QByteArrayView window = QByteArrayView(m_buffer).sliced(at, RequestFrameSize);
        if (hasValidCrc(window)) {
            frames << window.toByteArray();
            ++at;
        } else {
            ++at;
        }
    }
    m_buffer.remove(0, at);
    return frames;
}

Request decodeRequest(const QByteArray &frame)
{
    const auto byte = [&frame](int i) { return uint8_t(frame[i]); };
    // Expects at least 6 bytes. The 16-bit fields are high byte first: bytes 02 01 give 0x0201,
    // 513.
    return {byte(0), byte(1), uint16_t(byte(2) << 8 | byte(3)), uint16_t(byte(4) << 8 | byte(5))};
}

bool isAddressedTo(const Request &request, uint8_t address)
{
    // Only writes accept the broadcast address; a read sent to it is taken by no module.
    if (request.func == requests::FuncWriteRegister)
        return request.addr == requests::WriteAddress || request.addr == address;
    return request.addr == address;
}

static void appendCrc(QByteArray &frame)
{
    const uint16_t crc = crc16Modbus(frame);
    // Low byte first, as Modbus RTU sends its CRC.
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
}

QByteArray exceptionReply(uint8_t addr, uint8_t func, uint8_t code)
{
    QByteArray reply;
    reply.append(char(addr));
    reply.append(char(func | 0x80));
    reply.append(char(code));
    appendCrc(reply);
    return reply;
}

QByteArray dataReply(uint8_t addr, uint8_t func, const QByteArray &data)
{
    QByteArray reply;
    reply.reserve(data.size() + 5);
    reply.append(char(addr));
    reply.append(char(func));
    // The count is the data length in bytes: two registers give 4.
    reply.append(char(data.size()));
    reply.append(data);
    appendCrc(reply);
    return reply;
}

} // namespace trv::sim
