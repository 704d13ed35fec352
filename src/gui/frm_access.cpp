#include "frm_access.h"

#include "qt_translation.h"

#include "app/master_passwords.h"
#include "app/password_file.h"
#include "captions.h"
#include "messages.h"
#include "named.h"
#include "user_settings.h"
#include "window_geometry.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trv::gui {

namespace {

constexpr int PasswordMaxLength = 16;
const QColor OptionBrown(128, 64, 0);

QLabel *languagePicture(const char *name, QWidget *parent) {
    auto *picture = named<QLabel>(name, parent);
    QPalette palette = picture->palette();
    palette.setColor(QPalette::WindowText, OptionBrown);
    picture->setPalette(palette);
    QFont font = picture->font();
    font.setBold(true);
    picture->setFont(font);
    picture->setCursor(Qt::PointingHandCursor);
    return picture;
}

} // namespace

FrmAccess::FrmAccess(app::AppValues &values, app::AppPaths paths, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_values(values),
      m_paths(std::move(paths)) {
    setObjectName(QStringLiteral("FrmAccess"));
    setWindowTitle(QStringLiteral("Security Access"));
    setFixedSize(twips(4650) - DialogBorderWidth, twips(2565) - DialogBorderHeight);

    Frame1 = named<QGroupBox>("Frame1", this);
    Frame1->setStyleSheet(QStringLiteral("QGroupBox#Frame1 { color: blue; }"));
    Language_Option_0 = named<QRadioButton>("Language_Option_0", Frame1);
    Language_Option_1 = named<QRadioButton>("Language_Option_1", Frame1);
    Image1_0 = languagePicture("Image1_0", Frame1);
    Image1_1 = languagePicture("Image1_1", Frame1);
    Image1_0->installEventFilter(this);
    Image1_1->installEventFilter(this);
    // Chinese on the left, English on the right.
    auto *languages = new QHBoxLayout(Frame1);
    languages->setContentsMargins(12, 2, 12, 4);
    languages->addWidget(Language_Option_1);
    languages->addWidget(Image1_1);
    languages->addStretch();
    languages->addWidget(Language_Option_0);
    languages->addWidget(Image1_0);

    Label1 = named<QLabel>("Label1", this);
    Label1->setAlignment(Qt::AlignCenter);
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(red);

    txtPassword = named<QLineEdit>("txtPassword", this);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    txtPassword->setMaxLength(PasswordMaxLength);
    QFont black(QStringLiteral("Arial Black"), 12);
    black.setBold(true);
    txtPassword->setFont(black);

    cmdOK = named<QPushButton>("cmdOK", this);
    cmdOK->setDefault(true);
    cmdCancel = named<QPushButton>("cmdCancel", this);
    cmdCancel->setAutoDefault(false);

    auto *password = new QHBoxLayout;
    password->addWidget(Label1);
    password->addWidget(txtPassword, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->addWidget(Frame1);
    layout->addLayout(password);
    layout->addLayout(buttons);

    // The language of the last login is offered first.
    (remembered::language() == QLatin1String("English") ? Language_Option_0 : Language_Option_1)
        ->setChecked(true);
    connect(Language_Option_0, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Language_Option_Click();
    });
    connect(Language_Option_1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Language_Option_Click();
    });
    connect(cmdOK, &QPushButton::clicked, this, &FrmAccess::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmAccess::cmdCancel_Click);

    Language_Option_Click();
}

void FrmAccess::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    centreOnScreen(this);
    txtPassword->setFocus();
}

bool FrmAccess::eventFilter(QObject *watched, QEvent *event) {
    // A click on a picture selects the option beside it.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Image1_0)
            Language_Option_0->setChecked(true);
        else if (watched == Image1_1)
            Language_Option_1->setChecked(true);
    }
    return QDialog::eventFilter(watched, event);
}

void FrmAccess::Language_Option_Click() {
    m_values.UserLanguage =
        Language_Option_0->isChecked() ? QStringLiteral("English") : QStringLiteral("Chinese");
    applyCaptions(this, QStringLiteral("FrmAccess"), m_values.lang());
    useQtTranslation(m_values.lang());
}

void FrmAccess::reportIssues(const QList<app::FileIssue> &issues) {
    for (const app::FileIssue &issue : issues)
        showMessage(this, {QMessageBox::Warning, app::tx("title.fileProblem", m_values.lang()),
                           app::issueText(issue, m_values.lang()), QMessageBox::Ok});
}

void FrmAccess::cmdOK_Click() {
    const app::LoginLines file = app::preparePasswordFile(m_paths);
    QList<app::FileIssue> issues = file.issues;
    int level = 0;
    if (file.readable) {
        const app::MasterSecrets masters =
            app::loadMasterSecrets(m_paths.mastersFile(), true, &issues);
        level = app::checkLogin(txtPassword->text(), file.lines, masters);
        app::FileIssue issue;
        if (level >= 1 && level <= 3 &&
            !app::upgradeLegacyLine(m_paths.passwordFile(), level, txtPassword->text(), &issue))
            issues << issue;
    }
    reportIssues(issues);

    if (level == 0) {
        m_values.AccessLevel = 0;
        txtPassword->clear();
        if (!file.readable)
            return; // the file's own message said why
        showMessage(this,
                    {QMessageBox::Information, app::tx("title.passwordError", m_values.lang()),
                     app::tx("msg.passwordError", m_values.lang()), QMessageBox::Ok});
        txtPassword->setFocus();
        return;
    }
    m_values.AccessLevel = int16_t(level);
    m_done = true;
    hide();
    emit loggedIn();
}

void FrmAccess::cmdCancel_Click() {
    m_done = true;
    hide();
    emit exitRequested();
}

void FrmAccess::reject() {
    cmdCancel_Click();
}

void FrmAccess::closeEvent(QCloseEvent *event) {
    // The window has no close box; a close forced by the desktop counts as EXIT.
    if (!m_done)
        cmdCancel_Click();
    event->accept();
}

} // namespace trv::gui
