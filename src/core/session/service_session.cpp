/*
 * Builds one session around a serial link: the link, the configuration model, the polling and
 * calibration cycles and four stopped timers whose ticks drive those cycles. Page entry decides
 * the port and the timers: Idle closes the port, every other activity opens it, and only Live
 * polls and only Calibration adjusts. Configuration reads, writes and verifications all go to the
 * link's current module address. Broadcast writes are refused while the line is known to be
 * shared, and a garbled echo marks it shared for good. One last verification is kept and marked
 * stale by the first later change of address, port, module read or loaded file.
 */
#include "service_session.h"

#include "app/texts.h"
#include "calibration/adjust_cycle.h"
#include "config/config_model.h"
#include "link/port_map.h"
#include "link/request_frame.h"
#include "link/requests.h"
#include "monitor/poll_cycle.h"

#include <QDateTime>
#include <QTimer>

namespace trv {

namespace {

// QTimer starts inactive, so each timer runs only once a page entry starts it; the parent deletes
// it with the session.
QTimer *makeTimer(const char *name, int intervalMs, QObject *parent) {
    auto *timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(intervalMs);
    return timer;
}

// The configuration item whose position decides the page-entry voltage layout.
const QString AcSystemItem = QStringLiteral("Edit_Misc_ACsys_Combo");

} // namespace

// Every member is built here with the session as parent, so none outlives it; the timers take the
// default periods of TimerIntervals.
ServiceSession::ServiceSession(Language lang, QObject *parent)
    : QObject(parent), m_lang(lang), m_link(new SerialLink(this)),
      m_config(new ConfigModel(lang, this)), m_poll(new monitor::PollCycle(*m_link, this)),
      m_adjust(new calibration::AdjustCycle(*m_link, this)),
      m_sampleTimer(makeTimer("Sample_Timer", TimerIntervals{}.sampleMs, this)),
      m_alarmsTimer(makeTimer("Alarms_Timer", TimerIntervals{}.alarmsMs, this)),
      m_pcTimeTimer(makeTimer("PCTime_Timer", TimerIntervals{}.pcTimeMs, this)),
      m_adjustTimer(makeTimer("TmrAdjust", TimerIntervals{}.adjustMs, this)) {
    setObjectName(QStringLiteral("ServiceSession"));
    // The address is set on the link directly, before any request, so no verification is touched.
    m_link->setModuleAddress(requests::DefaultModuleAddress);
    m_poll->setLanguage(lang);
    // A re-synchronising tick runs the page entry of the current activity again.
    m_poll->setPageEntry([this] { enterActivity(); });

    // The ticks go straight to the cycles; the session only decides when each timer runs.
    connect(m_sampleTimer, &QTimer::timeout, m_poll, &monitor::PollCycle::Sample_Timer_Tick);
    connect(m_alarmsTimer, &QTimer::timeout, m_poll, &monitor::PollCycle::Alarms_Timer_Tick);
    connect(m_pcTimeTimer, &QTimer::timeout, m_poll, &monitor::PollCycle::PCTime_Timer_Tick);
    connect(m_adjustTimer, &QTimer::timeout, m_adjust, &calibration::AdjustCycle::TmrAdjust_Tick);

    // A new "Current" module address is the address of every later request.
    connect(m_config, &ConfigModel::requestAddressChanged, this,
            [this](int address) { setModuleAddress(uint8_t(address)); });
    connect(m_poll, &monitor::PollCycle::moduleVersionChecked, this,
            &ServiceSession::recordVersion);
    connect(m_poll, &monitor::PollCycle::voltageColumnChanged, this,
            &ServiceSession::voltageColumnChanged);
    connect(m_poll, &monitor::PollCycle::snapshotTaken, this, &ServiceSession::snapshotTaken);
    using monitor::PollCycle;
    // Qt calls slots in the order they were connected, so views get portOpenChanged before the
    // watch below has taken the change.
    connect(m_link, &SerialLink::openChanged, this, &ServiceSession::portOpenChanged);
    connect(m_poll, &PollCycle::lampsChanged, this, &ServiceSession::lampsChanged);
    connect(m_poll, &PollCycle::measurementsShown, this, &ServiceSession::measurementsShown);
    connect(m_poll, &PollCycle::captionsShown, this, &ServiceSession::captionsShown);
    connect(m_poll, &PollCycle::statusShown, this, &ServiceSession::statusShown);
    connect(m_poll, &PollCycle::alarmHeadingsChanged, this, &ServiceSession::alarmHeadingsChanged);
    connect(m_poll, &PollCycle::staleChanged, this, &ServiceSession::staleChanged);
    connect(m_poll, &PollCycle::pcClockShown, this, &ServiceSession::pcClockShown);
    connect(m_poll, &PollCycle::requestsChanged, this, &ServiceSession::requestsChanged);
    connect(m_poll, &PollCycle::remoteCommandSent, this, &ServiceSession::remoteCommandSent);
    connect(m_poll, &PollCycle::remoteCommandDropped, this, &ServiceSession::remoteCommandDropped);
    connect(m_poll, &PollCycle::settingWritten, this, &ServiceSession::settingWritten);
    connect(m_poll, &PollCycle::settingDropped, this, &ServiceSession::settingDropped);
    connect(m_poll, &PollCycle::settingRefused, this, &ServiceSession::settingRefused);

    // Every exchange updates the watch with its error and time, and the signal goes out even when
    // the status held, since the counters moved.
    connect(m_link, &SerialLink::exchangeEnded, this, [this] {
        m_watch.exchanged(m_link->lastError(), QDateTime::currentDateTime());
        emit linkStatusChanged(); // the counters moved in any case
    });
    // A lost port counts as closed(true); the status is announced only when the watch reports a
    // change.
    connect(m_link, &SerialLink::portLost, this, [this] {
        if (m_watch.closed(true))
            emit linkStatusChanged();
    });
    connect(m_link, &SerialLink::openChanged, this, [this](bool open) {
        if (open ? m_watch.opened() : m_watch.closed(false))
            emit linkStatusChanged();
    });
}

QString ServiceSession::portText() const {
    return linkPortText(m_port, m_link->portMap(), m_lang);
}

ServiceSession::~ServiceSession() = default;

QByteArray ServiceSession::trafficText() const {
    return m_link->traffic().text();
}

// --- the live pages ---

void ServiceSession::setDecimalPoint(const QString &point) {
    m_poll->setDecimalPoint(point);
}

void ServiceSession::setCounterInputs(std::function<monitor::PollCycle::CounterInputs()> source) {
    m_poll->setCounterInputs(std::move(source));
}

void ServiceSession::setClockPickers(std::function<QDateTime()> source) {
    m_poll->setClockPickers(std::move(source));
}

void ServiceSession::setInputModes(int fuelType, int sensorType) {
    m_poll->setInputModes(fuelType, sensorType);
}

void ServiceSession::requestRemoteCommand(int index) {
    m_poll->Remote_Command_Click(index);
}

void ServiceSession::switchVoltageView(int index) {
    m_poll->Change_LN_Command_Click(index);
}

void ServiceSession::requestRunTimeSetting() {
    m_poll->RuntimeSet_Command_Click();
}

void ServiceSession::requestStartsSetting() {
    m_poll->RunNumSet_Command_Click();
}

void ServiceSession::requestClockSetting(int index) {
    m_poll->Command_Dg_Click(index);
}

bool ServiceSession::cancelRequest(monitor::PollCycle::Slot slot) {
    return m_poll->cancelRequest(slot);
}

std::optional<int> ServiceSession::pendingCommand() const {
    return m_poll->pendingCommand();
}

std::optional<monitor::PollCycle::Setting>
ServiceSession::pendingSetting(monitor::PollCycle::Slot slot) const {
    return m_poll->pendingSetting(slot);
}

bool ServiceSession::isSending(monitor::PollCycle::Slot slot) const {
    return m_poll->isSending(slot);
}

int ServiceSession::requestBound() const {
    return m_poll->requestBound();
}

// True while a tick must re-synchronise or the polling reports stale readings.
bool ServiceSession::liveAway() const {
    return m_poll->Resync_Pending || m_poll->isStale();
}

const monitor::VoltageColumn &ServiceSession::voltageColumn() const {
    return m_poll->voltageColumn();
}

int ServiceSession::acSystemPosition() const {
    return m_config->value(AcSystemItem);
}

// The old address is compared first, so setting the same address (2 to 2) leaves the proof
// standing, while 1 to 2 marks it AddressChanged.
void ServiceSession::setModuleAddress(uint8_t address) {
    if (address != m_link->moduleAddress())
        leaveVerification(VerificationStale::AddressChanged);
    m_link->setModuleAddress(address);
}

// As with the address, only a different entry marks the proof PortChanged.
void ServiceSession::setPort(const QString &entry) {
    if (entry != m_port)
        leaveVerification(VerificationStale::PortChanged);
    m_port = entry;
}

bool ServiceSession::resyncPending() const {
    return m_poll->Resync_Pending;
}

// Emitted on every good read, even when the version is unchanged.
void ServiceSession::recordVersion(int version) {
    m_version = version;
    emit moduleVersionRead(version);
}

// --- the port ---

bool ServiceSession::openPort() {
    // A COM entry or an empty one goes through Open_Port; any other entry is a device path, reused
    // when a port is already open and otherwise usable only when openDevice says Usable.
    if (comNumberOf(m_port) > 0 || m_port.isEmpty())
        return m_link->Open_Port(m_port);
    // A device path of trv572ctl.
    return m_link->isOpen() || m_link->openDevice(m_port) == PortState::Usable;
}

PortState ServiceSession::openChosenPort() {
    // The entry stays as given: messages name the port as the user wrote it.
    const int comNo = comNumberOf(m_port);
    // Unlike openPort, this always goes to the link's open calls and returns why the port did not
    // open, keeping the entry as written.
    return comNo > 0 ? m_link->choosePort(comNo) : m_link->openDevice(m_port);
}

void ServiceSession::closePort() {
    m_link->closePort();
}

PortState ServiceSession::choosePort(int comNo) {
    // The port is recorded before opening, so a changed choice marks the proof stale even when the
    // open fails.
    setPort(comEntry(comNo));
    const PortState state = m_link->choosePort(comNo);
    if (state == PortState::Usable)
        m_sampleTimer->stop();
    return state;
}

// --- what the user is doing ---

void ServiceSession::setActivity(Activity activity, Entry entry) {
    m_activity = activity;
    if (entry == Entry::Page) {
        emit pageEntered(activity);
        enterActivity();
        return;
    }
    if (activity == Activity::Live)
        m_sampleTimer->start();
}

void ServiceSession::enterActivity() {
    const Activity activity = m_activity;
    // Numbers this entry so that one made while the caption read waits can be recognised.
    const unsigned entry = ++m_entries;

    // The result of openPort is not checked.
    if (activity == Activity::Idle)
        closePort();
    else
        openPort(); // a failure shows at the first exchange

    // The voltage layout follows the editor's AC system position before any caption is read.
    m_poll->applyPageEntryLayout(acSystemPosition());

    if (activity == Activity::Live) {
        // The PC clock keeps ticking while the captions are read, and polling is held until they
        // are in.
        m_pcTimeTimer->start();
        m_sampleTimer->stop();
        // Clears the re-synchronisation flag, or sets it again when the read fails.
        m_poll->readCaptions();
        // The read waits with the window alive: a page entered meanwhile has applied
        // its own rules, which stand.
        if (entry != m_entries)
            return;
        m_alarmsTimer->start();
        m_sampleTimer->start();
        // Started again in step with the other two, the PC clock ticks in the same wake-up
        // and the same repaint as the readings rather than in one of its own.
        m_pcTimeTimer->start();
    } else {
        m_sampleTimer->stop();
        m_alarmsTimer->stop();
        m_pcTimeTimer->stop();
    }

    // This step is skipped when a later entry superseded a live one, whose own rules have already
    // set the timer.
    if (activity == Activity::Calibration)
        m_adjustTimer->start();
    else
        m_adjustTimer->stop();
}

void ServiceSession::end() {
    // Timers stop first so no tick starts an exchange after the abort; the abort then ends a
    // waiting exchange before the port closes.
    for (QTimer *timer : {m_sampleTimer, m_alarmsTimer, m_pcTimeTimer, m_adjustTimer})
        timer->stop();
    m_link->abort(); // a waiting exchange ends now
    m_link->closePort();
}

void ServiceSession::setSampleInterval(int ms) {
    m_sampleTimer->setInterval(ms);
}

ServiceSession::TimerIntervals ServiceSession::timerIntervals() const {
    return {m_sampleTimer->interval(), m_alarmsTimer->interval(), m_pcTimeTimer->interval(),
            m_adjustTimer->interval()};
}

void ServiceSession::setTimerIntervals(const TimerIntervals &intervals) {
    m_sampleTimer->setInterval(intervals.sampleMs);
    m_alarmsTimer->setInterval(intervals.alarmsMs);
    m_pcTimeTimer->setInterval(intervals.pcTimeMs);
    m_adjustTimer->setInterval(intervals.adjustMs);
}

// --- the configuration ---

bool ServiceSession::readConfiguration(ConfigReadResult *result) {
    // The version is recorded even from a read that failed later on.
    const ConfigReadResult read = readConfigImage(*m_link, moduleAddress());
    if (read.version)
        recordVersion(*read.version);
    // Only a complete image is decoded: a block that did not arrive must not put zeros
    // over the configuration in the model.
    const bool ok =
        read.outcome == ConfigReadResult::Outcome::Ok && m_config->EditConfig_Value(read.image);
    // Leftover bytes of a failed or finished read are dropped so they cannot pass for the next
    // reply.
    m_link->clearInput();
    if (ok)
        leaveVerification(VerificationStale::ModuleRead);
    // The caller gets the read result whether or not it was decoded.
    if (result)
        *result = read;
    return ok;
}

QcfLoad ServiceSession::loadConfigurationFile(const QByteArray &content) {
    const QcfLoad load = LoadConfigVal1(*m_config, content);
    // Only a loaded file leaves the proof behind; a refused or failed load keeps it.
    if (load.result == QcfLoadResult::Loaded)
        leaveVerification(VerificationStale::FileLoaded);
    return load;
}

Failure ServiceSession::broadcastRefusal() const {
    // A list of several modules wins over the echo flag: addresses 1 and 2 give SharedLine with
    // "1, 2"; one or no module after a garbled echo gives SharedLineEcho.
    if (m_lineModules.size() > 1) {
        QStringList addresses;
        for (int a : m_lineModules)
            addresses << QString::number(a);
        return {FailureCode::SharedLine, {addresses.join(QStringLiteral(", "))}};
    }
    if (m_echoGarbled)
        return {FailureCode::SharedLineEcho};
    return {};
}

// The caller's hooks are copied into the lambda, so they need not outlive the call; the version is
// recorded before the caller's own versionChecked runs.
ConfigWriteHooks ServiceSession::withVersionRecorded(const ConfigWriteHooks &hooks) {
    ConfigWriteHooks withVersion = hooks;
    withVersion.versionChecked = [this, hooks](std::optional<int16_t> version) {
        if (version)
            recordVersion(*version);
        if (hooks.versionChecked)
            hooks.versionChecked(version);
    };
    return withVersion;
}

ConfigWriteResult ServiceSession::writeConfiguration(const ConfigWriteHooks &hooks) {
    // Refused before any frame is sent and before the version check.
    if (const Failure refusal = broadcastRefusal(); !refusal.isNone()) {
        ConfigWriteResult result;
        result.outcome = ConfigWriteResult::Outcome::Refused;
        result.error = refusal;
        return result;
    }
    const ConfigWriteResult result =
        writeConfig(*m_link, *m_config, moduleAddress(), withVersionRecorded(hooks));
    // The flag is only ever set here and in the changed-only write, so one collision refuses every
    // later broadcast write of the session.
    m_echoGarbled = m_echoGarbled || result.outcome == ConfigWriteResult::Outcome::Collision;
    return result;
}

// Neither the model nor the last verification is touched.
ConfigReadResult ServiceSession::readModuleConfiguration() {
    const ConfigReadResult read = readConfigImage(*m_link, moduleAddress());
    if (read.version)
        recordVersion(*read.version);
    m_link->clearInput();
    return read;
}

ChangedWriteResult
ServiceSession::writeChangedConfiguration(const QList<ConfigModel::EncodedItem> &items,
                                          const ConfigWriteHooks &hooks) {
    if (const Failure refusal = broadcastRefusal(); !refusal.isNone()) {
        ChangedWriteResult result;
        result.outcome = ChangedWriteResult::Outcome::Refused;
        result.error = refusal;
        // A refused result still carries the image meant for the module.
        result.sentImage = ConfigModel::imageOf(items);
        return result;
    }
    const ChangedWriteResult result =
        writeChangedOnly(*m_link, items, moduleAddress(), m_lang, withVersionRecorded(hooks));
    m_echoGarbled = m_echoGarbled || result.outcome == ChangedWriteResult::Outcome::Collision;
    return result;
}

VerifyResult ServiceSession::verifyConfiguration(const QByteArray &sent,
                                                 const QByteArray &configuration,
                                                 const QString &note) {
    // The comparison is made against sent; configuration only records what the proof stands for.
    const VerifyResult result = verifyConfig(*m_link, moduleAddress(), sent, m_lang);
    if (result.version)
        recordVersion(*result.version);
    m_link->clearInput();
    // Replaces any earlier verification whatever the result, with the port and the time of this
    // read and no stale reason.
    m_verification = LastVerification{result,
                                      configuration.isEmpty() ? sent : configuration,
                                      note,
                                      m_port,
                                      result.address,
                                      QDateTime::currentDateTime(),
                                      VerificationStale::No};
    emit verificationChanged();
    return result;
}

// Emits only when a verification was there to drop.
void ServiceSession::forgetVerification() {
    if (!m_verification)
        return;
    m_verification.reset();
    emit verificationChanged();
}

void ServiceSession::leaveVerification(VerificationStale why) {
    // The first reason stays: it is what the technician did first after the proof.
    if (!m_verification || m_verification->stale != VerificationStale::No)
        return;
    m_verification->stale = why;
    emit verificationChanged();
}

// A stale reason is reported before the configuration is compared, and port and address changes
// share one text.
QString ServiceSession::verificationText(const QByteArray &shown) const {
    if (!m_verification)
        return app::tx("verify.notRun", m_lang);
    const LastVerification &v = *m_verification;
    const QString when = v.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    switch (v.stale) {
    case VerificationStale::ModuleRead:
        return app::tx("verify.staleRead", m_lang).arg(when);
    case VerificationStale::PortChanged:
    case VerificationStale::AddressChanged:
        return app::tx("verify.stalePort", m_lang).arg(when);
    case VerificationStale::FileLoaded:
        return app::tx("verify.staleFile", m_lang).arg(when);
    case VerificationStale::No:
        break;
    }
    // A proof holds only for the configuration it proved.
    if (!shown.isEmpty() && shown != v.configuration)
        return app::tx("verify.stale", m_lang);
    // The note leads the summary directly, so any separator must already be part of the note, and
    // the time follows in brackets.
    return QStringLiteral("%1%2 (%3)").arg(v.note, verifySummary(v.result, m_lang), when);
}

bool ServiceSession::sendRemoteCommand(int bit) {
    return monitor::sendRemoteCommand(*m_link, moduleAddress(), bit);
}

int ServiceSession::writeRegisters(const QList<monitor::RegisterWrite> &writes, bool *collided,
                                   const std::function<bool()> &stopRequested) {
    // The link writes the chain itself; no refusal check is made here.
    return monitor::writeChain(*m_link, writes, collided, stopRequested);
}

std::optional<uint16_t> ServiceSession::readVersionAt(uint8_t address, int waitMs) {
    const auto &r = requests::Version;
    // The wait is changed for this one read and then set back to SerialLink::ReadTimeoutMs, not to
    // whatever was set before.
    m_link->setReadTimeout(waitMs);
    const bool read = m_link->Read(address, r.func, int16_t(r.start), r.count, r.replySize);
    m_link->setReadTimeout(SerialLink::ReadTimeoutMs);
    // On a shared line a late reply of another module must not pass for this one's.
    if (!read || uint8_t(m_link->Reply_Buf.at(0)) != address)
        return std::nullopt;
    return replyRegister(m_link->Reply_Buf, r.start, requests::VersionRegister);
}

bool ServiceSession::digitalInputUse(int input) const {
    // Inputs other than 3 and 4 always count as digital.
    return input == 3 ? m_input3Digital : input == 4 ? m_input4Digital : true;
}

void ServiceSession::setDigitalInputUse(int input, bool digital) {
    // Other inputs are ignored, and setting the use a pin already has emits nothing.
    bool *use = input == 3 ? &m_input3Digital : input == 4 ? &m_input4Digital : nullptr;
    if (!use || *use == digital)
        return;
    *use = digital;
    emit digitalInputUseChanged(input, digital);
}

// --- after a failed exchange ---

void ServiceSession::clearInput() {
    m_link->clearInput();
}

LinkFault ServiceSession::faultNow() const {
    // A closed port reports NotOpen rather than the fault of its last exchange.
    return m_link->isOpen() ? m_link->lastFault() : LinkFault{LinkError::NotOpen};
}

} // namespace trv
