#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace trv::monitor {

// objectName -> text of the labels a display routine filled, in the order it filled
// them. A label the routine leaves alone is absent.
class LabelTexts {
public:
    void set(const QString &name, const QString &text);
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    QString value(const QString &name) const;
    const QList<std::pair<QString, QString>> &items() const { return m_items; }
    int size() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }

private:
    int indexOf(const QString &name) const;
    QList<std::pair<QString, QString>> m_items;
};

// "Name_3" for element 3 of a control array.
inline QString elementName(const char *array, int index) {
    return QString::fromLatin1(array) + QLatin1Char('_') + QString::number(index);
}

} // namespace trv::monitor
