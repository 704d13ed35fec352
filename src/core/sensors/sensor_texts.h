#pragma once

#include "app/texts.h"

#include <QString>

namespace trv::sensors {

// Texts of the "Analogue inputs" page and of the two curve editors.
enum class SensorText {
    // oil-pressure editor
    OPCurveCaption,
    OPCurveTitle,
    // temperature / fuel-level editor
    TemCurveCaption,
    TemCurveTitle,
    FuelCurveCaption,
    FuelCurveTitle,
    // both editors
    ValueUnderCursor,
    OK,
    Cancel,
    // "Analogue inputs" page
    TemperatureFrame,
    OilPressureFrame,
    FuelFrame,
    SensorFrame,
    SenderType,
    OpenCircuitAction,
    InhibitStop,
    InputUse,
    SensorThreshold,
};

QString sensorText(SensorText key, Language lang);

} // namespace trv::sensors
