#include "edit_scheduler_page.h"

#include "config/config_model.h"
#include "edit_widgets.h"
#include "model_binding.h"
#include "named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>

#include <algorithm>

namespace trv::gui {

namespace {

// Which day lists a start option enables: weekday list, day-of-month list.
struct DayListEnabling {
    const char *option;
    bool weekday;
    bool dayOfMonth;
};
constexpr DayListEnabling Enabling[] = {
    {"Option4_0", true, false},  // "Start weekly"
    {"Option4_1", false, true},  // "Start monthly"
    {"Option4_2", false, false}, // "Start daily"
};

// Keeps a check box over the blanks at the start of its group's caption. The box belongs
// to the group's parent, so it may stand a little left of the caption when the blanks are
// narrower than the box.
class CaptionCheck : public QObject {
public:
    CaptionCheck(QGroupBox *group, QCheckBox *check) : QObject(group), m_check(check) {
        group->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            place(static_cast<QGroupBox *>(watched));
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void place(QGroupBox *group) {
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.text = group->title();
        opt.textAlignment = group->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                           QStyle::SC_GroupBoxLabel, group);
        // The box ends just before the first letter of the caption.
        const QString title = group->title();
        const qsizetype blanks = title.size() - title.trimmed().size();
        const int room = group->fontMetrics().horizontalAdvance(title.left(blanks));
        const QSize size = m_check->sizeHint();
        const int indicator = m_check->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        const QPoint at = group->pos() + QPoint(label.left() + room - indicator - 6,
                                                label.center().y() - size.height() / 2 + 1);
        m_check->setGeometry(std::max(0, at.x()), at.y(), size.width(), size.height());
        m_check->raise();
    }

    QCheckBox *m_check;
};

QComboBox *dayList(int element, QWidget *parent) {
    auto *list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("Edit_Day_Combo_%1").arg(element));
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list->setMinimumContentsLength(element == 0 ? 9 : 4);
    return list;
}

} // namespace

void buildSchedulerPage(QWidget *page) {
    // The caption starts with blanks that leave room for the box drawn over them.
    QGroupBox *scheduler = makeGroup("Frame2_92", page);
    auto *enable = named<QCheckBox>("hide_Check_4", page);
    new CaptionCheck(scheduler, enable);

    auto *online = named<QCheckBox>("Check5_5", scheduler);
    QGroupBox *selection = makeGroup("Frame2_94", scheduler);

    auto *options = new QHBoxLayout;
    options->setSpacing(20);
    for (const char *name : {"Option4_0", "Option4_1", "Option4_2"})
        options->addWidget(named<QRadioButton>(name, selection));
    options->addStretch();

    auto *lists = new QGridLayout;
    lists->setHorizontalSpacing(10);
    lists->setVerticalSpacing(10);
    lists->addWidget(makeLabel("Label2_14", selection), 0, 0);
    lists->addWidget(dayList(0, selection), 0, 1);
    lists->addWidget(makeLabel("Label2_15", selection), 0, 3);
    lists->addWidget(dayList(1, selection), 0, 4);
    lists->addWidget(makeLabel("Label2_16", selection), 1, 0);
    lists->addWidget(dayList(2, selection), 1, 1);
    lists->addWidget(makeLabel("Label2_17", selection), 1, 3);
    lists->addWidget(dayList(3, selection), 1, 4);
    lists->setColumnMinimumWidth(2, 20);
    lists->setColumnStretch(5, 1);

    auto *duration = new QGridLayout;
    duration->setHorizontalSpacing(10);
    constexpr SliderLine Duration[] = {{"Label2_97", "HScroll3_0"}};
    addSliderLines(duration, Duration, selection);

    auto *selectionLayout = new QVBoxLayout(selection);
    selectionLayout->setSpacing(14);
    selectionLayout->addLayout(options);
    selectionLayout->addLayout(lists);
    selectionLayout->addLayout(duration);

    auto *schedulerLayout = new QVBoxLayout(scheduler);
    schedulerLayout->setContentsMargins(12, 14, 12, 12);
    schedulerLayout->setSpacing(10);
    schedulerLayout->addWidget(online);
    schedulerLayout->addWidget(selection);
    schedulerLayout->addStretch();

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(scheduler);
}

void followSchedulerRules(ModelBinding &binding) {
    binding.follow(QStringLiteral("hide_Check_4"), [&binding] {
        // Grey counts as checked.
        const bool shown = binding.model().value(QStringLiteral("hide_Check_4")) != 0;
        for (const char *name : {"Check5_5", "Frame2_94"})
            if (QWidget *w = binding.control(QLatin1String(name)))
                w->setVisible(shown);
    });
    for (const DayListEnabling &e : Enabling) {
        binding.follow(QLatin1String(e.option), [&binding, e] {
            // Only the option just selected decides; a cleared one leaves the lists.
            if (binding.model().value(QString::fromLatin1(e.option)) != 1)
                return;
            if (QWidget *w = binding.control(QStringLiteral("Edit_Day_Combo_0")))
                w->setEnabled(e.weekday);
            if (QWidget *w = binding.control(QStringLiteral("Edit_Day_Combo_1")))
                w->setEnabled(e.dayOfMonth);
        });
    }
}

} // namespace trv::gui
