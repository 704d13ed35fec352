#include "edit_widgets.h"

#include "editing/value_display.h"
#include "named.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>

namespace trv::gui {

QScrollBar *makeSlider(const char *name, QWidget *parent) {
    auto *slider = named<QScrollBar>(name, parent);
    slider->setOrientation(Qt::Horizontal);
    slider->setMinimumWidth(110);
    return slider;
}

QLabel *makeValueCaption(const char *name, QWidget *parent) {
    auto *caption = named<QLabel>(name, parent);
    caption->setFrameShape(QFrame::StyledPanel);
    caption->setFrameShadow(QFrame::Sunken);
    caption->setAlignment(Qt::AlignCenter);
    // Wide enough for the longest value of any slider ("9999r/min", "360 r/min").
    caption->setMinimumWidth(
        caption->fontMetrics().horizontalAdvance(QStringLiteral("9999 r/min")) + 8);
    return caption;
}

QLabel *makeLabel(const char *name, QWidget *parent) {
    return named<QLabel>(name, parent);
}

QGroupBox *makeGroup(const char *name, QWidget *parent) {
    return named<QGroupBox>(name, parent);
}

void addSliderLines(QGridLayout *grid, std::span<const SliderLine> lines, QWidget *parent, int row,
                    int column) {
    for (const SliderLine &line : lines) {
        grid->addWidget(makeLabel(line.title, parent), row, column);
        grid->addWidget(makeSlider(line.slider, parent), row, column + 1);
        const editing::SliderCaption *c = editing::sliderCaption(QString::fromLatin1(line.slider));
        if (c)
            grid->addWidget(makeValueCaption(c->caption, parent), row, column + 2);
        ++row;
    }
    grid->setColumnStretch(column + 1, 1);
}

void buildSliderPage(QWidget *page, std::span<const SliderLine> lines, const PageSpacing &spacing,
                     int split) {
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(spacing.margins);
    grid->setHorizontalSpacing(spacing.columns);
    grid->setVerticalSpacing(spacing.rows);
    if (split <= 0) {
        addSliderLines(grid, lines, page);
        grid->setRowStretch(int(lines.size()), 1);
        return;
    }
    addSliderLines(grid, lines.first(split), page, 0, 0);
    grid->setColumnMinimumWidth(3, 8); // a gap between the two sets
    addSliderLines(grid, lines.subspan(split), page, 0, 4);
    grid->setRowStretch(std::max(split, int(lines.size()) - split), 1);
}

} // namespace trv::gui
