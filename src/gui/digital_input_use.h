#pragma once

class QWidget;

namespace trv::gui {

// Input 3 or 4 as a digital input (digital) or serving an analogue sender, on the page
// that shows it: its row on "Digital inputs", or its drawing on the mimic display, found
// under page by their names.
void showDigitalInputRow(QWidget *page, int input, bool digital);
// Hidden, the closed contact waits for the next status display to show again.
void showDigitalInputDrawing(QWidget *page, int input, bool digital);

} // namespace trv::gui
