#pragma once

class QWidget;

namespace trv::gui {

class ModelBinding;

// Page "SMS": SMS enabled, the five telephone numbers and the configuration description.
void buildSmsPage(QWidget *page);
// "SMS Enabled" shows the numbers, the description and the monitoring page's GSM
// quality group; each number's box enables its telephone box.
void followSmsRules(ModelBinding &binding);

// The GSM quality group of the monitoring page that "SMS Enabled" shows and hides.
inline constexpr char GsmQualityGroup[] = "GSM_Frame";

} // namespace trv::gui
