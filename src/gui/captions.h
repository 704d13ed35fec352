#pragma once

#include "app/texts.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace trv::gui {

// Applies the text-table rows of one window ("FrmMain", "FrmAccess", ...) in lang to the
// window's controls, found by objectName. Rows whose control does not exist are skipped
// and, when unmatched is given, listed there ("key: name") with the rows that do not fit
// their control. Returns the number of properties set.
int applyCaptions(QWidget *window, const QString &windowKey, Language lang,
                  QStringList *unmatched = nullptr);

} // namespace trv::gui
