#pragma once

#include "op_curve_editor.h"

namespace trv::gui {

// "Edit Custom Oil Pressure Sender": the curve of the oil-pressure sender
// (Curve_Editor_Mode 1, Edit_OilIn_Combo) or of the programmable sensor measuring oil
// pressure (mode 2, Edit_SenIn_Combo), 0..1200 kPa, with bar and psi readings.
class OPCurve : public CurveEditor {
    Q_OBJECT
public:
    // senderList: the list of the mode, whose position picks the curve shown and which
    // OK switches to "User defined resistive type". A mode other than 1 and 2 is taken
    // as 1.
    OPCurve(int Curve_Editor_Mode, sensors::CurveStore &store, QComboBox *senderList,
            Language lang, QWidget *parent = nullptr);
};

} // namespace trv::gui
