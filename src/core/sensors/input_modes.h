#pragma once

#include "editing/option_lists.h"

#include <QString>

#include <span>

namespace trv::sensors {

// What choosing a use for input 4 (a position of Comb_Sensor_Type) does to the window,
// besides reloading the fuel and programmable-sensor curves.
struct SensorModeEffects {
    // Edit_SenIn_Combo is emptied and refilled with this list, this entry selected.
    editing::Vocabulary senderList;
    int senderSelected;
    // Range of Sensor_HScroll and its end captions.
    int thresholdMinimum;
    int thresholdMaximum;
    QString minimumCaption;
    QString maximumCaption;
    // The programmable sensor's own controls (sensorControls()).
    bool sensorControlsVisible;
    // Input 4's row on "Digital inputs" and its drawing on the mimic display.
    bool digitalInputVisible;
};
SensorModeEffects sensorModeEffects(int mode);

// Sensor_Label for the threshold slider at value: "103KPa/14.9PSI", "50%", "90°C/194°F".
QString sensorThresholdCaption(int mode, int value);

// What choosing a use for input 3 (a position of Comb_Fule_Type) does.
struct FuelModeEffects {
    bool fuelControlsVisible; // fuelControls()
    bool digitalInputVisible; // input 3's row and drawing
};
FuelModeEffects fuelModeEffects(int mode);

// The controls of the "Analogue inputs" page that the two handlers show and hide.
std::span<const char *const> fuelControls();
std::span<const char *const> sensorControls();

// Where digital input 3 or 4 shows as a digital input: its row on the "Digital inputs"
// page (number, function, polarity, delay slider and its captions) and its switch
// drawing on the mimic display (caption, number, terminals, leading line and the two
// contact lines). Controls are found by these objectNames.
struct DigitalInputTargets {
    std::span<const char *const> row;
    // Shown and hidden together with the row.
    std::span<const char *const> drawing;
    // Hidden with the drawing; when the input becomes digital again it keeps its state
    // until the next status display sets it, so exactly one contact line shows.
    const char *closedContact;
};
// input: 3 or 4; an empty set for any other input.
DigitalInputTargets digitalInputTargets(int input);

} // namespace trv::sensors
