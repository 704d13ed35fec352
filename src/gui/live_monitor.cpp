#include "live_monitor.h"

#include "app/texts.h"
#include "files/safe_file.h"
#include "link/serial_link.h"
#include "messages.h"
#include "monitor/remote_commands.h"
#include "monitor_widgets.h"
#include "page_edit_config.h"
#include "page_engine_run.h"
#include "page_module_date.h"
#include "page_remote_supervision.h"
#include "trend_chart.h"
#include "user_settings.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <utility>

namespace trv::gui {

using remembered::Folder;

using namespace trv::monitor;

namespace {

template <typename Page> Page *fillInnerPage(QTabWidget *tabs, int index) {
    QWidget *host = tabs->widget(index);
    auto *page = new Page(host);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    return page;
}

// The key of a Remote_Command element in the event log; empty for no element.
QString commandKey(int bit) {
    static const char *const Keys[] = {"start", "stop", "test", "auto", "manual"};
    return bit >= 0 && bit < int(std::size(Keys)) ? QLatin1String(Keys[bit]) : QString();
}

void setList(QListWidget *list, const QStringList &entries) {
    QStringList now;
    for (int i = 0; i < list->count(); ++i)
        now << list->item(i)->text();
    if (now == entries)
        return;
    list->clear();
    list->addItems(entries);
}

} // namespace

LiveMonitor::LiveMonitor(ServiceSession &session, RemoteSupervisionPage &page, EditConfigPage &edit,
                         QObject *parent)
    : QObject(parent), m_session(session), m_page(page) {
    setObjectName(QStringLiteral("LiveMonitor"));
    engineRun = fillInnerPage<EngineRunPage>(edit.SSTab2, EditConfigPage::EngineRunPage);
    moduleDate = fillInnerPage<ModuleDatePage>(edit.SSTab2, EditConfigPage::DatePage);

    m_session.setDecimalPoint(QLocale().decimalPoint());
    m_session.setCounterInputs([this] {
        return PollCycle::CounterInputs{engineRun->RunText[0]->text(),
                                        engineRun->RunText[1]->text(),
                                        engineRun->RunText[2]->text()};
    });
    m_session.setClockPickers([this] { return moduleDate->pickedDateTime(); });

    connect(&m_session, &ServiceSession::lampsChanged, this, [this](bool txd, bool rxd) {
        setLamp(m_page.TXD_Lamp, txd ? LampColour::Green : LampColour::White);
        setLamp(m_page.RXD_Lamp, rxd ? LampColour::Green : LampColour::White);
    });
    connect(&m_session, &ServiceSession::measurementsShown, this, [this](const LabelTexts &labels) {
        showLabels(labels);
        if (!std::exchange(m_measurementsRead, true))
            showCurrency();
    });
    connect(&m_session, &ServiceSession::captionsShown, this, &LiveMonitor::showLabels);
    connect(&m_session, &ServiceSession::statusShown, this, [this](const StatusView &view) {
        showStatus(view);
        if (!std::exchange(m_statusRead, true))
            showCurrency();
    });
    // Values on the page came from the port as it was before: not current until read again.
    connect(&m_session, &ServiceSession::portOpenChanged, this, [this](bool open) {
        if (!open)
            return;
        m_measurementsRead = m_statusRead = false;
        showCurrency();
    });
    connect(&m_session, &ServiceSession::voltageColumnChanged, this,
            &LiveMonitor::showVoltageColumn);
    connect(&m_session, &ServiceSession::alarmHeadingsChanged, this, &LiveMonitor::showAlarmHeadings);
    connect(&m_session, &ServiceSession::staleChanged, this, &LiveMonitor::showStale);
    connect(&m_session, &ServiceSession::pcClockShown, this,
            [this](const QString &date, const QString &time) {
                m_page.PCDate_Label->setText(date);
                m_page.PCTime_Label->setText(time);
            });
    // Values edited between the click and the tick can still be refused there.
    connect(&m_session, &ServiceSession::settingRefused, this,
            [this](PollCycle::Setting setting, const QString &message) {
                setOutcome(PollCycle::slotOf(setting), {}, false);
                refuse(message);
            });

    for (int i = 0; i < 5; ++i)
        connect(m_page.Remote_Command[size_t(i)], &QPushButton::clicked, this,
                [this, i] { m_session.requestRemoteCommand(i); });
    bindRequests();
    for (int i = 0; i < 2; ++i)
        connect(m_page.Change_LN_Command[size_t(i)], &QPushButton::clicked, this,
                [this, i] { m_session.switchVoltageView(i); });
    // The page-header headings bring the state display to the front; those above the
    // lists do nothing.
    for (ClickLabel *heading : {m_page.WARN_Label_1, m_page.SHUTDOWN_Label_1})
        connect(heading, &ClickLabel::clicked, this, [this] { m_page.SSTab9->setCurrentIndex(1); });
    connect(engineRun->RuntimeSet_Command, &QPushButton::clicked, this,
            &LiveMonitor::RuntimeSet_Command_Click);
    connect(engineRun->RunNumSet_Command, &QPushButton::clicked, this,
            &LiveMonitor::RunNumSet_Command_Click);
    for (int i = 0; i < 2; ++i)
        connect(moduleDate->Command_Dg[size_t(i)], &QPushButton::clicked, this,
                [this, i] { Command_Dg_Click(i); });

    m_trend = new TrendChart(m_session.language(),
                             m_page.SSTab9->widget(RemoteSupervisionPage::TrendPage));
    m_page.SSTab9->widget(RemoteSupervisionPage::TrendPage)->layout()->addWidget(m_trend);
    m_choosePath = [this](const QString &title, const QString &name) {
        const QString path = QFileDialog::getSaveFileName(
            m_page.window(), title, QDir(remembered::folder(Folder::Recordings)).filePath(name),
            app::tx("record.csvFilter", m_session.language()));
        remembered::keepFolderOf(Folder::Recordings, path);
        return path;
    };
    connect(&m_session, &ServiceSession::snapshotTaken, this, &LiveMonitor::takeSnapshot);
    connect(m_page.Record_Command, &QPushButton::clicked, this, &LiveMonitor::Record_Command_Click);
    connect(m_page.Export_Events_Command, &QPushButton::clicked, this,
            &LiveMonitor::Export_Events_Command_Click);

    showLabels(initialMeasurementTexts());
    showVoltageColumn();
    showRecording();
    setLamp(m_page.TXD_Lamp, LampColour::White);
    setLamp(m_page.RXD_Lamp, LampColour::White);
    showCurrency();
    setCommandsReady(false);
    showRequests();
}

// --- readings for the trend, the event list and the recording ---

void LiveMonitor::takeSnapshot(const ReadingSnapshot &snapshot) {
    if (!m_commandsReady && snapshot.answering())
        setCommandsReady(true);
    m_trend->addSnapshot(snapshot);
    std::vector<Event> added = m_events.link(snapshot.time, snapshot.answering());
    for (Event &e : m_events.observe(snapshot))
        added.push_back(std::move(e));
    showEvents(added);
    if (m_recorder.isRecording()) {
        // Rows go on while the module is away, with the link saying why they are empty.
        m_recordedLink = snapshot.link;
        Failure error;
        if (!m_recorder.write(snapshot, &error)) {
            const Language lang = m_session.language();
            showRecording();
            showMessage(m_page.window(),
                        {QMessageBox::Warning, app::tx("title.recordError", lang),
                         app::tx("record.writeFailed", lang)
                             .arg(QDir::toNativeSeparators(m_recorder.path()), error.text(lang)),
                         QMessageBox::Ok});
        }
        showRecording();
    }
}

void LiveMonitor::showEvents(const std::vector<Event> &events) {
    const Language lang = m_session.language();
    QListWidget *list = m_page.Event_List;
    for (const Event &e : events)
        list->insertItem(0, eventLine(e, lang));
    // The list holds what the log holds; the oldest go first.
    const int capacity = EventLog::DefaultCapacity;
    while (list->count() > capacity)
        delete list->takeItem(list->count() - 1);
}

void LiveMonitor::showRecording() {
    const Language lang = m_session.language();
    const bool on = m_recorder.isRecording();
    m_page.Record_Command->setChecked(on);
    m_page.Record_Command->setText(on ? app::tx("record.stop", lang)
                                      : app::tx("FrmMain.Record_Command", lang));
    if (!on && m_recorder.path().isEmpty()) {
        m_page.Record_Label->clear();
        return;
    }
    const qint64 s = m_recorder.elapsedMs() / 1000;
    const QString elapsed = QStringLiteral("%1:%2:%3")
                                .arg(s / 3600)
                                .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(s % 60, 2, 10, QLatin1Char('0'));
    const QString size = QLocale().formattedDataSize(m_recorder.bytesWritten());
    const char *key = !on                                            ? "record.saved"
                      : m_recordedLink == QLatin1String("no_answer") ? "record.activeNoAnswer"
                      : m_recordedLink == QLatin1String("port_lost") ? "record.activePortLost"
                      : m_recordedLink == QLatin1String("not_open")  ? "record.activeNotOpen"
                                                                     : "record.active";
    m_page.Record_Label->setText(
        app::tx(key, lang).arg(on ? elapsed : QString::number(m_recorder.rows()), size));
    const QString style = on && qstrcmp(key, "record.active") != 0
                              ? QStringLiteral("QLabel { color: #a04000; font-weight: bold; }")
                              : QString();
    if (m_page.Record_Label->styleSheet() != style)
        m_page.Record_Label->setStyleSheet(style);
    m_page.Record_Label->setToolTip(QDir::toNativeSeparators(m_recorder.path()));
}

void LiveMonitor::Record_Command_Click() {
    if (m_recorder.isRecording()) {
        stopRecording();
        return;
    }
    const Language lang = m_session.language();
    const QString name = QStringLiteral("trv572-%1.csv")
                             .arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss"));
    const QString path = m_choosePath(app::tx("record.chooseFile", lang), name);
    Failure error;
    m_recordedLink.clear();
    if (!path.isEmpty() && !m_recorder.start(path, &error))
        showMessage(m_page.window(),
                    {QMessageBox::Warning, app::tx("title.recordError", lang),
                     app::tx("record.openFailed", lang)
                         .arg(QDir::toNativeSeparators(path), error.text(lang)),
                     QMessageBox::Ok});
    showRecording();
}

void LiveMonitor::stopRecording() {
    m_recorder.stop();
    showRecording();
}

void LiveMonitor::Export_Events_Command_Click() {
    const Language lang = m_session.language();
    const QString name = QStringLiteral("trv572-events-%1.csv")
                             .arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss"));
    const QString path = m_choosePath(app::tx("events.chooseFile", lang), name);
    if (path.isEmpty())
        return;
    // Whole or not at all.
    Failure error;
    if (!files::writeFileSafely(path, m_events.csv(), &error))
        showMessage(m_page.window(), {QMessageBox::Warning, app::tx("title.recordError", lang),
                                      app::tx("events.notSaved", lang)
                                          .arg(QDir::toNativeSeparators(path), error.text(lang)),
                                      QMessageBox::Ok});
}

// --- requests waiting for the module ---

std::array<std::pair<PollCycle::Slot, RequestWait *>, 3> LiveMonitor::requestViews() const {
    return {{{PollCycle::Slot::RemoteCommand, m_page.Remote_Wait},
             {PollCycle::Slot::Counter, engineRun->RunSet_Wait},
             {PollCycle::Slot::Clock, moduleDate->ClockSet_Wait}}};
}

void LiveMonitor::bindRequests() {
    // Any page entry: nothing has answered on it yet.
    connect(&m_session, &ServiceSession::pageEntered, this, [this] { setCommandsReady(false); });
    for (const auto &[slot, wait] : requestViews())
        connect(wait->cancel, &QPushButton::clicked, this,
                [this, slot = slot] { cancelRequest(slot); });
    connect(&m_session, &ServiceSession::requestsChanged, this, &LiveMonitor::showRequests);
    connect(&m_session, &ServiceSession::remoteCommandSent, this,
            [this](int bit, bool echoed, const QDateTime &at) {
                const Language lang = m_session.language();
                const QString name = commandName(bit);
                const QString time = at.toString(QStringLiteral("HH:mm:ss"));
                setOutcome(
                    PollCycle::Slot::RemoteCommand,
                    app::tx(echoed ? "request.sent" : "request.notConfirmed", lang).arg(name, time),
                    !echoed);
                if (const QString key = commandKey(bit); !key.isEmpty())
                    showEvents({m_events.command(
                        at, key, echoed ? name : app::tx("event.notConfirmed", lang).arg(name))});
            });
    connect(&m_session, &ServiceSession::remoteCommandDropped, this, [this](int bit) {
        const Language lang = m_session.language();
        const QString name = commandName(bit);
        setOutcome(PollCycle::Slot::RemoteCommand,
                   app::tx("request.dropped", lang).arg(name, boundText()), true);
        if (const QString key = commandKey(bit); !key.isEmpty())
            showEvents(
                {m_events.commandNotSent(QDateTime::currentDateTime(), key,
                                         app::tx("event.noAnswer", lang).arg(name, boundText()))});
    });
    connect(&m_session, &ServiceSession::settingWritten, this,
            [this](PollCycle::Setting setting, int written, int total) {
                const bool whole = written == total;
                const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
                setOutcome(
                    PollCycle::slotOf(setting),
                    app::tx(whole ? "request.sent" : "request.notConfirmed", m_session.language())
                        .arg(settingName(setting), time),
                    !whole);
            });
    connect(&m_session, &ServiceSession::settingDropped, this,
            [this](PollCycle::Setting setting, PollCycle::Drop why) {
                const Language lang = m_session.language();
                const QString text =
                    why == PollCycle::Drop::Superseded
                        ? app::tx("request.superseded", lang).arg(settingName(setting))
                        : app::tx("request.dropped", lang).arg(settingName(setting), boundText());
                setOutcome(PollCycle::slotOf(setting), text, true);
            });
}

// --- clicks ---

void LiveMonitor::setCommandsReady(bool ready) {
    m_commandsReady = ready;
    const QString tip = ready ? QString() : app::tx("request.notReady", m_session.language());
    for (QPushButton *button : m_page.Remote_Command) {
        button->setEnabled(ready);
        button->setToolTip(tip);
    }
}

QString LiveMonitor::commandName(int bit) const {
    if (bit < 0 || bit >= int(m_page.Remote_Command.size()))
        return QString::number(bit);
    return app::withoutMnemonic(m_page.Remote_Command[size_t(bit)]->text()).simplified();
}

QString LiveMonitor::settingName(PollCycle::Setting setting) const {
    switch (setting) {
    case PollCycle::Setting::RunTime:
        return app::tx("setting.runTime", m_session.language());
    case PollCycle::Setting::Starts:
        return app::tx("setting.starts", m_session.language());
    case PollCycle::Setting::ClockFromPickers:
    case PollCycle::Setting::ClockFromPc:
        break;
    }
    return app::tx("setting.clock", m_session.language());
}

QString LiveMonitor::pendingName(PollCycle::Slot slot) const {
    if (slot == PollCycle::Slot::RemoteCommand) {
        const std::optional<int> bit = m_session.pendingCommand();
        return bit ? commandName(*bit) : QString();
    }
    const std::optional<PollCycle::Setting> setting = m_session.pendingSetting(slot);
    return setting ? settingName(*setting) : QString();
}

QString LiveMonitor::boundText() const {
    return QLocale().toString(m_session.requestBound() / 1000.0, 'g', 3);
}

void LiveMonitor::setOutcome(PollCycle::Slot slot, const QString &text, bool attention) {
    m_outcome[size_t(slot)] = {text, attention};
    showRequests();
}

void LiveMonitor::showRequests() {
    const Language lang = m_session.language();
    // Re-synchronising, or the last tick's reads failed: the module is away.
    const bool away = m_session.liveAway();
    for (const auto &[slot, view] : requestViews()) {
        const QString name = pendingName(slot);
        const Outcome &outcome = m_outcome[size_t(slot)];
        if (name.isEmpty())
            view->showState(outcome.text, false, outcome.attention);
        else if (m_session.isSending(slot))
            view->showState(app::tx("request.sending", lang).arg(name), false, false);
        else if (away)
            view->showState(app::tx("request.waiting", lang).arg(name, boundText()), true, true);
        else
            view->showState(app::tx("request.sending", lang).arg(name), true, false);
    }
}

void LiveMonitor::cancelRequest(PollCycle::Slot slot) {
    const QString name = pendingName(slot);
    const std::optional<int> bit = m_session.pendingCommand();
    if (!m_session.cancelRequest(slot))
        return;
    const Language lang = m_session.language();
    if (const QString key = bit ? commandKey(*bit) : QString();
        slot == PollCycle::Slot::RemoteCommand && !key.isEmpty())
        showEvents({m_events.commandNotSent(QDateTime::currentDateTime(), key,
                                            app::tx("event.cancelled", lang).arg(name))});
    setOutcome(slot, app::tx("request.cancelled", lang).arg(name), false);
}

void LiveMonitor::refuse(const QString &text) {
    const Language lang = m_session.language();
    showMessage(m_page.window(), {QMessageBox::Warning, app::tx("title.settingRefused", lang), text,
                                  QMessageBox::Ok});
}

void LiveMonitor::RuntimeSet_Command_Click() {
    const WritePlan plan = runTimePlan(engineRun->RunText[0]->text(), engineRun->RunText[1]->text(),
                                       m_session.language());
    if (!plan.ok())
        return refuse(plan.error);
    m_session.requestRunTimeSetting();
}

void LiveMonitor::RunNumSet_Command_Click() {
    const WritePlan plan = startsPlan(engineRun->RunText[2]->text(), m_session.language());
    if (!plan.ok())
        return refuse(plan.error);
    m_session.requestStartsSetting();
}

void LiveMonitor::Command_Dg_Click(int index) {
    const QDateTime when = index == 0 ? moduleDate->pickedDateTime() : QDateTime::currentDateTime();
    const WritePlan plan = clockPlan(when, m_session.language());
    if (!plan.ok())
        return refuse(plan.error);
    m_session.requestClockSetting(index);
}

// --- views ---

QWidget *LiveMonitor::control(const QString &name) {
    QPointer<QWidget> &cached = m_controls[name];
    if (!cached) {
        for (QWidget *page : std::initializer_list<QWidget *>{&m_page, engineRun, moduleDate})
            if ((cached = page->findChild<QWidget *>(name)))
                break;
    }
    return cached;
}

void LiveMonitor::setText(const QString &name, const QString &text) {
    QWidget *w = control(name);
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
}

void LiveMonitor::showLabels(const LabelTexts &labels) {
    for (const auto &[name, text] : labels.items())
        setText(name, text);
}

void LiveMonitor::showStatus(const StatusView &view) {
    m_page.NORMAL_Label->setVisible(view.normalLabelVisible);
    for (const auto &[name, colour] : view.lamps())
        setLamp(control(name), colour);
    m_page.inputDrawing[0]->showClosed(view.emergencyStopClosed);
    for (int i = 0; i < 5; ++i)
        if (view.inputClosed[size_t(i)])
            m_page.inputDrawing[size_t(i) + 1]->showClosed(*view.inputClosed[size_t(i)]);
    setList(m_page.GENS_State_List, view.gensState);
    setList(m_page.MAINS_State_List, view.mainsState);
    setList(m_page.WARN_List, view.warnings);
    setList(m_page.SHUTDOWN_List, view.shutdowns);
}

void LiveMonitor::showVoltageColumn() {
    const VoltageColumn &column = m_session.voltageColumn();
    for (const auto &[name, visible] : column.visibility()) {
        // The mains items stay in their hidden column: no reading feeds them.
        if (QWidget *w = control(name))
            w->setVisible(visible);
    }
    for (const auto &[name, caption] : column.captions())
        setText(name, caption);
    m_page.Change_LN_Command[1]->setEnabled(column.switchEnabled());
}

void LiveMonitor::showAlarmHeadings(const AlarmHeadings &h) {
    m_page.GENS_State_List->setVisible(h.gensStateVisible);
    m_page.GENS_State_Label->setVisible(h.gensStateVisible);
    m_page.MAINS_State_List->setVisible(h.mainsStateVisible);
    m_page.MAINS_State_Label->setVisible(h.mainsStateVisible);
    for (QWidget *w :
         {static_cast<QWidget *>(m_page.WARN_List), static_cast<QWidget *>(m_page.WARN_Label_0),
          static_cast<QWidget *>(m_page.WARN_Label_1)})
        w->setVisible(h.warningVisible);
    const QString blink =
        QStringLiteral("QLabel { background: %1; color: %2; font-weight: bold; padding: 1px 4px;"
                       " border: 1px solid #606060; }")
            .arg(lampColour(h.shutdownBack).name(), lampColour(h.shutdownText).name());
    for (QLabel *heading : {static_cast<QLabel *>(m_page.SHUTDOWN_Label_0),
                            static_cast<QLabel *>(m_page.SHUTDOWN_Label_1)}) {
        heading->setProperty("lampColour", lampColourName(h.shutdownBack));
        // Restyling costs; a hidden heading takes its colours when it shows again.
        if (h.shutdownVisible)
            restyle(heading, blink);
    }
    m_page.SHUTDOWN_List->setVisible(h.shutdownVisible);
    m_page.SHUTDOWN_Label_0->setVisible(h.shutdownVisible);
    m_page.SHUTDOWN_Label_1->setVisible(h.shutdownVisible);
}

void LiveMonitor::showStale(bool stale) {
    m_stale = stale;
    showCurrency();
    showRequests();
}

void LiveMonitor::showCurrency() {
    // The readings keep the last good values; grey says they are not current.
    const bool measurements = m_stale || !m_measurementsRead;
    const bool status = m_stale || !m_statusRead;
    static const LabelTexts readings = initialMeasurementTexts();
    for (const auto &[name, text] : readings.items())
        setStale(control(name), measurements);
    for (QWidget *list :
         {m_page.GENS_State_List, m_page.MAINS_State_List, m_page.WARN_List, m_page.SHUTDOWN_List})
        setStale(list, status);
    // The state banner and the mode lamps come from the status read.
    setStale(m_page.NORMAL_Label, status);
    for (Lamp *lamp : m_page.Test_Misc_Lamp)
        setStale(lamp, status);
}

} // namespace trv::gui
