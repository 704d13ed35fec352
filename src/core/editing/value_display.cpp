#include "value_display.h"

namespace trv::editing {
namespace {

using D = Display;

constexpr SliderCaption Captions[] = {
    // Module
    {"Soft_Addr_HScroll_0", "Soft_ADDR_Label_0", D::Integer, ""},
    {"Soft_Addr_HScroll_1", "Soft_ADDR_Label_1", D::Integer, ""},
    // Misc: the crank-disconnect captions carry a blank before their unit
    {"Gen_FDis", "Gen_FDis_Label", D::Tenths, " Hz"},
    {"Gen_MagDis", "Gen_MagDis_label", D::Integer, " r/min"},
    {"Gen_OPDis", "Gen_OPDis_label", D::Integer, "KPa"},
    // Inputs/Outputs
    {"Analog_Timers_HScroll_0", "Analog_Delay_0", D::Tenths, "s"},
    {"Analog_Timers_HScroll_1", "Analog_Delay_1", D::Tenths, "s"},
    {"Analog_Timers_HScroll_2", "Analog_Delay_2", D::Tenths, "s"},
    {"Analog_Timers_HScroll_3", "Analog_Delay_3", D::Tenths, "s"},
    {"Analog_Timers_HScroll_4", "Analog_Delay_4", D::Tenths, "s"},
    // Timers
    {"Start_Timers_HScroll_2", "Start_Timers_2", D::Integer, "s"},
    {"Start_Timers_HScroll_3", "Start_Timers_3", D::Integer, "s"},
    {"Start_Timers_HScroll_4", "Start_Timers_4", D::Integer, "s"},
    {"Start_Timers_HScroll_5", "Start_Timers_5", D::Integer, "s"},
    {"Start_Timers_HScroll_6", "Start_Timers_6", D::Integer, "s"},
    {"Start_Timers_HScroll_7", "Start_Timers_7", D::Integer, "s"},
    {"Start_Timers_HScroll_8", "Start_Timers_8", D::Integer, "s"},
    {"HScroll3_15", "Label2_98", D::Integer, "s"},
    {"Load_Timers_HScroll_0", "Load_Timers_0", D::Integer, "s"},
    {"Load_Timers_HScroll_1", "Load_Timers_1", D::Integer, "s"},
    {"Load_Timers_HScroll_2", "Load_Timers_2", D::Integer, "s"},
    {"Load_Timers_HScroll_3", "Load_Timers_3", D::Integer, "s"},
    {"Load_Timers_HScroll_4", "Load_Timers_4", D::Integer, "s"},
    {"Load_Timers_HScroll_5", "Load_Timers_5", D::Tenths, "s"},
    {"Load_Timers_HScroll_6", "Load_Timers_6", D::Tenths, "s"},
    {"Load_Timers_HScroll_9", "Load_Timers_9", D::Tenths, "s"},
    // Threshold
    {"Gens_OV_HScroll", "Gens_OV_Label", D::Integer, "V"},
    {"Gens_LV_HScroll", "Gens_LV_Label", D::Integer, "V"},
    {"Gens_OF_HScroll", "Gens_OF_Label", D::Tenths, "Hz"},
    {"Gens_LF_HScroll", "Gens_LF_Label", D::Tenths, "Hz"},
    {"Gen_OS_Hscroll", "Gen_OS_Label", D::Integer, "r/min"},
    {"Gen_LS_Hscroll", "Gen_LS_Label", D::Integer, "r/min"},
    {"Bat_OV_HScroll", "Bat_OV_Label", D::Tenths, "V"},
    {"Bat_LV_HScroll", "Bat_LV_Label", D::Tenths, "V"},
    {"Charge_Volt_HScroll", "Charge_Volt_Label", D::Tenths, "V"},
    // Scheduler
    {"HScroll3_0", "Label2_20", D::Integer, "min"},
    // Speed Control and its 60HZ twin (same rows, elements 29 down to 16)
    {"HScroll3_1", "Label2_48", D::Integer, "r/min"},
    {"HScroll3_2", "Label2_51", D::Integer, "r/min"},
    {"HScroll3_3", "Label2_52", D::Integer, "r/min"},
    {"HScroll3_4", "Label2_53", D::Integer, "r/min"},
    {"HScroll3_5", "Label2_54", D::Integer, ""},
    {"HScroll3_6", "Label2_55", D::Integer, ""},
    {"HScroll3_7", "Label2_56", D::Integer, ""},
    {"HScroll3_8", "Label2_57", D::Integer, ""},
    {"HScroll3_9", "Label2_58", D::Integer, ""},
    {"HScroll3_10", "Label2_59", D::Integer, ""},
    {"HScroll3_11", "Label2_60", D::Integer, ""},
    {"HScroll3_12", "Label2_61", D::Integer, ""},
    {"HScroll3_13", "Label2_67", D::Integer, ""},
    {"HScroll3_14", "Label2_68", D::Integer, ""},
    {"HScroll3_29", "Label2_160", D::Integer, "r/min"},
    {"HScroll3_28", "Label2_156", D::Integer, "r/min"},
    {"HScroll3_27", "Label2_155", D::Integer, "r/min"},
    {"HScroll3_26", "Label2_154", D::Integer, "r/min"},
    {"HScroll3_25", "Label2_153", D::Integer, ""},
    {"HScroll3_24", "Label2_152", D::Integer, ""},
    {"HScroll3_23", "Label2_151", D::Integer, ""},
    {"HScroll3_22", "Label2_150", D::Integer, ""},
    {"HScroll3_21", "Label2_149", D::Integer, ""},
    {"HScroll3_20", "Label2_148", D::Integer, ""},
    {"HScroll3_19", "Label2_147", D::Integer, ""},
    {"HScroll3_18", "Label2_146", D::Integer, ""},
    {"HScroll3_17", "Label2_145", D::Integer, ""},
    {"HScroll3_16", "Label2_144", D::Integer, ""},
    // 60HZ only
    {"HScroll3_30", "Label2_177", D::Integer, "r/min"},
    {"HScroll3_38", "Label2_209", D::Integer, "r/min"},
    {"HScroll3_39", "Label2_210", D::Integer, "r/min"},
    {"HScroll3_40", "Label2_211", D::Tenths, "Hz"},
    {"HScroll3_41", "Label2_212", D::Tenths, "Hz"},
    {"HScroll3_42", "Label2_213", D::Integer, "V"},
    {"HScroll3_43", "Label2_216", D::Integer, "V"},
};

} // namespace

QString displayText(Display display, int value, QStringView unit) {
    // Integer arithmetic: 475 -> "47.5" without any rounding of a binary fraction.
    QString digits = display == Display::Integer
                         ? QString::number(value)
                         : QStringLiteral("%1.%2").arg(value / 10).arg(value % 10);
    return digits + unit.toString();
}

std::span<const SliderCaption> sliderCaptions() {
    return Captions;
}

const SliderCaption *sliderCaption(QStringView slider) {
    for (const SliderCaption &c : Captions)
        if (slider == QLatin1String(c.slider))
            return &c;
    return nullptr;
}

QString captionFor(QStringView slider, int value) {
    const SliderCaption *c = sliderCaption(slider);
    if (!c)
        return {};
    return displayText(c->display, value, QString::fromLatin1(c->unit));
}

} // namespace trv::editing
