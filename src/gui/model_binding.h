#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QWidget;

namespace trv {
class ConfigModel;
}

namespace trv::gui {

class UpDown;

// Ties the editing controls of a window to the configuration model by objectName: a
// control named like a model item shows that item and writes user edits back into it.
// Every change of the model, whatever its source, reaches the control, the slider's
// value caption and the rules that follow the item (visibility, enabling).
class ModelBinding : public QObject {
    Q_OBJECT
public:
    ModelBinding(ConfigModel &model, QWidget *root, QObject *parent = nullptr);

    ConfigModel &model() const { return m_model; }
    QWidget *root() const { return m_root; }

    // Binds every control under root that carries the name of a model item; the
    // controls then show the model. Returns the number bound.
    int bindAll();
    // Puts the model's value of item into its control again (after a list was filled).
    void show(const QString &item);
    // Runs rule now and after every change of item.
    void follow(const QString &item, std::function<void()> rule);
    // The control named name under root, if any.
    QWidget *control(const QString &name) const;

signals:
    // A text box refused a typed character; hint says why.
    void textRefused(const QString &item, const QString &hint);

private:
    void bindSlider(const QString &item, QScrollBar *slider);
    void bindList(const QString &item, QComboBox *list);
    void bindFlag(const QString &item, QCheckBox *box);
    void bindOption(const QString &item, QRadioButton *button);
    void bindNumberBox(const QString &item, QLineEdit *box);
    void bindText(const QString &item, QLineEdit *box);
    void itemChanged(const QString &item);
    void syncSpinner(const QString &item);
    void leaveNumberBox(const QString &item);

    ConfigModel &m_model;
    QWidget *m_root;
    QHash<QString, QWidget *> m_controls;
    QHash<QString, UpDown *> m_spinners; // number box -> its spinner
    QHash<QString, std::vector<std::function<void()>>> m_rules;
};

} // namespace trv::gui
