#include "page_module_date.h"

#include "monitor_widgets.h"
#include "named.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace trv::gui {

ModuleDatePage::ModuleDatePage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ModuleDate_Page"));

    auto *current = named<QGroupBox>("Date_Read_Frame", this);
    auto *cg = new QGridLayout(current);
    Label2_104 = makeReading(named<QLabel>("Label2_104", current), 110, Qt::AlignCenter);
    Label2_106 = makeReading(named<QLabel>("Label2_106", current), 110, Qt::AlignCenter);
    Label2_104->setText(QStringLiteral("XXXX-XX-XX"));
    Label2_106->setText(QStringLiteral("XX:XX:XX"));
    // The module clock changes every second: its readings keep their size.
    fixToWidest(Label2_104, QStringLiteral("0000-00-00"));
    fixToWidest(Label2_106, QStringLiteral("00:00:00"));
    const int width = qMax(Label2_104->width(), Label2_106->width()); // one column
    Label2_104->setFixedWidth(width);
    Label2_106->setFixedWidth(width);
    cg->addWidget(named<QLabel>("Label2_103", current), 0, 0);
    cg->addWidget(Label2_104, 0, 1);
    cg->addWidget(named<QLabel>("Label2_105", current), 1, 0);
    cg->addWidget(Label2_106, 1, 1);
    cg->setColumnStretch(2, 1);

    auto *set = named<QGroupBox>("Date_Set_Frame", this);
    auto *sg = new QGridLayout(set);
    DTPicker1_0 = named<QDateEdit>("DTPicker1_0", set);
    DTPicker1_0->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DTPicker1_0->setCalendarPopup(true);
    // Earlier dates can be picked so that Set can say why they are refused.
    DTPicker1_0->setMinimumDate(QDate(1900, 1, 1));
    DTPicker1_0->setMaximumDate(QDate(2099, 12, 31));
    DTPicker1_0->setMinimumWidth(110);
    DTPicker1_1 = named<QTimeEdit>("DTPicker1_1", set);
    DTPicker1_1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    DTPicker1_1->setMinimumWidth(110);
    for (int i = 0; i < 2; ++i)
        Command_Dg[size_t(i)] = named<QPushButton>(i == 0 ? "Command_Dg_0" : "Command_Dg_1", set);
    sg->addWidget(named<QLabel>("Label2_101", set), 0, 0);
    sg->addWidget(DTPicker1_0, 0, 1);
    sg->addWidget(named<QLabel>("Label2_102", set), 1, 0);
    sg->addWidget(DTPicker1_1, 1, 1);
    sg->addWidget(Command_Dg[0], 0, 2);
    sg->addWidget(Command_Dg[1], 1, 2);
    ClockSet_Wait = new RequestWait("ClockSet_Wait_Label", "ClockSet_Cancel_Command", set);
    ClockSet_Wait->setObjectName(QStringLiteral("ClockSet_Wait"));
    sg->addWidget(ClockSet_Wait, 2, 0, 1, 4);
    sg->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    layout->addWidget(current);
    layout->addWidget(set);
    layout->addStretch();
    setToPcClock();
}

void ModuleDatePage::setToPcClock() {
    const QDateTime now = QDateTime::currentDateTime();
    DTPicker1_0->setDate(now.date());
    DTPicker1_1->setTime(now.time());
}

QDateTime ModuleDatePage::pickedDateTime() const {
    return QDateTime(DTPicker1_0->date(), DTPicker1_1->time());
}

} // namespace trv::gui
