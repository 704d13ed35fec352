#include "monitor_widgets.h"

#include "named.h"
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QtMath>

namespace trv::gui {

using monitor::LampColour;

QColor lampColour(LampColour colour) {
    switch (colour) {
    case LampColour::White:
        return Qt::white;
    case LampColour::Red:
        return QColor(230, 0, 0);
    case LampColour::Green:
        return QColor(0, 200, 0);
    case LampColour::Yellow:
        return QColor(255, 230, 0);
    case LampColour::ButtonFace:
        break;
    }
    return QPalette().color(QPalette::Button);
}

void setLamp(QWidget *lamp, LampColour colour) {
    if (!lamp)
        return;
    const QVariant code = lamp->property("lampCode");
    const bool unchanged = code.isValid() && code.toInt() == int(colour);
    auto *button = qobject_cast<QAbstractButton *>(lamp);
    // Most ticks light a lamp as it already is: nothing to set, nothing to repaint.
    if (unchanged && (!button || !button->styleSheet().isEmpty()))
        return;
    lamp->setProperty("lampColour", monitor::lampColourName(colour));
    lamp->setProperty("lampCode", int(colour));
    if (button) {
        // The face alone changes; a disabled button keeps its black caption readable. The
        // plain face is drawn by the sheet too: a disabled button whose sheet leaves its
        // face to the base style keeps about 6 KB on every paint (Qt 6.4), 1.4 MB a minute
        // on the state display.
        const QString face = colour == LampColour::ButtonFace ? QStringLiteral("palette(button)")
                                                              : lampColour(colour).name();
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; "
                                             "border: 1px solid #808080; }"
                                             "QPushButton:disabled { color: black; }")
                                  .arg(face));
        return; // the new sheet repaints the button
    }
    lamp->update();
}

LampColour lampOf(const QWidget *lamp) {
    const QVariant code = lamp->property("lampCode");
    return code.isValid() ? LampColour(code.toInt()) : LampColour::White;
}

Lamp::Lamp(QWidget *parent, int diameter) : QWidget(parent), m_diameter(diameter) {
    setFixedSize(sizeHint());
    setLamp(this, LampColour::White);
}

namespace {

// The disc of a lamp, drawn once for each colour, size and pixel ratio: anti-aliased
// ellipses are the dearest thing a live page paints, and the link lamps alone change
// three times a tick.
QPixmap lampFace(const QColor &colour, int diameter, qreal ratio) {
    const QString key = QStringLiteral("trv572-lamp-%1-%2-%3")
                            .arg(colour.rgba(), 0, 16)
                            .arg(diameter)
                            .arg(ratio);
    QPixmap face;
    if (QPixmapCache::find(key, &face))
        return face;
    const int side = diameter + 2;
    face = QPixmap(QSize(qCeil(side * ratio), qCeil(side * ratio)));
    face.setDevicePixelRatio(ratio);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(1, 1, diameter, diameter));
    p.end();
    QPixmapCache::insert(key, face);
    return face;
}

} // namespace

void Lamp::paintEvent(QPaintEvent *) {
    QColor colour = lampColour(lampOf(this));
    if (property("stale").toBool()) {
        // Not current: the colour faded to a grey of its own lightness.
        const int grey = (qGray(colour.rgb()) + 2 * 200) / 3;
        colour = QColor(grey, grey, grey);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, lampFace(colour, m_diameter, devicePixelRatio()));
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

ContactPart::ContactPart(Kind kind, QColor colour, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_colour(colour) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ContactPart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_colour, 2));
    const qreal y = height() - 4, w = width();
    const qreal left = 16, right = w - 16; // the two terminals
    switch (m_kind) {
    case Lead:
        p.drawLine(QPointF(0, y), QPointF(left - 3, y));
        break;
    case Terminals:
        p.drawLine(QPointF(right + 3, y), QPointF(w, y));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(left, y), 3, 3);
        p.drawEllipse(QPointF(right, y), 3, 3);
        break;
    case Open:
        p.drawLine(QPointF(left + 2, y - 1), QPointF(right - 2, 2));
        break;
    case Closed:
        p.drawLine(QPointF(left + 2, y), QPointF(right - 2, y));
        break;
    }
}

