#include "label_texts.h"

namespace trv::monitor {

int LabelTexts::indexOf(const QString &name) const {
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].first == name)
            return i;
    }
    return -1;
}

void LabelTexts::set(const QString &name, const QString &text) {
    const int i = indexOf(name);
    if (i >= 0)
        m_items[i].second = text;
    else
        m_items.append({name, text});
}

QString LabelTexts::value(const QString &name) const {
    const int i = indexOf(name);
    return i >= 0 ? m_items[i].second : QString();
}

} // namespace trv::monitor
