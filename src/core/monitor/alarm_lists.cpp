#include "alarm_lists.h"

namespace trv::monitor {

void AlarmLists::add(QStringList &list, const QString &text) {
    if (!list.contains(text, Qt::CaseSensitive))
        list.append(text);
}

bool AlarmLists::WARN_DISPLAY(uint8_t byte, uint8_t bitValue, const QString &text) {
    if (byte & bitValue) {
        WARN_ITEM_ADDR(text);
        return true;
    }
    m_warn.removeAll(text);
    return false;
}

bool AlarmLists::SHUTDOWN_DISPLAY(uint8_t byte, uint8_t bitValue, const QString &text) {
    if (byte & bitValue) {
        SHUTDoWN_ITEM_ADDR(text);
        return true;
    }
    m_shutdown.removeAll(text);
    return false;
}

} // namespace trv::monitor
