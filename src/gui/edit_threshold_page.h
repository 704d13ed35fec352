#pragma once

class QWidget;

namespace trv::gui {

// The "Threshold" pages: generator voltage, frequency and engine speed limits on
// "Threshold 1", battery and charge alternator limits on "Threshold 2".
void buildThreshold1Page(QWidget *page);
void buildThreshold2Page(QWidget *page);

} // namespace trv::gui
