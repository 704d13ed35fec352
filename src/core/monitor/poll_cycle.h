#pragma once

#include "caption_display.h"
#include "label_texts.h"
#include "link/exchange_cycle.h"
#include "link/serial_link.h"
#include "measurement_display.h"
#include "monitor_texts.h"
#include "reading_schema.h"
#include "remote_commands.h"
#include "status_display.h"
#include "voltage_column.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

Q_DECLARE_LOGGING_CATEGORY(lcPoll)

namespace trv::monitor {

// The live pages' polling. The owner drives it from its timers (Sample_Timer ->
// Sample_Timer_Tick, Alarms_Timer -> Alarms_Timer_Tick, PCTime_Timer ->
// PCTime_Timer_Tick); clicks only fill the pending slots, and the next polling tick
// sends what they ask for. Views bind to the signals; its lamps are TXD_Lamp / RXD_Lamp.
// A request waits for the module at most requestBound(): one that no polling tick could
// send by then is dropped unsent, so a Start clicked during a drop-out never cranks the
// engine long after the click.
class PollCycle : public ExchangeCycle {
    Q_OBJECT
public:
    enum class Setting { RunTime, Starts, ClockFromPickers, ClockFromPc };
    Q_ENUM(Setting)
    // The pending slots: Remote_Command_Pending, Counter_Set_Pending, Clock_Set_Pending.
    enum class Slot { RemoteCommand, Counter, Clock };
    Q_ENUM(Slot)
    // Why a request went unsent: the module did not answer within the bound, or a counter
    // setting went first in the tick that served the slots (one setting a tick).
    enum class Drop { NoAnswer, Superseded };
    Q_ENUM(Drop)

    // Ten polling ticks, or about five re-synchronising ones against a silent module (each
    // waits out two 1000 ms reads): a drop-out of a tick or two still lets the request go.
    static constexpr int DefaultRequestBoundMs = 10000;

    struct CounterInputs {
        QString runHours;   // RunText_0
        QString runMinutes; // RunText_1
        QString starts;     // RunText_2
    };

    explicit PollCycle(SerialLink &link, QObject *parent = nullptr);

    // --- settings of the owner (the module address is the link's) ---
    void setLanguage(Language lang) {
        m_lang = lang;
        m_readings.setLanguage(lang);
    }
    Language language() const { return m_lang; }
    void setDecimalPoint(const QString &point) { m_decimalPoint = point; }
    // Positions of Comb_Fule_Type and Comb_Sensor_Type (0: inputs 3 and 4 are digital).
    void setInputModes(int fuelType, int sensorType);
    // The page-entry routine a re-synchronising tick runs. The default opens the
    // port when it is closed and reads the caption block (readCaptions()).
    void setPageEntry(std::function<void()> routine) { m_pageEntry = std::move(routine); }
    // Read when a setting is sent, not when it was clicked.
    void setCounterInputs(std::function<CounterInputs()> source) { m_counters = std::move(source); }
    void setClockPickers(std::function<QDateTime()> source) { m_pickers = std::move(source); }
    void setPcClock(std::function<QDateTime()> source) { m_pcClock = std::move(source); }

    // How long a clicked request may wait for a tick that sends it.
    void setRequestBound(int ms) { m_requestBoundMs = qMax(0, ms); }
    int requestBound() const { return m_requestBoundMs; }

    // --- clicks: each fills its slot, replacing what was there ---
    void Remote_Command_Click(int index);
    void RuntimeSet_Command_Click();
    void RunNumSet_Command_Click();
    void Command_Dg_Click(int index);
    void Change_LN_Command_Click(int index);
    // Withdraws the request of a slot; false when there is none or it is on the line now.
    bool cancelRequest(Slot slot);

    static constexpr Slot slotOf(Setting setting) {
        return setting == Setting::RunTime || setting == Setting::Starts ? Slot::Counter
                                                                         : Slot::Clock;
    }
    // The request a slot holds, or nullopt: the command's bit, or the setting.
    std::optional<int> pendingCommand() const;
    std::optional<Setting> pendingSetting(Slot slot) const;
    // The tick is sending this slot's request now (it can no longer be withdrawn).
    bool isSending(Slot slot) const { return m_sending == slot; }

