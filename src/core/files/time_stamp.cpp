#include "time_stamp.h"

namespace trv {

QString rfc3339(const QDateTime &time) {
    // A local time prints without its offset; as a time at that offset it prints with it.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

} // namespace trv
