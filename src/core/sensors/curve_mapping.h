#pragma once

#include <QString>

namespace trv::sensors {

// The vertical axis of a curve editor's plot frame, in twips from the window's client
// origin: the frame's top edge stands for fullScale, its bottom edge for 0. Points keep
// exact positions; nothing is snapped to screen pixels, so a value read back from a
// position is the value that placed it.
struct CurveAxis {
    int top;       // T
    int height;    // H
    int fullScale; // F

    int bottom() const { return top + height; }

    // Vertical centre of a point of value v: T + (F - v) * H / F.
    double centreOf(int value) const;
    // Value of a point centred at c: Int(F - Int(c - T) / (H / F)), Int rounding down.
    int valueAt(double centre) const;
    // Where a dragged point goes for the mouse at height y: pinned to the frame's edges.
    double dragCentre(double y) const;
};

// Secondary readings of the editors, no blank before the unit.
QString barText(int kPa);         // v / 100, "##0.0" + "Bar": 300 -> "3.0Bar"
QString psiText(int kPa);         // v * 0.145, "##0.0" + "Psi": 300 -> "43.5Psi"
QString fahrenheitText(int degC); // v * 9 / 5 + 32, "##0" + "°F": 100 -> "212°F"

} // namespace trv::sensors
