#include "deliver_dialog.h"

#include "captions.h"
#include "named.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace trv::gui {

DeliverDialog::DeliverDialog(Language lang, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DeliverDialog"));
    setModal(false);
    Label3 = named<QLabel>("Label3", this);
    Label2 = named<QLabel>("Label2", this);
    Label1 = named<QLabel>("Label1", this);
    Label1->setText(QStringLiteral("0%"));
    DeliverProgress = named<QProgressBar>("DeliverProgress", this);
    DeliverProgress->setRange(0, 100);
    DeliverProgress->setTextVisible(false);
    CancelButton = named<QPushButton>("CancelButton", this);
    CancelButton->setDefault(true);
    CancelButton->setAutoDefault(true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->addWidget(Label3, 0, 0, 1, 3);
    grid->addWidget(DeliverProgress, 1, 0, 1, 3);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Label1, 2, 1);
    grid->addWidget(CancelButton, 2, 2);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(320);

    applyCaptions(this, QStringLiteral("DeliverDialog"), lang);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The write may already be over when the user closes a window left open.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

void DeliverDialog::setProgress(int value)
{
    m_progress = value;
    Label1->setText(QStringLiteral("%1%").arg(value));
    DeliverProgress->setValue(value);
    if (value == 100) {
        m_progress = 0;
        accept();
    } else if (Write_Cancelled) {
        m_progress = 0;
    }
}

// Cancel, Escape and the close box.
void DeliverDialog::reject()
{
    setProgress(0);
    Write_Cancelled = true;
    QDialog::reject();
}

Reminder::Reminder(Language lang, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Reminder"));
    setModal(true);
    Label110 = named<QLabel>("Label110", this);
    Label110->setAlignment(Qt::AlignCenter);
    QFont font = Label110->font();
    font.setPointSizeF(14.25);
    Label110->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 24);
    layout->addWidget(Label110);
    applyCaptions(this, QStringLiteral("Reminder"), lang);
    auto *Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(ShowMs);
    connect(Timer1, &QTimer::timeout, this, &QDialog::accept);
    Timer1->start();
}

} // namespace trv::gui
