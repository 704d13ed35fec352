/*
 * Builds the oil-pressure curve editor by handing CurveEditor the OPCurve kind, the chosen mode
 * and the oil-pressure layout.
 */
#include "op_curve.h"

namespace trv::gui {

namespace {

const sensors::CurveEditorMode &modeOf(int Curve_Editor_Mode) {
    const sensors::CurveEditorMode *mode = sensors::opCurveMode(Curve_Editor_Mode);
    // A mode number for which opCurveMode gives null falls back to mode 1.
    return mode ? *mode : *sensors::opCurveMode(1);
}

} // namespace

OPCurve::OPCurve(int Curve_Editor_Mode, sensors::CurveStore &store, QComboBox *senderList,
                 Language lang, QWidget *parent)
    : CurveEditor(sensors::CurveEditorKind::OPCurve, modeOf(Curve_Editor_Mode),
                  sensors::opCurveLayout(), store, senderList, lang, parent) {
    setObjectName(QStringLiteral("OPCurve"));
}

} // namespace trv::gui
