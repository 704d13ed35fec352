#pragma once

#include "app/app_paths.h"
#include "app/app_values.h"
#include "session/service_session.h"
#include "window_geometry.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QTabWidget;

namespace trv {
class PortWatch;
}

namespace trv::gui {

class AdjustPage;
class LinkStrip;
class ConfigCommands;
class ConfigManagerPage;
class EditConfigPage;
class LiveMonitor;
class ModelBinding;
class RemoteSupervisionPage;
class SetupPage;

// The main window: the five pages of SSTab1 and the confirmed exit. It owns the widgets
// only: its tabs say what the user is doing to the service session, which applies the
// page-entry rules and runs the link, the configuration and the cycles.
class FrmMain : public QWidget {
    Q_OBJECT
public:
    FrmMain(app::AppValues &values, app::AppPaths paths, QWidget *parent = nullptr);

    // The client area the pages are laid out for (9375 x 6375 twips): the window's least
    // size where the screen has room for it.
    static constexpr QSize LeastSize{twips(9375), twips(6375)};
    // LeastSize, or more where the pages' captions need it: the window's least size where
    // the screen has room for it, the pages' least size always.
    QSize leastSize();
    ~FrmMain() override;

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

    void SSTab1_Click(); // the page entry: the activity of the pages shown
    void SSTab2_Click();
    void Show_Module_Type();
    void Exit_Command_Click();
    void changePassword(int line);

    ServiceSession &session() { return *m_session; }
    app::AppValues &values() { return m_values; }
    const app::AppPaths &paths() const { return m_paths; }

    QTabWidget *SSTab1;
    ConfigManagerPage *configManager;
    EditConfigPage *editConfig;
    RemoteSupervisionPage *remoteSupervision;
    SetupPage *setup;
    AdjustPage *adjust;
    LiveMonitor *liveMonitor; // the views of the polling on the live pages
    LinkStrip
        *LinkState_Label; // the port and whether the module answers; the device in its tooltip

signals:
    // The close was confirmed: every window closes and the program ends.
    void programEnding();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // What the user does on the pages shown now.
    Activity activityOfPages() const;
    void syncComPortNo();
    void showLinkStatus();
    void fitLinkStrip();
    // Every timer and wait ends, the port closes, and programEnding says the rest.
    void endProgram();
    // Refills the port list with entries, each with what its device is in its tooltip.
    void fillPortList(const QStringList &entries);
    // An adapter came or went: the list follows, the chosen port stays chosen.
    void refreshPorts();

    app::AppValues &m_values;
    app::AppPaths m_paths;
    ServiceSession *m_session;
    QScrollArea *m_pagesArea;
    ModelBinding *m_binding = nullptr;
    PortWatch *m_portWatch = nullptr;
    ConfigCommands *m_configCommands = nullptr;
    bool m_ending = false;
    bool m_gating = false;
    bool m_centred = false;
    bool m_placed = false; // where the user left it last time
};

} // namespace trv::gui
