#pragma once

#include <QString>

#include <cstdint>

// The number formats of the live displays. None truncates: a value with more
// digits than its pattern prints them all.
namespace trv::monitor {

// "##0", "###0", "####0", "##########0": no leading zeros, at least one digit.
inline QString formatInteger(int64_t value) {
    return QString::number(value);
}

// "00": at least two digits.
QString formatTwoDigits(int64_t value);

// "##0.0", "####0.0" of a value held in tenths: 499 -> "49.9", 0 -> "0.0".
QString formatTenths(int64_t tenths, const QString &decimalPoint = QStringLiteral("."));

} // namespace trv::monitor
