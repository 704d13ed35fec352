#pragma once

#include "app/texts.h"

#include <QString>

class QWidget;

namespace trv::gui {

// Applies the text-table rows of one window ("FrmMain", "FrmAccess", ...) in lang to the
// window's controls, found by objectName. Rows whose control does not exist are skipped.
// Returns the number of properties set.
int applyCaptions(QWidget *window, const QString &windowKey, app::Lang lang);

} // namespace trv::gui
