#include "tab_sets.h"

#include <QTabWidget>

namespace trv::gui {

QTabWidget *makeTabSet(const char *name, int pageCount, QWidget *parent) {
    auto *tabs = new QTabWidget(parent);
    tabs->setObjectName(QLatin1String(name));
    tabs->setUsesScrollButtons(true);
    for (int i = 0; i < pageCount; ++i) {
        auto *page = new QWidget(tabs);
        page->setObjectName(QStringLiteral("%1_Page%2").arg(QLatin1String(name)).arg(i));
        tabs->addTab(page, QString());
    }
    return tabs;
}

void setPageShown(QTabWidget *tabs, int index, bool shown) {
    tabs->setTabEnabled(index, shown);
    tabs->setTabVisible(index, shown);
}

} // namespace trv::gui
