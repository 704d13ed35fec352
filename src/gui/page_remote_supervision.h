#pragma once

#include <QWidget>

#include <array>

class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace trv {
class ServiceSession;
}

namespace trv::gui {

class ClickLabel;
class ContactDrawing;
class Lamp;
class RequestWait;

// Page " Remote supervision ": the header with the alarm headings, the communication
// lamps and the PC clock; the mimic and state displays on SSTab9; the status strip
// Hint_Frame below them. Controls carry the names the live monitor fills them by.
class RemoteSupervisionPage : public QWidget {
    Q_OBJECT
public:
    explicit RemoteSupervisionPage(QWidget *parent = nullptr);

    // The drawings of inputs 3 and 4 on the mimic display follow their uses in session.
    void attach(ServiceSession &session);

    enum InnerPage { MimicPage, StatePage, TrendPage, EventsPage };

    QTabWidget *SSTab9;
    QFrame *Hint_Frame;
    QLabel *Label55_0; // model name on the status strip
    // Recording of the readings, on the status strip.
    QPushButton *Record_Command;
    QLabel *Record_Label;
    // Inner page "Events": newest first.
    QListWidget *Event_List;
    QPushButton *Export_Events_Command;

    // --- header ---
    QLabel *NORMAL_Label;
    ClickLabel *WARN_Label_1;
    ClickLabel *SHUTDOWN_Label_1;
    Lamp *TXD_Lamp;
    Lamp *RXD_Lamp;
    QLabel *PCDate_Label;
    QLabel *PCTime_Label;

    // --- mimic display ---
    Lamp *Test_Lamp_2; // generator normal, on the generator
    Lamp *Test_Lamp_3; // generator on load, on the line to the load
    std::array<QLabel *, 3> GENS_ULN_Label{};
    std::array<QLabel *, 2> Test_LN_Label{}; // element 0 belongs to the hidden mains column
    std::array<QPushButton *, 2> Change_LN_Command{}; // likewise
    QLabel *GENS_Freq_Label;
    QLabel *Speed_Label;
    QLabel *Bat_Label;
    QLabel *D_Label;
    QLabel *GRunTime_Label;
    QLabel *StateDelay_Label;
    std::array<Lamp *, 6> Test_Misc_Lamp{}; // 0 Auto, 1 Manual, 3 Test (hidden), 4 Stop, 5 Alarm
    std::array<QPushButton *, 5> Remote_Command{}; // 2 ("Test") stays hidden
    // Under the command buttons: the command waiting for the module, or how it ended
    // (Remote_Wait_Label, Remote_Cancel_Command).
    RequestWait *Remote_Wait;
    QLabel *ModInf_Type_Label;
    QLabel *ModInf_Ver_Label;

    // --- state display ---
    QListWidget *GENS_State_List;
    QListWidget *MAINS_State_List;
    QListWidget *WARN_List;
    QListWidget *SHUTDOWN_List;
    QLabel *GENS_State_Label;
    QLabel *MAINS_State_Label;
    ClickLabel *WARN_Label_0;
    ClickLabel *SHUTDOWN_Label_0;
    // Element 0 is the emergency-stop input, 1..5 the digital inputs.
    std::array<ContactDrawing *, 6> inputDrawing{};
    // Per digital input 1..5 (index 1..5) the whole row: caption, number, drawing. The
    // input-mode choice hides rows 3 and 4 when those inputs serve analogue senders.
    std::array<QWidget *, 6> inputRow{};
    // start_out_LED, fuel_out_LED, OUT1_LED..OUT4_LED.
    std::array<QPushButton *, 6> outputLed{};

private:
    QWidget *buildHeader();
    void buildMimic(QWidget *page);
    void buildStateDisplay(QWidget *page);
};

} // namespace trv::gui
