#pragma once

#include "config/config_changes.h"
#include "config/config_transfer.h"
#include "config/config_verify.h"
#include "config/qcf_file.h"
#include "base/language.h"
#include "link/link_watch.h"
#include "link/serial_link.h"
#include "monitor/poll_cycle.h"
#include "monitor/reading_schema.h"
#include "monitor/remote_commands.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace trv {

class ConfigModel;

namespace calibration {
class AdjustCycle;
}

// Why the last verification no longer speaks for what is shown.
enum class VerificationStale {
    No,
    ModuleRead,  // a module was read into the configuration since
    PortChanged, // another port was chosen since
    AddressChanged,
    FileLoaded,
};

// The last verification and what it was for. A view states it with verificationText().
struct LastVerification {
    VerifyResult result;
    QByteArray configuration; // the configuration it proved (what the pages held)
    QString note;             // what was written, leading the statement; may be empty
    QString port;
    uint8_t address = 0;
    QDateTime time;
    VerificationStale stale = VerificationStale::No;
};

// What the user is doing. Each activity has its page-entry rules:
//   Idle         port closed, every timer stopped (configuration pages)
//   Live         port open, the caption block read, Sample_Timer, Alarms_Timer and
//                PCTime_Timer running (the live pages)
//   Setup        port open, every timer stopped
//   Calibration  port open, TmrAdjust running
enum class Activity { Idle, Live, Setup, Calibration };

// One working session with one module: owns the link, the configuration model, the
// polling and calibration cycles and their timers, and keeps the one copy of the module
// address (carried by the link), the module version and, inside the cycles, the
// re-synchronisation flag and the pending requests. Views (the main window, trv572ctl)
// say what the user is doing with setActivity() and show what the signals report; they
// never copy this state.
class ServiceSession : public QObject {
    Q_OBJECT
public:
    // How setActivity() takes a change.
    enum class Entry {
        Page,      // a page was entered: every rule of the activity applies
        WithinPage // an inner page of an entered page: only a live one starts Sample_Timer,
                   // whose first tick re-synchronises when the link needs it
    };

    explicit ServiceSession(Language lang, QObject *parent = nullptr);
    ~ServiceSession() override;

    Language language() const { return m_lang; }
    // The link and the polling, for the core's own procedures and the tests; views use the
    // operations and signals below.
    SerialLink &link() { return *m_link; }
    ConfigModel &config() { return *m_config; }
    monitor::PollCycle &poll() { return *m_poll; }
    calibration::AdjustCycle &adjust() { return *m_adjust; }

    // --- what the user is doing ---
    Activity activity() const { return m_activity; }
    void setActivity(Activity activity, Entry entry = Entry::Page);
    // The program ends: every timer stops, a waiting exchange ends, the port closes.
    void end();
    // The period of Sample_Timer, one second unless a view asks for another (trv572ctl
    // monitor --interval).
    void setSampleInterval(int ms);
    // The periods of the four timers: the defaults are the program's, which one test holds;
    // the other tests shorten them so a page runs many ticks in little time.
    struct TimerIntervals {
        int sampleMs = 1000; // Sample_Timer: the polling tick
        int alarmsMs = 500;  // Alarms_Timer: alarm lists and blinking
        int pcTimeMs = 1000; // PCTime_Timer: the PC clock and the lamps
        int adjustMs = 500;  // TmrAdjust: the calibration cycle
    };
    TimerIntervals timerIntervals() const;
    void setTimerIntervals(const TimerIntervals &intervals);

    // --- the port ---
    // The port the activities open: a list entry ("COM3") or, from trv572ctl, a device path.
    void setPort(const QString &entry);
    QString port() const { return m_port; }
    // Opens the chosen port unless one is open; false when it cannot be opened.
    bool openPort();
    // Opens the chosen port now, closing one that is open, and says why it did not open
    // (link().openError() tells more of a network link): the port choice of trv572ctl.
    PortState openChosenPort();
    void closePort();
    // The port choice of "Setup ": reopens on comNo; when it opened, polling stops.
    PortState choosePort(int comNo);
    // Whether the module can be reached: open or not, answering or since when silent, lost.
    // The window's status strip states it; a tick's snapshot carries its own account.
    const LinkStatus &linkStatus() const { return m_watch.status(); }
    // "COM1 (/dev/ttyUSB0)": the chosen port and its device.
    QString portText() const;
    bool isPortOpen() const { return m_link->isOpen(); }
    // The COMn of the open port; 0 when a device path or nothing is open.
    int openComNumber() const { return m_link->ComPortNo; }
    // Ends a waiting exchange at once (a stop signal); later exchanges fail fast.
    void abortExchange() { m_link->abort(); }

