#pragma once

#include "app/texts.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace trv::gui {

// Asks for a new password twice. SetPassword tells the caller, after the dialog has
// closed, whether two equal entries were given.
class FrmPassword : public QDialog {
    Q_OBJECT
public:
    explicit FrmPassword(Language lang, QWidget *parent = nullptr);

    bool SetPassword = false;
    QString password() const;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void reject() override; // Esc is Cancel
    void showEvent(QShowEvent *event) override;

private:
    Language m_lang;
    QLabel *Label1_0;
    QLabel *Label1_1;
    QLineEdit *txtPassword;
    QLineEdit *txtPassword_Re;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};

} // namespace trv::gui
