#pragma once

#include <QLabel>

namespace trv::gui {

// The port and the state of the link beside the page tabs: one line cut to the room the
// tabs leave. Its size follows that room, never its text, so a new state repaints the
// strip alone and the tabs keep their places. Its size is fixed: a layout holding it
// should centre it in the row.
class LinkStrip : public QLabel {
    Q_OBJECT
public:
    explicit LinkStrip(QWidget *parent = nullptr);

    // The whole line; what shows is cut at the end where the room is short.
    void setLine(const QString &line);
    QString line() const { return m_line; }
    // The width the strip may take.
    void setRoom(int width);
    int room() const { return m_room; }
    // The colour of the line, set only when it is a new one.
    void setColour(const QColor &colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void fontChanged();
    void fixSize();
    void showLine();

    QString m_line;
    int m_room = 0;
    int m_height = 0;
    QChar m_widestDigit;
    // The last line's shape (its digits as the widest digit), how many of its characters
    // fit the room and what ends the cut line ("…"; empty when the whole line fits).
    QString m_shape;
    qsizetype m_shapeKept = 0;
    QString m_shapeEnd;
};

} // namespace trv::gui
