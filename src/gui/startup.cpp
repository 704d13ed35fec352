#include "startup.h"

#include "app/app_paths.h"
#include "app/app_values.h"
#include "frm_access.h"
#include "frm_main.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

namespace trv::gui {

void applyApplicationFont() {
    const QString cjk = QStringLiteral("Noto Sans CJK SC");
    QFont font(QStringLiteral("Arial"), 9);
    font.setFamilies({QStringLiteral("Arial"), cjk});
    QApplication::setFont(font);
    // Fonts named by single controls fall back to the Simplified shapes as well.
    for (const char *family : {"Arial Black", "SimSun", "宋体"})
        QFont::insertSubstitution(QString::fromUtf8(family), cjk);
}

StartUp::StartUp() = default;
StartUp::~StartUp() = default;

void StartUp::Main() {
    // Windows come and go between login and main window; the program ends only on
    // EXIT or a confirmed close.
    QApplication::setQuitOnLastWindowClosed(false);
    applyApplicationFont();

    app::AppValues &values = app::Module1();
    values.VersionText = QStringLiteral("V" TRV572_VERSION);
    values.ComPortNo = 1;

    m_access = std::make_unique<FrmAccess>(values, app::AppPaths::forProgram());
    connect(m_access.get(), &FrmAccess::loggedIn, this, &StartUp::openMainWindow);
    connect(m_access.get(), &FrmAccess::exitRequested, this, &StartUp::endProgram);
    m_access->show();
}

void StartUp::openMainWindow() {
    m_main = std::make_unique<FrmMain>(app::Module1(), app::AppPaths::forProgram());
    connect(m_main.get(), &FrmMain::programEnding, this, &StartUp::endProgram);
    m_main->Form_Load();
    m_main->show();
    m_main->activateWindow();
}

void StartUp::endProgram() {
    // exit() also ends a nested loop of an exchange that is still waiting.
    QCoreApplication::exit(0);
}

} // namespace trv::gui
