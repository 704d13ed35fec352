#include "poll_cycle.h"

#include "config/module_version.h"
#include "link/request_frame.h"
#include "link/requests.h"
#include "link/serial_link.h"

#include <QScopeGuard>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPoll, "trv572.poll", QtWarningMsg)

namespace trv::monitor {

namespace {

constexpr size_t slotIndex(PollCycle::Slot slot) {
    return size_t(slot);
}

} // namespace

PollCycle::PollCycle(SerialLink &link, QObject *parent)
    : ExchangeCycle(link, parent), m_pcClock([] { return QDateTime::currentDateTime(); }) {
    for (Slot slot : {Slot::RemoteCommand, Slot::Counter, Slot::Clock}) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        // The tick checks the deadline before it sends; this only drops what no tick will.
        connect(timer, &QTimer::timeout, this, [this, slot] {
            if (m_sending != slot)
                drop(slot, Drop::NoAnswer);
        });
        m_boundTimer[slotIndex(slot)] = timer;
        unbind(slot); // a slot filled without a click has no bound
    }
    connect(&m_link, &SerialLink::portLost, this, [this] { m_portLost = true; });
    connect(&m_link, &SerialLink::openChanged, this, [this](bool open) {
        if (open)
            m_portLost = false;
    });
}

void PollCycle::setInputModes(int fuelType, int sensorType) {
    m_statusContext.Comb_Fule_Type = fuelType;
    m_statusContext.Comb_Sensor_Type = sensorType;
}

// --- clicks ---

void PollCycle::Remote_Command_Click(int index) {
    if (index < 0 || index >= requests::RemoteCommandCount)
        return;
    Remote_Command_Pending = int16_t(index + 1);
    ++m_remoteClicks;
    hold(Slot::RemoteCommand);
}

void PollCycle::RuntimeSet_Command_Click() {
    Counter_Set_Pending = 1;
    ++m_counterClicks;
    hold(Slot::Counter);
}

void PollCycle::RunNumSet_Command_Click() {
    Counter_Set_Pending = 2;
    ++m_counterClicks;
    hold(Slot::Counter);
}

void PollCycle::Command_Dg_Click(int index) {
    if (index < 0 || index > 1)
        return;
    Clock_Set_Pending = uint8_t(index + 1);
    ++m_clockClicks;
    hold(Slot::Clock);
}

// --- held requests ---

std::optional<int> PollCycle::pendingCommand() const {
    if (Remote_Command_Pending > 0)
        return Remote_Command_Pending - 1;
    return std::nullopt;
}

std::optional<PollCycle::Setting> PollCycle::pendingSetting(Slot slot) const {
    switch (slot) {
    case Slot::Counter:
        if (Counter_Set_Pending == 1)
            return Setting::RunTime;
        if (Counter_Set_Pending == 2)
            return Setting::Starts;
        break;
    case Slot::Clock:
        if (Clock_Set_Pending == 1)
            return Setting::ClockFromPickers;
        if (Clock_Set_Pending == 2)
            return Setting::ClockFromPc;
        break;
    case Slot::RemoteCommand:
        break;
    }
    return std::nullopt;
}

void PollCycle::hold(Slot slot) {
    m_deadline[slotIndex(slot)] = QDeadlineTimer(m_requestBoundMs);
    // A click that comes while its slot is on the line waits for the next tick; its
    // deadline is checked there.
    if (m_sending != slot)
        m_boundTimer[slotIndex(slot)]->start(m_requestBoundMs);
    emit requestsChanged();
}

void PollCycle::unbind(Slot slot) {
    m_boundTimer[slotIndex(slot)]->stop();
    m_deadline[slotIndex(slot)] = QDeadlineTimer(QDeadlineTimer::Forever);
}

void PollCycle::drop(Slot slot, Drop why) {
    const std::optional<int> command = pendingCommand();
    const std::optional<Setting> setting = pendingSetting(slot);
    unbind(slot);
    switch (slot) {
    case Slot::RemoteCommand:
        if (!command)
            return;
        Remote_Command_Pending = 0;
        qCInfo(lcPoll) << "command" << *command << "dropped unsent";
        emit remoteCommandDropped(*command);
        break;
    case Slot::Counter:
    case Slot::Clock:
        if (!setting)
            return;
        (slot == Slot::Counter ? Counter_Set_Pending : Clock_Set_Pending) = 0;
        qCInfo(lcPoll) << "setting" << *setting << "dropped unsent:" << why;
        emit settingDropped(*setting, why);
        break;
    }
    emit requestsChanged();
}

void PollCycle::dropOverdue() {
    for (Slot slot : {Slot::RemoteCommand, Slot::Counter, Slot::Clock}) {
        if (m_sending != slot && m_deadline[slotIndex(slot)].hasExpired())
            drop(slot, Drop::NoAnswer);
    }
}

