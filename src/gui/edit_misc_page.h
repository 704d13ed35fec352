#pragma once

class QWidget;

namespace trv::gui {

class ModelBinding;

// Page " Misc ": the crank-disconnect conditions, start attempts, generator poles,
// flywheel teeth, AC system and the module's display language.
void buildMiscPage(QWidget *page);
// The row of each crank-disconnect condition shows while its box is checked.
void followMiscRules(ModelBinding &binding);

} // namespace trv::gui
