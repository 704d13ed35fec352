#pragma once

class QWidget;

namespace trv::gui {

// Page "Speed Control": the fourteen speed-governor settings in two columns.
void buildSpeedPage(QWidget *page);

// Lines of a speed-governor table in its left column; the rest stand in the right one.
constexpr int SpeedColumnLines = 7;

} // namespace trv::gui
