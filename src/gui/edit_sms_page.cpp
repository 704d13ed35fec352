#include "edit_sms_page.h"

#include "config/config_model.h"
#include "edit_widgets.h"
#include "model_binding.h"
#include "named.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace trv::gui {

namespace {

constexpr int PhoneNumbers = 5;

} // namespace

void buildSmsPage(QWidget *page) {
    auto *enabled = named<QCheckBox>("hide_Check_3", page);

    QGroupBox *phones = makeGroup("Frame2_108", page);
    auto *grid = new QGridLayout(phones);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    for (int i = 0; i < PhoneNumbers; ++i) {
        auto *check = new QCheckBox(phones);
        check->setObjectName(elementName("Check5", i));
        auto *box = new QLineEdit(phones);
        box->setObjectName(elementName("Text1", i));
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 22 + 12);
        grid->addWidget(check, i, 0);
        grid->addWidget(box, i, 1);
    }
    auto *hint = makeLabel("Sms_Hint_Label", phones);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(hint, 0, 2, PhoneNumbers, 1);
    grid->setColumnStretch(2, 1);

    QGroupBox *description = makeGroup("Frame2_49", page);
    auto *descriptionLayout = new QVBoxLayout(description);
    auto *text = named<QLineEdit>("Text1_5", description);
    descriptionLayout->addWidget(text);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    layout->addWidget(enabled);
    layout->addWidget(phones);
    layout->addWidget(description);
    layout->addStretch();
}

void followSmsRules(ModelBinding &binding) {
    binding.follow(QStringLiteral("hide_Check_3"), [&binding] {
        const bool shown = binding.model().value(QStringLiteral("hide_Check_3")) != 0;
        for (const char *name : {"Frame2_108", "Frame2_49", GsmQualityGroup})
            if (QWidget *w = binding.control(QLatin1String(name)))
                w->setVisible(shown);
    });
    for (int i = 0; i < PhoneNumbers; ++i) {
        const QString check = elementName("Check5", i);
        const QString box = elementName("Text1", i);
        binding.follow(check, [&binding, check, box] {
            if (QWidget *w = binding.control(box))
                w->setEnabled(binding.model().value(check) != 0); // grey counts as checked
        });
    }
}

} // namespace trv::gui
