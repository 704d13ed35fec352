#include "page_config_manager.h"

#include "named.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace trv::gui {

namespace {

QLabel *valueLabel(const char *name, QWidget *parent) {
    auto *label = named<QLabel>(name, parent);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(150);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

ConfigManagerPage::ConfigManagerPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SSTab1_Page0"));

    Label2_23 = named<QLabel>("Label2_23", this);
    Module_Label = valueLabel("Module_Label", this);
    Label2_132 = named<QLabel>("Label2_132", this);
    Access_Label = valueLabel("Access_Label", this);
    Access_Label->setText(QStringLiteral("Engineer"));
    Label2_133 = named<QLabel>("Label2_133", this);
    FileLoad_Label = valueLabel("FileLoad_Label", this);

    Frame6 = named<QFrame>("Frame6", this);
    Frame6->setFrameShape(QFrame::StyledPanel);
    Command1 = named<QPushButton>("Command1", Frame6);
    Command1->setEnabled(false);
    Command1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *buttons = new QWidget(Frame6);
    auto *column = new QVBoxLayout(buttons);
    // Nine controls in the page's 425 pixels, the tab bar and margins taken.
    column->setContentsMargins(24, 10, 24, 10);
    column->setSpacing(6);
    Read_Command = named<QPushButton>("Read_Command", buttons);
    Write_Command = named<QPushButton>("Write_Command", buttons);
    Save_Command = named<QPushButton>("Save_Command", buttons);
    Load_Command = named<QPushButton>("Load_Command", buttons);
    Exit_Command = named<QPushButton>("Exit_Command", buttons);
    Verify_Check = named<QCheckBox>("Verify_Check", buttons);
    Verify_Check->setChecked(true);
    WriteChanged_Command = named<QPushButton>("WriteChanged_Command", buttons);
    Compare_Command = named<QPushButton>("Compare_Command", buttons);
    Report_Command = named<QPushButton>("Report_Command", buttons);
    for (QWidget *w : std::initializer_list<QWidget *>{
             Read_Command, Write_Command, Verify_Check, WriteChanged_Command, Compare_Command,
             Save_Command, Load_Command, Report_Command, Exit_Command}) {
        if (auto *b = qobject_cast<QPushButton *>(w))
            b->setMinimumHeight(30);
        column->addWidget(w);
    }
    // The disabled button lies under the others, in the same cell.
    auto *frameGrid = new QGridLayout(Frame6);
    frameGrid->setContentsMargins(0, 0, 0, 0);
    frameGrid->addWidget(Command1, 0, 0);
    frameGrid->addWidget(buttons, 0, 0);
    Command1->lower();

    auto *info = new QGridLayout;
    info->setHorizontalSpacing(12);
    info->setVerticalSpacing(14);
    info->addWidget(Label2_23, 0, 0);
    info->addWidget(Module_Label, 0, 1);
    info->addWidget(Label2_132, 1, 0);
    info->addWidget(Access_Label, 1, 1);
    info->addWidget(Label2_133, 2, 0);
    info->addWidget(FileLoad_Label, 2, 1);
    Verify_Title = named<QLabel>("Verify_Title", this);
    Verify_Label = valueLabel("Verify_Label", this);
    Verify_Label->setWordWrap(true);
    Verify_Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Verify_Label->setMinimumHeight(Verify_Label->fontMetrics().lineSpacing() * 4);
    Verify_Label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    info->addWidget(Verify_Title, 3, 0, Qt::AlignTop);
    info->addWidget(Verify_Label, 3, 1);
    info->setRowStretch(4, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(30);
    layout->addLayout(info, 1);
    layout->addWidget(Frame6);
}

} // namespace trv::gui
