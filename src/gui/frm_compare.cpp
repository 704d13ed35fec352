#include "frm_compare.h"

#include "captions.h"
#include "config/config_sources.h"
#include "config/qcf_file.h"
#include "files/safe_file.h"
#include "named.h"
#include "window_geometry.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace trv::gui {

namespace {

// A differing row stands out on any style.
const QColor DifferingBackground(255, 228, 196);

} // namespace

FrmCompare::FrmCompare(Language lang, CompareSources sources, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_lang(lang), m_sources(std::move(sources)) {
    setObjectName(QStringLiteral("FrmCompare"));
    CompareA_Title = named<QLabel>("CompareA_Title", this);
    CompareA_Combo = named<QComboBox>("CompareA_Combo", this);
    CompareB_Title = named<QLabel>("CompareB_Title", this);
    CompareB_Combo = named<QComboBox>("CompareB_Combo", this);
    for (QComboBox *combo : {CompareA_Combo, CompareB_Combo}) {
        for (const char *key :
             {"compare.module", "compare.controls", "compare.file", "compare.defaults"})
            combo->addItem(app::tx(key, lang));
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    // What a technician is about to change: the module against the pages.
    CompareA_Combo->setCurrentIndex(Module);
    CompareB_Combo->setCurrentIndex(Controls);
    CompareRun_Command = named<QPushButton>("CompareRun_Command", this);
    CompareRun_Command->setDefault(true);
    CompareSummary_Label = named<QLabel>("CompareSummary_Label", this);
    CompareSummary_Label->setWordWrap(true);
    Compare_Table = named<QTableWidget>("Compare_Table", this);
    Compare_Table->setColumnCount(5);
    Compare_Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Compare_Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Compare_Table->verticalHeader()->hide();
    // Both values stay in view: they share what the page and the caption leave, and a
    // value too long for its column is elided with the whole of it in the tooltip.
    QHeaderView *header = Compare_Table->horizontalHeader();
    for (int c : {MarkColumn, PageColumn, ParameterColumn})
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    for (int c : {AColumn, BColumn})
        header->setSectionResizeMode(c, QHeaderView::Stretch);
    Compare_Table->setTextElideMode(Qt::ElideMiddle);
    Compare_Table->setWordWrap(false);
    CompareClose_Command = named<QPushButton>("CompareClose_Command", this);

    auto *choice = new QGridLayout;
    choice->addWidget(CompareA_Title, 0, 0);
    choice->addWidget(CompareA_Combo, 0, 1);
    choice->addWidget(CompareB_Title, 0, 2);
    choice->addWidget(CompareB_Combo, 0, 3);
    choice->addWidget(CompareRun_Command, 0, 4);
    choice->setColumnStretch(5, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(CompareClose_Command);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(CompareSummary_Label);
    layout->addWidget(Compare_Table, 1);
    layout->addLayout(bottom);

    applyCaptions(this, QStringLiteral("FrmCompare"), lang);
    Compare_Table->setHorizontalHeaderLabels({QString(), app::tx("compare.page", lang),
                                              app::tx("compare.parameter", lang),
                                              QStringLiteral("A"), QStringLiteral("B")});
    // The table takes what the window gains; on a small screen the window stays inside it.
    setSizeGripEnabled(true);
    resize(900, 600);
    fitToScreen(this, layout->minimumSize());

    connect(CompareRun_Command, &QPushButton::clicked, this, &FrmCompare::compare);
    connect(CompareClose_Command, &QPushButton::clicked, this, &QDialog::accept);
}

std::optional<CompareSide> FrmCompare::load(QComboBox *combo, QString *label, QString *why) {
    *label = combo->currentText();
    switch (combo->currentIndex()) {
    case Module:
        return m_sources.module(why);
    case Controls:
        return m_sources.controls(why);
    case Defaults:
        return CompareSide{defaultConfigImage(m_lang), Coverage::all()};
    case File:
        break;
    }
    const QString path = m_sources.chooseFile ? m_sources.chooseFile() : QString();
    if (path.isEmpty()) {
        *why = app::tx("compare.cancelled", m_lang);
        return std::nullopt;
    }
    *label = QFileInfo(path).fileName();
    QByteArray content;
    Failure error;
    if (files::readRegularFile(path, QcfReadLimit, &content, &error) != files::ReadStatus::Read) {
        *why = app::tx("msg.fileOpenFailed", m_lang).arg(path, error.text(m_lang));
        return std::nullopt;
    }
    QcfLoad loaded;
    const std::optional<QByteArray> image = configImageOfFile(content, m_lang, &loaded);
    if (!image) {
        *why = fileLoadFailure(path, loaded, m_lang);
        return std::nullopt;
    }
    return CompareSide{*image, Coverage::all()};
}

void FrmCompare::compare() {
    CompareRun_Command->setEnabled(false);
    QString labelA, labelB, why;
    std::optional<CompareSide> a = load(CompareA_Combo, &labelA, &why);
    std::optional<CompareSide> b = a ? load(CompareB_Combo, &labelB, &why) : std::nullopt;
    CompareRun_Command->setEnabled(true);
    if (!a || !b) {
        Compare_Table->setRowCount(0);
        CompareSummary_Label->setText(app::tx("compare.failed", m_lang).arg(why));
        return;
    }
    showDiff(diffConfigs(a->image, a->coverage, b->image, b->coverage, m_lang), labelA, labelB);
}

void FrmCompare::showDiff(const ConfigDiff &diff, const QString &a, const QString &b) {
    Compare_Table->setHorizontalHeaderLabels(
        {QString(), app::tx("compare.page", m_lang), app::tx("compare.parameter", m_lang),
         QStringLiteral("A: ") + a, QStringLiteral("B: ") + b});
    const QList<ConfigDiffRow> rows = diff.differingFirst();
    Compare_Table->setRowCount(int(rows.size()));
    const QString notHeld = app::tx("value.notCarried", m_lang);
    for (int r = 0; r < rows.size(); ++r) {
        const ConfigDiffRow &row = rows[r];
        const ParameterRow *tableRow = parameterRow(row.parameter);
        const bool isText = tableRow && tableRow->kind == ParamKind::Text;
        // A text shows as text; its registers, when two alike texts differ there, go to
        // the tooltip.
        const auto value = [&](bool held, const DisplayValue &v) {
            return !held ? notHeld : isText ? u'"' + v.text + u'"' : v.joined();
        };
        const QString cells[] = {
            row.differs ? QStringLiteral("≠") : QString(),
            row.pageTitle,
            row.caption,
            value(row.heldA, row.a),
            value(row.heldB, row.b),
        };
        const QString tips[] = {
            {}, {}, {}, shownValue(row.parameter, row.a), shownValue(row.parameter, row.b)};
        for (int c = 0; c < 5; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setData(Qt::UserRole, row.parameter);
            if (c >= AColumn)
                item->setToolTip(tips[c]);
            if (row.differs) {
                item->setBackground(DifferingBackground);
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            Compare_Table->setItem(r, c, item);
        }
    }
    QString summary =
        diff.equal()
            ? app::tx("compare.equal", m_lang).arg(diff.comparedRegisters())
            : app::tx(diff.differingCount() == 1 ? "compare.differOne" : "compare.differ", m_lang)
                  .arg(diff.differingCount())
                  .arg(diff.rows.size());
    if (diff.uncomparedRegisters() > 0)
        summary += app::tx("compare.notCompared", m_lang).arg(diff.uncomparedRegisters());
    CompareSummary_Label->setText(summary);
}

} // namespace trv::gui
