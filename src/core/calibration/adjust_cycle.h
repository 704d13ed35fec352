#pragma once

#include "adjust_rows.h"
#include "coefficient_math.h"
#include "link/exchange_cycle.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcAdjust)

namespace trv {
class SerialLink;
}

namespace trv::calibration {

// The calibration cycle of the "Adjust" page, at the link's module address. The owner
// calls TmrAdjust_Tick from the page's 500 ms timer; each tick reads the measurement
// block and the coefficients and then carries out the button pressed last. The buttons
// only store a command. Its lamps are ShpTxd / ShpRxd.
class AdjustCycle : public ExchangeCycle {
    Q_OBJECT
public:
    explicit AdjustCycle(SerialLink &link, QObject *parent = nullptr);

    void setDecimalPoint(const QString &point) { m_decimalPoint = point; }
    // TxtAdjDis of a row: read when the command runs, not when it was clicked.
    void setTargetSource(std::function<QString(int row)> source) { m_targets = std::move(source); }

    // --- clicks: each replaces the pending command ---
    void Command2_Click(int row);   // "Set"
    void Command3_Click(int group); // "Set All"
    void Command4_Click(int group); // "Default"

    void TmrAdjust_Tick();

    // LblAdjDis of a row: the module's reading as shown, or the row's initial text.
    QString readingText(int row) const;

    uint8_t Adjust_Cmd = 0;
    std::array<int16_t, CoefficientCount> Adjust_Coef{};

signals:
    // The readings of the shown rows were refreshed.
    void readingsShown();
    void coefficientsRead();
    // A row's computation refused to write; one warning per refused row.
    void refused(int row, trv::calibration::Refusal why);
    // A calibration write went out; echoed is whether the module confirmed it.
    void coefficientWritten(int reg, int value, bool echoed);
    void tickFinished(bool readsOk);

private:
    bool readMeasurements();
    bool readCoefficients();
    void carryOut(uint8_t command);
    void setRow(int row);
    void write(int reg, int value);

    QString m_decimalPoint = QStringLiteral(".");
    std::function<QString(int)> m_targets;
    std::array<QString, RowCount> m_readings;
};

} // namespace trv::calibration
