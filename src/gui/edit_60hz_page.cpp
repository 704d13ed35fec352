#include "edit_60hz_page.h"

#include "edit_widgets.h"

#include <QGridLayout>

namespace trv::gui {

namespace {

// The rows of "Speed Control", elements 29 down to 16.
constexpr SliderLine Speed[] = {
    {"Label2_174", "HScroll3_29"}, // rated speed
    {"Label2_173", "HScroll3_28"}, // idle speed
    {"Label2_172", "HScroll3_27"}, // idle slope
    {"Label2_171", "HScroll3_26"}, // idle gain
    {"Label2_170", "HScroll3_25"}, // crank angle
    {"Label2_169", "HScroll3_24"}, // crank disconnect angle
    {"Label2_168", "HScroll3_23"}, // P gain
    {"Label2_167", "HScroll3_22"}, // I gain
    {"Label2_166", "HScroll3_21"}, // D gain
    {"Label2_165", "HScroll3_20"}, // total gain
    {"Label2_164", "HScroll3_19"}, // window
    {"Label2_163", "HScroll3_18"}, // window gain
    {"Label2_162", "HScroll3_17"}, // position gain
    {"Label2_161", "HScroll3_16"}, // compensate gain
};

constexpr SliderLine Thresholds[] = {
    {"Label2_178", "HScroll3_30"}, // speed at which a start counts as successful
    {"Label2_225", "HScroll3_38"}, // engine under-speed
    {"Label2_226", "HScroll3_39"}, // engine over-speed
    {"Label2_227", "HScroll3_40"}, // generator under-frequency
    {"Label2_228", "HScroll3_41"}, // generator over-frequency
    {"Label2_229", "HScroll3_42"}, // generator under-voltage
    {"Label2_230", "HScroll3_43"}, // generator over-voltage
};

} // namespace

void build60HzSpeedPage(QWidget *page) {
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(10, 10, 10, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    const std::span<const SliderLine> lines = Speed;
    addSliderLines(grid, lines.first(7), page, 0, 0);
    grid->setColumnMinimumWidth(3, 8);
    addSliderLines(grid, lines.subspan(7), page, 0, 4);
    grid->setRowStretch(7, 1);
}

void build60HzThresholdPage(QWidget *page) {
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(14, 10, 14, 10);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    addSliderLines(grid, Thresholds, page);
    grid->setRowStretch(int(std::size(Thresholds)), 1);
}

} // namespace trv::gui
