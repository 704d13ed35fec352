#include "model_binding.h"

#include "config/config_model.h"
#include "editing/number_text.h"
#include "editing/value_display.h"
#include "up_down.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>

namespace trv::gui {

namespace {

// The spinner beside each number box; its range is the box's.
struct NumberBoxSpinner {
    const char *box;
    const char *spinner;
};
constexpr NumberBoxSpinner Spinners[] = {
    {"StartNum_Text", "UpDown2"},
    {"Generator", "UpDown1"},
    {"Magnetic_pickup", "UpDown3"},
};

// Calls leave() when the watched box loses the focus.
class LeaveFilter : public QObject {
public:
    LeaveFilter(std::function<void()> leave, QObject *parent)
        : QObject(parent), m_leave(std::move(leave)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::FocusOut)
            m_leave();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_leave;
};

int flagOf(Qt::CheckState state) {
    switch (state) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    default:
        return 2;
    }
}

} // namespace

ModelBinding::ModelBinding(ConfigModel &model, QWidget *root, QObject *parent)
    : QObject(parent), m_model(model), m_root(root) {
    setObjectName(QStringLiteral("ModelBinding"));
    connect(&m_model, &ConfigModel::itemChanged, this, &ModelBinding::itemChanged);
}

QWidget *ModelBinding::control(const QString &name) const {
    return m_root->findChild<QWidget *>(name);
}

int ModelBinding::bindAll() {
    for (const QString &item : m_model.itemNames()) {
        if (m_controls.contains(item))
            continue;
        QWidget *w = control(item);
        if (!w)
            continue; // a control no page builds: the model keeps its value alone
        using K = ConfigModel::ItemKind;
        const K kind = m_model.kind(item);
        if (auto *s = qobject_cast<QScrollBar *>(w); s && kind == K::Slider)
            bindSlider(item, s);
        else if (auto *l = qobject_cast<QComboBox *>(w); l && kind == K::List)
            bindList(item, l);
        else if (auto *c = qobject_cast<QCheckBox *>(w); c && kind == K::Flag)
            bindFlag(item, c);
        else if (auto *o = qobject_cast<QRadioButton *>(w); o && kind == K::Option)
            bindOption(item, o);
        else if (auto *e = qobject_cast<QLineEdit *>(w); e && kind == K::NumberBox)
            bindNumberBox(item, e);
        else if (auto *t = qobject_cast<QLineEdit *>(w); t && kind == K::Text)
            bindText(item, t);
        else {
            qWarning("trv572: control %s does not fit its configuration item", qPrintable(item));
            continue;
        }
        m_controls.insert(item, w);
        show(item);
    }
    return int(m_controls.size());
}

void ModelBinding::follow(const QString &item, std::function<void()> rule) {
    rule();
    m_rules[item].push_back(std::move(rule));
}

void ModelBinding::itemChanged(const QString &item) {
    show(item);
    const auto it = m_rules.constFind(item);
    if (it == m_rules.constEnd())
        return;
    for (const auto &rule : *it)
        rule();
}

void ModelBinding::show(const QString &item) {
    QWidget *w = m_controls.value(item);
    if (!w)
        return;
    const int v = m_model.value(item);
    if (auto *s = qobject_cast<QScrollBar *>(w)) {
        s->setValue(v);
        if (const editing::SliderCaption *c = editing::sliderCaption(item))
            if (auto *caption = qobject_cast<QLabel *>(control(QLatin1String(c->caption))))
                caption->setText(editing::captionFor(item, v));
    } else if (auto *l = qobject_cast<QComboBox *>(w)) {
        l->setCurrentIndex(v < l->count() ? v : -1);
    } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
        // Grey only as a decoded 2; a click then leaves it for good.
        if (v == 2) {
            c->setTristate(true);
            c->setCheckState(Qt::PartiallyChecked);
        } else {
            c->setCheckState(v ? Qt::Checked : Qt::Unchecked);
            c->setTristate(false);
        }
    } else if (auto *o = qobject_cast<QRadioButton *>(w)) {
        if (v == 1) // the group clears the others
            o->setChecked(true);
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        const QString text = m_model.text(item);
        if (e->text() != text)
            e->setText(text);
        syncSpinner(item);
    }
}

