#pragma once

#include "base/language.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QToolButton;
class QUrl;

namespace trv::gui {

class FrmMain;

// F1 and the Help button of the main window: the installed manual's page for what the
// window shows, in the user's language, in the desktop's browser.
class HelpCommand : public QObject {
    Q_OBJECT
public:
    // Puts the Help button beside the link state and binds F1 on the whole window.
    explicit HelpCommand(FrmMain &main);

    // The manual page (file name without ".html") for the pages shown now and the control
    // that has the focus.
    QString topic() const;
    // Opens that page; without a manual, a message says where it was looked for.
    void Help_Command_Click();

    // The page of a topic in a manual folder: <dir>/<en|zh>/<topic>.html.
    static QString pageFile(const QString &manualDir, Language lang, const QString &topic);
    // Every topic of the manual, for the check that each exists in both languages.
    static const QStringList &topics();

    // Replaces QDesktopServices::openUrl (tests): false when nothing could open it.
    using Opener = std::function<bool(const QUrl &)>;
    static void setOpener(Opener opener);

    QToolButton *Help_Command;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FrmMain &m_main;
};

} // namespace trv::gui
