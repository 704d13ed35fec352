#pragma once

#include "app/texts.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace trv::gui {

// The progress window of a write: modeless, its Cancel asks the write to stop
// between items.
class DeliverDialog : public QDialog {
    Q_OBJECT
public:
    DeliverDialog(Language lang, QWidget *parent = nullptr);

    // The progress value: 100 closes the window (and returns to 0).
    void setProgress(int value);
    int progress() const { return m_progress; }
    bool Write_Cancelled = false;

    QProgressBar *DeliverProgress;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QPushButton *CancelButton;

protected:
    void reject() override;

private:
    int m_progress = 0;
};

// The hint after a complete write: closes itself after one second.
class Reminder : public QDialog {
    Q_OBJECT
public:
    static constexpr int ShowMs = 1000;
    Reminder(Language lang, QWidget *parent = nullptr);
    QLabel *Label110;
};

} // namespace trv::gui