    // --- page entry ---
    // Clears Resync_Pending and reads the caption block; on success applies the
    // captions and the voltage-column layout, on failure sets Resync_Pending.
    bool readCaptions();
    // The page-entry step for the editor's AC system position.
    void applyPageEntryLayout(int acSystemPosition);
    // Reads register 50 and reports it with moduleVersionChecked; a failed read changes
    // nothing.
    bool checkModuleVersion();

    // --- timers ---
    void Sample_Timer_Tick();
    void Alarms_Timer_Tick();
    void PCTime_Timer_Tick();

    // --- state ---
    bool Resync_Pending = true;
    int16_t Remote_Command_Pending = 0;
    uint8_t Counter_Set_Pending = 0;
    uint8_t Clock_Set_Pending = 0;
    bool Shutdown_Blink = false;

    bool isStale() const { return m_stale; }
    // How the reads of the last polling tick ended (error None when they succeeded): the
    // link's last error is that of whatever exchange came last.
    const LinkFault &measurementFault() const { return m_measurementFault; }
    const LinkFault &statusFault() const { return m_statusFault; }
    const StatusState &statusState() const { return m_status; }
    const VoltageColumn &voltageColumn() const { return m_column; }
signals:
    void measurementsShown(const trv::monitor::LabelTexts &labels);
    void statusShown(const trv::monitor::StatusView &view);
    void captionsShown(const trv::monitor::LabelTexts &captions);
    void voltageColumnChanged();
    void moduleVersionChecked(int version);
    // The displays hold the values of the last good read while true.
    void staleChanged(bool stale);
    void alarmHeadingsChanged(const trv::monitor::AlarmHeadings &headings);
    void pcClockShown(const QString &date, const QString &time);
    // at: when the frame went out (a retry resends it later).
    void remoteCommandSent(int bit, bool echoed, const QDateTime &at);
    // written of total registers went through (fewer when a retry was cancelled).
    void settingWritten(trv::monitor::PollCycle::Setting setting, int written, int total);
    // A slot was filled, withdrawn, dropped, or its sending began or ended.
    void requestsChanged();
    // A request left its slot without being sent.
    void remoteCommandDropped(int bit);
    void settingDropped(trv::monitor::PollCycle::Setting setting,
                        trv::monitor::PollCycle::Drop why);
    void settingRefused(trv::monitor::PollCycle::Setting setting, const QString &message);
    // polled: false for a re-synchronising tick.
    void tickFinished(bool polled, bool measurementsOk, bool statusOk);
    // The readings of every tick, current only where this tick's read carried them.
    void snapshotTaken(const trv::monitor::ReadingSnapshot &snapshot);

private:
    void setStale(bool stale);
    QString linkState(bool answered) const;
    void resync();
    void poll();
    ReadingSnapshot snapshot(const QString &link, const QByteArray *measurement,
                             const QByteArray *status);
    void serveSetting();
    WritePlan planFor(Setting setting);
    // Starts the bound of a slot just filled.
    void hold(Slot slot);
    // The slot's request has left it (sent, withdrawn, dropped): no bound runs.
    void unbind(Slot slot);
    // Drops the request of a slot as unsent, if it has one.
    void drop(Slot slot, Drop why);
    // Drops every request whose bound has passed and that is not on the line.
    void dropOverdue();
    void beginSending(Slot slot);
    void endSending();

    Language m_lang = Language::English;
    QString m_decimalPoint = QStringLiteral(".");
    StatusContext m_statusContext;
    std::function<void()> m_pageEntry;
    std::function<CounterInputs()> m_counters;
    std::function<QDateTime()> m_pickers;
    std::function<QDateTime()> m_pcClock;

    // Bumped by every click, so a click that arrives while the tick is sending the
    // previous request of its slot survives for the next tick.
    unsigned m_remoteClicks = 0;
    unsigned m_counterClicks = 0;
    unsigned m_clockClicks = 0;

    int m_requestBoundMs = DefaultRequestBoundMs;
    // Per slot: when its request is overdue (forever for one set without a click), and a
    // timer that drops it then even while no tick runs (page left, port lost).
    std::array<QDeadlineTimer, 3> m_deadline{};
    std::array<QTimer *, 3> m_boundTimer{};
    std::optional<Slot> m_sending;
    // Set by a lost port and kept until a port opens: every tick in between says port_lost.
    bool m_portLost = false;

    StatusState m_status;
    VoltageColumn m_column;
    bool m_stale = false;
    ReadingDecoder m_readings;
    LinkFault m_measurementFault;
    LinkFault m_statusFault;
};

} // namespace trv::monitor
