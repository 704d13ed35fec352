#pragma once

#include <QString>
#include <QStringView>

#include <span>

namespace trv::editing {

enum class Display {
    Integer, // decimal digits of v, then the unit
    Tenths,  // v / 10 with exactly one decimal, then the unit
};

// Caption text of a slider position: no sign, no leading zeros, no grouping.
QString displayText(Display display, int value, QStringView unit);

// A slider and the caption beside it that shows its position.
struct SliderCaption {
    const char *slider;  // objectName
    const char *caption; // objectName of the value caption
    Display display;
    const char *unit; // appended directly; a leading blank is part of it
};

std::span<const SliderCaption> sliderCaptions();
const SliderCaption *sliderCaption(QStringView slider);
// The caption text for a slider's position; empty for a slider without caption
// (HScroll3 elements 31..37 and unknown names leave every caption unchanged).
QString captionFor(QStringView slider, int value);

} // namespace trv::editing
