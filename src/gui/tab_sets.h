#pragma once

class QTabWidget;
class QWidget;

namespace trv::gui {

// A tab set named name with pageCount empty pages named "<name>_Page<i>"; the captions
// come from the text table.
QTabWidget *makeTabSet(const char *name, int pageCount, QWidget *parent);

// A tab set lays itself out again only when its own measures change, not on every
// change of a label inside a page (makeTabSet does this for its tab sets).
void keepLayoutRequestsLocal(QTabWidget *tabs);

// Shows or hides page index of tabs. A hidden page is disabled as well: the tab bar
// steps over disabled tabs only, so the mouse wheel over the bar, Ctrl+Tab and the arrow
// keys would otherwise open a hidden page.
void setPageShown(QTabWidget *tabs, int index, bool shown);

} // namespace trv::gui
