#pragma once

class QWidget;

namespace trv::gui {

class ModelBinding;

// The module address box and its spinner (Soft_ADDR_TextBox, Soft_ADDR_UpDown) at the end
// of the status strip. They move with the "Current" address slider both ways: the
// spinner sets the slider, the slider sets the spinner, and the box takes either.
void installAddressBox(QWidget *strip, ModelBinding &binding);

} // namespace trv::gui