    // --- the module ---
    // The address of every request; follows the "Current" address of the configuration.
    uint8_t moduleAddress() const { return m_link->moduleAddress(); }
    void setModuleAddress(uint8_t address);
    // The editor's AC system position, which decides a live page entry's voltage layout.
    int acSystemPosition() const;
    // Software version times ten (20 = 2.0); 0 until the first good read.
    int moduleVersion() const { return m_version; }
    // The polling's next tick re-reads the caption block (and the version) first.
    bool resyncPending() const;

    // --- the line ---
    // The modules known to share the line: an address list given, or the modules a scan
    // found. A configuration, counter or clock write goes to address 0, which every module
    // takes, so with more than one (or after a garbled echo) those writes are refused.
    void setLineModules(const QList<int> &addresses) { m_lineModules = addresses; }
    const QList<int> &lineModules() const { return m_lineModules; }
    // Why a broadcast write must not go now; None when it may.
    Failure broadcastRefusal() const;

    // --- single exchanges, for the views that send one frame or diagnose the line ---
    // Whether a failed exchange is tried again (the window asks, trv572ctl counts).
    void setRetryHandler(SerialLink::RetryHandler handler) {
        m_link->setRetryHandler(std::move(handler));
    }
    // How the last exchange ended; the port's own reason when it did not open.
    const LinkFault &lastFault() const { return m_link->lastFault(); }
    const Failure &openError() const { return m_link->openError(); }
    const LinkCounters &linkCounters() const { return m_link->counters(); }
    // The counters of the exchanges with one address of a shared line.
    LinkCounters linkCountersFor(uint8_t address) const { return m_link->countersFor(address); }
    // The smoothed round trip of the line, -1 before the first reply.
    int measuredRoundTripMs() const { return m_link->measuredRoundTripMs(); }
    // The exchanges logged so far, as the traffic log saves them.
    QByteArray trafficText() const;
    // The COMn names and the ports present.
    const PortMap &portMap() const { return m_link->portMap(); }
    QStringList enumeratePorts() const { return m_link->Enumerate_Ports(); }
    // Where the exchanges are logged: a log that keeps nothing, or a trace.
    void shareTraffic(std::shared_ptr<TrafficLog> log) { m_link->shareTraffic(std::move(log)); }
    // A remote command (start, stop, auto, manual) to the module; true when it was echoed.
    bool sendRemoteCommand(int bit);
    // Broadcast register writes in order (counters, clock); see monitor::writeChain.
    int writeRegisters(const QList<monitor::RegisterWrite> &writes, bool *collided,
                       const std::function<bool()> &stopRequested);
    // The version register of the module at address, waiting waitMs for the reply; none
    // when no reply came from that address (lastFault() says why).
    std::optional<uint16_t> readVersionAt(uint8_t address, int waitMs = SerialLink::ReadTimeoutMs);

    // --- the live pages: what they read, and the requests they queue for the polling ---
    // Where a setting's values come from when it is sent (not when it was clicked).
    void setDecimalPoint(const QString &point);
    void setCounterInputs(std::function<monitor::PollCycle::CounterInputs()> source);
    void setClockPickers(std::function<QDateTime()> source);
    // Positions of the fuel-level and sensor senders (0: inputs 3 and 4 are digital).
    void setInputModes(int fuelType, int sensorType);
    // Start, stop, auto, manual, reset (by button index) for the next polling tick.
    void requestRemoteCommand(int index);
    // The voltage view switch: phase to neutral (0) or phase to phase (1).
    void switchVoltageView(int index);
    // The counters from the counter inputs: run time, or the number of starts.
    void requestRunTimeSetting();
    void requestStartsSetting();
    // The module clock from the pickers (0) or from the PC clock (1).
    void requestClockSetting(int index);
    // Withdraws a slot's request; false when there is none or it is on the line now.
    bool cancelRequest(monitor::PollCycle::Slot slot);
    std::optional<int> pendingCommand() const;
    std::optional<monitor::PollCycle::Setting> pendingSetting(monitor::PollCycle::Slot slot) const;
    bool isSending(monitor::PollCycle::Slot slot) const;
    // How long a request may wait for the module.
    int requestBound() const;
    // The live readings are not current: the module is silent or a tick re-synchronises.
    bool liveAway() const;
    const monitor::VoltageColumn &voltageColumn() const;

