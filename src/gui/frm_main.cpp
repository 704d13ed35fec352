#include "frm_main.h"

#include "app/access_levels.h"
#include "app/password_file.h"
#include "captions.h"
#include "config_commands.h"
#include "config/config_model.h"
#include "editing_pages.h"
#include "frm_password.h"
#include "link/port_map.h"
#include "link/requests.h"
#include "link/serial_link.h"
#include "live_monitor.h"
#include "messages.h"
#include "page_adjust.h"
#include "page_config_manager.h"
#include "page_edit_config.h"
#include "page_remote_supervision.h"
#include "page_setup.h"
#include "traffic_command.h"
#include "tab_sets.h"
#include "window_geometry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace trv::gui {

namespace {

QTimer *makeTimer(const char *name, int intervalMs, QObject *parent) {
    auto *timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(intervalMs);
    return timer;
}

// The voltage display of the monitoring page for "3 phase,3 wire" (list position 3).
constexpr int ThreePhaseThreeWire = 3;
constexpr const char *AmfOnlyShown[] = {
    "GENS_ULN_Label_1",   "GENS_ULN_Label_2",   "Shape8_9",          "Shape8_10",
    "Test_Lamp_Label_18", "Test_Lamp_Label_19", "MAINS_ULN_Label_1", "MAINS_ULN_Label_2",
};
constexpr const char *AlwaysShown[] = {
    "GENS_ULN_Label_0", "GENS_ULN_Label_1",  "GENS_ULN_Label_2",  "Shape8_5",
    "Shape8_6",         "Test_Lamp_Label_5", "Test_Lamp_Label_6",
};
constexpr const char *LineToLineCaptioned[] = {"Test_LN_Label_0", "Test_LN_Label_1",
                                               "Change_LN_Command_0", "Change_LN_Command_1"};

void setControlText(QWidget *w, const QString &text) {
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
}

} // namespace

FrmMain::FrmMain(app::AppValues &values, app::AppPaths paths, QWidget *parent)
    : QWidget(parent), m_values(values), m_paths(std::move(paths)), m_link(new SerialLink(this)),
      m_config(new ConfigModel(values.lang(), this)) {
    setObjectName(QStringLiteral("FrmMain"));
    // SSTab1 fills the client area of 9375 x 6375 twips.
    setFixedSize(twips(9375), twips(6375));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    configManager = new ConfigManagerPage(SSTab1);
    editConfig = new EditConfigPage(SSTab1);
    remoteSupervision = new RemoteSupervisionPage(SSTab1);
    setup = new SetupPage(SSTab1);
    adjust = new AdjustPage(SSTab1);
    for (QWidget *page : std::initializer_list<QWidget *>{configManager, editConfig,
                                                          remoteSupervision, setup, adjust})
        SSTab1->addTab(page, QString());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SSTab1);

    Sample_Timer = makeTimer("Sample_Timer", 1000, this);
    Alarms_Timer = makeTimer("Alarms_Timer", 500, this);
    PCTime_Timer = makeTimer("PCTime_Timer", 1000, this);
    TmrAdjust = makeTimer("TmrAdjust", 500, this);
    connect(Sample_Timer, &QTimer::timeout, this, [this] { runHooks(Hook::SampleTimer); });
    connect(Alarms_Timer, &QTimer::timeout, this, [this] { runHooks(Hook::AlarmsTimer); });
    connect(PCTime_Timer, &QTimer::timeout, this, [this] { runHooks(Hook::PCTimeTimer); });
    connect(TmrAdjust, &QTimer::timeout, this, [this] { runHooks(Hook::TmrAdjust); });
    adjust->attach(*this);

    liveMonitor = new LiveMonitor(*this);

    connect(SSTab1, &QTabWidget::currentChanged, this, [this] {
        if (!m_gating)
            SSTab1_Click();
    });
    new ConfigCommands(*this);
    new TrafficCommand(*this);
    // Every write the module does not echo asks the user (configuration, commands, presets).
    m_link->setRetryHandler([this](int, LinkError) {
        const app::Lang lang = m_values.lang();
        return showMessage(this, {QMessageBox::Warning, app::tx("title.writeFailed", lang),
                                  app::tx("msg.writeFailed", lang),
                                  QMessageBox::Retry | QMessageBox::Cancel}) ==
               QMessageBox::Retry;
    });
    // A new "Current" module address is the address of every later request.
    connect(m_config, &ConfigModel::requestAddressChanged, this,
            [this](int address) { Ats_Addr = uint8_t(address); });
    connect(editConfig->SSTab2, &QTabWidget::currentChanged, this, &FrmMain::SSTab2_Click);
    connect(configManager->Exit_Command, &QPushButton::clicked, this, &FrmMain::Exit_Command_Click);
    connect(setup->COM_Combo, &QComboBox::activated, this, &FrmMain::COM_Combo_Click);
    connect(setup->OperatorPass_Command, &QPushButton::clicked, this,
            [this] { changePassword(1); });
    connect(setup->TechnicianPass_Command, &QPushButton::clicked, this,
            [this] { changePassword(2); });
    connect(setup->EngineerPass_Command, &QPushButton::clicked, this,
            [this] { changePassword(3); });
    installEditingPages(*this);
}

