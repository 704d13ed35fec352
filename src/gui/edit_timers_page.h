#pragma once

class QWidget;

namespace trv::gui {

// The " Timers " pages: "Start Timers" and "Load/Stopping Timers".
void buildStartTimersPage(QWidget *page);
void buildLoadTimersPage(QWidget *page);

} // namespace trv::gui
