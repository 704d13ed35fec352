#include "messages.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QtMath>

#include <algorithm>

namespace trv::gui {

namespace {

MessageHandler &handler() {
    static MessageHandler current;
    return current;
}

// Sizes the box's details to their text: as wide as the longest line up to about 100
// characters, and as high as the text wrapped at that width, so the usual texts (a
// finding, up to four pieces of advice, the port and its counters) read without
// scrolling. Both stay within the screen, less the room of the box's other parts.
void fitDetails(QMessageBox &box, const QScreen *screen) {
    auto *details = box.findChild<QTextEdit *>();
    if (!details)
        return;
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QFontMetrics metrics(details->font());
    const QString text = details->toPlainText();
    int longest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    const int frame = 2 * details->frameWidth();
    const qreal margin = 2 * details->document()->documentMargin();
    const int scrollBar = details->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The box's own margins beside the details, the title bar and the text and buttons
    // above and below them.
    const int besideDetails = 80;
    const int aboveAndBelow = box.sizeHint().height() + 60;
    const int widest = std::min(metrics.averageCharWidth() * 100, area.width() - besideDetails);
    const int least = std::min(metrics.averageCharWidth() * 60, widest);
    const int textWidth = std::clamp(longest + 1, least, std::max(least, widest));

    QTextDocument wrapped;
    wrapped.setDefaultFont(details->font());
    wrapped.setDocumentMargin(details->document()->documentMargin());
    wrapped.setPlainText(text);
    wrapped.setTextWidth(textWidth + margin);
    const int needed = qCeil(wrapped.size().height()) + frame;
    const int highest = std::max(metrics.lineSpacing() * 4, area.height() - aboveAndBelow);
    const int height = std::min(needed, highest);
    // A scroll bar only where the screen is too small for the text; it takes its own room.
    details->setMinimumWidth(textWidth + qCeil(margin) + frame +
                             (needed > highest ? scrollBar : 0));
    details->setFixedHeight(height);
}

} // namespace

void setMessageHandler(MessageHandler h) {
    handler() = std::move(h);
}

std::unique_ptr<QMessageBox> messageBox(QWidget *parent, const Message &message) {
    auto box = std::make_unique<QMessageBox>(message.icon, message.title, message.text,
                                             message.buttons, parent);
    if (!message.details.isEmpty()) {
        box->setDetailedText(message.details);
        fitDetails(*box, parent ? parent->screen() : QGuiApplication::primaryScreen());
    }
    return box;
}

QMessageBox::StandardButton showMessage(QWidget *parent, const Message &message) {
    if (handler())
        return handler()(parent, message);
    return QMessageBox::StandardButton(messageBox(parent, message)->exec());
}

} // namespace trv::gui
