#pragma once

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace trv::gui {

// Page " Config Manager ": module type, access level, file loaded, and the file and
// module actions.
class ConfigManagerPage : public QWidget {
    Q_OBJECT
public:
    explicit ConfigManagerPage(QWidget *parent = nullptr);

    QLabel *Label2_23;
    QLabel *Module_Label;
    QLabel *Label2_132;
    QLabel *Access_Label;
    QLabel *Label2_133;
    QLabel *FileLoad_Label;
    QFrame *Frame6;
    QPushButton *Command1; // disabled, caption-less: the frame's background
    QPushButton *Read_Command;
    QPushButton *Write_Command;
    QPushButton *Save_Command;
    QPushButton *Load_Command;
    QPushButton *Exit_Command;
    // Proven writes, comparisons and service records.
    QCheckBox *Verify_Check; // "Write to controller" reads back and compares; on by default
    QPushButton *WriteChanged_Command;
    QPushButton *Compare_Command;
    QPushButton *Report_Command;
    QLabel *Verify_Title;
    QLabel *Verify_Label; // the result of the last verification
};

} // namespace trv::gui
