#pragma once

#include "calibration/adjust_rows.h"
#include "calibration/coefficient_math.h"
#include "base/language.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trv {
class ServiceSession;
}
namespace trv::calibration {
class AdjustCycle;
}

namespace trv::gui {

class AdjustSpinner;

// Page "Adjust": calibration of the module's measuring inputs. The rows and groups
// come from the calibration table; the buttons only store a command, which the
// calibration cycle carries out on the next tick of TmrAdjust.
class AdjustPage : public QWidget {
    Q_OBJECT
public:
    explicit AdjustPage(QWidget *parent = nullptr);
    ~AdjustPage() override;

    // Shows the session's calibration cycle, which runs while the session's activity is
    // calibration, and stores the buttons' commands in it.
    void attach(ServiceSession &session);

    calibration::AdjustCycle *cycle() const { return m_cycle; }

    static constexpr int Rows = calibration::RowCount;
    static constexpr int Groups = calibration::GroupCount;

    std::array<QGroupBox *, Groups> Frame8{};
    std::array<QLabel *, Rows> LblCaption{};
    std::array<QLabel *, Rows> LblAdjDis{};
    std::array<QLineEdit *, Rows> TxtAdjDis{};
    std::array<AdjustSpinner *, Rows> UDAdjDis{};
    std::array<QPushButton *, Rows> Command2{};
    std::array<QPushButton *, Groups> Command3{};
    std::array<QPushButton *, Groups> Command4{};
    QLabel *Label5;
    QLabel *ShpTxd;
    QLabel *ShpRxd;

private:
    void showReadings();
    void showLamps(bool txdGreen, bool rxdGreen);
    void warn(calibration::Refusal why);

    calibration::AdjustCycle *m_cycle = nullptr;
    Language m_lang = Language::English;
};

} // namespace trv::gui
