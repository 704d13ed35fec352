#pragma once

#include "base/language.h"

class QFrame;
class QWidget;

namespace trv {
class ConfigModel;
}

namespace trv::gui {

class EditConfigPage;
class ModelBinding;

// Builds the editing pages of " Edit Config " and the status-strip address box in
// hintFrame, and binds every control under root that names a configuration item to
// model. Runs once, while the main window is built, so the captions reach every control.
ModelBinding *installEditingPages(EditConfigPage &edit, QFrame *hintFrame, ConfigModel &model,
                                  QWidget *root);

// Fills the lists of the editing pages in lang; each then shows the position the
// configuration holds. The analogue-input lists are filled by their page.
void fillOptionLists(ModelBinding &binding, Language lang);

} // namespace trv::gui