void ModelBinding::bindSlider(const QString &item, QScrollBar *slider) {
    slider->setRange(m_model.minimum(item), m_model.maximum(item));
    if (const ParameterRow *r = m_model.row(item)) {
        slider->setSingleStep(r->smallStep);
        slider->setPageStep(r->largeStep);
    }
    connect(slider, &QScrollBar::valueChanged, this, [this, item, slider](int v) {
        if (v != m_model.value(item) && !m_model.setValue(item, v))
            slider->setValue(m_model.value(item));
    });
}

void ModelBinding::bindList(const QString &item, QComboBox *list) {
    connect(list, &QComboBox::currentIndexChanged, this, [this, item, list](int v) {
        // -1 only while a list is emptied for filling; the model keeps its position.
        if (v < 0 || v == m_model.value(item))
            return;
        if (!m_model.setValue(item, v))
            show(item);
    });
}

void ModelBinding::bindFlag(const QString &item, QCheckBox *box) {
    connect(box, &QCheckBox::stateChanged, this, [this, item](int state) {
        const int v = flagOf(Qt::CheckState(state));
        // A refused change (the last crank-disconnect condition) puts the box back.
        if (v != m_model.value(item) && !m_model.setValue(item, v))
            show(item);
    });
}

void ModelBinding::bindOption(const QString &item, QRadioButton *button) {
    connect(button, &QRadioButton::toggled, this, [this, item](bool on) {
        if (on && m_model.value(item) != 1)
            m_model.setValue(item, 1);
    });
}

void ModelBinding::bindNumberBox(const QString &item, QLineEdit *box) {
    // The box holds the text as typed; it becomes a number when the user leaves it.
    connect(box, &QLineEdit::textEdited, this,
            [this, item](const QString &text) { m_model.setText(item, text); });
    box->installEventFilter(new LeaveFilter([this, item] { leaveNumberBox(item); }, box));

    for (const NumberBoxSpinner &s : Spinners) {
        if (item != QLatin1String(s.box))
            continue;
        auto *spinner = m_root->findChild<UpDown *>(QLatin1String(s.spinner));
        if (!spinner)
            break;
        spinner->setRange(m_model.minimum(item), m_model.maximum(item));
        if (const ParameterRow *r = m_model.row(item))
            spinner->setSingleStep(r->smallStep);
        m_spinners.insert(item, spinner);
        connect(spinner, &UpDown::valueChanged, this,
                [this, item](int v) { m_model.setText(item, QString::number(v)); });
    }
}

void ModelBinding::syncSpinner(const QString &item) {
    UpDown *spinner = m_spinners.value(item);
    if (!spinner)
        return;
    // The spinner steps from the number in its box; following the box is no click.
    const double v = editing::leadingNumber(m_model.text(item));
    const QSignalBlocker quiet(spinner);
    spinner->setValue(int(std::clamp(editing::roundHalfEven(v), double(spinner->minimum()),
                                     double(spinner->maximum()))));
}

void ModelBinding::leaveNumberBox(const QString &item) {
    m_model.setText(item, editing::clampNumberText(m_model.text(item), m_model.minimum(item),
                                                   m_model.maximum(item)));
}

void ModelBinding::bindText(const QString &item, QLineEdit *box) {
    const ParameterRow *r = m_model.row(item);
    // The caption table may shorten it further for the language.
    if (r && box->maxLength() > r->max)
        box->setMaxLength(r->max);
    connect(box, &QLineEdit::textEdited, this, [this, item, box](const QString &text) {
        QString hint;
        if (m_model.setText(item, text, &hint)) {
            if (box->text() != m_model.text(item))
                show(item);
            return;
        }
        const int cursor = box->cursorPosition();
        const int removed = int(box->text().size() - m_model.text(item).size());
        box->setText(m_model.text(item));
        box->setCursorPosition(std::max(0, cursor - removed));
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), hint, box);
        emit textRefused(item, hint);
    });
}

} // namespace trv::gui
