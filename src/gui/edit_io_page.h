#pragma once

class QWidget;

namespace trv::gui {

// Pages "Digital inputs" and "Digital outputs" of "Inputs/Outputs": function, active
// sense and delay of digital inputs 1..5, function of relay outputs 1..4.
void buildDigitalInputsPage(QWidget *page);
void buildDigitalOutputsPage(QWidget *page);

} // namespace trv::gui
