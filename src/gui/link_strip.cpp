#include "link_strip.h"

#include <QEvent>

namespace trv::gui {

LinkStrip::LinkStrip(QWidget *parent) : QLabel(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setContentsMargins(4, 0, 6, 0);
    m_height = fontMetrics().height();
}

void LinkStrip::setLine(const QString &line) {
    if (line == m_line)
        return;
    m_line = line;
    showLine();
}

void LinkStrip::setRoom(int width) {
    width = std::max(0, width);
    if (width == m_room)
        return;
    m_room = width;
    updateGeometry();
    showLine();
}

QSize LinkStrip::sizeHint() const {
    const QMargins m = contentsMargins();
    return {m_room, m_height + m.top() + m.bottom()};
}

QSize LinkStrip::minimumSizeHint() const {
    return sizeHint();
}

void LinkStrip::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_height = fontMetrics().height();
        updateGeometry();
        showLine();
    }
}

void LinkStrip::showLine() {
    const QMargins m = contentsMargins();
    const int width = m_room - m.left() - m.right();
    const QString shown =
        width > 0 ? fontMetrics().elidedText(m_line, Qt::ElideRight, width) : QString();
    if (shown != text())
        setText(shown);
}

} // namespace trv::gui
