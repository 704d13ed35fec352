#include "page_engine_run.h"

#include "editing/number_text.h"
#include "monitor_widgets.h"
#include "named.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace trv::gui {

namespace {

constexpr int MaxLength[3] = {6, 2, 6};

QLabel *reading(QLabel *label) {
    makeReading(label, 110, Qt::AlignRight | Qt::AlignVCenter);
    label->setContentsMargins(2, 0, 4, 0);
    return label;
}

int numberIn(const QLineEdit *box) {
    const double v = editing::leadingNumber(box->text());
    return std::isfinite(v) ? int(std::clamp(v, -1e9, 1e9)) : 0;
}

} // namespace

CounterSpinner::CounterSpinner(QLineEdit *buddy, int minimum, int maximum, QWidget *parent)
    : QWidget(parent), m_buddy(buddy), m_min(minimum), m_max(maximum) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto &[arrow, by] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto *button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setFixedSize(16, 11);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, by = by] { step(by); });
        layout->addWidget(button);
    }
}

void CounterSpinner::step(int by) {
    const int now = std::clamp(numberIn(m_buddy), m_min, m_max);
    m_buddy->setText(QString::number(std::clamp(now + by, m_min, m_max)));
}

EngineRunPage::EngineRunPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EngineRun_Page"));

    auto *current = named<QGroupBox>("EngRun_Read_Frame", this);
    auto *cg = new QGridLayout(current);
    for (int i = 0; i < 2; ++i) {
        Run_Label[size_t(i)] =
            reading(named<QLabel>(qPrintable(elementName("Run_Label", i)), current));
        Run_Label[size_t(i)]->setText(QStringLiteral("---"));
        // Run time changes every second while the engine runs: the readings keep the size
        // of the longest count the counters take (six digits of hours), side by side.
        fixToWidest(Run_Label[size_t(i)], QStringLiteral("000000:00:00"));
    }
    cg->addWidget(named<QLabel>("EngRun_Hours_Label", current), 0, 0);
    cg->addWidget(Run_Label[0], 0, 1);
    cg->addWidget(named<QLabel>("hour_eng", current), 0, 2);
    cg->addWidget(named<QLabel>("EngRun_Starts_Label", current), 1, 0);
    cg->addWidget(Run_Label[1], 1, 1);
    cg->setColumnStretch(3, 1);

    auto *set = named<QGroupBox>("EngRun_Set_Frame", this);
    auto *sg = new QGridLayout(set);
    for (int i = 0; i < 3; ++i) {
        auto *box = named<QLineEdit>(qPrintable(elementName("RunText", i)), set);
        box->setText(QStringLiteral("0"));
        box->setMaxLength(MaxLength[i]);
        box->setAlignment(Qt::AlignRight);
        box->setFixedWidth(i == 1 ? 40 : 70);
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, &EngineRunPage::clampCounters);
        RunText[size_t(i)] = box;
        auto *spinner = new CounterSpinner(box, 0, Maximum[i], set);
        spinner->setObjectName(elementName("UpDown14", i));
        UpDown14[size_t(i)] = spinner;
    }
    RuntimeSet_Command = named<QPushButton>("RuntimeSet_Command", set);
    RunNumSet_Command = named<QPushButton>("RunNumSet_Command", set);

    // Hours [box] : minutes [box] [Set]
    sg->addWidget(named<QLabel>("EngRun_SetHours_Label", set), 0, 0);
    auto *hours = new QHBoxLayout;
    hours->setSpacing(2);
    hours->addWidget(RunText[0]);
    hours->addWidget(UpDown14[0]);
    hours->addWidget(named<QLabel>("EngRun_Colon_Label", set));
    hours->addWidget(RunText[1]);
    hours->addWidget(UpDown14[1]);
    hours->addWidget(named<QLabel>("EngRun_SetHourMin_Label", set));
    hours->addStretch();
    sg->addLayout(hours, 0, 1);
    sg->addWidget(RuntimeSet_Command, 0, 2);
    sg->addWidget(named<QLabel>("EngRun_SetStarts_Label", set), 1, 0);
    auto *starts = new QHBoxLayout;
    starts->setSpacing(2);
    starts->addWidget(RunText[2]);
    starts->addWidget(UpDown14[2]);
    starts->addStretch();
    sg->addLayout(starts, 1, 1);
    sg->addWidget(RunNumSet_Command, 1, 2);
    RunSet_Wait = new RequestWait("RunSet_Wait_Label", "RunSet_Cancel_Command", set);
    RunSet_Wait->setObjectName(QStringLiteral("RunSet_Wait"));
    sg->addWidget(RunSet_Wait, 2, 0, 1, 3);
    sg->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    layout->addWidget(current);
    layout->addWidget(set);
    layout->addStretch();
}

bool EngineRunPage::eventFilter(QObject *watched, QEvent *event) {
    // Only the digits and Backspace reach a counter box; keys that type nothing
    // (arrows, Delete, Tab) are not characters and pass.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (!text.isEmpty() && key->key() != Qt::Key_Backspace) {
            const QChar c = text.at(0);
            const bool digit = text.size() == 1 && c >= QLatin1Char('0') && c <= QLatin1Char('9');
            if (!digit)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EngineRunPage::clampCounters() {
    if (m_clamping)
        return;
    m_clamping = true;
    // Minutes, then hours, then starts; an empty box counts as 0 and stays empty.
    for (int i : {1, 0, 2}) {
        QLineEdit *box = RunText[size_t(i)];
        const int v = numberIn(box);
        if (v > Maximum[i])
            box->setText(QString::number(Maximum[i]));
        else if (v < 0)
            box->setText(QStringLiteral("0"));
    }
    m_clamping = false;
}

} // namespace trv::gui
