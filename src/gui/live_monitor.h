#pragma once

#include "monitor/poll_cycle.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

namespace trv::gui {

class EngineRunPage;
class FrmMain;
class ModuleDatePage;
class RemoteSupervisionPage;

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

    FrmMain &m_main;
    RemoteSupervisionPage &m_page;
    monitor::PollCycle *m_poll;
    QHash<QString, QPointer<QWidget>> m_controls;
};

} // namespace trv::gui
