#include "frm_password.h"

#include "captions.h"
#include "messages.h"
#include "named.h"
#include "window_geometry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace trv::gui {

namespace {

constexpr int PasswordMaxLength = 16;

QLineEdit *passwordBox(const char *name, QWidget *parent) {
    auto *box = named<QLineEdit>(name, parent);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    box->setMaxLength(PasswordMaxLength);
    QFont font = box->font();
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(9);
    box->setFont(font);
    return box;
}

} // namespace

FrmPassword::FrmPassword(Language lang, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_lang(lang) {
    setObjectName(QStringLiteral("FrmPassword"));
    setModal(true);
    setFixedSize(twips(4905) - DialogBorderWidth, twips(1695) - DialogBorderHeight);

    Label1_0 = named<QLabel>("Label1_0", this);
    Label1_1 = named<QLabel>("Label1_1", this);
    txtPassword = passwordBox("txtPassword", this);
    txtPassword_Re = passwordBox("txtPassword_Re", this);
    cmdOK = named<QPushButton>("cmdOK", this);
    cmdOK->setDefault(true);
    cmdCancel = named<QPushButton>("cmdCancel", this);
    cmdCancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(Label1_0, 0, 0);
    grid->addWidget(txtPassword, 0, 1);
    grid->addWidget(Label1_1, 1, 0);
    grid->addWidget(txtPassword_Re, 1, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &FrmPassword::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmPassword::cmdCancel_Click);

    applyCaptions(this, QStringLiteral("FrmPassword"), m_lang);
}

QString FrmPassword::password() const {
    return txtPassword->text();
}

void FrmPassword::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    centreOnScreen(this);
    txtPassword->setFocus();
}

void FrmPassword::cmdOK_Click() {
    if (txtPassword->text() != txtPassword_Re->text()) {
        showMessage(this, {QMessageBox::Information, app::tx("title.newPasswordsDiffer", m_lang),
                           app::tx("msg.newPasswordsDiffer", m_lang), QMessageBox::Ok});
        txtPassword->setFocus();
        return;
    }
    SetPassword = true;
    accept();
}

void FrmPassword::cmdCancel_Click() {
    SetPassword = false;
    QDialog::reject();
}

void FrmPassword::reject() {
    cmdCancel_Click();
}

} // namespace trv::gui
