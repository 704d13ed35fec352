#include "page_edit_config.h"

#include "digital_input_use.h"
#include "page_analogue_inputs.h"
#include "session/service_session.h"
#include "tab_sets.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace trv::gui {

namespace {

QTabWidget *nested(const char *name, int pages, QTabWidget *outer, int outerPage) {
    QWidget *host = outer->widget(outerPage);
    QTabWidget *tabs = makeTabSet(name, pages, host);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(tabs);
    return tabs;
}

} // namespace

EditConfigPage::EditConfigPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SSTab1_Page1"));
    SSTab2 = makeTabSet("SSTab2", 11, this);
    // Eleven captions share one row: the tabs stay narrow, but each caption keeps 4 px
    // either side and 2 px from its neighbour so it reads as its own tab. The row never
    // scrolls nor cuts a caption: the pages are as wide as the captions need (in Chinese,
    // with a key in brackets after each, wider than the 625 pixels of the English pages).
    SSTab2->setStyleSheet(QStringLiteral(
        "QTabBar#SSTab2_Bar::tab { padding: 3px 4px; margin-right: 2px; border: 1px solid #b8b8b8;"
        " border-bottom: none; background: #e4e4e4; }"
        "QTabBar#SSTab2_Bar::tab:selected { background: #fafafa; }"));
    SSTab2->tabBar()->setObjectName(QStringLiteral("SSTab2_Bar"));
    SSTab2->setElideMode(Qt::ElideNone);
    SSTab2->setUsesScrollButtons(false);
    SSTab3 = nested("SSTab3", 3, SSTab2, 2);
    analogueInputs = new AnalogueInputsPage(SSTab3->widget(0));
    SSTab6_0 = nested("SSTab6_0", 2, SSTab2, 3);
    SSTab4 = nested("SSTab4", 2, SSTab2, 4);
    SSTab6_1 = nested("SSTab6_1", 2, SSTab2, 10);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(SSTab2);
}

void EditConfigPage::trimTabCaptions() {
    for (int i = 0; i < SSTab2->count(); ++i)
        SSTab2->setTabText(i, SSTab2->tabText(i).trimmed());
}

void EditConfigPage::attach(ServiceSession &session) {
    analogueInputs->attach(session);
    connect(&session, &ServiceSession::digitalInputUseChanged, this,
            [this](int input, bool digital) {
                showDigitalInputRow(SSTab3->widget(1), input, digital);
            });
}

} // namespace trv::gui
