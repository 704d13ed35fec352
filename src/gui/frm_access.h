#pragma once

#include "app/app_paths.h"
#include "app/app_values.h"
#include "app/password_file.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace trv::gui {

// The login window: password and language. A successful login sets AccessLevel and
// UserLanguage for the whole run.
class FrmAccess : public QDialog {
    Q_OBJECT
public:
    FrmAccess(app::AppValues &values, app::AppPaths paths, QWidget *parent = nullptr);

    void Language_Option_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

signals:
    void loggedIn();      // AccessLevel holds the level; the main window opens
    void exitRequested(); // EXIT: the program ends

protected:
    void reject() override; // Esc is EXIT
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reportIssues(const QList<app::FileIssue> &issues);

    app::AppValues &m_values;
    app::AppPaths m_paths;
    bool m_done = false;

    QGroupBox *Frame1;
    QRadioButton *Language_Option_0; // English
    QRadioButton *Language_Option_1; // Chinese
    QLabel *Image1_0;
    QLabel *Image1_1;
    QLabel *Label1;
    QLineEdit *txtPassword;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};

} // namespace trv::gui
