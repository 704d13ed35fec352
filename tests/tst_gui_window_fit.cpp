// The main window on the screen it is given: run once as it comes, and by CMake on a
// 1366 x 768 and a 1024 x 768 screen at 100 % and 200 %.
#include "app/access_levels.h"
#include "app/texts.h"
#include "deliver_dialog.h"
#include "frm_access.h"
#include "frm_compare.h"
#include "frm_password.h"
#include "gui_support.h"
#include "link/link_watch.h"
#include "link/port_watch.h"
#include "messages.h"
#include "page_edit_config.h"
#include "page_setup.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace trv;
using namespace trv::gui;
using trv::test::child;

namespace {

QString describe(const QWidget *w) {
    QString name = w->objectName();
    for (const QWidget *p = w->parentWidget(); name.isEmpty() && p; p = p->parentWidget())
        name = QStringLiteral("(in %1)").arg(p->objectName());
    return QStringLiteral("%1 %2 %3,%4 %5x%6")
        .arg(name, QLatin1String(w->metaObject()->className()))
        .arg(w->x())
        .arg(w->y())
        .arg(w->width())
        .arg(w->height());
}

// Controls shown on page that lie outside the widget holding them, or are squeezed below
// the least size they can be read at. Inside a scroll area or a tab bar being out of
// sight is how they work; those are left to their own checks.
QStringList misplaced(QWidget *page) {
    QStringList out;
    const auto widgets = page->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisible() || w->isWindow())
            continue;
        bool scrolled = false;
        for (QWidget *p = w->parentWidget(); p && p != page; p = p->parentWidget())
            scrolled |= qobject_cast<QAbstractScrollArea *>(p) || qobject_cast<QTabBar *>(p);
        if (scrolled)
            continue;
        if (!w->parentWidget()->rect().contains(w->geometry()))
            out << QStringLiteral("outside: ") + describe(w);
        // A minimum set on the control stands for its hint, as layouts take it.
        const QSize set = w->minimumSize(), hint = w->minimumSizeHint();
        const QSize least(set.width() > 0 ? set.width() : hint.width(),
                          set.height() > 0 ? set.height() : hint.height());
        if (w->width() < least.width() || w->height() < least.height())
            out << QStringLiteral("squeezed below %1x%2: ").arg(least.width()).arg(least.height()) +
                       describe(w);
    }
    return out;
}

// Each tab of bar can be clicked, or a scroll button that brings it into sight is live.
QStringList unreachableTabs(QTabBar *bar) {
    QStringList out;
    const auto buttons = bar->findChildren<QToolButton *>();
    const bool scrollable = std::any_of(buttons.begin(), buttons.end(), [](QToolButton *b) {
        return b->isVisible() && b->isEnabled();
    });
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QRect tab = bar->tabRect(i);
        // Scroll buttons lie over the bar's right end: a tab under them is out of sight.
        QRect clear = bar->rect();
        for (QToolButton *b : buttons)
            if (b->isVisible())
                clear.setRight(std::min(clear.right(), b->geometry().left() - 1));
        if (!clear.contains(tab) && !scrollable)
            out << QStringLiteral("%1 at %2..%3 of %4")
                       .arg(bar->tabText(i))
                       .arg(tab.left())
                       .arg(tab.right())
                       .arg(bar->width());
    }
    return out;
}

// Every tab set of window, the outer ones first.
QList<QTabWidget *> tabSets(QWidget *window) {
    QList<QTabWidget *> sets = window->findChildren<QTabWidget *>();
    std::stable_sort(sets.begin(), sets.end(), [](QTabWidget *a, QTabWidget *b) {
        const auto depth = [](QWidget *w) {
            int d = 0;
            for (; w; w = w->parentWidget())
                ++d;
            return d;
        };
        return depth(a) < depth(b);
    });
    return sets;
}

