#pragma once

#include "monitor/event_log.h"
#include "monitor/poll_cycle.h"
#include "monitor/recorder.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QWidget;

namespace trv::gui {

class EngineRunPage;
class FrmMain;
class ModuleDatePage;
class RemoteSupervisionPage;
class TrendChart;

// The live pages of the main window: runs the status polling from the main window's
// timers and shows what it reads on " Remote supervision " and on the "Engine  Run" and
// "Date" pages of " Edit Config ", which it builds. Clicks there fill the pending slots;
// settings that cannot be sent are refused at the click with a message.
class LiveMonitor : public QObject {
    Q_OBJECT
public:
    explicit LiveMonitor(FrmMain &main);

    monitor::PollCycle &poll() { return *m_poll; }
    // The page entry's caption read: clears Resync_Pending, reads the caption block and
    // shows the captions and the voltage-column layout; false when the read failed.
    bool readCaptions();
    // The page entry's voltage-column step for the editor's AC system position.
    void pageEntryLayout(int acSystemPosition);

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

private:
    void tick();
    void refuse(const QString &text);
    QWidget *control(const QString &name);
    void setText(const QString &name, const QString &text);
    void showLabels(const monitor::LabelTexts &labels);
    void showStatus(const monitor::StatusView &view);
    void showVoltageColumn();
    void showAlarmHeadings(const monitor::AlarmHeadings &headings);
    void showStale(bool stale);
    int listPosition(const char *name);
    void takeSnapshot(const monitor::ReadingSnapshot &snapshot);
    void showEvents(const std::vector<monitor::Event> &events);
    void showRecording();

    FrmMain &m_main;
    RemoteSupervisionPage &m_page;
    monitor::PollCycle *m_poll;
    QHash<QString, QPointer<QWidget>> m_controls;
    PathChooser m_choosePath;
    monitor::Recorder m_recorder;
    monitor::EventLog m_events;
    TrendChart *m_trend;
};

} // namespace trv::gui
