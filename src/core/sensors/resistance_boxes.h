#pragma once

#include <QString>

#include <array>

namespace trv::sensors {

// The eight resistance boxes under a curve editor's plot, one per point, in Ohms.
constexpr int MaxResistance = 6000;

// Keys a box takes: character codes 46 to 57 ("." "/" and the digits) and Backspace (8).
bool resistanceKeyPasses(char16_t code);

// Backspace in the oil-pressure editor's boxes: a box holding fewer than 2 characters
// becomes "0" instead. Returns the replacement text, or an empty string when the key
// does its ordinary work.
QString oilBackspaceText(const QString &boxText);

// The text of a box once it is left: the shortest decimal form of its leading number
// ("007" -> "7", empty or non-numeric -> "0"), at most 6000.
QString normalisedResistance(const QString &text);

// After box `left` was left and normalised: it takes the text of box left - 1 when that
// holds a larger number, then the text of box left + 1 when that holds a smaller one, so
// the row stays non-decreasing from left to right.
void orderResistances(std::array<QString, 8> &boxes, int left);

// The number a box's text stands for (its leading number; 0 when there is none).
double resistanceValue(const QString &text);

} // namespace trv::sensors
