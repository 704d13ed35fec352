#include "edit_timers_page.h"

#include "edit_widgets.h"

namespace trv::gui {

namespace {

constexpr SliderLine StartTimers[] = {
    {"Start_Timer_Label_2", "Start_Timers_HScroll_2"}, // start delay
    {"Start_Timer_Label_3", "Start_Timers_HScroll_3"}, // preheat
    {"Start_Timer_Label_4", "Start_Timers_HScroll_4"}, // cranking
    {"Start_Timer_Label_5", "Start_Timers_HScroll_5"}, // crank rest
    {"Start_Timer_Label_6", "Start_Timers_HScroll_6"}, // safety on
    {"Start_Timer_Label_7", "Start_Timers_HScroll_7"}, // start idle
    {"Start_Timer_Label_8", "Start_Timers_HScroll_8"}, // warm-up
    {"Label2_159", "HScroll3_15"},                     // choke
};

// Elements 7, 8 and 10..19 hold nothing the module keeps and are not built.
constexpr SliderLine LoadTimers[] = {
    {"Load_Timer_Label_0", "Load_Timers_HScroll_0"}, // stop delay
    {"Load_Timer_Label_1", "Load_Timers_HScroll_1"}, // cooling
    {"Load_Timer_Label_2", "Load_Timers_HScroll_2"}, // stop idle
    {"Load_Timer_Label_3", "Load_Timers_HScroll_3"}, // energise-to-stop hold
    {"Load_Timer_Label_4", "Load_Timers_HScroll_4"}, // fail to stop
    {"Load_Timer_Label_5", "Load_Timers_HScroll_5"}, // generator transient
    {"Load_Timer_Label_6", "Load_Timers_HScroll_6"}, // speed signal loss
    {"Load_Timer_Label_9", "Load_Timers_HScroll_9"}, // breaker close pulse
};

constexpr PageSpacing Spacing{{14, 10, 14, 10}, 12, 8};

} // namespace

void buildStartTimersPage(QWidget *page) {
    buildSliderPage(page, StartTimers, Spacing);
}

void buildLoadTimersPage(QWidget *page) {
    buildSliderPage(page, LoadTimers, Spacing);
}

} // namespace trv::gui
