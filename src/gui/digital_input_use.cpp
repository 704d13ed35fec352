#include "digital_input_use.h"

#include "sensors/input_modes.h"

#include <QWidget>

#include <span>

namespace trv::gui {

namespace {

void show(QWidget *page, const char *name, bool shown) {
    for (QWidget *w : page->findChildren<QWidget *>(QLatin1String(name)))
        w->setVisible(shown);
}

void show(QWidget *page, std::span<const char *const> names, bool shown) {
    for (const char *name : names)
        show(page, name, shown);
}

} // namespace

void showDigitalInputRow(QWidget *page, int input, bool digital) {
    show(page, sensors::digitalInputTargets(input).row, digital);
}

void showDigitalInputDrawing(QWidget *page, int input, bool digital) {
    const sensors::DigitalInputTargets targets = sensors::digitalInputTargets(input);
    show(page, targets.drawing, digital);
    if (!digital && targets.closedContact)
        show(page, targets.closedContact, false);
}

} // namespace trv::gui
