#include "tem_fuel_curve.h"

namespace trv::gui {

namespace {

const sensors::CurveEditorMode &modeOf(int Curve_Editor_Mode) {
    const sensors::CurveEditorMode *mode = sensors::temFuelCurveMode(Curve_Editor_Mode);
    return mode ? *mode : *sensors::temFuelCurveMode(1);
}

} // namespace

TemFuelCurve::TemFuelCurve(int Curve_Editor_Mode, sensors::CurveStore &store, QComboBox *senderList,
                           Language lang, QWidget *parent)
    : CurveEditor(sensors::CurveEditorKind::TemFuelCurve, modeOf(Curve_Editor_Mode),
                  sensors::temFuelCurveLayout(modeOf(Curve_Editor_Mode).fuel), store, senderList,
                  lang, parent) {
    setObjectName(QStringLiteral("TemFuelCurve"));
}

int16_t TemFuelCurve::Full_Scale() const {
    return int16_t(axis().fullScale);
}

} // namespace trv::gui
