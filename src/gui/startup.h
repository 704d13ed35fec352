#pragma once

#include <QObject>

#include <memory>

namespace trv::gui {

class FrmAccess;
class FrmMain;

// The fonts every window uses: Arial 9 for Latin text, Noto Sans CJK SC for Chinese,
// whatever the locale, so Chinese text takes the Simplified glyph shapes.
void applyApplicationFont();

// The start-up routine: sets the application values and shows the login window; a
// successful login opens the main window. The program ends by EXIT on the login window
// or by the confirmed close of the main window.
class StartUp : public QObject {
    Q_OBJECT
public:
    StartUp();
    ~StartUp() override;

    void Main();

private:
    void openMainWindow();
    void endProgram();

    std::unique_ptr<FrmAccess> m_access;
    std::unique_ptr<FrmMain> m_main;
};

} // namespace trv::gui
