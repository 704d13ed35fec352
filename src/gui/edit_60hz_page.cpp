#include "edit_60hz_page.h"

#include "edit_speed_page.h"
#include "edit_widgets.h"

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

// A sub-page, so set tighter than the 50 Hz pages.
void build60HzSpeedPage(QWidget *page) {
    buildSliderPage(page, Speed, {{10, 10, 10, 8}, 6, 8}, SpeedColumnLines);
}

void build60HzThresholdPage(QWidget *page) {
    buildSliderPage(page, Thresholds, {{14, 10, 14, 10}, 12, 8});
}

} // namespace trv::gui
