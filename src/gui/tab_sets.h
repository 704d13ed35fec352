#pragma once

class QTabWidget;
class QWidget;

namespace trv::gui {

// A tab set named name with pageCount empty pages named "<name>_Page<i>"; the captions
// come from the text table.
QTabWidget *makeTabSet(const char *name, int pageCount, QWidget *parent);

} // namespace trv::gui