// The slave end of a pseudo-terminal, under a long stable name as udev gives adapters.
class LongNamedPort {
public:
    explicit LongNamedPort(const QTemporaryDir &dir) {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        QDir(dir.path()).mkpath(QStringLiteral("dev/serial/by-id"));
        path = dir.filePath(
            QStringLiteral("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
        QFile::link(QString::fromLocal8Bit(ptsname(m_master)), path);
    }
    ~LongNamedPort() {
        if (m_master >= 0)
            ::close(m_master);
    }
    QString path;

private:
    int m_master = -1;
};

} // namespace

class TestGuiWindowFit : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::Messages> m_messages;
    app::AppValues m_values;
    std::unique_ptr<FrmMain> m_main;

    void openMain(int level, const QString &language, const PortMap &ports = PortMap()) {
        m_values = test::userValues(level, language);
        m_main = test::loadMain(m_values, test::homePaths(*m_dir), ports);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    static void addLevelsAndLanguages() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("language");
        for (const char *language : {"English", "Chinese"})
            for (int level : {1, 3, 5})
                QTest::addRow("level %d, %s", level, language) << level << QString(language);
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        qInfo("screen %dx%d available, scale %g",
              QGuiApplication::primaryScreen()->availableGeometry().width(),
              QGuiApplication::primaryScreen()->availableGeometry().height(),
              QGuiApplication::primaryScreen()->devicePixelRatio());
    }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_messages = std::make_unique<test::Messages>();
    }
    void cleanup() {
        m_main.reset();
        m_messages.reset();
        m_dir.reset();
    }

    // The window is inside the screen with its title bar; at least the pages' own size where
    // the screen has room, and every control of every page inside the pages, which scroll
    // where the screen is smaller.
    void everyControlInsideTheWindow_data() { addLevelsAndLanguages(); }
    void everyControlInsideTheWindow() {
        QFETCH(int, level);
        QFETCH(QString, language);
        openMain(level, language);
        const QRect area = m_main->screen()->availableGeometry();
        QTRY_VERIFY2(area.contains(m_main->frameGeometry()),
                     qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                    .arg(m_main->frameGeometry().x())
                                    .arg(m_main->frameGeometry().y())
                                    .arg(m_main->frameGeometry().width())
                                    .arg(m_main->frameGeometry().height())));
        const QSize frame = m_main->frameGeometry().size() - m_main->size();
        if (area.width() >= FrmMain::LeastSize.width() + frame.width() &&
            area.height() >= FrmMain::LeastSize.height() + frame.height())
            QCOMPARE(m_main->minimumSize(), m_main->leastSize());
        const QSize least = m_main->leastSize();
        QVERIFY(least.width() >= FrmMain::LeastSize.width());
        QVERIFY(least.height() >= FrmMain::LeastSize.height());
        QVERIFY(m_main->SSTab1->width() >= least.width());
        QVERIFY(m_main->SSTab1->height() >= least.height());

        // What the window does not show of the pages is in reach of the scroll bars.
        auto *area_ = child<QScrollArea>(m_main.get(), "Pages_Scroll");
        QVERIFY(area_);
        QCOMPARE(area_->horizontalScrollBar()->maximum(),
                 std::max(0, m_main->SSTab1->width() - area_->viewport()->width()));
        QCOMPARE(area_->verticalScrollBar()->maximum(),
                 std::max(0, m_main->SSTab1->height() - area_->viewport()->height()));

        for (QTabWidget *set : tabSets(m_main.get())) {
            if (!set->isVisible())
                continue; // reached through its outer set, visited before it
            for (int i = 0; i < set->count(); ++i) {
                if (!set->isTabVisible(i))
                    continue;
                set->setCurrentIndex(i);
                QStringList wrong;
                QTRY_VERIFY2(
                    (wrong = misplaced(set->widget(i))).isEmpty(),
                    qPrintable(QStringLiteral("%1 page %2: ").arg(set->objectName()).arg(i) +
                               wrong.join(QLatin1String("; "))));
                const QStringList hidden = unreachableTabs(set->tabBar());
                QVERIFY2(hidden.isEmpty(), qPrintable(set->objectName() + QStringLiteral(": ") +
                                                      hidden.join(QLatin1String("; "))));
            }
            set->setCurrentIndex(0);
        }
    }

    // A growing window gives its room to the pages.
    void theWindowGrows() {
        openMain(5, QStringLiteral("English"));
        const QSize room = m_main->screen()->availableGeometry().size() -
                           (m_main->frameGeometry().size() - m_main->size());
        const QSize bigger = m_main->leastSize() + QSize(120, 100);
        if (bigger.width() > room.width() || bigger.height() > room.height())
            QSKIP("no room on this screen for a bigger window");
        m_main->resize(bigger);
        QTRY_COMPARE(m_main->size(), bigger);
        QTRY_COMPARE(m_main->SSTab1->size(), bigger);
    }

    // A long stable device name beside the tabs takes no tab's room, through page changes
    // and the state changing; the whole name is in the tooltip.
    void everyTabReachableWithALongPortName_data() { addLevelsAndLanguages(); }
    void everyTabReachableWithALongPortName() {
        QFETCH(int, level);
        QFETCH(QString, language);
        LongNamedPort port(*m_dir);
        QVERIFY(!port.path.isEmpty());
        openMain(level, language, test::portsTo(port.path));
        auto *label = child<QLabel>(m_main.get(), "LinkState_Label");
        QTabBar *bar = m_main->SSTab1->tabBar();
        for (int round = 0; round < 2; ++round) {
            for (int page = 0; page < m_main->SSTab1->count(); ++page) {
                if (!m_main->SSTab1->isTabVisible(page))
                    continue;
                m_main->SSTab1->setCurrentIndex(page);
                QCoreApplication::processEvents();
                const QStringList hidden = unreachableTabs(bar);
                QVERIFY2(hidden.isEmpty(), qPrintable(QStringLiteral("page %1: ").arg(page) +
                                                      hidden.join(QLatin1String("; "))));
                // The label may sit in a corner frame: compare in the tab widget's frame.
                const QRect labelRect(label->mapTo(m_main->SSTab1, QPoint()), label->size());
                const QRect barRect(bar->mapTo(m_main->SSTab1, QPoint()), bar->size());
                QVERIFY(!labelRect.intersects(barRect));
                QVERIFY(label->text().startsWith(QLatin1String("COM1")) || label->text().isEmpty());
                QVERIFY2(label->toolTip().contains(port.path), qPrintable(label->toolTip()));
            }
        }
        // At the pages' own size, nothing needs to scroll in the main bar.
        if (m_main->SSTab1->width() == FrmMain::LeastSize.width()) {
            const auto buttons = bar->findChildren<QToolButton *>();
            for (QToolButton *b : buttons)
                QVERIFY(!b->isVisible());
        }
    }

    // Dialogs have a title and at most a close button: nothing to minimise or maximise.
    void dialogsHaveNoMinimiseOrMaximise() {
        app::AppValues values;
        FrmAccess access(values, test::homePaths(*m_dir));
        FrmPassword password(Language::English);
        DeliverDialog deliver(Language::English);
        FrmCompare compare(Language::English, CompareSources{});
        for (QDialog *dialog :
             std::initializer_list<QDialog *>{&access, &password, &deliver, &compare}) {
            const Qt::WindowFlags flags = dialog->windowFlags();
            QVERIFY2(flags.testFlag(Qt::CustomizeWindowHint) &&
                         !flags.testFlag(Qt::WindowMinimizeButtonHint) &&
                         !flags.testFlag(Qt::WindowMaximizeButtonHint),
                     qPrintable(dialog->objectName()));
        }
    }

    // At the window's least size the Edit Config inner tabs all show whole in their bar,
    // each caption with room beside it, without scroll arrows.
    void innerTabsFitTheLeastSize_data() { addLevelsAndLanguages(); }
    void innerTabsFitTheLeastSize() {
        QFETCH(int, level);
        QFETCH(QString, language);
        openMain(level, language);
        m_main->resize(m_main->leastSize());
        m_main->SSTab1->setCurrentIndex(app::EditConfigPage);
        QTabBar *bar = m_main->editConfig->SSTab2->tabBar();
        QTRY_VERIFY(bar->isVisible());
        QTRY_COMPARE(m_main->SSTab1->width(), m_main->leastSize().width());
        QStringList faults;
        for (QToolButton *arrow : bar->findChildren<QToolButton *>())
            if (arrow->isVisible())
                faults << QStringLiteral("scroll arrow shown");
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const QString text = app::withoutMnemonic(bar->tabText(i)).trimmed();
            const QRect tab = bar->tabRect(i);
            if (!bar->rect().contains(tab))
                faults << QStringLiteral("\"%1\" at %2..%3 of %4")
                              .arg(text)
                              .arg(tab.left())
                              .arg(tab.right())
                              .arg(bar->width());
            if (tab.width() - bar->fontMetrics().horizontalAdvance(text) < 8)
                faults << QStringLiteral("\"%1\" has no room beside its text").arg(text);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("window %1 px: ")
                                                  .arg(m_main->SSTab1->width()) +
                                              faults.join(QLatin1String("; "))));
    }

    // The details of "Communication failure!" (what was found, what to try, the port and
    // its counters) read without scrolling where the screen has room, the box inside it.
    void failureDetailsReadWithoutScrolling_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("error");
        for (const char *language : {"English", "Chinese"}) {
            for (const auto &[name, error] :
                 {std::pair{"no byte", LinkError::Timeout}, std::pair{"garbled", LinkError::BadCrc},
                  std::pair{"refused", LinkError::Exception},
                  std::pair{"port lost", LinkError::PortLost},
                  std::pair{"not open", LinkError::NotOpen}})
                QTest::addRow("%s, %s", name, language) << QString(language) << int(error);
        }
    }
    void failureDetailsReadWithoutScrolling() {
        QFETCH(QString, language);
        QFETCH(int, error);
        const Language lang =
            language == QLatin1String("Chinese") ? Language::Chinese : Language::English;
        const QString port = QStringLiteral(
            "COM1 (/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KXYZ1-if00-port0)");
        const auto box = messageBox(
            nullptr, {QMessageBox::Warning, app::tx("title.readFailed", lang),
                      app::tx("msg.readFailed", lang), QMessageBox::Retry | QMessageBox::Cancel,
                      faultDetails(LinkFault{LinkError(error), 0, 0, 2}, port, 1,
                                   LinkCounters{1200, 1150, 38, 12}, lang)});
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        for (QAbstractButton *button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::ActionRole)
                button->click(); // "Show Details..."
        auto *details = box->findChild<QTextEdit *>();
        QVERIFY(details);
        QTRY_VERIFY(details->isVisible());
        QCoreApplication::processEvents();
        const QRect area = box->screen()->availableGeometry();
        QVERIFY2(box->width() <= area.width() && box->height() <= area.height(),
                 qPrintable(describe(box.get())));
        QCOMPARE(details->horizontalScrollBar()->maximum(), 0);
        if (const QString shots = qEnvironmentVariable("TRV572_SHOT_DIR"); !shots.isEmpty())
            box->grab().save(QDir(shots).filePath(
                QStringLiteral("failure-%1-%2.png").arg(language).arg(error)));
        // A screen of 600 logical pixels or more has room for the whole text.
        if (area.height() >= 600)
            QVERIFY2(details->verticalScrollBar()->maximum() == 0,
                     qPrintable(QStringLiteral("%1, text %2 px high")
                                    .arg(describe(details))
                                    .arg(details->document()->size().height())));
    }

    // The last port pulled out: the Setup page makes room for the hint that says what to do.
    void noPortHintHasRoom() {
        LongNamedPort port(*m_dir);
        openMain(5, QStringLiteral("English"), test::portsTo(port.path));
        m_main->SSTab1->setCurrentIndex(app::SetupPage);
        auto *list = child<QComboBox>(m_main.get(), "COM_Combo");
        auto *hint = child<QLabel>(m_main.get(), "NoPort_Label");
        QCOMPARE(list->count(), 1);
        QFile::remove(port.path);
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 0, PortWatch::IntervalMs + 2000);
        QTRY_VERIFY(hint->isVisible());
        QTRY_VERIFY2(hint->height() >= hint->heightForWidth(hint->width()),
                     qPrintable(describe(hint)));
        const QStringList wrong = misplaced(m_main->setup);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("; "))));
    }
};

QTEST_MAIN(TestGuiWindowFit)
#include "tst_gui_window_fit.moc"
