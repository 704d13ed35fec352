#pragma once

#include "base/language.h"

#include <QString>
#include <QStringList>

// What a few version reads say about the line, and what to try, in plain words.
namespace trv {

// The outcomes of the probe's exchanges.
struct ProbeTally {
    int tries = 0;
    int answered = 0;   // a good reply
    int silent = 0;     // not one byte
    int garbled = 0;    // bytes that never made a valid reply: wrong length or CRC
    int refused = 0;    // Modbus exception replies
    int lastExceptionCode = 0;
    bool portLost = false;
    // Network links: how much later than the wire carries them the good replies come (the
    // quickest, less its bytes' time on the line); -1 when not measured.
    int replyDelayMs = -1;
    // Replies that came only to a longer wait after the tries (network links).
    int lateAnswers = 0;
    // A read framed as Modbus TCP (MBAP) got an MBAP answer: the gateway is in that mode.
    bool modbusTcp = false;
};

// A gateway beside the module adds a few milliseconds. From 100 ms on, a scan of the
// addresses (150 ms a try) misses modules and writes (400 ms) come close to their time-out.
constexpr int LateReplyMs = 100;

enum class Finding { Answering, NoBytes, Garbled, Refused, PortLost, Late, ModbusTcp };

struct Diagnosis {
    Finding finding;
    QString summary;    // one sentence
    QStringList advice; // what to try, most likely first
};

Diagnosis diagnose(const ProbeTally &tally, int address, Language lang);

} // namespace trv
