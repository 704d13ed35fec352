#pragma once

#include <QByteArrayView>
#include <cstdint>

namespace trv {

// CRC-16/MODBUS kept as the module's two accumulator bytes. The numeric CRC is
// Crc_Hi:Crc_Lo; on the wire the low byte goes first.
struct CrcAccumulator {
    uint8_t Crc_Hi = 0xFF;
    uint8_t Crc_Lo = 0xFF;

    void Calc_CRC(uint8_t Va);
    uint16_t value() const { return uint16_t(Crc_Hi << 8 | Crc_Lo); }
};

// Shifts the 16-bit value VH:VL right by one bit, in place.
void ShiftR(uint8_t &VH, uint8_t &VL);

// CRC-16/MODBUS of data: "123456789" gives 0x4B37.
uint16_t crc16Modbus(QByteArrayView data);

// True when the last two bytes of frame are the CRC (low byte first) of the rest.
bool hasValidCrc(QByteArrayView frame);

} // namespace trv
