#include "messages.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextEdit>

#include <algorithm>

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
    if (!message.details.isEmpty()) {
        box.setDetailedText(message.details);
        // Room for a hex dump line and a dozen lines of advice without scrolling, as far
        // as the screen allows.
        if (auto *details = box.findChild<QTextEdit *>()) {
            const QFontMetrics metrics(details->font());
            const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
            const int room = screen ? screen->availableGeometry().width() - 80 : 640;
            details->setMinimumSize(
                std::min(metrics.horizontalAdvance(QLatin1Char('x')) * 72, room),
                metrics.lineSpacing() * 12);
        }
    }
    return QMessageBox::StandardButton(box.exec());
}

} // namespace trv::gui