ContactDrawing::ContactDrawing(int element, QColor colour, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("InputDrawing_%1").arg(element));
    setFixedSize(sizeHint());
    const auto part = [&](ContactPart::Kind kind, const char *name) {
        auto *w = new ContactPart(kind, colour, this);
        w->setObjectName(elementName(name, element));
        return w;
    };
    part(ContactPart::Lead, "Input_Lead_Line");
    part(ContactPart::Terminals, "Input_Terminal");
    openLine = part(ContactPart::Open, "Input_Open_Line");
    closedLine = part(ContactPart::Closed, "Input_Closed_Line");
}

void ContactDrawing::showClosed(bool closed) {
    closedLine->setVisible(closed);
    openLine->setVisible(!closed);
}

bool ContactDrawing::closedShown() const {
    return !closedLine->isHidden();
}

void ContactDrawing::resizeEvent(QResizeEvent *) {
    for (QWidget *part : findChildren<ContactPart *>(Qt::FindDirectChildrenOnly))
        part->setGeometry(rect());
}

void setStale(QWidget *reading, bool stale) {
    if (!reading || reading->property("stale").toBool() == stale)
        return;
    reading->setProperty("stale", stale);
    if (qobject_cast<Lamp *>(reading)) {
        reading->update(); // the lamp paints itself grey
        return;
    }
    // A label coloured by its style sheet (the state banner) takes a grey sheet meanwhile.
    if (!reading->styleSheet().isEmpty() || reading->property("currentSheet").isValid()) {
        if (stale) {
            reading->setProperty("currentSheet", reading->styleSheet());
            reading->setStyleSheet(QStringLiteral(
                "QLabel { background: #d0d0d0; color: #969696; font-weight: bold;"
                " padding: 1px 4px; border: 1px solid #a0a0a0; }"));
        } else {
            reading->setStyleSheet(reading->property("currentSheet").toString());
            reading->setProperty("currentSheet", QVariant());
        }
        return;
    }
    QPalette palette = reading->palette();
    const QPalette normal = QPalette();
    for (const auto role : {QPalette::WindowText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role,
                         stale ? QColor(150, 150, 150) : normal.color(QPalette::Active, role));
        palette.setColor(QPalette::Inactive, role,
                         stale ? QColor(150, 150, 150) : normal.color(QPalette::Inactive, role));
    }
    reading->setPalette(palette);
}

void restyle(QWidget *widget, const QString &sheet) {
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

void fixToWidest(QLabel *label, const QString &pattern) {
    const QString text = label->text();
    QSize size = label->sizeHint();
    for (char digit = '0'; digit <= '9'; ++digit) {
        label->setText(QString(pattern).replace(QLatin1Char('0'), QLatin1Char(digit)));
        size = size.expandedTo(label->sizeHint());
    }
    label->setText(text);
    label->setFixedSize(size);
}

QLabel *makeReading(QLabel *label, int minimumWidth, Qt::Alignment alignment) {
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(alignment);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    label->setMinimumWidth(minimumWidth);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

RequestWait::RequestWait(const char *labelName, const char *cancelName, QWidget *parent)
    : QWidget(parent) {
    label = named<QLabel>(labelName, this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    cancel = named<QPushButton>(cancelName, this);
    cancel->hide();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(label, 1);
    row->addWidget(cancel, 0, Qt::AlignVCenter);
    // Two lines of text, spoken or not: a waiting text that wraps does not move the page.
    setMinimumHeight(qMax(cancel->sizeHint().height(), 2 * label->fontMetrics().lineSpacing() + 2));
}

void RequestWait::showState(const QString &text, bool cancellable, bool attention) {
    label->setText(text);
    restyle(label, attention ? QStringLiteral("QLabel { color: #a04000; font-weight: bold; }")
                             : QString());
    cancel->setVisible(cancellable && !text.isEmpty());
}

} // namespace trv::gui
