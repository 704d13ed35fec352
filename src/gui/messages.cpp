#include "messages.h"

namespace trv::gui {

namespace {

MessageHandler &handler() {
    static MessageHandler current;
    return current;
}

} // namespace

void setMessageHandler(MessageHandler h) {
    handler() = std::move(h);
}

QMessageBox::StandardButton showMessage(QWidget *parent, const Message &message) {
    if (handler())
        return handler()(parent, message);
    QMessageBox box(message.icon, message.title, message.text, message.buttons, parent);
    if (!message.details.isEmpty())
        box.setDetailedText(message.details);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace trv::gui
