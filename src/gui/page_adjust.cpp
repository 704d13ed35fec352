#include "page_adjust.h"

namespace trv::gui {

AdjustPage::AdjustPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SSTab1_Page4"));
}

} // namespace trv::gui
