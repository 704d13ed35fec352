#include "edit_threshold_page.h"

#include "edit_widgets.h"

namespace trv::gui {

namespace {

// The mains, temperature, oil, fuel and sensor limits hold nothing the module keeps
// and are not built.
constexpr SliderLine Generator[] = {
    {"Hard_Threshold_Label_0", "Gens_OV_HScroll"}, {"Hard_Threshold_Label_1", "Gens_LV_HScroll"},
    {"Hard_Threshold_Label_2", "Gens_OF_HScroll"}, {"Hard_Threshold_Label_3", "Gens_LF_HScroll"},
    {"Hard_Threshold_Label_4", "Gen_OS_Hscroll"},  {"Hard_Threshold_Label_5", "Gen_LS_Hscroll"},
};

constexpr SliderLine Battery[] = {
    {"Hard_Threshold_Label_8", "Bat_OV_HScroll"},
    {"Hard_Threshold_Label_9", "Bat_LV_HScroll"},
    {"Hard_Threshold_Label_10", "Charge_Volt_HScroll"},
};

constexpr PageSpacing Spacing{{14, 14, 14, 14}, 12, 16};

} // namespace

void buildThreshold1Page(QWidget *page) {
    buildSliderPage(page, Generator, Spacing);
}

void buildThreshold2Page(QWidget *page) {
    buildSliderPage(page, Battery, Spacing);
}

} // namespace trv::gui
