#pragma once

namespace trv::gui {

class FrmMain;

// Builds the editing pages of " Edit Config " and the status-strip address box, binds
// them to the main window's configuration and plugs their list filling into the load.
// Runs once, while the main window is built, so the captions reach every control.
void installEditingPages(FrmMain &main);

} // namespace trv::gui
