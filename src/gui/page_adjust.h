#pragma once

#include <QWidget>

namespace trv::gui {

// Page "Adjust": calibration of the module's measuring inputs.
class AdjustPage : public QWidget {
    Q_OBJECT
public:
    explicit AdjustPage(QWidget *parent = nullptr);
};

} // namespace trv::gui
