#pragma once

#include "editing/language.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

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
QList<uint16_t> encodeBytePairs(QStringView text, int registers);
QList<uint16_t> encodeCodeUnits(QStringView text, int registers);
QList<uint16_t> encodeText(QStringView text, int registers, TextEncoding encoding);

// Text of a run given as its bytes in image order (high byte first), trimmed.
// Byte pairs skip zero bytes and stop where either half runs out; code units
// stop at the first 0.
QString decodeBytePairs(const QByteArray &run);
QString decodeCodeUnits(const QByteArray &run);

// One register write of a text run: parameter number and raw value; false when
// the write failed (the user cancelled its retry).
using RegisterWriter = std::function<bool(int parameter, uint16_t value)>;

// The encoders trim the box first and encode the trimmed text, which stays in
// the box. They return false, writing and trimming nothing, when the text holds
// a character the encoding cannot store.

// Telephone number (bitint 20): 10 registers to parameters Va..Va+9. A failed
// register ends the item without reporting it.
bool WriteValue(QString &text, int Va, int bitint, const RegisterWriter &write);
// Description (Va 163, bitint 40): 19 registers, encoding by the language.
bool WriteValueDes(QString &text, int Va, int bitint, Language lang,
                   const RegisterWriter &write);
// The same values as file fields: 10 or 19 five-digit fields.
std::optional<QString> Save_PhoneNum_Value(QString &text, int bitint);
std::optional<QString> Save_PhoneNum_Des(QString &text, int bitint, Language lang);

// Decoders from the configuration image: the run starts at offset Va +
// VALUE_START_ADDR and is bitint bytes long (the description uses 38 of its 40).
void ReadValue(QString &text, const QByteArray &image, int Va, int bitint, int VALUE_START_ADDR);
void ReadValueDes(QString &text, const QByteArray &image, int Va, int bitint, int VALUE_START_ADDR,
                  Language lang);

} // namespace trv
