#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <cstdint>

namespace trv::test {

// A good-length read reply (address 1, function 3) of count registers from first, the
// registers in regs (register -> value) set and the rest zero; the decoders need no CRC.
inline QByteArray registerReply(int first, int count, const QMap<int, int> &regs) {
    QByteArray reply(5 + 2 * count, '\0');
    reply[0] = 1;
    reply[1] = 3;
    reply[2] = char(2 * count);
    for (auto it = regs.cbegin(); it != regs.cend(); ++it) {
        reply[3 + 2 * (it.key() - first)] = char(it.value() >> 8);
        reply[4 + 2 * (it.key() - first)] = char(it.value() & 0xFF);
    }
    return reply;
}

// A status read reply (address 1, function 1, 10 bytes) with the given bits set.
inline QByteArray statusReply(const QList<int> &bits) {
    QByteArray reply(15, '\0');
    reply[0] = 1;
    reply[1] = 1;
    reply[2] = 10;
    for (int n : bits)
        reply[3 + n / 8] = char(uint8_t(reply[3 + n / 8]) | (1u << (n % 8)));
    return reply;
}

} // namespace trv::test
