#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace trv::gui {

// Page "Setup ": the port list with the fixed line settings, and the password buttons.
class SetupPage : public QWidget {
    Q_OBJECT
public:
    explicit SetupPage(QWidget *parent = nullptr);

    QGroupBox *Frame2_81; // "Communications settings"
    QLabel *Label66_9;
    QComboBox *COM_Combo;
    QLabel *NoPort_Label; // how to get a port, while the list is empty
    QLabel *Label66_0, *Label66_5;  // baud rate
    QLabel *Label66_1, *Label66_7;  // data bits
    QLabel *Label66_2, *Label66_10; // parity
    QLabel *Label66_3, *Label66_8;  // stop bits
    QPushButton *SaveTraffic_Command; // the traffic log of the last hour, for support

    QGroupBox *Frame2_82; // "Security settings"
    QGroupBox *Frame2_83; // "Change password"
    QPushButton *OperatorPass_Command;
    QPushButton *TechnicianPass_Command;
    QPushButton *EngineerPass_Command;
};

} // namespace trv::gui
