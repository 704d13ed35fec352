#pragma once

#include "editing/language.h"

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
};

enum class Finding { Answering, NoBytes, Garbled, Refused, PortLost };

struct Diagnosis {
    Finding finding;
    QString summary;    // one sentence
    QStringList advice; // what to try, most likely first
};

Diagnosis diagnose(const ProbeTally &tally, int address, Language lang);

} // namespace trv
