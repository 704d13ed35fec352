#pragma once

#include <QLatin1String>

namespace trv::gui {

// A new control with its objectName, the name by which captions, tests and the other
// pages find it.
template <typename T> T *named(const char *name, QWidget *parent) {
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace trv::gui
