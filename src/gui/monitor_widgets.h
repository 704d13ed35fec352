#pragma once

#include "monitor/status_display.h"

#include <QLabel>
#include <QWidget>

class QAbstractButton;
class QPushButton;

namespace trv::gui {

// The palette colour of a lamp, for drawing.
QColor lampColour(monitor::LampColour colour);

// Lights a lamp: a Lamp, or a disabled button used as one (its face takes the colour;
// ButtonFace gives the plain face). Either keeps the colour's name in the property
// "lampColour" ("white", "red", ...), which tests and screen readers can ask.
void setLamp(QWidget *lamp, monitor::LampColour colour);
monitor::LampColour lampOf(const QWidget *lamp);

// A small round indicator filled with one colour of the system palette.
class Lamp : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(QWidget *parent = nullptr, int diameter = 14);
    QSize sizeHint() const override { return {m_diameter + 2, m_diameter + 2}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
};

// A label that reports clicks (the headings that bring the state display to the front).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// One part of an input drawing, painted over the whole drawing: the terminals, the
// leading line, or the open (tilted) or closed (level) contact blade.
class ContactPart : public QWidget {
    Q_OBJECT
public:
    enum Kind { Terminals, Lead, Open, Closed };
    ContactPart(Kind kind, QColor colour, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    QColor m_colour;
};

// The drawing of one digital input, in parts named as the input-mode choice hides them
// ("Input_Terminal_<n>", "Input_Lead_Line_<n>", "Input_Open_Line_<n>",
// "Input_Closed_Line_<n>"); of the two contact lines exactly one shows. Element 0 is the
// emergency-stop input.
class ContactDrawing : public QWidget {
    Q_OBJECT
public:
    ContactDrawing(int element, QColor colour, QWidget *parent);
    void showClosed(bool closed);
    bool closedShown() const;
    QSize sizeHint() const override { return {60, 18}; }

    ContactPart *openLine;
    ContactPart *closedLine;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// A request that waits for a polling tick, beside the buttons that made it: what it waits
// for or how it ended, and Cancel while it can still be withdrawn. Its room is kept
// while it has nothing to say, so the page does not move when it speaks.
class RequestWait : public QWidget {
    Q_OBJECT
public:
    RequestWait(const char *labelName, const char *cancelName, QWidget *parent);
    // Empty text: nothing to say. attention: it waits or was not sent.
    void showState(const QString &text, bool cancellable, bool attention);

    QLabel *label;
    QPushButton *cancel;
};

// Gives widget the style sheet unless it has it: a new sheet, even an equal one, polishes
// the widget again and lays out its page.
void restyle(QWidget *widget, const QString &sheet);

// Holds label at the size of the widest of its text and the texts of pattern, each 0 of
// which stands for any digit ("0000-00-00" for a date), so that a new text repaints the
// label alone: a label of fixed size does not lay out its page again, up to the window,
// on every tick. Its layout should centre it, as a fixed label keeps to its row's top.
void fixToWidest(QLabel *label, const QString &pattern);

// Styles label as a reading of a live page: a sunken white box, its value in bold.
QLabel *makeReading(QLabel *label, int minimumWidth, Qt::Alignment alignment);

// Greys a reading that is not current: the value of the last good read while the module
// does not answer, or one not read since the port opened; property "stale" tells which.
// Lamps fade to grey; a label coloured by a style sheet turns grey and gets it back.
void setStale(QWidget *reading, bool stale);

} // namespace trv::gui
