#include "help_command.h"

#include "app/app_paths.h"
#include "app/texts.h"
#include "frm_main.h"
#include "link_strip.h"
#include "messages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

namespace trv::gui {

namespace {

HelpCommand::Opener g_opener;

// Controls whose task has a page of its own, by objectName; the focus or one of its
// ancestors decides before the page does.
struct ControlTopic {
    const char *objectName;
    const char *topic;
};
constexpr ControlTopic ControlTopics[] = {
    {"Write_Command", "write"},   {"WriteChanged_Command", "write"},
    {"Verify_Check", "write"},    {"Compare_Command", "compare"},
    {"Frame2_82", "passwords"},   {"SaveTraffic_Command", "troubleshooting"},
    {"Record_Command", "record"},
};

// Windows of their own over the main window, by objectName: their task's page.
constexpr ControlTopic WindowTopics[] = {
    {"FrmCompare", "compare"},
    {"FrmPassword", "passwords"},
    {"DeliverDialog", "write"},
};

// The page of each tab of SSTab1, in tab order.
constexpr const char *PageTopics[] = {"read", "edit", "monitor", "connect", "calibrate"};

} // namespace

HelpCommand::HelpCommand(FrmMain &main) : QObject(&main), m_main(main) {
    const Language lang = main.values().lang();
    Help_Command = new QToolButton;
    Help_Command->setObjectName(QStringLiteral("Help_Command"));
    // One character: the page tabs share the row and need the room.
    Help_Command->setText(QStringLiteral("?"));
    Help_Command->setToolTip(app::tx("help.toolTip", lang));
    Help_Command->setAutoRaise(true);
    Help_Command->setFocusPolicy(Qt::NoFocus); // the focus says which task F1 is about

    // The link state and the button share the corner beside the page tabs.
    QTabWidget *tabs = main.SSTab1;
    auto *corner = new QWidget(tabs);
    corner->setObjectName(QStringLiteral("Corner_Frame"));
    auto *row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 2, 0);
    row->setSpacing(0);
    QLabel *state = main.LinkState_Label;
    row->addWidget(state, 0, Qt::AlignVCenter);
    row->addWidget(Help_Command);
    tabs->setCornerWidget(corner, Qt::TopRightCorner);
    state->show(); // setCornerWidget hides the widget it replaces

    connect(Help_Command, &QToolButton::clicked, this, &HelpCommand::Help_Command_Click);
    auto *key = new QShortcut(QKeySequence::HelpContents, &main);
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, &HelpCommand::Help_Command_Click);
    // The main window's own dialogs (Compare, Change password) have no button for it, and
    // being modal they block the window's shortcut: F1 is taken on their way in.
    qApp->installEventFilter(this);
}

bool HelpCommand::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    // Only the dialogs of this main window: another's (tests make several) answers itself.
    const QWidget *window = static_cast<QWidget *>(watched)->window();
    const QWidget *owner = window->parentWidget();
    if (window == &m_main || !owner || owner->window() != &m_main)
        return false;
    for (const ControlTopic &w : WindowTopics) {
        if (window->objectName() == QLatin1String(w.objectName)) {
            Help_Command_Click();
            return true;
        }
    }
    return false;
}

void HelpCommand::setOpener(Opener opener) {
    g_opener = std::move(opener);
}

const QStringList &HelpCommand::topics() {
    static const QStringList all = {
        QStringLiteral("index"),     QStringLiteral("connect"),        QStringLiteral("read"),
        QStringLiteral("edit"),      QStringLiteral("write"),          QStringLiteral("compare"),
        QStringLiteral("monitor"),   QStringLiteral("record"),         QStringLiteral("calibrate"),
        QStringLiteral("passwords"), QStringLiteral("troubleshooting")};
    return all;
}

QString HelpCommand::pageFile(const QString &manualDir, Language lang, const QString &topic) {
    const QString language =
        lang == Language::Chinese ? QStringLiteral("zh") : QStringLiteral("en");
    return QDir(manualDir).filePath(language + QLatin1Char('/') + topic + QStringLiteral(".html"));
}

QString HelpCommand::topic() const {
    if (const QWidget *active = QApplication::activeWindow(); active && active != &m_main) {
        for (const ControlTopic &w : WindowTopics) {
            if (active->objectName() == QLatin1String(w.objectName))
                return QLatin1String(w.topic);
        }
    }
    for (const QWidget *w = QApplication::focusWidget(); w && w != &m_main; w = w->parentWidget()) {
        for (const ControlTopic &c : ControlTopics) {
            if (w->objectName() == QLatin1String(c.objectName))
                return QLatin1String(c.topic);
        }
    }
    const int page = m_main.SSTab1->currentIndex();
    if (page >= 0 && page < int(std::size(PageTopics)))
        return QLatin1String(PageTopics[page]);
    return QStringLiteral("index");
}

void HelpCommand::Help_Command_Click() {
    const Language lang = m_main.values().lang();
    const app::AppPaths &paths = m_main.paths();
    const QString dir = paths.manualDir();
    if (dir.isEmpty()) {
        showMessage(&m_main, {QMessageBox::Information, app::tx("title.help", lang),
                              app::tx("msg.manualMissing", lang)
                                  .arg(QDir::toNativeSeparators(paths.manualDirs().join('\n'))),
                              QMessageBox::Ok});
        return;
    }
    QString file = pageFile(dir, lang, topic());
    if (!QFileInfo(file).isFile()) // a manual of another version: its start page
        file = pageFile(dir, lang, QStringLiteral("index"));
    const QUrl url = QUrl::fromLocalFile(file);
    const bool opened = g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
    if (!opened)
        showMessage(&m_main,
                    {QMessageBox::Information, app::tx("title.help", lang),
                     app::tx("msg.manualNotOpened", lang).arg(QDir::toNativeSeparators(file)),
                     QMessageBox::Ok});
}

} // namespace trv::gui
