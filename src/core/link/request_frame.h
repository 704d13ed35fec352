#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace trv {

constexpr int RequestFrameSize = 8;
constexpr int EchoSize = 8;

// The 8-byte request: address, function, start (high, low), count or value
// (high, low), CRC (low, high). value is already the 16-bit pattern to send.
QByteArray buildRequest(uint8_t addr, uint8_t func, uint16_t start, uint16_t value);

// Bytes 4-5 for Read: a signed 16-bit count or value; negatives go out as their
// two's complement (-199 -> FF 39). Outside -32768..32767 nothing may be sent.
std::optional<uint16_t> readCountField(int32_t byteCount);

// Bytes 4-5 for WriteConfig_Value: a raw register value 0..65535.
std::optional<uint16_t> writeValueField(int32_t value);

// Reply length of a function 1 or 3 read: address, function, byte count, data, CRC.
constexpr int registerReplySize(int registers) { return 5 + 2 * registers; }
constexpr int bitReplySize(int bits) { return 5 + (bits + 7) / 8; }

// Register r of a reply to a read that started at register start (high byte first).
uint16_t replyRegister(const QByteArray &reply, int start, int r);

} // namespace trv
