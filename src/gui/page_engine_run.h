#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace trv::gui {

class CounterSpinner;
class RequestWait;

// Inner page "Engine  Run" of " Edit Config ": the module's run time and number of
// starts as last read, and the boxes and Set buttons that preset them.
class EngineRunPage : public QWidget {
    Q_OBJECT
public:
    explicit EngineRunPage(QWidget *parent);

    // Hours 0..9999, minutes 0..59, starts 0..9999.
    static constexpr int Maximum[3] = {9999, 59, 9999};

    std::array<QLineEdit *, 3> RunText{};
    std::array<CounterSpinner *, 3> UpDown14{};
    QPushButton *RuntimeSet_Command;
    QPushButton *RunNumSet_Command;
    std::array<QLabel *, 2> Run_Label{}; // run time, number of starts
    // A run-time or starts setting waiting for the module (RunSet_Wait_Label,
    // RunSet_Cancel_Command).
    RequestWait *RunSet_Wait;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clampCounters();
    bool m_clamping = false;
};

// A pair of small arrow buttons that step a number box within its range.
class CounterSpinner : public QWidget {
    Q_OBJECT
public:
    CounterSpinner(QLineEdit *buddy, int minimum, int maximum, QWidget *parent);

private:
    void step(int by);
    QLineEdit *m_buddy;
    int m_min;
    int m_max;
};

} // namespace trv::gui
