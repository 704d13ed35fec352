#include "curve_editor_modes.h"

#include <iterator>

namespace trv::sensors {

namespace {

using T = CurveTable;
using S = SensorText;

constexpr CurveEditorMode OPCurveModes[] = {
    {"Edit_OilIn_Combo", T::Oil_Val_Curve, T::Oil_Res_Curve, 1200, "Kpa", false, false,
     S::OPCurveCaption, S::OPCurveTitle},
    {"Edit_SenIn_Combo", T::Sensor_Val_Curve, T::Sensor_Res_Curve, 1200, "Kpa", false, false,
     S::OPCurveCaption, S::OPCurveTitle},
};

constexpr CurveEditorMode TemFuelCurveModes[] = {
    {"Edit_TemIn_Combo", T::Temp_Val_Curve, T::Temp_Res_Curve, 250, "°C", true, false,
     S::TemCurveCaption, S::TemCurveTitle},
    {"Edit_FulIn_Combo", T::Fuel_Val_Curve, T::Fuel_Res_Curve, 200, "%", false, true,
     S::FuelCurveCaption, S::FuelCurveTitle},
    {"Edit_SenIn_Combo", T::Sensor_Val_Curve, T::Sensor_Res_Curve, 250, "°C", true, false,
     S::TemCurveCaption, S::TemCurveTitle},
    {"Edit_SenIn_Combo", T::Sensor_Val_Curve, T::Sensor_Res_Curve, 200, "%", false, true,
     S::FuelCurveCaption, S::FuelCurveTitle},
};

// One grid line per 150 kPa.
constexpr int OPGridY[] = {835, 1250, 1665, 2080, 2495, 2910, 3325};
constexpr ScaleLabel OPScale[] = {{0, 420},  {1, 835},  {2, 1250}, {3, 1665}, {4, 2080},
                                  {5, 2495}, {6, 2910}, {7, 3325}, {8, 3735}};
constexpr const char *OPScaleTexts[] = {"1200", "1050", "900", "750", "600",
                                        "450",  "300",  "150", "0"};

constexpr CurveEditorLayout OPLayout{
    5790, 5550,    645,  420, 4710,    3315, {660, 1196, 1791, 2387, 2982, 3577, 4170, 4770},
    5363, OPGridY, 3840, 4,   OPScale, 135};

// The last line is the bottom line of the grid.
constexpr int TemFuelGridY[] = {1245, 1770, 2295, 2850, 3360};
constexpr ScaleLabel TemScale[] = {{3, 720}, {0, 1245}, {2, 1770}, {4, 2295}, {6, 2850}, {8, 3360}};
constexpr ScaleLabel FuelScale[] = {{3, 670},  {0, 1245}, {2, 1770},
                                    {4, 2295}, {6, 2850}, {8, 3360}};
constexpr const char *TemScaleTexts[] = {"250", "200", "150", "100", "50", "0"};
constexpr const char *FuelScaleTexts[] = {"200", "160", "120", "80", "40", "0"};

constexpr CurveEditorLayout TemFuelLayout{
    5820, 5280,         720,  720, 4680,     2670, {720, 1305, 1890, 2475, 3060, 3645, 4230, 4815},
    5400, TemFuelGridY, 3480, 0,   TemScale, 135};

} // namespace

EditorOpening editorOpening(EditorButton button, int sensorMode) {
    using K = CurveEditorKind;
    switch (button) {
    case EditorButton::OPCurve_Command:
        return {K::OPCurve, 1};
    case EditorButton::TemFuelCurve_Command:
        return {K::TemFuelCurve, 1};
    case EditorButton::Analog1_Command:
        return {K::TemFuelCurve, 2};
    case EditorButton::Analog2_Command:
        switch (SensorMode(sensorMode)) {
        case SensorMode::Temperature:
            return {K::TemFuelCurve, 3};
        case SensorMode::OilPressure:
            return {K::OPCurve, 2};
        case SensorMode::FuelLevel:
            return {K::TemFuelCurve, 4};
        default:
            return {K::None, 0};
        }
    }
    return {K::None, 0};
}

const CurveEditorMode *opCurveMode(int mode) {
    return mode >= 1 && mode <= int(std::size(OPCurveModes)) ? &OPCurveModes[mode - 1] : nullptr;
}

const CurveEditorMode *temFuelCurveMode(int mode) {
    return mode >= 1 && mode <= int(std::size(TemFuelCurveModes)) ? &TemFuelCurveModes[mode - 1]
                                                                  : nullptr;
}

const CurveEditorLayout &opCurveLayout() {
    return OPLayout;
}

CurveEditorLayout temFuelCurveLayout(bool fuel) {
    CurveEditorLayout layout = TemFuelLayout;
    if (fuel) {
        layout.frameTop -= 50;
        layout.frameHeight += 50;
        layout.scale = FuelScale;
    }
    return layout;
}

std::span<const char *const> scaleTexts(CurveEditorKind editor, bool fuel) {
    if (editor == CurveEditorKind::OPCurve)
        return OPScaleTexts;
    return fuel ? std::span<const char *const>(FuelScaleTexts) : TemScaleTexts;
}

} // namespace trv::sensors
