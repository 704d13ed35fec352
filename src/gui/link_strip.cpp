#include "link_strip.h"

#include <QEvent>

namespace trv::gui {

namespace {

// The line with every digit as the widest digit of the font: the same for every tick's
// time, and never narrower than the line.
QString widestShape(const QString &line, QChar widest) {
    QString shape = line;
    for (QChar &c : shape)
        if (c.isDigit())
            c = widest;
    return shape;
}

} // namespace

LinkStrip::LinkStrip(QWidget *parent) : QLabel(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setContentsMargins(4, 0, 6, 0);
    fontChanged();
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
    m_shape.clear();
    fixSize();
    showLine();
}

void LinkStrip::setColour(const QColor &colour) {
    if (palette().color(QPalette::WindowText) == colour)
        return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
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
        fontChanged();
        showLine();
    }
}

void LinkStrip::fontChanged() {
    const QFontMetrics metrics = fontMetrics();
    m_height = metrics.height();
    m_widestDigit = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (metrics.horizontalAdvance(QLatin1Char(d)) >
            metrics.horizontalAdvance(m_widestDigit))
            m_widestDigit = QLatin1Char(d);
    m_shape.clear();
    fixSize();
}

void LinkStrip::fixSize() {
    // A fixed size: a new line then repaints the strip alone, and the tabs and the pages
    // are not laid out again on every exchange.
    setFixedSize(sizeHint());
}

void LinkStrip::showLine() {
    const QMargins m = contentsMargins();
    const int width = m_room - m.left() - m.right();
    QString shown;
    if (width > 0) {
        // Measuring or cutting a line shapes its text. The line changes on every tick in
        // its digits only, so it is measured with every digit as wide as the widest, once
        // for each such shape: the real line is never wider, and is cut where its shape was.
        const QString shape = widestShape(m_line, m_widestDigit);
        if (shape != m_shape) {
            m_shape = shape;
            const QString cut = fontMetrics().elidedText(shape, Qt::ElideRight, width);
            qsizetype kept = 0;
            while (kept < cut.size() && kept < shape.size() && cut[kept] == shape[kept])
                ++kept;
            m_shapeKept = kept;
            m_shapeEnd = cut.mid(kept);
        }
        shown = m_line.left(m_shapeKept) + m_shapeEnd;
    }
    if (shown != text())
        setText(shown);
}

} // namespace trv::gui
