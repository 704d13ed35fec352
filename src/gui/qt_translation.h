#pragma once

#include "base/language.h"

namespace trv::gui {

// Qt's own texts (standard buttons, file dialogs, context menus) follow the language of
// the run: Qt's Simplified Chinese catalogue for Chinese, none for English. Returns false
// when the catalogue is not installed (the texts then stay English).
bool useQtTranslation(Language lang);

} // namespace trv::gui
