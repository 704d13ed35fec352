#pragma once

#include "app/app_paths.h"
#include "app/app_values.h"
#include "frm_main.h"
#include "link/port_map.h"
#include "messages.h"
#include "session/service_session.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

namespace trv::test {

// Answers every message box without a modal loop and keeps what it showed. Answers are
// taken in turn, Ok once there are none left; a hook may act while the box is "open".
struct Messages {
    QList<gui::Message> seen;
    QList<QMessageBox::StandardButton> answers;
    std::function<void()> whileShown;

    Messages();
    ~Messages();
    Messages(const Messages &) = delete;
    Messages &operator=(const Messages &) = delete;

    QStringList texts() const;
};

// The tool's own folders inside a temporary one: the program folder and a "user" folder;
// what the window remembers goes to a "config" folder there.
app::AppPaths homePaths(const QTemporaryDir &home);

// The values of a logged-in user.
app::AppValues userValues(int level, const QString &language);

// Every COM number leads nowhere, except COM1 to device when one is given: nothing of the
// machine's own ports can reach a test.
PortMap portsTo(const QString &device = {});

// How fast the window's four timers run: a tenth of the program's periods, so a live page
// or "Adjust" ticks ten times a second, or the program's own (which one test holds).
enum class Periods { Short, Program };
constexpr ServiceSession::TimerIntervals ShortIntervals{100, 50, 100, 50};

// The main window of the user in values, its files under paths, its ports in ports;
// loaded, not yet shown.
std::unique_ptr<gui::FrmMain> loadMain(app::AppValues &values, const app::AppPaths &paths,
                                       const PortMap &ports = PortMap(),
                                       Periods periods = Periods::Short);

// The control of parent with this objectName; a warning names it when there is none.
template <typename T = QWidget> T *child(const QObject *parent, const QString &name) {
    T *c = parent->findChild<T *>(name);
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}

} // namespace trv::test
