#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>

namespace trv::sim {

struct Request {
    uint8_t addr;
    uint8_t func;
    uint16_t start;
    uint16_t value; // count for functions 1 and 3
};

// Cuts the incoming byte stream into 8-byte requests. A window whose CRC does not
// match loses its first byte and the search goes on, so garbage or a torn frame
// before a request costs nothing but the garbage.
class RequestAssembler {
public:
    QList<QByteArray> feed(QByteArrayView bytes);
    void clear() { m_buffer.clear(); }

private:
    QByteArray m_buffer;
};

Request decodeRequest(const QByteArray &frame);

// A module on a shared bus answers reads and commands to its own address, and
// register writes to the broadcast address 0 or to its own address.
bool isAddressedTo(const Request &request, uint8_t address);

// [addr, func, byte count, data..., CRC lo, CRC hi]
QByteArray dataReply(uint8_t addr, uint8_t func, const QByteArray &data);

// Modbus exception codes, as a module refuses a request it cannot serve.
namespace exception {
constexpr uint8_t IllegalFunction = 1;
constexpr uint8_t IllegalDataAddress = 2;
constexpr uint8_t IllegalDataValue = 3;
} // namespace exception

// [addr, func | 0x80, code, CRC lo, CRC hi]
QByteArray exceptionReply(uint8_t addr, uint8_t func, uint8_t code);

// Largest reads whose byte count still fits the one-byte count field.
constexpr int MaxRegistersPerRead = 125;
constexpr int MaxBitsPerRead = 2000;

} // namespace trv::sim
