/*
 * Steps the whole number in a buddy line edit by one within a range, from two auto-repeating arrow
 * buttons or from Up and Down keys caught by an event filter on the buddy. Both routes go through
 * stepBy, which reads the box text, clamps the next number and writes it back; only the range and
 * the buddy pointer are kept here.
 */
#include "adjust_spinner.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace trv::gui {

AdjustSpinner::AdjustSpinner(QWidget *parent) : QWidget(parent) {
    auto arrow = [this](Qt::ArrowType type, int steps) {
        auto *b = new QToolButton(this);
        b->setArrowType(type);
        b->setAutoRepeat(true);
        // NoFocus keeps keyboard focus in the buddy while the arrows are clicked.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, 12);
        connect(b, &QToolButton::clicked, this, [this, steps] { stepBy(steps); });
        return b;
    };
    m_up = arrow(Qt::UpArrow, 1);
    m_down = arrow(Qt::DownArrow, -1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    setFixedSize(16, 24);
}

void AdjustSpinner::setRange(int minimum, int maximum) {
    m_min = minimum;
    // A reversed range collapses to one value: setRange(10, 5) gives 10..10.
    m_max = std::max(minimum, maximum);
}

void AdjustSpinner::setBuddy(QLineEdit *buddy) {
    // The old buddy's filter is removed so its keys stop stepping this spinner.
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy)
        m_buddy->installEventFilter(this);
}

void AdjustSpinner::stepBy(int steps) {
    if (!m_buddy || !isEnabled())
        return;
    bool ok = false;
    const int now = m_buddy->text().trimmed().toInt(&ok);
    // Example with range 0..100: text "abc" gives 0 when stepping up and 100 when stepping down;
    // "100" stepped up stays 100.
    const int next = ok ? std::clamp(now + steps, m_min, m_max) : (steps > 0 ? m_min : m_max);
    m_buddy->setText(QString::number(next));
}

bool AdjustSpinner::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            // Consumed, so the line edit does not also handle the arrow key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace trv::gui
