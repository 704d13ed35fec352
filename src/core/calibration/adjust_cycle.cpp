#include "adjust_cycle.h"

#include "link/request_frame.h"
#include "link/requests.h"
#include "link/serial_link.h"
#include "monitor/number_format.h"

#include <QScopeGuard>

Q_LOGGING_CATEGORY(lcAdjust, "trv572.adjust", QtWarningMsg)

namespace trv::calibration {

AdjustCycle::AdjustCycle(SerialLink &link, QObject *parent) : ExchangeCycle(link, parent) {
    for (int r = 0; r < RowCount; ++r)
        m_readings[size_t(r)] = QString::fromLatin1(adjustRows()[size_t(r)].initialReading);
}

QString AdjustCycle::readingText(int row) const {
    return row >= 0 && row < RowCount ? m_readings[size_t(row)] : QString();
}

void AdjustCycle::Command2_Click(int row) {
    if (row >= 0 && row < RowCount)
        Adjust_Cmd = setCode(row);
}

void AdjustCycle::Command3_Click(int group) {
    if (group >= 0 && group < GroupCount)
        Adjust_Cmd = setAllCode(group);
}

void AdjustCycle::Command4_Click(int group) {
    if (group >= 0 && group < GroupCount)
        Adjust_Cmd = defaultCode(group);
}

void AdjustCycle::TmrAdjust_Tick() {
    // The next 500 ms tick can fall due inside this one: it skips its turn.
    if (!beginTick())
        return;
    const auto done = qScopeGuard([this] { endTick(); });

    const bool measured = readMeasurements();
    if (measured)
        setLamps(true, true);
    const bool coefficients = readCoefficients();
    if (coefficients)
        setLamps(true, true);

    const bool readsOk = measured && coefficients;
    if (!readsOk) {
        // The command waits for a tick that knows both the readings and the coefficients.
        setLamps(true, false);
    } else if (Adjust_Cmd != 0) {
        // Taken before it runs, so a click during its writes waits for the next tick.
        const uint8_t command = Adjust_Cmd;
        Adjust_Cmd = 0;
        carryOut(command);
    }
    emit tickFinished(readsOk);
}

bool AdjustCycle::readMeasurements() {
    const auto &m = requests::MeasurementBlock;
    if (!m_link.read(m)) {
        qCDebug(lcAdjust) << "measurement read failed:" << linkErrorText(m_link.lastError());
        return false;
    }
    for (int r = 0; r < RowCount; ++r) {
        const AdjustRow &row = adjustRows()[size_t(r)];
        if (row.readingRegister < 0)
            continue;
        const uint16_t value = replyRegister(m_link.Reply_Buf, m.start, row.readingRegister);
        m_readings[size_t(r)] = row.kind == RowKind::GainTenths
                                    ? monitor::formatTenths(value, m_decimalPoint)
                                    : monitor::formatInteger(value);
    }
    emit readingsShown();
    return true;
}

bool AdjustCycle::readCoefficients() {
    const auto &c = requests::CalibrationCoefficients;
    if (!m_link.read(c)) {
        qCDebug(lcAdjust) << "coefficient read failed:" << linkErrorText(m_link.lastError());
        return false;
    }
    for (int i = 0; i < CoefficientCount; ++i)
        Adjust_Coef[size_t(i)] =
            int16_t(replyRegister(m_link.Reply_Buf, c.start, coefficientReadRegister(i)));
    emit coefficientsRead();
    return true;
}

void AdjustCycle::carryOut(uint8_t command) {
    if (command >= setCode(0) && command <= setCode(RowCount - 1)) {
        setRow(command - setCode(0));
        return;
    }
    if (command >= setAllCode(0) && command < setAllCode(GroupCount)) {
        // Each row on its own: a refused row does not stop the others.
        for (int row : adjustGroups()[size_t(command - setAllCode(0))].setAllOrder)
            setRow(row);
        return;
    }
    if (command >= defaultCode(0) && command < defaultCode(GroupCount)) {
        for (const RegisterValue &w : adjustGroups()[size_t(command - defaultCode(0))].defaults)
            write(w.reg, w.value);
        return;
    }
    qCWarning(lcAdjust) << "unknown calibration command" << command;
}

void AdjustCycle::setRow(int r) {
    const AdjustRow &row = adjustRows()[size_t(r)];
    const QString target = m_targets ? m_targets(r) : QString::fromLatin1(row.initialTarget);
    const Computation result =
        computeCoefficient(row.kind, numberIn(m_readings[size_t(r)]), numberIn(target),
                           Adjust_Coef[size_t(row.coefficient)]);
    if (!result.ok()) {
        qCDebug(lcAdjust) << "row" << r << "refused: reading" << m_readings[size_t(r)] << "target"
                          << target << "coefficient" << Adjust_Coef[size_t(row.coefficient)];
        emit refused(r, result.refusal);
        return;
    }
    write(coefficientWriteRegister(row.coefficient), result.value);
}

void AdjustCycle::write(int reg, int value) {
    // Sent with Read: the echo's CRC is checked, but the outcome changes nothing;
    // the next tick's coefficient read shows what the module really holds.
    const bool echoed = m_link.Read(requests::WriteAddress, requests::FuncWriteRegister,
                                    int16_t(reg), value, EchoSize);
    qCDebug(lcAdjust) << "write" << value << "to" << reg << (echoed ? "echoed" : "not echoed");
    emit coefficientWritten(reg, value, echoed);
}

} // namespace trv::calibration
