#pragma once

#include <QDateTime>
#include <QString>

namespace trv {

// A time as RFC 3339 with milliseconds and its offset written out ("Z" for UTC), so a line
// of a record or an export stands alone wherever it is read.
QString rfc3339(const QDateTime &time);

} // namespace trv
