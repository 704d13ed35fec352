#include "digital_input_use.h"

#include "sensors/input_modes.h"

#include <QWidget>

namespace trv::gui {

void showDigitalInputUse(QWidget *window, int input, bool digital) {
    const sensors::DigitalInputTargets targets = sensors::digitalInputTargets(input);
    const auto show = [window](const char *name, bool shown) {
        for (QWidget *w : window->findChildren<QWidget *>(QLatin1String(name)))
            w->setVisible(shown);
    };
    for (const char *name : targets.row)
        show(name, digital);
    for (const char *name : targets.drawing)
        show(name, digital);
    if (!digital && targets.closedContact)
        show(targets.closedContact, false);
}

} // namespace trv::gui
