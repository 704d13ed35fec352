#include "input_modes.h"

#include "curve_store.h"

#include <algorithm>

namespace trv::sensors {

namespace {

constexpr const char *FuelControls[] = {
    "FuelSender_Title", "Edit_FulIn_Combo", "Analog1_Command",
    "Check3",           "FuelOpen_Title",   "Combo2_2",
};

constexpr const char *SensorControls[] = {
    "SensorSender_Title", "Edit_SenIn_Combo", "Analog2_Command", "Check4",
    "SensorOpen_Title",   "Combo2_3",
};

// Element 2 of the control arrays is digital input 3, element 3 digital input 4; the
// mimic display numbers its inputs from 1.
constexpr const char *Input3Row[] = {
    "DIn_No_Label_2", "Edit_DIn_Combo_2",   "Combo1_2",           "Analog_Timers_HScroll_2",
    "Analog_Delay_2", "Analog_Min_Label_2", "Analog_Max_Label_2",
};
constexpr const char *Input4Row[] = {
    "DIn_No_Label_3", "Edit_DIn_Combo_3",   "Combo1_3",           "Analog_Timers_HScroll_3",
    "Analog_Delay_3", "Analog_Min_Label_3", "Analog_Max_Label_3",
};
constexpr const char *Input3Drawing[] = {
    "Input_Label_3",     "Input_No_Label_3",  "Input_Terminal_3",
    "Input_Lead_Line_3", "Input_Open_Line_3",
};
constexpr const char *Input4Drawing[] = {
    "Input_Label_4",     "Input_No_Label_4",  "Input_Terminal_4",
    "Input_Lead_Line_4", "Input_Open_Line_4",
};

// v * 29 / 200 psi with one decimal, rounded half up.
QString psiTenths(int kPa) {
    const int tenths = (std::max(kPa, 0) * 29 * 2 + 20) / 40;
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

} // namespace

SensorModeEffects sensorModeEffects(int mode) {
    const editing::SensorSenderList list = editing::sensorSenderList(mode);
    SensorModeEffects e{list.vocabulary,        list.selected,           80,        140,
                        QStringLiteral("80°C"), QStringLiteral("140°C"), mode != 0, mode == 0};
    switch (SensorMode(mode)) {
    case SensorMode::OilPressure:
        e.thresholdMinimum = 0;
        e.thresholdMaximum = 400;
        e.minimumCaption = QStringLiteral("0kPa");
        e.maximumCaption = QStringLiteral("400kPa");
        break;
    case SensorMode::FuelLevel:
        e.thresholdMinimum = 0;
        e.thresholdMaximum = 100;
        e.minimumCaption = QStringLiteral("0%");
        e.maximumCaption = QStringLiteral("100%");
        break;
    default:
        break;
    }
    return e;
}

QString sensorThresholdCaption(int mode, int value) {
    switch (SensorMode(mode)) {
    case SensorMode::OilPressure:
        return QStringLiteral("%1KPa/%2PSI").arg(value).arg(psiTenths(value));
    case SensorMode::FuelLevel:
        return QStringLiteral("%1%").arg(value);
    default:
        // The whole part of the Fahrenheit value; the slider stays within 80..140 °C.
        return QStringLiteral("%1°C/%2°F").arg(value).arg(value * 9 / 5 + 32);
    }
}

FuelModeEffects fuelModeEffects(int mode) {
    const bool fuel = mode == 1;
    return {fuel, !fuel};
}

std::span<const char *const> fuelControls() {
    return FuelControls;
}
std::span<const char *const> sensorControls() {
    return SensorControls;
}

DigitalInputTargets digitalInputTargets(int input) {
    switch (input) {
    case 3:
        return {Input3Row, Input3Drawing, "Input_Closed_Line_3"};
    case 4:
        return {Input4Row, Input4Drawing, "Input_Closed_Line_4"};
    default:
        return {{}, {}, nullptr};
    }
}

} // namespace trv::sensors
