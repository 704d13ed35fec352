#include "up_down.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace trv::gui {

UpDown::UpDown(QWidget *parent) : QWidget(parent) {
    auto arrow = [this](const char *name, Qt::ArrowType type, int steps) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setArrowType(type);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus); // the box keeps the focus, so it is not "left"
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setFixedWidth(16);
        // Two arrows share the height of one line of text.
        b->setMinimumHeight(8);
        connect(b, &QToolButton::clicked, this, [this, steps] { stepBy(steps); });
        return b;
    };
    m_up = arrow("up", Qt::UpArrow, 1);
    m_down = arrow("down", Qt::DownArrow, -1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void UpDown::setRange(int min, int max) {
    m_min = min;
    m_max = std::max(min, max);
    setValue(m_value);
}

void UpDown::setValue(int value) {
    value = std::clamp(value, m_min, m_max);
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(value);
}

QSize UpDown::sizeHint() const {
    return {16, 22};
}

} // namespace trv::gui
