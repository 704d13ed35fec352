#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace trv::gui {

// The spinner beside a target box of the "Adjust" page: its arrows, and the Up and
// Down keys in the box, step the number in the box by one within the range. It keeps
// no value of its own; the box is what the calibration reads.
class AdjustSpinner : public QWidget {
    Q_OBJECT
public:
    explicit AdjustSpinner(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    void setBuddy(QLineEdit *buddy);
    QLineEdit *buddy() const { return m_buddy; }

    // steps up (+) or down (-) from the box's number, kept within the range; a box
    // without a number starts from the end of the range it steps away from.
    void stepBy(int steps);

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *m_up;
    QToolButton *m_down;
    QLineEdit *m_buddy = nullptr;
    int m_min = 0;
    int m_max = 100;
};

} // namespace trv::gui
