#pragma once

#include "monitor/event_log.h"
#include "monitor/poll_cycle.h"
#include "monitor/recorder.h"
#include "session/service_session.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

class QLabel;
class QWidget;

namespace trv::gui {

class EditConfigPage;
class EngineRunPage;
class ModuleDatePage;
class RemoteSupervisionPage;
class RequestWait;
class TrendChart;

// The views of the session's polling: shows what it reads on " Remote supervision " and
// on the "Engine  Run" and "Date" pages of " Edit Config ", which it builds, and finds
// their controls by the names the readings carry. Clicks there fill the pending slots;
// settings that cannot be sent are refused at the click with a message. A request that
// waits for the module says so beside its buttons, with Cancel, until it goes or its
// bound drops it; the remote commands wait for the first answer after a page entry.
class LiveMonitor : public QObject {
    Q_OBJECT
public:
    LiveMonitor(ServiceSession &session, RemoteSupervisionPage &page, EditConfigPage &edit,
                QObject *parent = nullptr);

    EngineRunPage *engineRun;
    ModuleDatePage *moduleDate;

    // Asks for a file to save to (title, suggested name); empty when cancelled. Tests
    // replace the file dialog with it.
    using PathChooser = std::function<QString(const QString &title, const QString &name)>;
    void setPathChooser(PathChooser chooser) { m_choosePath = std::move(chooser); }
    const monitor::Recorder &recorder() const { return m_recorder; }
    const monitor::EventLog &events() const { return m_events; }
    TrendChart *trend() const { return m_trend; }

    // Record_Command: starts recording to a chosen file, or stops.
    void Record_Command_Click();
    void stopRecording();
    void Export_Events_Command_Click();

    // Click handlers of the counter and clock buttons.
    void RuntimeSet_Command_Click();
    void RunNumSet_Command_Click();
    void Command_Dg_Click(int index);
    // The Cancel beside a waiting request.
    void cancelRequest(monitor::PollCycle::Slot slot);

private:
    void refuse(const QString &text);
    QWidget *control(const QString &name);
    void setText(const QString &name, const QString &text);
    void showLabels(const monitor::LabelTexts &labels);
    void showStatus(const monitor::StatusView &view);
    void showVoltageColumn();
    void showAlarmHeadings(const monitor::AlarmHeadings &headings);
    void showStale(bool stale);
    // Greys what was not read since the port opened, and what the silent module left.
    void showCurrency();
    void takeSnapshot(const monitor::ReadingSnapshot &snapshot);
    void showEvents(const std::vector<monitor::Event> &events);
    void showRecording();
    // Shows the requests waiting for the module and how each ended; Cancel withdraws one.
    void bindRequests();
    // Each slot with the view beside its buttons.
    std::array<std::pair<monitor::PollCycle::Slot, RequestWait *>, 3> requestViews() const;
    // The remote buttons take clicks once the module answered after the page entry.
    void setCommandsReady(bool ready);
    void showRequests();
    // What a slot's pending request is called on its button; empty when none is pending.
    QString pendingName(monitor::PollCycle::Slot slot) const;
    QString commandName(int bit) const;
    QString settingName(monitor::PollCycle::Setting setting) const;
    // The bound in seconds, as the texts state it.
    QString boundText() const;
    void setOutcome(monitor::PollCycle::Slot slot, const QString &text, bool attention);

    ServiceSession &m_session;
    RemoteSupervisionPage &m_page;
    QHash<QString, QPointer<QWidget>> m_controls;
    PathChooser m_choosePath;
    monitor::Recorder m_recorder;
    monitor::EventLog m_events;
    TrendChart *m_trend;
    bool m_stale = false;
    bool m_measurementsRead = false; // since the port opened
    bool m_statusRead = false;
    bool m_commandsReady = false;
    // How each slot's last request ended, shown while the slot is empty.
    struct Outcome {
        QString text;
        bool attention = false;
    };
    std::array<Outcome, 3> m_outcome;
    QString m_recordedLink; // the link of the last recorded row
};

} // namespace trv::gui
