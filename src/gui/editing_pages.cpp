#include "editing_pages.h"

#include "address_box.h"
#include "edit_60hz_page.h"
#include "edit_io_page.h"
#include "edit_misc_page.h"
#include "edit_module_page.h"
#include "edit_scheduler_page.h"
#include "edit_sms_page.h"
#include "edit_speed_page.h"
#include "edit_threshold_page.h"
#include "edit_timers_page.h"
#include "editing/option_lists.h"
#include "model_binding.h"
#include "page_edit_config.h"

#include <QComboBox>
#include <QFrame>
#include <QSignalBlocker>
#include <QTabWidget>

namespace trv::gui {

void fillOptionLists(ModelBinding &binding, Language lang) {
    for (const editing::OptionListFill &f : editing::optionListFills()) {
        if (f.analogueInputs)
            continue;
        auto *list = qobject_cast<QComboBox *>(binding.control(QLatin1String(f.control)));
        if (!list)
            continue;
        {
            const QSignalBlocker quiet(list);
            list->clear();
            list->addItems(editing::vocabulary(f.vocabulary, lang));
            list->setCurrentIndex(-1);
        }
        binding.show(QLatin1String(f.control));
    }
}

ModelBinding *installEditingPages(EditConfigPage &edit, QFrame *hintFrame, ConfigModel &model,
                                  QWidget *root) {
    buildModulePage(edit.SSTab2->widget(0));
    buildMiscPage(edit.SSTab2->widget(1));
    buildDigitalInputsPage(edit.SSTab3->widget(1));
    buildDigitalOutputsPage(edit.SSTab3->widget(2));
    buildStartTimersPage(edit.SSTab6_0->widget(0));
    buildLoadTimersPage(edit.SSTab6_0->widget(1));
    buildThreshold1Page(edit.SSTab4->widget(0));
    buildThreshold2Page(edit.SSTab4->widget(1));
    buildSchedulerPage(edit.SSTab2->widget(6));
    buildSmsPage(edit.SSTab2->widget(7));
    buildSpeedPage(edit.SSTab2->widget(8));
    build60HzSpeedPage(edit.SSTab6_1->widget(0));
    build60HzThresholdPage(edit.SSTab6_1->widget(1));

    auto *binding = new ModelBinding(model, root, root);
    binding->bindAll();
    installAddressBox(hintFrame, *binding);
    followMiscRules(*binding);
    followSchedulerRules(*binding);
    followSmsRules(*binding);
    return binding;
}

} // namespace trv::gui
