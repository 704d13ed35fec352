#pragma once

class QWidget;

namespace trv::gui {

class ModelBinding;

// Page "Scheduler": the exercise scheduler, its start options, day and time lists and
// run duration.
void buildSchedulerPage(QWidget *page);
// The scheduler's box shows its settings; the start option enables the day lists.
void followSchedulerRules(ModelBinding &binding);

} // namespace trv::gui
