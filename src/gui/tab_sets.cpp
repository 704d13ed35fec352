#include "tab_sets.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

namespace trv::gui {

namespace {

// A label whose text changes asks every layout above it to recompute, up to the tab set,
// which then repaints itself whole. A tab set whose own measures did not change has
// nothing to lay out, so that request stops here and only the changed widgets repaint
// (a live page with a dozen changing readings would otherwise repaint whole every tick).
class LayoutRequestFilter : public QObject {
public:
    explicit LayoutRequestFilter(QTabWidget *tabs) : QObject(tabs), m_tabs(tabs) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_tabs || event->type() != QEvent::LayoutRequest)
            return false;
        const auto corner = [this](Qt::Corner c) {
            const QWidget *w = m_tabs->cornerWidget(c);
            return w && w->isVisibleTo(m_tabs) ? w->sizeHint() : QSize();
        };
        const Measures now{m_tabs->tabBar()->sizeHint(), m_tabs->minimumSizeHint(),
                           m_tabs->sizeHint(), corner(Qt::TopLeftCorner),
                           corner(Qt::TopRightCorner)};
        const bool same = m_known && now == m_measures;
        m_measures = now;
        m_known = true;
        return same;
    }

private:
    struct Measures {
        QSize bar, minimum, preferred, leftCorner, rightCorner;
        bool operator==(const Measures &) const = default;
    };
    QTabWidget *m_tabs;
    Measures m_measures;
    bool m_known = false;
};

} // namespace

void keepLayoutRequestsLocal(QTabWidget *tabs) {
    tabs->installEventFilter(new LayoutRequestFilter(tabs));
}

QTabWidget *makeTabSet(const char *name, int pageCount, QWidget *parent) {
    auto *tabs = new QTabWidget(parent);
    tabs->setObjectName(QLatin1String(name));
    tabs->setUsesScrollButtons(true);
    for (int i = 0; i < pageCount; ++i) {
        auto *page = new QWidget(tabs);
        page->setObjectName(QStringLiteral("%1_Page%2").arg(QLatin1String(name)).arg(i));
        tabs->addTab(page, QString());
    }
    keepLayoutRequestsLocal(tabs);
    return tabs;
}

void setPageShown(QTabWidget *tabs, int index, bool shown) {
    tabs->setTabEnabled(index, shown);
    tabs->setTabVisible(index, shown);
}

} // namespace trv::gui
