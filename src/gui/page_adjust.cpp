/*
 * Builds the adjustment page: framed groups of rows, set out in two columns, each row with a
 * reading, a digits-only target with its spinner and a button, plus two buttons per group and the
 * TxD/RxD lamps. The page keeps no readings of its own. After attach, every button forwards its
 * row or group index to the session's AdjustCycle, the cycle pulls targets from the boxes through
 * a callback, and its signals refresh readings and lamps or raise a warning. Clicks before attach
 * do nothing.
 */
#include "page_adjust.h"

#include "adjust_spinner.h"
#include "calibration/adjust_cycle.h"
#include "calibration/adjust_texts.h"
#include "messages.h"
#include "named.h"
#include "session/service_session.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace trv::gui {

using namespace trv::calibration;

namespace {

// A 14 px square that setLamp turns into a round lamp.
QLabel *lamp(const char *name, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFixedSize(14, 14);
    return l;
}

// The "green" property lets tests ask the state; a radius of 7 on a 14 px square makes a circle,
// green when lit and white otherwise.
void setLamp(QLabel *lamp, bool green) {
    lamp->setProperty("green", green);
    lamp->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #606060;"
                                       " border-radius: 7px;")
                            .arg(green ? QStringLiteral("#00c000") : QStringLiteral("white")));
}

// Column widths shared by every group, so the rows line up across the frames.
constexpr int CaptionWidth = 110;
constexpr int ReadingWidth = 70;
constexpr int TargetWidth = 56;
constexpr int ButtonWidth = 80;

} // namespace

AdjustPage::AdjustPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SSTab1_Page4"));
    const auto rows = adjustRows();
    const auto groups = adjustGroups();

    std::array<QGridLayout *, Groups> grids{};
    for (int g = 0; g < Groups; ++g) {
        // Captions come with the window's captions, from the text table.
        Frame8[g] = namedElement<QGroupBox>("Frame8", g, this);
        grids[g] = new QGridLayout(Frame8[g]);
        grids[g]->setContentsMargins(12, 8, 12, 8);
        grids[g]->setHorizontalSpacing(10);
        grids[g]->setVerticalSpacing(4);
        grids[g]->setColumnMinimumWidth(0, CaptionWidth);
        // Column 4 stays empty and takes all spare width, so the used columns stay packed to the
        // left.
        grids[g]->setColumnStretch(4, 1);
    }

    // Digits only, the empty text allowed; one static expression serves every box.
    static const QRegularExpression digits(QStringLiteral("\\d*"));
    for (int r = 0; r < Rows; ++r) {
        const AdjustRow &row = rows[r];
        // Each row joins its own group's frame on the next line of that grid, so rows keep table
        // order within a group.
        QGroupBox *frame = Frame8[row.group];
        LblCaption[r] = namedElement<QLabel>("LblCaption", r, frame);
        LblAdjDis[r] = namedElement<QLabel>("LblAdjDis", r, frame);
        // The reading shows the table's initial text until the cycle sends readings.
        LblAdjDis[r]->setText(QString::fromLatin1(row.initialReading));
        LblAdjDis[r]->setFrameShape(QFrame::Panel);
        LblAdjDis[r]->setFrameShadow(QFrame::Sunken);
        LblAdjDis[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        LblAdjDis[r]->setFixedWidth(ReadingWidth);
        TxtAdjDis[r] = namedElement<QLineEdit>("TxtAdjDis", r, frame);
        TxtAdjDis[r]->setText(QString::fromLatin1(row.initialTarget));
        TxtAdjDis[r]->setMaxLength(row.targetMaxLength);
        TxtAdjDis[r]->setValidator(new QRegularExpressionValidator(digits, TxtAdjDis[r]));
        TxtAdjDis[r]->setAlignment(Qt::AlignRight);
        TxtAdjDis[r]->setFixedWidth(TargetWidth);
        UDAdjDis[r] = namedElement<AdjustSpinner>("UDAdjDis", r, frame);
        UDAdjDis[r]->setRange(row.spinMin, row.spinMax);
        UDAdjDis[r]->setBuddy(TxtAdjDis[r]);
        Command2[r] = namedElement<QPushButton>("Command2", r, frame);
        Command2[r]->setFixedWidth(ButtonWidth);
        // Clicks reach the cycle only after attach; before it they are dropped.
        connect(Command2[r], &QPushButton::clicked, this, [this, r] {
            if (m_cycle)
                m_cycle->Command2_Click(r);
        });

        QGridLayout *grid = grids[row.group];
        const int line = grid->rowCount();
        grid->addWidget(LblCaption[r], line, 0);
        grid->addWidget(LblAdjDis[r], line, 1);
        auto *target = new QHBoxLayout;
        target->setSpacing(1);
        target->addWidget(TxtAdjDis[r]);
        target->addWidget(UDAdjDis[r]);
        grid->addLayout(target, line, 2);
        grid->addWidget(Command2[r], line, 3);
        // A row that is not shown hides all five of its controls, and hidden widgets take no room
        // in the grid.
        for (QWidget *w : std::initializer_list<QWidget *>{LblCaption[r], LblAdjDis[r],
                                                           TxtAdjDis[r], UDAdjDis[r], Command2[r]})
            w->setVisible(row.shown);
    }

    for (int g = 0; g < Groups; ++g) {
        Command3[g] = namedElement<QPushButton>("Command3", g, Frame8[g]);
        Command4[g] = namedElement<QPushButton>("Command4", g, Frame8[g]);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        for (QPushButton *b : {Command3[g], Command4[g]}) {
            b->setMinimumWidth(ButtonWidth);
            buttons->addWidget(b);
        }
        buttons->addStretch();
        QGridLayout *grid = grids[g];
        // The group's two buttons span all five columns on a new last line, held to the left by
        // the stretch.
        grid->addLayout(buttons, grid->rowCount(), 0, 1, 5);
        connect(Command3[g], &QPushButton::clicked, this, [this, g] {
            if (m_cycle)
                m_cycle->Command3_Click(g);
        });
        connect(Command4[g], &QPushButton::clicked, this, [this, g] {
            if (m_cycle)
                m_cycle->Command4_Click(g);
        });
        Frame8[g]->setVisible(groups[g].shown);
    }

    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    ShpTxd = lamp("ShpTxd", this);
    ShpRxd = lamp("ShpRxd", this);
    // Both lamps start white.
    showLamps(false, false);

    auto *frames = new QGridLayout;
    frames->setSpacing(12);
    // Groups fill the two columns row by row: group 2 goes to row 1, column 0.
    for (int g = 0; g < Groups; ++g)
        frames->addWidget(Frame8[g], g / 2, g % 2);
    auto *lamps = new QHBoxLayout;
    lamps->setSpacing(8);
    // This stretch pushes the caption and lamps to the right.
    lamps->addStretch();
    lamps->addWidget(Label5);
    lamps->addWidget(ShpTxd);
    lamps->addWidget(ShpRxd);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addLayout(frames);
    // The stretch keeps the frames at the top and the lamp row at the bottom.
    layout->addStretch();
    layout->addLayout(lamps);
}

