#pragma once

#include <QWidget>

class QToolButton;

namespace trv::gui {

// A spinner beside a text box: two arrow buttons holding a value in minimum..maximum.
// It never shows the number itself; its buddy box does.
class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget *parent = nullptr);

    int value() const { return m_value; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int singleStep() const { return m_step; }

    void setRange(int min, int max);
    void setSingleStep(int step) { m_step = step; }
    // Clamped to the range; valueChanged follows a real change only.
    void setValue(int value);
    void stepBy(int steps) { setValue(m_value + steps * m_step); }

    QSize sizeHint() const override;

signals:
    void valueChanged(int value);

private:
    QToolButton *m_up;
    QToolButton *m_down;
    int m_min = 0;
    int m_max = 100;
    int m_step = 1;
    int m_value = 0;
};

} // namespace trv::gui
