#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace trv::gui {

// A modal message box of the tool: every message goes through showMessage, so tests
// can answer them without a modal loop.
struct Message {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QString details = {}; // behind the box's "Details" button when not empty
};

using MessageHandler = std::function<QMessageBox::StandardButton(QWidget *parent, const Message &)>;

// Replaces the real message box (tests); an empty handler restores it.
void setMessageHandler(MessageHandler handler);

QMessageBox::StandardButton showMessage(QWidget *parent, const Message &message);

// The box showMessage shows, not yet shown (tests look at it). Its details, when there
// are any, take the room their text needs, within the screen.
std::unique_ptr<QMessageBox> messageBox(QWidget *parent, const Message &message);

} // namespace trv::gui
