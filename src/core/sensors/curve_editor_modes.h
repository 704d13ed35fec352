#pragma once

#include "curve_mapping.h"
#include "curve_store.h"
#include "sensor_texts.h"

#include <array>
#include <cstdint>
#include <span>

namespace trv::sensors {

// The two curve editor windows.
enum class CurveEditorKind { None, OPCurve, TemFuelCurve };

// The four buttons of the "Analogue inputs" page that open an editor.
enum class EditorButton { OPCurve_Command, TemFuelCurve_Command, Analog1_Command, Analog2_Command };

// Which editor a button opens and the Curve_Editor_Mode it sets first; the programmable
// sensor's button depends on the sensor's use (a position of Comb_Sensor_Type) and does
// nothing while input 4 is a digital input.
struct EditorOpening {
    CurveEditorKind editor;
    int16_t Curve_Editor_Mode;
};
EditorOpening editorOpening(EditorButton button, int sensorMode);

// What an editor works on in one Curve_Editor_Mode.
struct CurveEditorMode {
    const char *senderList; // objectName of the list whose position picks the column
    CurveTable values;
    CurveTable resistances;
    int16_t Full_Scale; // value at the top of the plot
    const char *unit;   // "Kpa", "°C", "%"
    bool fahrenheit;    // the °F reading (temperature modes)
    bool fuel;          // fuel layout: taller plot, 0..200 scale
    SensorText caption;
    SensorText title;
};

// nullptr for a mode the editor does not have.
const CurveEditorMode *opCurveMode(int Curve_Editor_Mode);      // 1, 2
const CurveEditorMode *temFuelCurveMode(int Curve_Editor_Mode); // 1..4

// Fixed layout of an editor window in twips from its client origin.
struct ScaleLabel {
    int element; // Label1 element
    int y;       // vertical centre
};
struct CurveEditorLayout {
    int windowWidth; // outer size, border included
    int windowHeight;
    int frameLeft;
    int frameTop;
    int frameWidth;
    int frameHeight;
    std::array<int, 8> pointX;  // the points' columns
    int closingLineX;           // vertical line closing the grid on the right
    std::span<const int> gridY; // light-grey horizontal lines
    int boxRowY;                // top of the resistance boxes
    int boxMaxLength;           // 0: no limit
    std::span<const ScaleLabel> scale;
    int pointSize; // side of a point's square

    CurveAxis axis(int fullScale) const { return {frameTop, frameHeight, fullScale}; }
};

const CurveEditorLayout &opCurveLayout();
// The fuel modes raise the frame's top by 50 and make it 50 taller.
CurveEditorLayout temFuelCurveLayout(bool fuel);

// Scale label texts, in the order of CurveEditorLayout::scale.
std::span<const char *const> scaleTexts(CurveEditorKind editor, bool fuel);

} // namespace trv::sensors
