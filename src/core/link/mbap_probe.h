#pragma once

#include "tcp_target.h"

#include <QByteArray>

#include <cstdint>

// Whether a gateway speaks Modbus TCP (MBAP frames) instead of passing the line's bytes
// through: a gateway in that mode takes the tool's RTU frames for broken MBAP frames and
// answers none of them.
namespace trv {

// The transaction number of the probe. Its two bytes come first on the wire: on a
// transparent gateway the probe reaches the line as address 0 with function 0, a frame
// every module ignores.
constexpr uint16_t MbapProbeTransaction = 0x0000;

// A read of count registers from start framed as MBAP: transaction, protocol 0, the length
// of what follows, unit, function 3, start, count; no CRC.
QByteArray mbapReadFrame(uint16_t transaction, uint8_t unit, uint16_t start, uint16_t count);

// How many of bytes form an MBAP answer to that read (function 3 with 2 x count data bytes,
// or the 0x83 exception) from the beginning; 0 when they cannot, -1 when they still may
// once more bytes arrive. An echo of the request itself is no answer.
int mbapAnswerLength(const QByteArray &bytes, uint16_t transaction, uint16_t count);

enum class MbapProbeResult {
    Answered,    // an MBAP answer came back: the gateway speaks Modbus TCP
    NotAnswered, // nothing MBAP-shaped within the wait, or the connection closed
    Unreachable, // no connection
};

// Connects to the target on a connection of its own (a gateway serves one at a time, so the
// link must be closed first), sends one MBAP read of the version register to unit and waits
// up to waitMs for an answer. At most one answer's bytes are kept.
MbapProbeResult probeModbusTcp(const TcpTarget &target, uint8_t unit, int connectTimeoutMs,
                               int waitMs, QByteArray *sent = nullptr,
                               QByteArray *received = nullptr);

} // namespace trv
