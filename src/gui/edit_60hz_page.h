#pragma once

class QWidget;

namespace trv::gui {

// The "60HZ" pages: the second speed-governor set, then the start-success speed and the
// generator and engine limits for 60 Hz operation.
void build60HzSpeedPage(QWidget *page);
void build60HzThresholdPage(QWidget *page);

} // namespace trv::gui
