#include "page_setup.h"

#include "named.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace trv::gui {

SetupPage::SetupPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SSTab1_Page3"));

    Frame2_81 = named<QGroupBox>("Frame2_81", this);
    Label66_9 = named<QLabel>("Label66_9", Frame2_81);
    COM_Combo = named<QComboBox>("COM_Combo", Frame2_81);
    COM_Combo->setMinimumWidth(110);
    Label66_0 = named<QLabel>("Label66_0", Frame2_81);
    Label66_5 = named<QLabel>("Label66_5", Frame2_81);
    Label66_1 = named<QLabel>("Label66_1", Frame2_81);
    Label66_7 = named<QLabel>("Label66_7", Frame2_81);
    Label66_2 = named<QLabel>("Label66_2", Frame2_81);
    Label66_10 = named<QLabel>("Label66_10", Frame2_81);
    Label66_3 = named<QLabel>("Label66_3", Frame2_81);
    Label66_8 = named<QLabel>("Label66_8", Frame2_81);
    auto *comms = new QFormLayout(Frame2_81);
    comms->setContentsMargins(16, 16, 16, 16);
    comms->setHorizontalSpacing(20);
    comms->setVerticalSpacing(8);
    comms->addRow(Label66_9, COM_Combo);
    NoPort_Label = named<QLabel>("NoPort_Label", Frame2_81);
    NoPort_Label->setWordWrap(true);
    NoPort_Label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    NoPort_Label->hide();
    comms->addRow(NoPort_Label);
    comms->addRow(Label66_0, Label66_5);
    comms->addRow(Label66_1, Label66_7);
    comms->addRow(Label66_2, Label66_10);
    comms->addRow(Label66_3, Label66_8);
    SaveTraffic_Command = named<QPushButton>("SaveTraffic_Command", Frame2_81);
    SaveTraffic_Command->setMinimumHeight(28);
    comms->addRow(SaveTraffic_Command);

    Frame2_82 = named<QGroupBox>("Frame2_82", this);
    Frame2_83 = named<QGroupBox>("Frame2_83", Frame2_82);
    OperatorPass_Command = named<QPushButton>("OperatorPass_Command", Frame2_83);
    TechnicianPass_Command = named<QPushButton>("TechnicianPass_Command", Frame2_83);
    EngineerPass_Command = named<QPushButton>("EngineerPass_Command", Frame2_83);
    auto *passwords = new QVBoxLayout(Frame2_83);
    passwords->setContentsMargins(16, 12, 16, 12);
    passwords->setSpacing(10);
    for (QPushButton *b : {OperatorPass_Command, TechnicianPass_Command, EngineerPass_Command}) {
        b->setMinimumHeight(28);
        passwords->addWidget(b);
    }
    auto *security = new QVBoxLayout(Frame2_82);
    security->setContentsMargins(12, 12, 12, 12);
    security->addWidget(Frame2_83);
    security->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    // A column rather than a top alignment: the wrapped no-port text gets the height it
    // needs at the frame's real width.
    auto *left = new QVBoxLayout;
    left->addWidget(Frame2_81);
    left->addStretch();
    layout->addLayout(left, 1);
    layout->addWidget(Frame2_82, 1);
}

} // namespace trv::gui
