#include "page_remote_supervision.h"

#include "named.h"
#include "tab_sets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace trv::gui {

RemoteSupervisionPage::RemoteSupervisionPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SSTab1_Page2"));
    SSTab9 = makeTabSet("SSTab9", 2, this);

    Hint_Frame = named<QFrame>("Hint_Frame", this);
    Hint_Frame->setFrameShape(QFrame::StyledPanel);
    Hint_Frame->setFrameShadow(QFrame::Sunken);
    Label55_0 = named<QLabel>("Label55_0", Hint_Frame);
    auto *strip = new QHBoxLayout(Hint_Frame);
    strip->setContentsMargins(6, 2, 6, 2);
    strip->addWidget(Label55_0);
    strip->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(SSTab9, 1);
    layout->addWidget(Hint_Frame);
}

} // namespace trv::gui
