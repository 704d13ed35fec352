#include "edit_speed_page.h"

#include "edit_widgets.h"

namespace trv::gui {

namespace {

constexpr SliderLine Speed[] = {
    {"Label2_40", "HScroll3_1"},  // rated speed
    {"Label2_26", "HScroll3_2"},  // idle speed
    {"Label2_27", "HScroll3_3"},  // idle slope
    {"Label2_28", "HScroll3_4"},  // idle gain
    {"Label2_29", "HScroll3_5"},  // crank angle
    {"Label2_30", "HScroll3_6"},  // crank disconnect angle
    {"Label2_39", "HScroll3_7"},  // P gain
    {"Label2_41", "HScroll3_8"},  // I gain
    {"Label2_42", "HScroll3_9"},  // D gain
    {"Label2_43", "HScroll3_10"}, // total gain
    {"Label2_44", "HScroll3_11"}, // window
    {"Label2_45", "HScroll3_12"}, // window gain
    {"Label2_46", "HScroll3_13"}, // position gain
    {"Label2_47", "HScroll3_14"}, // compensate gain
};

} // namespace

void buildSpeedPage(QWidget *page) {
    buildSliderPage(page, Speed, {{10, 12, 10, 10}, 6, 12}, SpeedColumnLines);
}

} // namespace trv::gui
