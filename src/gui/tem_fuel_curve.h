#pragma once

#include "op_curve_editor.h"

#include <cstdint>

namespace trv::gui {

// The temperature and fuel-level curve editor, by Curve_Editor_Mode: 1 the temperature
// sender (Edit_TemIn_Combo), 2 the fuel-level sender (Edit_FulIn_Combo), 3 and 4 the
// programmable sensor measuring temperature or fuel level (Edit_SenIn_Combo).
// Temperatures run 0..250 °C with a °F reading, levels 0..200 % on a taller plot.
class TemFuelCurve : public CurveEditor {
    Q_OBJECT
public:
    // A mode outside 1..4 is taken as 1.
    TemFuelCurve(int Curve_Editor_Mode, sensors::CurveStore &store, QComboBox *senderList,
                 Language lang, QWidget *parent = nullptr);

    // The value at the top of the plot and the spinner's maximum.
    int16_t Full_Scale() const;
};

} // namespace trv::gui
