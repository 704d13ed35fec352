#pragma once

class QWidget;

namespace trv::gui {

// Twips of the original layout to device-independent pixels (15 twips a pixel at 96 dpi).
constexpr int twips(int t) {
    return (t + 7) / 15;
}

// Frame of a fixed dialog border: a window of w x h twips has this much less client area.
constexpr int DialogBorderWidth = 6;
constexpr int DialogBorderHeight = 25;

// Puts the window in the middle of its screen (of the primary screen before it is shown).
void centreOnScreen(QWidget *window);

} // namespace trv::gui
