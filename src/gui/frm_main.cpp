#include "frm_main.h"

#include "app/access_levels.h"
#include "app/password_file.h"
#include "captions.h"
#include "config/config_model.h"
#include "config_commands.h"
#include "editing_pages.h"
#include "frm_password.h"
#include "help_command.h"
#include "link/port_map.h"
#include "link/port_watch.h"
#include "link_strip.h"
#include "live_monitor.h"
#include "messages.h"
#include "page_adjust.h"
#include "page_analogue_inputs.h"
#include "page_config_manager.h"
#include "page_edit_config.h"
#include "page_module_date.h"
#include "page_remote_supervision.h"
#include "page_setup.h"
#include "traffic_command.h"
#include "user_settings.h"
#include "tab_sets.h"
#include "window_geometry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>

namespace trv::gui {

FrmMain::FrmMain(app::AppValues &values, app::AppPaths paths, QWidget *parent)
    : QWidget(parent), m_values(values), m_paths(std::move(paths)),
      m_session(new ServiceSession(values.lang(), this)) {
    setObjectName(QStringLiteral("FrmMain"));
    // The pages are laid out for a client area of 9375 x 6375 twips: the window grows from
    // there, and where the screen has less room the pages scroll inside it.
    m_pagesArea = new QScrollArea(this);
    m_pagesArea->setObjectName(QStringLiteral("Pages_Scroll"));
    m_pagesArea->setFrameShape(QFrame::NoFrame);
    m_pagesArea->setWidgetResizable(true);
    SSTab1 = new QTabWidget;
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Installed before the filter that keeps requests local, so it sees only the requests
    // that change the tab set's measures: a page's needs grown by its captions.
    SSTab1->installEventFilter(this);
    keepLayoutRequestsLocal(SSTab1);
    configManager = new ConfigManagerPage(SSTab1);
    editConfig = new EditConfigPage(SSTab1);
    remoteSupervision = new RemoteSupervisionPage(SSTab1);
    setup = new SetupPage(SSTab1);
    adjust = new AdjustPage(SSTab1);
    for (QWidget *page : std::initializer_list<QWidget *>{configManager, editConfig,
                                                          remoteSupervision, setup, adjust})
        SSTab1->addTab(page, QString());
    m_pagesArea->setWidget(SSTab1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pagesArea);
    resize(LeastSize);

    // Beside the page tabs, on every page, in the room the tabs leave.
    LinkState_Label = new LinkStrip(SSTab1);
    LinkState_Label->setObjectName(QStringLiteral("LinkState_Label"));
    QFont small = LinkState_Label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    LinkState_Label->setFont(small);
    SSTab1->setCornerWidget(LinkState_Label, Qt::TopRightCorner);
    connect(m_session, &ServiceSession::linkStatusChanged, this, &FrmMain::showLinkStatus);

    adjust->attach(*m_session);
    editConfig->attach(*m_session);
    remoteSupervision->attach(*m_session);
    liveMonitor = new LiveMonitor(*m_session, *remoteSupervision, *editConfig, this);
    // Every row is already in the file; the end only closes it.
    connect(this, &FrmMain::programEnding, liveMonitor, &LiveMonitor::stopRecording);

    connect(SSTab1, &QTabWidget::currentChanged, this, [this] {
        if (!m_gating)
            SSTab1_Click();
    });
    m_configCommands = new ConfigCommands(*m_session, *configManager);
    new TrafficCommand(*m_session, *setup);
    new HelpCommand(*this);
    // Every write the module does not echo asks the user (configuration, commands, presets).
    m_session->setRetryHandler([this](int, LinkError) {
        const Language lang = m_values.lang();
        return showMessage(this, {QMessageBox::Warning, app::tx("title.writeFailed", lang),
                                  app::tx("msg.writeFailed", lang),
                                  QMessageBox::Retry | QMessageBox::Cancel,
                                  faultDetails(m_session->lastFault(), m_session->portText(),
                                               m_session->moduleAddress(),
                                               m_session->linkCounters(),
                                               lang)}) == QMessageBox::Retry;
    });
    connect(editConfig->SSTab2, &QTabWidget::currentChanged, this, &FrmMain::SSTab2_Click);
    connect(configManager->Exit_Command, &QPushButton::clicked, this, &FrmMain::Exit_Command_Click);
    connect(setup->COM_Combo, &QComboBox::currentTextChanged, this, [this](const QString &entry) {
        m_session->setPort(entry);
        showLinkStatus();
    });
    connect(setup->COM_Combo, &QComboBox::activated, this, &FrmMain::COM_Combo_Click);
    connect(setup->OperatorPass_Command, &QPushButton::clicked, this,
            [this] { changePassword(1); });
    connect(setup->TechnicianPass_Command, &QPushButton::clicked, this,
            [this] { changePassword(2); });
    connect(setup->EngineerPass_Command, &QPushButton::clicked, this,
            [this] { changePassword(3); });
    m_binding =
        installEditingPages(*editConfig, remoteSupervision->Hint_Frame, m_session->config(), this);
}

FrmMain::~FrmMain() = default;

void FrmMain::showLinkStatus() {
    const Language lang = m_values.lang();
    const LinkStatus &status = m_session->linkStatus();
    const QString port = m_session->portText();
    const QString name = m_session->port().isEmpty() ? app::tx("link.noPort", lang)
                                                      : m_session->port();
    LinkState_Label->setLine(
        app::tx("link.strip", lang).arg(name, linkStateText(status, lang)));
    LinkState_Label->setProperty("linkCondition", int(status.condition));
    LinkState_Label->setColour(status.condition == LinkCondition::Answering ? QColor(0, 110, 0)
                               : status.condition == LinkCondition::Silent ||
                                       status.condition == LinkCondition::PortLost
                                   ? QColor(190, 0, 0)
                                   : palette().color(QPalette::WindowText));
    LinkState_Label->setToolTip(linkStatusText(status, port, lang) + QLatin1Char('\n') +
                                linkCountersText(m_session->linkCounters(), lang));
}

void FrmMain::fitLinkStrip() {
    // The tab bar is as wide as its visible tabs; what is left of the row is the strip's.
    // A few pixels stay free so the bar never needs its scroll buttons for a rounding.
    // Whatever else shares the corner (the help button) comes off it too.
    const int tabs = SSTab1->tabBar()->sizeHint().width();
    int others = 0;
    if (const QWidget *corner = SSTab1->cornerWidget(Qt::TopRightCorner);
        corner && corner != LinkState_Label)
        others = corner->sizeHint().width() - LinkState_Label->sizeHint().width();
    LinkState_Label->setRoom(SSTab1->width() - tabs - others - 12);
}

QSize FrmMain::leastSize() {
    // The pages keep at least their own size, more where a language's captions need it;
    // a window smaller than that scrolls them.
    SSTab1->ensurePolished();
    const QSize least = LeastSize.expandedTo(SSTab1->minimumSizeHint());
    if (SSTab1->minimumSize() != least)
        SSTab1->setMinimumSize(least);
    return least;
}

bool FrmMain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == SSTab1 &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        fitLinkStrip();
    if (watched == SSTab1 && event->type() == QEvent::LayoutRequest && m_centred) {
        const QSize before = SSTab1->minimumSize();
        if (leastSize() != before)
            fitToScreen(this, leastSize());
    }
    return QWidget::eventFilter(watched, event);
}