bool PollCycle::cancelRequest(Slot slot) {
    if (m_sending == slot)
        return false;
    const bool held = slot == Slot::RemoteCommand ? pendingCommand().has_value()
                                                  : pendingSetting(slot).has_value();
    if (!held)
        return false;
    unbind(slot);
    switch (slot) {
    case Slot::RemoteCommand:
        Remote_Command_Pending = 0;
        ++m_remoteClicks;
        break;
    case Slot::Counter:
        Counter_Set_Pending = 0;
        ++m_counterClicks;
        break;
    case Slot::Clock:
        Clock_Set_Pending = 0;
        ++m_clockClicks;
        break;
    }
    emit requestsChanged();
    return true;
}

void PollCycle::beginSending(Slot slot) {
    m_boundTimer[slotIndex(slot)]->stop();
    m_sending = slot;
    emit requestsChanged();
}

void PollCycle::endSending() {
    const Slot slot = *m_sending;
    m_sending.reset();
    // A click during the send is the slot's request now, with its own deadline.
    const QDeadlineTimer &deadline = m_deadline[slotIndex(slot)];
    if (!deadline.isForever())
        m_boundTimer[slotIndex(slot)]->start(int(qMax<qint64>(0, deadline.remainingTime())));
    emit requestsChanged();
}

void PollCycle::Change_LN_Command_Click(int index) {
    m_column.Change_LN_Command_Click(index);
    emit voltageColumnChanged();
}

// --- page entry ---

bool PollCycle::readCaptions() {
    Resync_Pending = false;
    if (!m_link.read(requests::CaptionBlock)) {
        qCDebug(lcPoll) << "caption read failed:" << linkErrorText(m_link.lastError());
        Resync_Pending = true;
        return false;
    }
    const LabelTexts captions = Set_Display_Caption(m_link.Reply_Buf, m_lang, m_column);
    emit captionsShown(captions);
    emit voltageColumnChanged();
    return true;
}

void PollCycle::applyPageEntryLayout(int acSystemPosition) {
    m_column.applyPageEntry(acSystemPosition);
    emit voltageColumnChanged();
}

bool PollCycle::checkModuleVersion() {
    const auto &r = requests::Version;
    if (!m_link.read(r))
        return false;
    const int version =
        moduleVersionOf(replyRegister(m_link.Reply_Buf, r.start, requests::VersionRegister));
    if (!hasAnalogueInputs(version))
        setInputModes(0, 0);
    emit moduleVersionChecked(version);
    return true;
}

// --- ticks ---

void PollCycle::setStale(bool stale) {
    if (stale == m_stale)
        return;
    m_stale = stale;
    emit staleChanged(stale);
}

void PollCycle::Sample_Timer_Tick() {
    if (!beginTick())
        return;
    const auto done = qScopeGuard([this] { endTick(); });
    if (Resync_Pending)
        resync();
    else
        poll();
}

QString PollCycle::linkState(bool answered) const {
    if (answered)
        return QStringLiteral("answering");
    // A lost port stays lost, not merely closed, until a port opens again.
    if (m_portLost || m_link.lastError() == LinkError::PortLost)
        return QStringLiteral("port_lost");
    return m_link.isOpen() ? QStringLiteral("no_answer") : QStringLiteral("not_open");
}

ReadingSnapshot PollCycle::snapshot(const QString &link, const QByteArray *measurement,
                                    const QByteArray *status) {
    ReadingSnapshot out =
        m_readings.decode(QDateTime::currentDateTime(), link, measurement, status);
    // The reads of this tick went to the link's address.
    out.address = m_link.moduleAddress();
    return out;
}

void PollCycle::resync() {
    // Pending requests wait for the first polling tick.
    setStale(true);
    // The port may have been reopened on another module: what was known no longer holds.
    m_readings.reset();
    if (m_pageEntry) {
        m_pageEntry();
    } else {
        if (!m_link.isOpen())
            m_link.Open_Port();
        readCaptions();
    }
    const bool answered = checkModuleVersion() && !Resync_Pending;
    emit snapshotTaken(snapshot(linkState(answered), nullptr, nullptr));
    emit tickFinished(false, false, false);
}