AdjustPage::~AdjustPage() = default;

// Takes the language, the decimal point of the default locale and the cycle from the session. The
// cycle reads targets from the boxes whenever it asks, and its signals drive readings, lamps and
// warnings; the refusal's row index is not used.
void AdjustPage::attach(ServiceSession &session) {
    m_lang = session.language();
    m_cycle = &session.adjust();
    m_cycle->setDecimalPoint(QLocale().decimalPoint());
    m_cycle->setTargetSource([this](int row) { return TxtAdjDis[row]->text(); });
    connect(m_cycle, &AdjustCycle::readingsShown, this, &AdjustPage::showReadings);
    connect(m_cycle, &AdjustCycle::lampsChanged, this, &AdjustPage::showLamps);
    connect(m_cycle, &AdjustCycle::refused, this, [this](int, Refusal why) { warn(why); });
}

// Texts come from the cycle for every row, hidden ones included.
void AdjustPage::showReadings() {
    // Hidden rows keep their initial texts; the cycle never changes them.
    for (int r = 0; r < Rows; ++r)
        LblAdjDis[r]->setText(m_cycle->readingText(r));
}

// Uses the local setLamp, which sets the "green" property and the style sheet colour.
void AdjustPage::showLamps(bool txdGreen, bool rxdGreen) {
    setLamp(ShpTxd, txdGreen);
    setLamp(ShpRxd, rxdGreen);
}

// Title and text are in the language taken at attach.
void AdjustPage::warn(Refusal why) {
    // One box per refused row, so a "Set All" can show several in a row.
    showMessage(
        this, {QMessageBox::Warning, warnTitle(m_lang), refusalText(why, m_lang), QMessageBox::Ok});
}

} // namespace trv::gui