void FrmMain::Form_Load() {
    setWindowTitle(
        QStringLiteral("%1 %2").arg(QLatin1String(app::ModelName), m_values.VersionText));
    if (m_values.lang() == Language::Chinese)
        FormsChinese();
    else
        FormsEnglish();
    editConfig->trimTabCaptions();
    Fill_Option_Lists();
    Enumerate_Ports();
    showLinkStatus();
    // Adapters plugged in or pulled out later: the list follows them.
    m_portWatch = new PortWatch(m_session->portMap(), this);
    connect(m_portWatch, &PortWatch::portsChanged, this, &FrmMain::refreshPorts);
    m_portWatch->start();
    Stand_Value();
    StandCurve_Value(0);
    for (QTabWidget *tabs : {editConfig->SSTab2, editConfig->SSTab3, editConfig->SSTab4,
                             editConfig->SSTab6_0, remoteSupervision->SSTab9})
        tabs->setCurrentIndex(0);
    // "Analogue inputs" stays hidden for the whole run.
    setPageShown(editConfig->SSTab3, 0, false);
    remoteSupervision->Label55_0->setText(QLatin1String(app::ModelName));
    configManager->Module_Label->setText(QLatin1String(app::ModelName));
    applyAccessLevel();
    // Pages not shown yet have not measured their captions: every layout is asked again.
    for (QWidget *w : findChildren<QWidget *>())
        w->updateGeometry();
    for (QLayout *l : findChildren<QLayout *>())
        l->invalidate();
    resize(leastSize());
    // Where the user left it, as far as this screen allows; else in the middle.
    m_placed = restoreGeometry(remembered::windowGeometry());
    fitToScreen(this, leastSize());
    if (!m_placed)
        centreOnScreen(this);
    remembered::keepLanguage(m_values.UserLanguage);
}