    // --- the configuration, between the model and the module (port opened by the caller) ---
    // The writes are refused (Refused) on a line known to be shared, and a garbled echo
    // (Collision) marks the line as shared for the rest of the session.
    // Reads the configuration; a complete image goes into the model. True when it did.
    bool readConfiguration(ConfigReadResult *result = nullptr);
    ConfigWriteResult writeConfiguration(const ConfigWriteHooks &hooks = {});
    // The module's configuration as it is now; the model is left alone.
    ConfigReadResult readModuleConfiguration();
    // Reads the module and writes only the registers of items that differ.
    ChangedWriteResult writeChangedConfiguration(const QList<ConfigModel::EncodedItem> &items,
                                                 const ConfigWriteHooks &hooks = {});
    // Reads the configuration back and compares it with the image that was sent; it
    // becomes the last verification, for configuration (sent when empty), led by note.
    VerifyResult verifyConfiguration(const QByteArray &sent, const QByteArray &configuration = {},
                                     const QString &note = {});
    // Loads a configuration file into the model (LoadConfigVal1); a loaded file leaves
    // the last verification behind.
    QcfLoad loadConfigurationFile(const QByteArray &content);

    // --- the last verification: one for the window, its reports and trv572ctl ---
    const std::optional<LastVerification> &lastVerification() const { return m_verification; }
    // A write that changed the module without a proof: no verification stands.
    void forgetVerification();
    // One line for the window and the reports: the statement with its time, or why there
    // is none for shown (the configuration the view shows now).
    QString verificationText(const QByteArray &shown) const;

    // --- inputs 3 and 4 ---
    // Whether input 3 or 4 serves as a digital input (true) or an analogue sender; both
    // start as digital inputs. Every other input is always digital.
    bool digitalInputUse(int input) const;
    // Set by the uses chosen on "Analogue inputs"; the pages that show the inputs follow.
    void setDigitalInputUse(int input, bool digital);

    // --- after a failed exchange, for the proven write and the views' fault details ---
    // Drops what a failed read left on the line, so it cannot pass for the next reply.
    void clearInput();
    // How the last exchange ended; NotOpen while the port is closed.
    LinkFault faultNow() const;

signals:
    // A page was entered (setActivity with Entry::Page), before its entry rules run.
    void pageEntered(trv::Activity activity);
    // After every good version read, even when the version is the same.
    void moduleVersionRead(int version);
    // The voltage column of the mimic display changed (page entry, captions, switch).
    void voltageColumnChanged();
    // The link status or the counters changed (after every exchange, opening and closing).
    void linkStatusChanged();
    // The readings of every polling tick (those not read at it are not current).
    void snapshotTaken(const trv::monitor::ReadingSnapshot &snapshot);
    // The port opened or closed (by a call or because it was lost).
    void portOpenChanged(bool open);
    // What the polling shows on the live pages, tick by tick.
    void lampsChanged(bool txd, bool rxd);
    void measurementsShown(const trv::monitor::LabelTexts &labels);
    void captionsShown(const trv::monitor::LabelTexts &captions);
    void statusShown(const trv::monitor::StatusView &view);
    void alarmHeadingsChanged(const trv::monitor::AlarmHeadings &headings);
    void staleChanged(bool stale);
    void pcClockShown(const QString &date, const QString &time);
    // The requests of the live pages: queued, sent, dropped, refused.
    void requestsChanged();
    void remoteCommandSent(int bit, bool echoed, const QDateTime &at);
    void remoteCommandDropped(int bit);
    void settingWritten(trv::monitor::PollCycle::Setting setting, int written, int total);
    void settingDropped(trv::monitor::PollCycle::Setting setting,
                        trv::monitor::PollCycle::Drop why);
    void settingRefused(trv::monitor::PollCycle::Setting setting, const QString &message);
    // Input 3 or 4 became a digital input again (digital) or now serves an analogue sender.
    void digitalInputUseChanged(int input, bool digital);
    // The last verification was made, forgotten or left behind.
    void verificationChanged();

private:
    void enterActivity();
    void recordVersion(int version);
    ConfigWriteHooks withVersionRecorded(const ConfigWriteHooks &hooks);
    void leaveVerification(VerificationStale why);

    Language m_lang;
    SerialLink *m_link;
    ConfigModel *m_config;
    monitor::PollCycle *m_poll;
    calibration::AdjustCycle *m_adjust;
    QTimer *m_sampleTimer;
    QTimer *m_alarmsTimer;
    QTimer *m_pcTimeTimer;
    QTimer *m_adjustTimer;

    Activity m_activity = Activity::Idle;
    unsigned m_entries = 0; // page entries begun; a later one supersedes a waiting one
    QString m_port;
    int m_version = 0;
    LinkWatch m_watch;
    bool m_input3Digital = true;
    bool m_input4Digital = true;
    QList<int> m_lineModules;
    bool m_echoGarbled = false;
    std::optional<LastVerification> m_verification;
};

} // namespace trv

Q_DECLARE_METATYPE(trv::Activity)
