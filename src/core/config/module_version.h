#pragma once

#include <QString>

#include <cstdint>

// The module's software version: register 50 holds it times ten (20 = 2.0). Every view
// reads it, tests it and writes it through these, so they cannot disagree.
namespace trv {

// Modules below 2.0 have no analogue use of inputs 3 and 4.
constexpr int FirstVersionWithAnalogueInputs = 20;
// Up to 1.6 the module has parameters 0..169 and no 60 Hz set.
constexpr int LastShortBlockVersion = 16;

// The version register as the version in tenths; the register is signed.
constexpr int16_t moduleVersionOf(uint16_t reg) {
    return int16_t(reg);
}

constexpr bool hasAnalogueInputs(int version) {
    return version >= FirstVersionWithAnalogueInputs;
}
constexpr bool hasShortConfiguration(int version) {
    return version <= LastShortBlockVersion;
}

// "2.0": tenths with one decimal, exactly (integer arithmetic), "-0.1" below zero.
QString moduleVersionText(int tenths);

} // namespace trv