// The pages are built without captions, so both routines set every row of the table.
void FrmMain::FormsChinese() {
    applyCaptions(this, QStringLiteral("FrmMain"), Language::Chinese);
}
void FrmMain::FormsEnglish() {
    applyCaptions(this, QStringLiteral("FrmMain"), Language::English);
}

void FrmMain::Fill_Option_Lists() {
    // Selecting the first use of inputs 3 and 4 fills Edit_SenIn_Combo for the sensor.
    editConfig->analogueInputs->Fill_Option_Lists(m_values.lang());
    fillOptionLists(*m_binding, m_values.lang());
}
void FrmMain::Stand_Value() {
    m_session->config().Stand_Value();
    liveMonitor->moduleDate->setToPcClock();
}
void FrmMain::StandCurve_Value(int which) {
    // The load asks for the standard set of every table.
    editConfig->analogueInputs->StandCurve_Value(which);
}

void FrmMain::syncComPortNo() {
    m_values.ComPortNo = int16_t(m_session->openComNumber());
}

void FrmMain::fillPortList(const QStringList &entries) {
    QComboBox *list = setup->COM_Combo;
    const QSignalBlocker quiet(list); // the caller says which entry is chosen
    list->clear();
    list->addItems(entries);
    const PortMap &map = m_session->portMap();
    for (int i = 0; i < entries.size(); ++i)
        list->setItemData(i, portDescriptionText(describePort(map.device(comNumberOf(entries[i])))),
                          Qt::ToolTipRole);
    const QString none = entries.isEmpty() ? app::tx("ports.none", m_values.lang()) : QString();
    setup->NoPort_Label->setText(none);
    setup->NoPort_Label->setVisible(entries.isEmpty());
    list->setToolTip(none);
}

void FrmMain::refreshPorts() {
    QComboBox *list = setup->COM_Combo;
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    const QStringList entries = m_session->enumeratePorts();
    if (entries == shown)
        return;
    const QSignalBlocker quiet(list); // the list follows the session's choice, not the reverse
    fillPortList(entries);
    // The chosen port stays chosen while it is away (an adapter plugged in again comes back
    // under its number): another device is never taken for it. With none chosen yet, the
    // first that came is; the next page entry that needs the port opens it.
    QString chosen = m_session->port();
    if (comNumberOf(chosen) == 0 && !entries.isEmpty()) {
        chosen = entries.first();
        m_session->setPort(chosen);
    }
    list->setCurrentIndex(entries.indexOf(chosen));
    // Back on a page that keeps the port open: open it again.
    if (entries.contains(chosen) && !m_session->isPortOpen() &&
        m_session->activity() != Activity::Idle)
        m_session->openPort();
    showLinkStatus();
}

void FrmMain::Enumerate_Ports() {
    m_session->closePort();
    QComboBox *list = setup->COM_Combo;
    fillPortList(m_session->enumeratePorts());
    m_session->setPort(list->currentText());
    if (list->count() > 0) {
        // The port chosen last time, while it is there; else the first.
        list->setCurrentIndex(std::max(0, list->findText(remembered::port())));
        COM_Combo_Click();
    }
}

void FrmMain::COM_Combo_Click() {
    const int comNo = comNumberOf(setup->COM_Combo->currentText());
    const PortState state = m_session->choosePort(comNo);
    syncComPortNo();
    if (state == PortState::Usable) {
        remembered::keepPort(setup->COM_Combo->currentText());
        return;
    }
    const Language lang = m_values.lang();
    QString text = app::tx("msg.portCannotOpen", lang).arg(comNo);
    if (state == PortState::NoPermission)
        text += QLatin1Char('\n') + app::tx("msg.portNoPermission", lang);
    if (state == PortState::Unreachable || !m_session->openError().isNone())
        text += QLatin1Char('\n') + m_session->openError().text(lang);
    showMessage(this, {QMessageBox::Information, app::tx("title.portCannotOpen", lang), text,
                       QMessageBox::Ok});
}