void PollCycle::poll() {
    // What waited past its bound is not sent late.
    dropOverdue();
    if (Remote_Command_Pending > 0) {
        const unsigned clicks = m_remoteClicks;
        const int bit = Remote_Command_Pending - 1;
        beginSending(Slot::RemoteCommand);
        const QDateTime at = QDateTime::currentDateTime();
        const bool echoed = sendRemoteCommand(m_link, m_link.moduleAddress(), bit);
        // Cleared whatever the outcome; a cancelled command is not repeated.
        if (clicks == m_remoteClicks) {
            Remote_Command_Pending = 0;
            unbind(Slot::RemoteCommand);
        }
        endSending();
        emit remoteCommandSent(bit, echoed, at);
    }

    const bool measurementsOk = m_link.read(requests::MeasurementBlock);
    QByteArray measurementReply;
    m_measurementFault = m_link.lastFault();
    if (measurementsOk) {
        measurementReply = m_link.Reply_Buf;
    } else {
        qCDebug(lcPoll) << "measurement read failed:" << linkFaultText(m_measurementFault);
        Resync_Pending = true;
    }

    const bool statusOk = m_link.read(requests::StatusBits);
    QByteArray statusReply;
    m_statusFault = m_link.lastFault();
    if (statusOk) {
        statusReply = m_link.Reply_Buf;
    } else {
        qCDebug(lcPoll) << "status read failed:" << linkFaultText(m_statusFault);
        Resync_Pending = true;
    }

    // Decoded once: the labels, the state display and every output of the tick show the
    // same readings.
    ReadingSnapshot readings = snapshot(linkState(measurementsOk || statusOk),
                                        measurementsOk ? &measurementReply : nullptr,
                                        statusOk ? &statusReply : nullptr);
    if (measurementsOk) {
        const MeasurementContext context{m_lang, m_column.switchCaption(), m_decimalPoint};
        emit measurementsShown(Set_Display_Value(readings, context));
    }
    if (statusOk) {
        StatusContext context = m_statusContext;
        context.lang = m_lang;
        if (const auto view = Display_Status(readings, context, m_status))
            emit statusShown(*view);
    }

    // Settings go out even when the reads failed.
    serveSetting();

    setStale(!(measurementsOk && statusOk));
    setLamps(txdLamp(), true);
    // The tick ends here; a setting's write may have lost the port.
    readings.time = QDateTime::currentDateTime();
    readings.link = linkState(measurementsOk || statusOk);
    emit snapshotTaken(readings);
    emit tickFinished(true, measurementsOk, statusOk);
}

WritePlan PollCycle::planFor(Setting setting) {
    switch (setting) {
    case Setting::RunTime:
    case Setting::Starts: {
        if (!m_counters)
            return {{}, QStringLiteral("no counter values to send")};
        const CounterInputs in = m_counters();
        return setting == Setting::RunTime ? runTimePlan(in.runHours, in.runMinutes, m_lang)
                                           : startsPlan(in.starts, m_lang);
    }
    case Setting::ClockFromPickers:
        if (!m_pickers)
            return {{}, QStringLiteral("no date and time to send")};
        return clockPlan(m_pickers(), m_lang);
    case Setting::ClockFromPc:
        // One reading of the PC clock for all six registers: fields read one by one
        // could straddle a minute or midnight and set the module a minute or a day off.
        return clockPlan(m_pcClock(), m_lang);
    }
    return {};
}

void PollCycle::serveSetting() {
    // The reads may have taken two time-outs.
    dropOverdue();
    const unsigned counterClicks = m_counterClicks;
    const unsigned clockClicks = m_clockClicks;

    // At most one setting a tick; a counter request goes first and drops a clock
    // request pending beside it.
    std::optional<Setting> setting;
    if (Counter_Set_Pending == 1)
        setting = Setting::RunTime;
    else if (Counter_Set_Pending == 2)
        setting = Setting::Starts;
    else if (Clock_Set_Pending == 1)
        setting = Setting::ClockFromPickers;
    else if (Clock_Set_Pending == 2)
        setting = Setting::ClockFromPc;

    if (!setting)
        return;
    const Slot slot = slotOf(*setting);
    beginSending(slot);
    const WritePlan plan = planFor(*setting);
    int written = 0;
    if (!plan.ok())
        qCDebug(lcPoll) << "setting refused:" << plan.error;
    else
        written = writeChain(m_link, plan.writes);

    if (counterClicks == m_counterClicks && slot == Slot::Counter) {
        Counter_Set_Pending = 0;
        unbind(Slot::Counter);
    }
    if (clockClicks == m_clockClicks) {
        if (slot == Slot::Clock) {
            Clock_Set_Pending = 0;
            unbind(Slot::Clock);
        } else {
            // One setting a tick: a clock request beside the counter one is not kept.
            drop(Slot::Clock, Drop::Superseded);
        }
    }
    endSending();
    if (!plan.ok())
        emit settingRefused(*setting, plan.error);
    else
        emit settingWritten(*setting, written, int(plan.writes.size()));
}

void PollCycle::Alarms_Timer_Tick() {
    emit alarmHeadingsChanged(alarmsTick(m_status.lists, Shutdown_Blink));
}

void PollCycle::PCTime_Timer_Tick() {
    setLamps(false, false);
    const auto [date, time] = pcClockTexts(m_pcClock());
    emit pcClockShown(date, time);
}

} // namespace trv::monitor
