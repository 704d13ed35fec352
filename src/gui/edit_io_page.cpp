#include "edit_io_page.h"

#include "edit_widgets.h"
#include "named.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

namespace trv::gui {

namespace {

constexpr int DigitalInputs = 5;
constexpr int RelayOutputs = 4;

QComboBox *list(const char *name, int i, int characters, QWidget *parent) {
    auto *combo = namedElement<QComboBox>(name, i, parent);
    // Wide enough for the longest entry of either language, so none is cut.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setMinimumContentsLength(characters);
    return combo;
}

QLabel *small(QLabel *label) {
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() - 1);
    label->setFont(f);
    return label;
}

} // namespace

void buildDigitalInputsPage(QWidget *page) {
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->addWidget(makeLabel("Label2_5", page), 0, 1);
    grid->addWidget(makeLabel("Label2_6", page), 0, 2);
    grid->addWidget(makeLabel("Label2_7", page), 0, 3);

    for (int i = 0; i < DigitalInputs; ++i) {
        const int row = i + 1;
        grid->addWidget(namedElement<QLabel>("DIn_No_Label", i, page), row, 0);
        grid->addWidget(list("Edit_DIn_Combo", i, 18, page), row, 1);
        grid->addWidget(list("Combo1", i, 12, page), row, 2);

        // The delay slider with its range under it.
        auto *slider = makeSlider(qPrintable(elementName("Analog_Timers_HScroll", i)), page);
        slider->setMinimumWidth(90);
        auto *min = small(namedElement<QLabel>("Analog_Min_Label", i, page));
        auto *max = small(namedElement<QLabel>("Analog_Max_Label", i, page));
        min->setText(QStringLiteral("0.0s"));
        max->setText(QStringLiteral("20.0s"));
        auto *range = new QHBoxLayout;
        range->addWidget(min);
        range->addStretch();
        range->addWidget(max);
        auto *delay = new QVBoxLayout;
        delay->setSpacing(0);
        delay->addWidget(slider);
        delay->addLayout(range);
        grid->addLayout(delay, row, 3);
        grid->addWidget(makeValueCaption(qPrintable(elementName("Analog_Delay", i)), page), row, 4);
    }
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(DigitalInputs + 1, 1);
}

void buildDigitalOutputsPage(QWidget *page) {
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(makeLabel("Label2_13", page), 0, 1);
    for (int i = 0; i < RelayOutputs; ++i) {
        grid->addWidget(namedElement<QLabel>("Label2", 8 + i, page), i + 1, 0);
        grid->addWidget(list("Edit_Out_Combo", i, 22, page), i + 1, 1);
    }
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(RelayOutputs + 1, 1);
}

} // namespace trv::gui
