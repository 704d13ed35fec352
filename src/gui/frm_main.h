#pragma once

#include "app/app_paths.h"
#include "app/app_values.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QTabWidget;
class QTimer;

namespace trv {
class ConfigModel;
class SerialLink;
}

namespace trv::gui {

class AdjustPage;
class ConfigManagerPage;
class EditConfigPage;
class LiveMonitor;
class RemoteSupervisionPage;
class SetupPage;

// The main window: the five pages of SSTab1, the page navigation that drives the link
// and the timers, and the confirmed exit. The pages fill themselves in their own files
// and plug their work into the load sequence, the page entry and the timers by hooks.
class FrmMain : public QWidget {
    Q_OBJECT
public:
    FrmMain(app::AppValues &values, app::AppPaths paths, QWidget *parent = nullptr);
    ~FrmMain() override;

    // Places where the pages plug in, run in the order they were added.
    enum class Hook {
        FillOptionLists,   // load: every option list filled
        StandValue,        // load: every editing control to its default
        StandCurveValue,   // load: the standard sender curves
        SetDisplayCaption, // page entry: after a good caption-block read
        SampleTimer,       // tick of Sample_Timer (status polling)
        AlarmsTimer,       // tick of Alarms_Timer
        PCTimeTimer,       // tick of PCTime_Timer
        TmrAdjust,         // tick of TmrAdjust (calibration)
    };
    void addHook(Hook hook, std::function<void()> run);

    // The load sequence; called once, before the window is first shown.
    void Form_Load();

    void FormsChinese();
    void FormsEnglish();
    void Fill_Option_Lists();
    void Enumerate_Ports();
    void COM_Combo_Click();
    void Stand_Value();
    void StandCurve_Value(int which);
    void applyAccessLevel();

    void SSTab1_Click(); // the page-entry routine
    void SSTab2_Click();
    void Show_Module_Type();
    void Set_Display_Caption();
    void Exit_Command_Click();
    void changePassword(int line);

    SerialLink &link() { return *m_link; }
    // The configuration the editing pages show and edit; read, write and files go through it.
    ConfigModel &config() { return *m_config; }
    app::AppValues &values() { return m_values; }
    const app::AppPaths &paths() const { return m_paths; }

    // Link and polling state shared by the pages.
    uint8_t Ats_Addr = 1;
    int16_t Module_Version = 0; // software version times ten, 0 until first read
    // A version read succeeded (configuration read or write, re-synchronising tick).
    void moduleVersionChecked(int16_t version);
    bool Resync_Pending = true;
    QString moduleKindText = QStringLiteral("AMF Module"); // what the monitoring pages compare

    QTabWidget *SSTab1;
    ConfigManagerPage *configManager;
    EditConfigPage *editConfig;
    RemoteSupervisionPage *remoteSupervision;
    SetupPage *setup;
    AdjustPage *adjust;
    LiveMonitor *liveMonitor; // the polling of the live pages

    QTimer *Sample_Timer;
    QTimer *Alarms_Timer;
    QTimer *PCTime_Timer;
    QTimer *TmrAdjust;

signals:
    // The close was confirmed: every window closes and the program ends.
    void programEnding();
    // Below 20 inputs 3 and 4 have no analogue use: the sensor frames hide and both
    // input-mode lists go to position 0.
    void moduleVersionChanged(int version);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void runHooks(Hook hook);
    bool isLivePage() const;
    void showLineToLine();
    bool readCaptionBlock();
    void syncComPortNo();

    app::AppValues &m_values;
    app::AppPaths m_paths;
    SerialLink *m_link;
    ConfigModel *m_config;
    std::map<Hook, std::vector<std::function<void()>>> m_hooks;
    bool m_ending = false;
    bool m_gating = false;
    bool m_centred = false;
};

} // namespace trv::gui
