/*
 * Applies rows of the application text table to a window's controls. applyCaptions keeps the rows
 * whose key is the window key or starts with it and a dot. It splits the rest of the key into a
 * control name and an optional property, expands an element range into one name per index, and
 * finds each control with findControl. applyOne sets the caption, title, tooltip, maximum length
 * or tab text that the property selects, and reports whether the control's type takes it. Counts
 * are returned, and failures are warned about and listed.
 */
#include "captions.h"

#include <QAbstractButton>
#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>

namespace trv::gui {

namespace {

QWidget *findControl(QWidget *window, const QString &name) {
    // The window itself is matched by its own objectName, since findChild searches only its
    // children.
    if (name == window->objectName())
        return window;
    return window->findChild<QWidget *>(name);
}

bool applyOne(QWidget *window, QWidget *target, const QString &property, const QString &text) {
    // An empty property means the control's main caption, chosen by type; the window check comes
    // first, so the window gets its title.
    if (property.isEmpty()) {
        if (target == window)
            target->setWindowTitle(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(target))
            button->setText(text);
        else if (auto *label = qobject_cast<QLabel *>(target))
            label->setText(text);
        else if (auto *group = qobject_cast<QGroupBox *>(target))
            group->setTitle(text);
        else
            return false;
        return true;
    }
    if (property == QLatin1String("toolTip")) {
        target->setToolTip(text);
        return true;
    }
    if (property == QLatin1String("maxLength")) {
        auto *edit = qobject_cast<QLineEdit *>(target);
        if (!edit)
            return false;
        // Text that is not a number gives toInt's 0.
        edit->setMaxLength(text.toInt());
        return true;
    }
    if (property.startsWith(QLatin1String("tab"))) {
        auto *tabs = qobject_cast<QTabWidget *>(target);
        bool ok = false;
        // "tab2" names page 2; the number must name an existing page of a tab widget.
        const int page = property.mid(3).toInt(&ok);
        if (!tabs || !ok || page < 0 || page >= tabs->count())
            return false;
        tabs->setTabText(page, text);
        return true;
    }
    return false;
}

} // namespace

int applyCaptions(QWidget *window, const QString &windowKey, Language lang,
                  QStringList *unmatched) {
    static const QRegularExpression range(QStringLiteral("^(.*_)(\\d+)\\.\\.(\\d+)$"));
    const QString prefix = windowKey + QLatin1Char('.');
    int applied = 0;
    for (const app::TextRow &row : app::textRows()) {
        const QString key = QString::fromUtf8(row.key);
        QString rest;
        // A row keyed with the bare window key targets the window, through its own objectName.
        if (key == windowKey)
            rest = window->objectName();
        else if (key.startsWith(prefix))
            rest = key.mid(prefix.size());
        else
            continue;

        // "Name.property", where Name may end in an element range "_0..13" and a
        // property starts with a letter.
        QString name = rest;
        QString property;
        const qsizetype dot = rest.lastIndexOf(QLatin1Char('.'));
        // Only a dot followed by a letter starts a property: "Lbl.tab3" splits into Lbl and tab3,
        // while in "Opt_0..13" the last dot is followed by "1", so the whole key stays the name.
        if (dot >= 0 && dot + 1 < rest.size() && rest.at(dot + 1).isLetter()) {
            name = rest.left(dot);
            property = rest.mid(dot + 1);
        }
        QStringList names{name};
        if (const QRegularExpressionMatch m = range.match(name); m.hasMatch()) {
            names.clear();
            // Example: "Opt_2..4" gives Opt_2, Opt_3 and Opt_4; a range whose end is below its
            // start gives no names, and the row sets nothing.
            for (int i = m.captured(2).toInt(); i <= m.captured(3).toInt(); ++i)
                names << m.captured(1) + QString::number(i);
        }

        const QString text = app::tx(row.key, lang);
        for (const QString &n : names) {
            QWidget *target = findControl(window, n);
            if (target && applyOne(window, target, property, text)) {
                ++applied;
                continue;
            }
            // A control that exists but refuses the property is warned about; a missing control is
            // only listed.
            if (target)
                qWarning() << "trv572: caption row" << key << "does not fit" << target;
            if (unmatched)
                *unmatched << key + QStringLiteral(": ") + n;
        }
    }
    // Counts one per control set, so a range row can add several.
    return applied;
}

} // namespace trv::gui
