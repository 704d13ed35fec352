#pragma once

class QWidget;

namespace trv::gui {

// Page "Speed Control": the fourteen speed-governor settings in two columns.
void buildSpeedPage(QWidget *page);

} // namespace trv::gui
