#pragma once

class QWidget;

namespace trv::gui {

// Page "Module": the module address (current and setting), the power-on mode and the
// module type.
void buildModulePage(QWidget *page);

} // namespace trv::gui
