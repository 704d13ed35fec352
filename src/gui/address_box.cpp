/*
 * Binds the address text box and its UpDown spinner in the strip to the model value under the
 * Current key, and adds both to the strip's row when that row is a box layout. The spinner takes
 * its range and first value from the model. Each spinner change writes the model and the box, and
 * a model change followed through the binding sets the spinner. Typed text reaches the spinner
 * only on focus-out or Return, through AddressLeave, which clamps the text to the spinner's range
 * and rounds it.
 */
#include "address_box.h"

#include "config/config_model.h"
#include "editing/number_text.h"
#include "model_binding.h"
#include "named.h"
#include "up_down.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>

namespace trv::gui {

namespace {

// The model key whose range, value and changes the box and spinner follow.
const QString Current = QStringLiteral("Soft_Addr_HScroll_0");

// Leaving the box: normalise and clamp, then the spinner takes the rounded number.
class AddressLeave : public QObject {
public:
    // Parented to the box, so this filter is deleted with the box and needs no other owner.
    AddressLeave(QLineEdit *box, UpDown *spinner) : QObject(box), m_box(box), m_spinner(spinner) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::returnPressed, this, &AddressLeave::leave);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::FocusOut)
            leave();
        // The base result is returned, so focus-out still reaches the box; the filter only
        // watches.
        return QObject::eventFilter(watched, event);
    }

private:
    void leave() {
        const QString text =
            editing::clampNumberText(m_box->text(), m_spinner->minimum(), m_spinner->maximum());
        m_box->setText(text);
        m_spinner->setValue(int(editing::roundHalfEven(text.toDouble())));
    }

    QLineEdit *m_box;
    UpDown *m_spinner;
};

} // namespace

void installAddressBox(QWidget *strip, ModelBinding &binding) {
    ConfigModel &model = binding.model();
    auto *box = named<QLineEdit>("Soft_ADDR_TextBox", strip);
    box->setAlignment(Qt::AlignRight);
    // Four digits wide plus 12 pixels of slack.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    auto *spinner = named<UpDown>("Soft_ADDR_UpDown", strip);
    spinner->setFixedHeight(box->sizeHint().height());
    spinner->setRange(model.minimum(Current), model.maximum(Current));
    spinner->setSingleStep(1);
    // Set before valueChanged is connected below, so the first value is not written back to the
    // model.
    spinner->setValue(model.value(Current));
    box->setText(QString::number(spinner->value()));
    if (auto *row = qobject_cast<QBoxLayout *>(strip->layout())) {
        row->addWidget(box);
        row->addWidget(spinner);
    }

    QObject::connect(spinner, &UpDown::valueChanged, box, [&model, box](int v) {
        model.setValue(Current, v);
        box->setText(QString::number(v));
    });
    // Owned by the box through its QObject parent, so the bare new is freed with the box.
    new AddressLeave(box, spinner);
    // The model is captured by reference here and above, so it must outlive the box and the
    // spinner.
    binding.follow(Current, [&model, spinner] { spinner->setValue(model.value(Current)); });
}

} // namespace trv::gui
