#pragma once

#include <span>
#include <string_view>

namespace trv::sensors {

constexpr int CurvePoints = 8;

// The three kinds of resistive sender and the list that serves each.
enum class SenderKind {
    OilPressure, // full sender list, pressure in kPa
    Temperature, // full sender list, temperature in °C
    FuelLevel,   // fuel sender list, level in %
};

// A standard curve as the program carries it: two fixed-width texts of eight fields,
// the resistances in Ohms and the values they stand for, points 0..7 left to right.
struct StandardCurveText {
    std::string_view resistances;
    std::string_view values;
};

// Resistance and pressure fields are 4 characters wide, temperature and fuel-level
// fields 3.
constexpr int ResistanceFieldWidth = 4;
constexpr int valueFieldWidth(SenderKind kind) {
    return kind == SenderKind::OilPressure ? 4 : 3;
}

// Field `field` (0..7) of a text of fields `width` wide: the number its characters spell,
// blanks ignored; an empty field is 0.
constexpr int fixedWidthField(std::string_view text, int field, int width) {
    int value = 0;
    for (char c : text.substr(std::size_t(field * width), std::size_t(width)))
        if (c >= '0' && c <= '9')
            value = value * 10 + (c - '0');
    return value;
}

// The standard curves of a sender kind, one per position of its sender list
// (10 for oil pressure and temperature, 6 for fuel level).
std::span<const StandardCurveText> standardCurves(SenderKind kind);

} // namespace trv::sensors
