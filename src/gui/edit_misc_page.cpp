#include "edit_misc_page.h"

#include "config/config_model.h"
#include "edit_widgets.h"
#include "model_binding.h"
#include "named.h"
#include "up_down.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace trv::gui {

namespace {

// A crank-disconnect condition: its box and the row the box shows.
struct CrankCondition {
    const char *check;
    const char *title;
    const char *slider;
    const char *caption;
};
constexpr CrankCondition Conditions[] = {
    {"hide_Check_0", "Gen_FDis_Title", "Gen_FDis", "Gen_FDis_Label"},
    {"hide_Check_1", "Gen_MagDis_Title", "Gen_MagDis", "Gen_MagDis_label"},
    {"hide_Check_2", "Gen_OPDis_Title", "Gen_OPDis", "Gen_OPDis_label"},
};

// A number box with its spinner and unit, on one row of grid.
void addNumberBox(QGridLayout *grid, int row, const char *title, const char *box,
                  const char *spinner, const char *unit, QWidget *parent) {
    grid->addWidget(makeLabel(title, parent), row, 0);
    auto *edit = named<QLineEdit>(box, parent);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    edit->setAlignment(Qt::AlignRight);
    auto *spin = named<UpDown>(spinner, parent);
    spin->setFixedHeight(edit->sizeHint().height());
    auto *pair = new QHBoxLayout;
    pair->setSpacing(0);
    pair->addWidget(edit);
    pair->addWidget(spin);
    grid->addLayout(pair, row, 1);
    if (unit)
        grid->addWidget(makeLabel(unit, parent), row, 2);
}

} // namespace

void buildMiscPage(QWidget *page) {
    QGroupBox *crank = makeGroup("Frame9", page);
    auto *checks = new QHBoxLayout;
    checks->setSpacing(24);
    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(10);
    for (int i = 0; i < 2; ++i) {
        const CrankCondition &c = Conditions[i];
        checks->addWidget(named<QCheckBox>(c.check, crank));
        rows->addWidget(makeLabel(c.title, crank), i, 0);
        rows->addWidget(makeSlider(c.slider, crank), i, 1);
        rows->addWidget(makeValueCaption(c.caption, crank), i, 2);
    }
    checks->addStretch();
    rows->setColumnStretch(1, 1);

    // Oil pressure is kept in the configuration but never offered: its group stays hidden.
    auto *oil = makeGroup("Frame2_39", crank);
    const CrankCondition &o = Conditions[2];
    auto *oilRow = new QHBoxLayout(oil);
    oilRow->addWidget(named<QCheckBox>(o.check, oil));
    oilRow->addWidget(makeLabel(o.title, oil));
    oilRow->addWidget(makeSlider(o.slider, oil), 1);
    oilRow->addWidget(makeValueCaption(o.caption, oil));
    oil->hide();

    auto *crankLayout = new QVBoxLayout(crank);
    crankLayout->setSpacing(10);
    crankLayout->addLayout(checks);
    crankLayout->addLayout(rows);
    crankLayout->addWidget(oil);

    QGroupBox *engine = makeGroup("Frame2_16", page);
    auto *numbers = new QGridLayout(engine);
    numbers->setHorizontalSpacing(10);
    numbers->setVerticalSpacing(10);
    addNumberBox(numbers, 0, "Label2_69", "StartNum_Text", "UpDown2", nullptr, engine);
    addNumberBox(numbers, 1, "Label2_121", "Generator", "UpDown1", "Label2_70", engine);
    addNumberBox(numbers, 2, "Label2_62", "Magnetic_pickup", "UpDown3", "Label2_63", engine);
    numbers->setColumnStretch(3, 1);

    QGroupBox *system = makeGroup("Frame2_18", page);
    auto *lists = new QVBoxLayout(system);
    lists->setSpacing(4);
    lists->addWidget(makeLabel("Label2_66", system));
    lists->addWidget(named<QComboBox>("Edit_Misc_ACsys_Combo", system));
    lists->addSpacing(6);
    lists->addWidget(makeLabel("Label2_19", system));
    lists->addWidget(named<QComboBox>("CmbModuleLanguage", system));
    lists->addStretch();

    auto *lower = new QHBoxLayout;
    lower->setSpacing(12);
    lower->addWidget(engine, 3);
    lower->addWidget(system, 2);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    layout->addWidget(crank);
    layout->addLayout(lower);
    layout->addStretch();
}

void followMiscRules(ModelBinding &binding) {
    for (const CrankCondition &c : Conditions) {
        binding.follow(QLatin1String(c.check), [&binding, c] {
            const bool shown = binding.model().value(QString::fromLatin1(c.check)) != 0;
            for (const char *name : {c.title, c.slider, c.caption})
                if (QWidget *w = binding.control(QLatin1String(name)))
                    w->setVisible(shown);
        });
    }
}

} // namespace trv::gui
