#include "crc.h"

namespace trv {

void ShiftR(uint8_t &VH, uint8_t &VL)
{
    VL = uint8_t((VL >> 1) | ((VH & 1) << 7));
    VH = uint8_t(VH >> 1);
}

void CrcAccumulator::Calc_CRC(uint8_t Va)
{
    Crc_Lo ^= Va;
    for (int i = 0; i < 8; ++i) {
        const bool carry = Crc_Lo & 1;
        ShiftR(Crc_Hi, Crc_Lo);
        if (carry) {
            Crc_Hi ^= 0xA0;
            Crc_Lo ^= 0x01;
        }
    }
}

uint16_t crc16Modbus(QByteArrayView data)
{
    CrcAccumulator acc;
    for (char c : data)
        acc.Calc_CRC(uint8_t(c));
    return acc.value();
}

bool hasValidCrc(QByteArrayView frame)
{
    if (frame.size() < 3)
        return false;
    const uint16_t crc = crc16Modbus(frame.first(frame.size() - 2));
    return uint8_t(frame[frame.size() - 2]) == (crc & 0xFF) &&
           uint8_t(frame[frame.size() - 1]) == (crc >> 8);
}

} // namespace trv
