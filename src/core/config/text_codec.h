#pragma once

#include "base/language.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// Codec between a text box and a run of 16-bit registers: the five telephone
// numbers and the configuration description.
namespace trv {

enum class TextEncoding {
    BytePairs, // two characters a register, the first in the low byte; pad 32
    CodeUnits, // one UTF-16 code unit a register; pad 0
};

// Telephone numbers are always byte pairs; the description is code units only
// when the user works in Chinese.
TextEncoding descriptionEncoding(Language lang);

// Leading and trailing spaces (32) removed; tabs and other blanks stay.
QString trimSpaces(QStringView text);

// Byte pairs hold one byte a character. We store a character of code 1..255
// as that byte (the Latin-1 code page) and decode every byte the same way, so a
// text always reads back as it was written, whatever PC wrote it. Characters
// beyond 255 have no single byte and are refused; code units take any text.
// Returns the position of the first character the encoding cannot store, or -1.
qsizetype firstUnstorable(QStringView text, TextEncoding encoding);
// The one-line hint shown when such a character is refused.
QString unstorableHint(QChar c, Language lang);

// Register values of an already trimmed, storable text. Characters past the
// run's capacity are not stored.
QList<uint16_t> encodeText(QStringView text, int registers, TextEncoding encoding);

// Decoders from the configuration image, trimmed: the run starts at offset Va +
// VALUE_START_ADDR and is bitint bytes long (the description uses 38 of its 40).
// Byte pairs skip zero bytes and stop where either half runs out; code units
// stop at the first 0.
void ReadValue(QString &text, const QByteArray &image, int Va, int bitint, int VALUE_START_ADDR);
void ReadValueDes(QString &text, const QByteArray &image, int Va, int bitint, int VALUE_START_ADDR,
                  Language lang);

} // namespace trv
