#pragma once

#include <QSize>

class QWidget;

namespace trv::gui {

// Twips of the page layouts to device-independent pixels (15 twips a pixel at 96 dpi).
constexpr int twips(int t) {
    return (t + 7) / 15;
}

// Frame of a fixed dialog border: a window of w x h twips has this much less client area.
constexpr int DialogBorderWidth = 6;
constexpr int DialogBorderHeight = 25;

// Puts the window in the middle of its screen (of the primary screen before it is shown),
// never above or left of the screen's available area.
void centreOnScreen(QWidget *window);

// Keeps a resizable window inside the available area of its screen: its least size is least
// where the area has room for it (with the frame), else the room there is, its size is cut to
// that room and its frame moved inside, so the title bar can always be reached.
void fitToScreen(QWidget *window, QSize least);

} // namespace trv::gui
