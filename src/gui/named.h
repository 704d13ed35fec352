#pragma once

#include <QLatin1String>
#include <QString>

namespace trv::gui {

// A new control with its objectName, the name by which captions, tests and the other
// pages find it.
template <typename T> T *named(const char *name, QWidget *parent) {
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The objectName of an element of a control array ("Frame2_83").
inline QString elementName(const char *array, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(index);
}

// A new element of a control array with its objectName.
template <typename T> T *namedElement(const char *array, int index, QWidget *parent) {
    auto *w = new T(parent);
    w->setObjectName(elementName(array, index));
    return w;
}

} // namespace trv::gui
