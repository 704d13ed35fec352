#include "edit_module_page.h"

#include "edit_widgets.h"
#include "named.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trv::gui {

namespace {

constexpr SliderLine AddressLines[] = {
    {"Label2_21", "Soft_Addr_HScroll_0"}, // "Current": the address requests go to
    {"Label2_22", "Soft_Addr_HScroll_1"}, // "Setting": the address the module is given
};

QGroupBox *optionGroup(const char *name, std::initializer_list<const char *> options,
                       QWidget *parent) {
    QGroupBox *group = makeGroup(name, parent);
    auto *column = new QVBoxLayout(group);
    column->setSpacing(10);
    for (const char *option : options)
        column->addWidget(named<QRadioButton>(option, group));
    column->addStretch();
    return group;
}

} // namespace

void buildModulePage(QWidget *page) {
    QGroupBox *address = makeGroup("Frame2_101", page);
    auto *grid = new QGridLayout(address);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(14);
    addSliderLines(grid, AddressLines, address);

    QGroupBox *powerOn = optionGroup("Frame1", {"Option1", "Option2", "Option3"}, page);
    QGroupBox *type = optionGroup("Frame3", {"Module_Option_0", "Module_Option_1"}, page);

    auto *lower = new QHBoxLayout;
    lower->setSpacing(16);
    lower->addWidget(powerOn, 1);
    lower->addWidget(type, 1);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(14);
    layout->addWidget(address);
    layout->addLayout(lower);
    layout->addStretch();
}

} // namespace trv::gui