void FrmMain::applyAccessLevel() {
    const app::LevelView view = app::levelView(m_values.AccessLevel);
    m_gating = true;
    SSTab1->setCurrentIndex(view.currentPage);
    for (int page = 0; page < app::MainPageCount; ++page)
        setPageShown(SSTab1, page, !view.hidden[page]);
    m_gating = false;
    setup->Frame2_83->setVisible(!view.changePasswordHidden);
    configManager->Access_Label->setText(app::tx(view.levelNameKey, m_values.lang()));
    // Levels that land on " Config Manager " leave it with the port closed and every
    // timer stopped; the operator's supervision page waits for its first page entry.
    if (view.currentPage == app::ConfigManagerPage)
        SSTab1_Click();
    QCoreApplication::processEvents();
}

Activity FrmMain::activityOfPages() const {
    const int inner = editConfig->SSTab2->currentIndex();
    switch (SSTab1->currentIndex()) {
    case app::RemoteSupervisionPage:
        return Activity::Live;
    case app::EditConfigPage:
        return inner == EditConfigPage::EngineRunPage || inner == EditConfigPage::DatePage
                   ? Activity::Live
                   : Activity::Idle;
    case app::SetupPage:
        return Activity::Setup;
    case app::AdjustPage:
        return Activity::Calibration;
    default:
        return Activity::Idle;
    }
}

void FrmMain::SSTab1_Click() {
    const Activity activity = activityOfPages();
    if (activity == Activity::Live)
        Show_Module_Type();
    m_session->setActivity(activity);
    syncComPortNo();
}

void FrmMain::SSTab2_Click() {
    m_session->setActivity(activityOfPages(), ServiceSession::Entry::WithinPage);
}

void FrmMain::Show_Module_Type() {
    remoteSupervision->ModInf_Type_Label->setText(QLatin1String(app::ModelName));
}

void FrmMain::Exit_Command_Click() {
    close();
}

void FrmMain::changePassword(int line) {
    // The buttons are hidden below Engineer; the file is not written for such a level
    // even if a button is reached another way.
    if (m_values.AccessLevel < 3)
        return;
    FrmPassword dialog(m_values.lang(), this);
    dialog.exec();
    const bool set = dialog.SetPassword;
    const QString password = dialog.password();
    activateWindow();
    if (!set)
        return;
    app::FileIssue issue;
    if (!app::changePassword(m_paths.passwordFile(), line, password, &issue))
        showMessage(this, {QMessageBox::Warning, app::tx("title.fileProblem", m_values.lang()),
                           app::issueText(issue, m_values.lang()), QMessageBox::Ok});
}

void FrmMain::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        fitToScreen(this, leastSize());
        if (!m_placed)
            centreOnScreen(this);
        // Moved to another screen, or framed by the window manager: fitted again.
        connect(windowHandle(), &QWindow::screenChanged, this,
                [this] { fitToScreen(this, leastSize()); });
        QTimer::singleShot(0, this, [this] { fitToScreen(this, leastSize()); });
    }
}

void FrmMain::closeEvent(QCloseEvent *event) {
    if (m_ending) {
        event->accept();
        return;
    }
    const Language lang = m_values.lang();
    const auto answer = showMessage(
        this, {QMessageBox::Information, app::tx("title.exitConfirm", lang),
               app::tx("msg.exitConfirm", lang), QMessageBox::Ok | QMessageBox::Cancel});
    if (answer != QMessageBox::Ok) {
        event->ignore();
        return;
    }
    // Cut off in the middle, the module would keep part of the new configuration and the
    // user would never know: the register in flight finishes, the write says how far it
    // got, then the program ends.
    if (m_configCommands->writing()) {
        event->ignore();
        m_configCommands->stopWriting([this] {
            endProgram();
            close();
        });
        return;
    }
    endProgram();
    event->accept();
}

void FrmMain::endProgram() {
    m_ending = true;
    remembered::keepWindowGeometry(saveGeometry());
    m_session->end();
    emit programEnding();
}

} // namespace trv::gui
