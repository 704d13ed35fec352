#pragma once

#include <QDateTime>
#include <QWidget>

#include <array>

class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace trv::gui {

class RequestWait;

// Inner page "Date" of " Edit Config ": the module's date and time as last read, and
// the pickers and buttons that set the module clock.
class ModuleDatePage : public QWidget {
    Q_OBJECT
public:
    explicit ModuleDatePage(QWidget *parent);

    // Both pickers to the PC's date and time (the defaults of the main window).
    void setToPcClock();
    QDateTime pickedDateTime() const;

    QDateEdit *DTPicker1_0;
    QTimeEdit *DTPicker1_1;
    std::array<QPushButton *, 2> Command_Dg{}; // "Set", "Use PC Time"
    QLabel *Label2_104;                        // module date
    QLabel *Label2_106;                        // module time
    // A clock setting waiting for the module (ClockSet_Wait_Label, ClockSet_Cancel_Command).
    RequestWait *ClockSet_Wait;
};

} // namespace trv::gui
