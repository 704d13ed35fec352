// The trend chart: bounded history, thinned lines, gaps for readings not current, captions
// and units in both languages.
#include "register_reply.h"
#include "trend_chart.h"

#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QListWidget>
#include <QTest>
#include <QValueAxis>

using namespace trv;
using namespace trv::gui;

namespace {

void feed(TrendChart &chart, int ticks, int everyStale = 0) {
    monitor::ReadingDecoder decoder;
    const QDateTime start(QDate(2026, 12, 13), QTime(8, 0));
    for (int i = 0; i < ticks; ++i) {
        const QByteArray m = test::registerReply(0, 52, {{7, 220 + i % 20}, {13, 500}});
        const bool stale = everyStale && i % everyStale == 0;
        chart.addSnapshot(decoder.decode(start.addSecs(i), "answering", stale ? nullptr : &m,
                                         nullptr));
    }
}

} // namespace

class TestGuiTrend : public QObject {
    Q_OBJECT
private slots:
    void historyIsBoundedAndLinesThinned() {
        TrendChart chart(Language::English);
        feed(chart, 5 * 3600); // five hours at one tick a second, hidden: nothing drawn
        QCOMPARE(chart.historySize(), int(TrendChart::LongestSpanMs / 1000) + 1);
        chart.findChild<QComboBox *>("Trend_Span")->setCurrentIndex(3); // four hours
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const int drawn = chart.pointsDrawn("generator_voltage_l1_n");
        QVERIFY2(drawn > TrendChart::MaxPointsPerLine / 2 && drawn <= TrendChart::MaxPointsPerLine + 1,
                 qPrintable(QString::number(drawn)));
        QCOMPARE(chart.pointsDrawn("battery_voltage"), 0); // not chosen
    }

    void staleTicksLeaveGaps() {
        TrendChart chart(Language::English);
        chart.show();
        feed(chart, 100, 4); // every fourth tick not current
        QCOMPARE(chart.pointsDrawn("generator_voltage_l1_n"), 75);
    }

    void chooseReadingsAndUnits() {
        TrendChart chart(Language::English);
        chart.show();
        feed(chart, 10);
        auto *list = chart.findChild<QListWidget *>("Trend_Readings");
        QVERIFY(list);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole) == "engine_speed")
                list->item(i)->setCheckState(Qt::Checked);
        QCOMPARE(chart.chosenKeys(),
                 QStringList({"generator_voltage_l1_n", "generator_frequency", "engine_speed"}));
        const auto *axis = qobject_cast<QValueAxis *>(chart.chart()->axes(Qt::Vertical).first());
        QCOMPARE(axis->titleText(), QStringLiteral("V, Hz, r/min"));
        QCOMPARE(chart.pointsDrawn("engine_speed"), 10);
    }

    void captionsInBothLanguages_data() {
        QTest::addColumn<Language>("lang");
        QTest::addColumn<QString>("voltage");
        QTest::addColumn<QString>("span");
        QTest::newRow("English") << Language::English << "Voltage L1-N (V)" << "Last 5 minutes";
        QTest::newRow("Chinese") << Language::Chinese << "电压 L1-N (V)" << "最近5分钟";
    }
    void captionsInBothLanguages() {
        QFETCH(Language, lang);
        QFETCH(QString, voltage);
        QFETCH(QString, span);
        TrendChart chart(lang);
        QCOMPARE(chart.findChild<QListWidget *>("Trend_Readings")->item(0)->text(), voltage);
        QCOMPARE(chart.findChild<QComboBox *>("Trend_Span")->currentText(), span);
    }
};

QTEST_MAIN(TestGuiTrend)
#include "tst_gui_trend.moc"
