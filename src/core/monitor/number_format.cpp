#include "number_format.h"

namespace trv::monitor {

QString formatTwoDigits(int64_t value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString formatTenths(int64_t tenths, const QString &decimalPoint) {
    // Integer arithmetic: a register in tenths has exactly one decimal digit.
    const bool negative = tenths < 0;
    const uint64_t magnitude = negative ? uint64_t(-tenths) : uint64_t(tenths);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 10) +
           decimalPoint + QString::number(magnitude % 10);
}

} // namespace trv::monitor
