#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QTabWidget;

namespace trv::gui {

// Page " Remote supervision ": the mimic and state displays on SSTab9 and the status
// strip Hint_Frame below them.
class RemoteSupervisionPage : public QWidget {
    Q_OBJECT
public:
    explicit RemoteSupervisionPage(QWidget *parent = nullptr);

    QTabWidget *SSTab9;
    QFrame *Hint_Frame;
    QLabel *Label55_0; // model name on the status strip
};

} // namespace trv::gui
