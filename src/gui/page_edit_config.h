#pragma once

#include <QWidget>

class QTabWidget;

namespace trv {
class ServiceSession;
}

namespace trv::gui {

class AnalogueInputsPage;

// Page " Edit Config ": the configuration editors on the inner tab set SSTab2 and its
// nested tab sets. The editors fill the pages "<tab set>_Page<i>".
class EditConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit EditConfigPage(QWidget *parent = nullptr);

    // The uses of inputs 3 and 4 go to session from "Analogue inputs"; the rows of
    // "Digital inputs" follow them.
    void attach(ServiceSession &session);
    // Drops the blanks around the inner tab captions once they are set: the tabs' padding
    // gives each its room, and the row has none to spare.
    void trimTabCaptions();

    // Inner pages of SSTab2 on which the module's counters and clock are live.
    static constexpr int EngineRunPage = 5;
    static constexpr int DatePage = 9;

    QTabWidget *SSTab2;
    QTabWidget *SSTab3;   // on "Inputs/Outputs"
    QTabWidget *SSTab6_0; // on " Timers "
    QTabWidget *SSTab4;   // on "Threshold"
    QTabWidget *SSTab6_1; // on "60HZ"
    AnalogueInputsPage *analogueInputs; // "Analogue inputs" on SSTab3
};

} // namespace trv::gui
