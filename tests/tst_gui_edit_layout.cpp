// The editing pages of " Edit Config " at the main window's fixed size, in both languages:
// every caption whole, every control inside its page. With TRV572_SHOT_DIR set, each page
// is also saved there as a PNG to look at.
#include "app/texts.h"
#include "config/config_model.h"
#include "gui_support.h"
#include "startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace trv;
using namespace trv::gui;

namespace {

// An inner page: the tab sets to select, outermost first, as (name, page) pairs.
struct EditPage {
    const char *name;
    std::vector<std::pair<const char *, int>> path;
};

const std::vector<EditPage> &editPages() {
    static const std::vector<EditPage> pages = {
        {"module", {{"SSTab2", 0}}},
        {"misc", {{"SSTab2", 1}}},
        {"digital-inputs", {{"SSTab2", 2}, {"SSTab3", 1}}},
        {"digital-outputs", {{"SSTab2", 2}, {"SSTab3", 2}}},
        {"start-timers", {{"SSTab2", 3}, {"SSTab6_0", 0}}},
        {"load-timers", {{"SSTab2", 3}, {"SSTab6_0", 1}}},
        {"threshold-1", {{"SSTab2", 4}, {"SSTab4", 0}}},
        {"threshold-2", {{"SSTab2", 4}, {"SSTab4", 1}}},
        {"scheduler", {{"SSTab2", 6}}},
        {"sms", {{"SSTab2", 7}}},
        {"speed-control", {{"SSTab2", 8}}},
        {"60hz-speed", {{"SSTab2", 10}, {"SSTab6_1", 0}}},
        {"60hz-threshold", {{"SSTab2", 10}, {"SSTab6_1", 1}}},
    };
    return pages;
}

// What of w is cut: by its own size (less than its text needs) or by its page's edge.
QString clipping(QWidget *w, QWidget *page) {
    QSize need;
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->text().isEmpty())
            return {};
        need = label->wordWrap() ? QSize(0, label->heightForWidth(label->width()))
                                 : label->minimumSizeHint();
    } else if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QGroupBox *>(w) ||
               qobject_cast<QComboBox *>(w)) {
        need = w->minimumSizeHint();
        if (auto *list = qobject_cast<QComboBox *>(w))
            need = list->sizeHint(); // the widest entry must show whole
        if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->text().isEmpty())
            need = {};
    } else if (!qobject_cast<QScrollBar *>(w) && !qobject_cast<QLineEdit *>(w)) {
        return {};
    }
    if (w->width() < need.width() || w->height() < need.height())
        return QStringLiteral("%1 is %2x%3, needs %4x%5")
            .arg(w->objectName())
            .arg(w->width())
            .arg(w->height())
            .arg(need.width())
            .arg(need.height());
    // Every parent up to the window clips its children.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect inParent(w->mapTo(p, QPoint(0, 0)), w->size());
        if (!p->rect().contains(inParent))
            return QStringLiteral("%1 is cut by %2").arg(w->objectName(), p->objectName());
        if (p == page->window())
            break;
    }
    return {};
}

} // namespace

class TestGuiEditLayout : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { applyApplicationFont(); }

    void captionsFitTheWindow_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Chinese") << "Chinese";
    }
    void captionsFitTheWindow() {
        QFETCH(QString, language);
        app::AppValues values = test::userValues(5, language);
        const auto main = test::loadMain(values, test::homePaths(m_dir));
        // The SMS and scheduler groups shown, so they are measured too.
        QVERIFY(main->session().config().setValue(u"hide_Check_3", 1));
        QVERIFY(main->session().config().setValue(u"hide_Check_4", 1));
        main->SSTab1->setCurrentIndex(1);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        const QString shots = qEnvironmentVariable("TRV572_SHOT_DIR");

        QStringList faults;
        for (const EditPage &p : editPages()) {
            QTabWidget *tabs = nullptr;
            for (const auto &[name, index] : p.path) {
                tabs = main->findChild<QTabWidget *>(QLatin1String(name));
                QVERIFY2(tabs, name);
                tabs->setCurrentIndex(index);
            }
            QWidget *page = tabs->currentWidget();
            QCoreApplication::processEvents();
            for (QWidget *w : page->findChildren<QWidget *>()) {
                if (!w->isVisibleTo(page) || w->objectName().isEmpty())
                    continue;
                if (const QString fault = clipping(w, page); !fault.isEmpty())
                    faults << QStringLiteral("%1: %2").arg(QLatin1String(p.name), fault);
            }
            if (!shots.isEmpty())
                main->grab().save(QDir(shots).filePath(
                    QStringLiteral("%1-%2.png").arg(language, QLatin1String(p.name))));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The inner tab captions each read as their own tab: room for the text plus padding
    // and a gap to the next, never elided, and a tab beyond the bar's end is reached by its
    // scroll arrows.
    void innerTabsGiveCaptionsRoom_data() { captionsFitTheWindow_data(); }
    void innerTabsGiveCaptionsRoom() {
        QFETCH(QString, language);
        app::AppValues values = test::userValues(5, language);
        const auto main = test::loadMain(values, test::homePaths(m_dir));
        main->SSTab1->setCurrentIndex(1);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QStringList faults;
        const struct {
            const char *name;
            int outerPage;
        } sets[] = {{"SSTab2", 0}, {"SSTab3", 2}, {"SSTab6_0", 3}, {"SSTab4", 4}, {"SSTab6_1", 10}};
        for (const auto &[name, outerPage] : sets) {
            main->findChild<QTabWidget *>("SSTab2")->setCurrentIndex(outerPage);
            auto *tabs = main->findChild<QTabWidget *>(QLatin1String(name));
            QVERIFY2(tabs, name);
            QCoreApplication::processEvents();
            QTabBar *bar = tabs->tabBar();
            QVERIFY(bar->elideMode() == Qt::ElideNone);
            bool scrolls = false;
            for (auto *arrow : bar->findChildren<QToolButton *>())
                scrolls = scrolls || (arrow->isVisible() && arrow->isEnabled());
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i))
                    continue;
                const QString text = app::withoutMnemonic(bar->tabText(i)).trimmed();
                const int room =
                    bar->tabRect(i).width() - bar->fontMetrics().horizontalAdvance(text);
                if (room < 10)
                    faults << QStringLiteral("%1 tab \"%2\": %3 px beside the text")
                                  .arg(QLatin1String(name), text)
                                  .arg(room);
                if (!bar->rect().contains(bar->tabRect(i)) && !scrolls)
                    faults << QStringLiteral("%1 tab \"%2\" out of reach")
                                  .arg(QLatin1String(name), text);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void addressBoxSitsOnTheStatusStrip() {
        app::AppValues values = test::userValues(5, QStringLiteral("English"));
        const auto main = test::loadMain(values, test::homePaths(m_dir));
        main->SSTab1->setCurrentIndex(2);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QWidget *page = main->SSTab1->currentWidget();
        for (const char *name : {"Soft_ADDR_TextBox", "Soft_ADDR_UpDown"}) {
            QWidget *w = main->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(w && w->isVisible(), name);
            QVERIFY2(w->width() > 0 && clipping(w, page).isEmpty(), qPrintable(clipping(w, page)));
        }
        if (const QString shots = qEnvironmentVariable("TRV572_SHOT_DIR"); !shots.isEmpty())
            main->grab().save(QDir(shots).filePath(QStringLiteral("English-status-strip.png")));
    }
};

QTEST_MAIN(TestGuiEditLayout)
#include "tst_gui_edit_layout.moc"
