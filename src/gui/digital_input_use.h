#pragma once

class QWidget;

namespace trv::gui {

// Input 3 or 4 as a digital input (digital) or serving an analogue sender: shows or hides
// its row on "Digital inputs" and its drawing on the mimic display, found under window by
// their names. Hidden, the closed contact waits for the next status display to show again.
void showDigitalInputUse(QWidget *window, int input, bool digital);

} // namespace trv::gui