FrmMain::~FrmMain() = default;

void FrmMain::addHook(Hook hook, std::function<void()> run) {
    m_hooks[hook].push_back(std::move(run));
}

void FrmMain::runHooks(Hook hook) {
    const auto it = m_hooks.find(hook);
    if (it == m_hooks.end())
        return;
    for (const auto &run : it->second)
        run();
}

void FrmMain::Form_Load() {
    centreOnScreen(this);
    setWindowTitle(
        QStringLiteral("%1 %2").arg(QLatin1String(app::ModelName), m_values.VersionText));
    if (m_values.lang() == app::Lang::Chinese)
        FormsChinese();
    else
        FormsEnglish();
    Fill_Option_Lists();
    Enumerate_Ports();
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
}

// The pages are built without captions, so both routines set every row of the table.
void FrmMain::FormsChinese() {
    applyCaptions(this, QStringLiteral("FrmMain"), app::Lang::Chinese);
}
void FrmMain::FormsEnglish() {
    applyCaptions(this, QStringLiteral("FrmMain"), app::Lang::English);
}

void FrmMain::moduleVersionChecked(int16_t version) {
    Module_Version = version;
    emit moduleVersionChanged(version);
}

void FrmMain::Fill_Option_Lists() {
    runHooks(Hook::FillOptionLists);
}
void FrmMain::Stand_Value() {
    m_config->Stand_Value();
    runHooks(Hook::StandValue);
}
void FrmMain::StandCurve_Value(int which) {
    Q_UNUSED(which); // the load asks for the standard set (0)
    runHooks(Hook::StandCurveValue);
}
void FrmMain::Set_Display_Caption() {
    runHooks(Hook::SetDisplayCaption);
}

void FrmMain::syncComPortNo() {
    m_values.ComPortNo = int16_t(m_link->ComPortNo);
}

void FrmMain::Enumerate_Ports() {
    m_link->closePort();
    QComboBox *list = setup->COM_Combo;
    list->clear();
    list->addItems(m_link->Enumerate_Ports());
    if (list->count() > 0) {
        list->setCurrentIndex(0);
        COM_Combo_Click();
    }
}

void FrmMain::COM_Combo_Click() {
    const int comNo = comNumberOf(setup->COM_Combo->currentText());
    const PortState state = m_link->choosePort(comNo);
    syncComPortNo();
    if (state == PortState::Usable) {
        Sample_Timer->stop();
        return;
    }
    const app::Lang lang = m_values.lang();
    QString text = app::tx("msg.portCannotOpen", lang).arg(comNo);
    if (state == PortState::NoPermission)
        text += QLatin1Char('\n') + app::tx("msg.portNoPermission", lang);
    if (state == PortState::Unreachable || !m_link->openError().isEmpty())
        text += QLatin1Char('\n') + m_link->openError();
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
    Sample_Timer->stop();
    QCoreApplication::processEvents();
}

