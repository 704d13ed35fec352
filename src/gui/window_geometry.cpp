#include "window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace trv::gui {

namespace {

QRect availableArea(const QWidget *window) {
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The frame is known once the window manager has framed the window; before, a title bar
// and a thin border are assumed so a first placement does not push the frame off-screen.
QSize frameExtra(const QWidget *window) {
    const QSize known = window->frameGeometry().size() - window->size();
    if (window->isVisible() && !known.isEmpty())
        return known;
    return {DialogBorderWidth, DialogBorderHeight};
}

} // namespace

void centreOnScreen(QWidget *window) {
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    window->move(area.left() + std::max(0, (area.width() - size.width()) / 2),
                 area.top() + std::max(0, (area.height() - size.height()) / 2));
}

void fitToScreen(QWidget *window, QSize least) {
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    const QSize extra = frameExtra(window);
    const QSize room = (area.size() - extra).expandedTo(QSize(1, 1));
    window->setMinimumSize(least.boundedTo(room));
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    // move() places the frame: its top left corner stays where the whole frame fits.
    const QPoint at = window->pos();
    const int x =
        std::clamp(at.x(), area.left(),
                   std::max(area.left(), area.right() + 1 - size.width() - extra.width()));
    const int y =
        std::clamp(at.y(), area.top(),
                   std::max(area.top(), area.bottom() + 1 - size.height() - extra.height()));
    if (QPoint(x, y) != at)
        window->move(x, y);
}

} // namespace trv::gui