bool FrmMain::isLivePage() const {
    const int page = SSTab1->currentIndex();
    const int inner = editConfig->SSTab2->currentIndex();
    return page == app::RemoteSupervisionPage ||
           (page == app::EditConfigPage &&
            (inner == EditConfigPage::EngineRunPage || inner == EditConfigPage::DatePage));
}

void FrmMain::SSTab1_Click() {
    const int page = SSTab1->currentIndex();
    const bool live = isLivePage();

    if (live || page == app::SetupPage || page == app::AdjustPage)
        m_link->Open_Port(setup->COM_Combo->currentText()); // failures show at the exchange
    else
        m_link->closePort();
    syncComPortNo();

    showLineToLine();

    if (live) {
        PCTime_Timer->start();
        Resync_Pending = false;
        Sample_Timer->stop();
        Show_Module_Type();
        if (readCaptionBlock())
            Set_Display_Caption();
        else
            Resync_Pending = true;
        Alarms_Timer->start();
        Sample_Timer->start();
    } else {
        Sample_Timer->stop();
        Alarms_Timer->stop();
        PCTime_Timer->stop();
    }

    if (SSTab1->currentIndex() == app::AdjustPage)
        TmrAdjust->start();
    else
        TmrAdjust->stop();
}

bool FrmMain::readCaptionBlock() {
    // A busy link refuses at once; the resynchronisation then retries.
    return liveMonitor->readCaptions();
}

void FrmMain::showLineToLine() {
    auto *acSystem = findChild<QComboBox *>(QStringLiteral("Edit_Misc_ACsys_Combo"));
    auto *change1 = findChild<QWidget *>(QStringLiteral("Change_LN_Command_1"));
    liveMonitor->pageEntryLayout(acSystem ? acSystem->currentIndex() : -1);
    if (!acSystem || acSystem->currentIndex() != ThreePhaseThreeWire) {
        if (change1)
            change1->setEnabled(true);
        return;
    }
    auto show = [this](const char *name) {
        if (auto *w = findChild<QWidget *>(QLatin1String(name)))
            w->setVisible(true);
    };
    if (moduleKindText == QLatin1String("AMF Module"))
        for (const char *name : AmfOnlyShown)
            show(name);
    for (const char *name : AlwaysShown)
        show(name);
    if (change1)
        change1->setEnabled(false);
    for (const char *name : LineToLineCaptioned)
        if (auto *w = findChild<QWidget *>(QLatin1String(name)))
            setControlText(w, QStringLiteral("L-L"));
}

void FrmMain::SSTab2_Click() {
    const int inner = editConfig->SSTab2->currentIndex();
    if (inner == EditConfigPage::EngineRunPage || inner == EditConfigPage::DatePage)
        Sample_Timer->start();
}

void FrmMain::Show_Module_Type() {
    if (auto *label = findChild<QLabel *>(QStringLiteral("ModInf_Type_Label")))
        label->setText(QLatin1String(app::ModelName));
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
        centreOnScreen(this);
    }
}

void FrmMain::closeEvent(QCloseEvent *event) {
    if (m_ending) {
        event->accept();
        return;
    }
    const app::Lang lang = m_values.lang();
    const auto answer = showMessage(
        this, {QMessageBox::Information, app::tx("title.exitConfirm", lang),
               app::tx("msg.exitConfirm", lang), QMessageBox::Ok | QMessageBox::Cancel});
    if (answer != QMessageBox::Ok) {
        event->ignore();
        return;
    }
    m_ending = true;
    for (QTimer *timer : {Sample_Timer, Alarms_Timer, PCTime_Timer, TmrAdjust})
        timer->stop();
    m_link->abort(); // a waiting exchange ends now
    m_link->closePort();
    event->accept();
    emit programEnding();
}

} // namespace trv::gui
