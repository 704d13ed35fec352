// The trend chart: bounded history, thinned lines, gaps where readings were not current,
// one scale per unit, captions and units in both languages.
#include "register_reply.h"
#include "trend_chart.h"

#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QLegend>
#include <QLegendMarker>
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
        chart.addSnapshot(
            decoder.decode(start.addSecs(i), "answering", stale ? nullptr : &m, nullptr));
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
        QVERIFY2(drawn > TrendChart::MaxPointsPerLine / 2 &&
                     drawn <= TrendChart::MaxPointsPerLine + 1,
                 qPrintable(QString::number(drawn)));
        QCOMPARE(chart.pointsDrawn("battery_voltage"), 0); // not chosen
    }

    void staleTicksLeaveGaps() {
        TrendChart chart(Language::English);
        chart.show();
        feed(chart, 100, 4); // every fourth tick not current
        QCOMPARE(chart.pointsDrawn("generator_voltage_l1_n"), 75);
        QCOMPARE(chart.segmentsDrawn("generator_voltage_l1_n"), 25);
    }

    // Where the line breaks: a tick without the reading, the module away for a while, or a
    // silence with no ticks at all; thinning over four hours must not hide a short gap.
    void gapsBreakTheLine_data() {
        QTest::addColumn<QList<int>>("away"); // seconds the module did not answer
        QTest::addColumn<int>("silentAfter"); // second after which no tick came for 5 min, or -1
        QTest::addColumn<int>("span");        // index into the span choice
        QTest::addColumn<int>("segments");
        QTest::newRow("all read") << QList<int>{} << -1 << 0 << 1;
        QTest::newRow("one tick missing") << QList<int>{30} << -1 << 0 << 2;
        QTest::newRow("module away 10 s")
            << QList<int>{40, 41, 42, 43, 44, 45, 46, 47, 48, 49} << -1 << 0 << 2;
        QTest::newRow("two outages") << QList<int>{20, 70} << -1 << 0 << 3;
        QTest::newRow("no ticks for 5 min") << QList<int>{} << 60 << 1 << 2;
        QTest::newRow("one tick missing, thinned") << QList<int>{7001} << -1 << 3 << 2;
    }
    void gapsBreakTheLine() {
        QFETCH(QList<int>, away);
        QFETCH(int, silentAfter);
        QFETCH(int, span);
        QFETCH(int, segments);
        TrendChart chart(Language::English);
        chart.findChild<QComboBox *>("Trend_Span")->setCurrentIndex(span);
        monitor::ReadingDecoder decoder;
        const QDateTime start(QDate(2026, 12, 13), QTime(8, 0));
        const int ticks = span == 3 ? 3 * 3600 : 120;
        for (int i = 0; i < ticks; ++i) {
            const QByteArray m = test::registerReply(0, 52, {{7, 225 + i % 10}, {13, 500}});
            const int second = silentAfter >= 0 && i > silentAfter ? i + 300 : i;
            chart.addSnapshot(decoder.decode(start.addSecs(second), "answering",
                                             away.contains(i) ? nullptr : &m, nullptr));
        }
        chart.resize(760, 420);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QCOMPARE(chart.segmentsDrawn("generator_voltage_l1_n"), segments);
        QCOMPARE(chart.segmentsDrawn("generator_frequency"), segments);
        // The pieces of one reading share its colour and its one legend entry.
        QColor colour;
        int entries = 0;
        for (QAbstractSeries *series : chart.chart()->series()) {
            if (series->objectName() != "generator_voltage_l1_n")
                continue;
            auto *line = static_cast<QLineSeries *>(series);
            QVERIFY(!colour.isValid() || line->color() == colour);
            colour = line->color();
            for (QLegendMarker *marker : chart.chart()->legend()->markers(line))
                entries += marker->isVisible();
        }
        QCOMPARE(entries, 1);
        if (const QString shots = qEnvironmentVariable("TRV572_SHOT_DIR"); !shots.isEmpty())
            chart.grab().save(QDir(shots).filePath(
                QStringLiteral("trend-gaps-%1.png").arg(QTest::currentDataTag())));
    }

    // 230 V and 50 Hz each get their own scale, which holds the data and never reaches
    // below zero; a quantity that dips does get room below its minimum.
    void oneAxisPerUnit_data() {
        QTest::addColumn<int>("voltage");   // register 7, volts
        QTest::addColumn<int>("frequency"); // register 13, tenths of a hertz
        QTest::newRow("running 230 V 50 Hz") << 230 << 500;
        QTest::newRow("stopped 0 V 0 Hz") << 0 << 0;
        QTest::newRow("low 2 V 0.3 Hz") << 2 << 3;
    }
    void oneAxisPerUnit() {
        QFETCH(int, voltage);
        QFETCH(int, frequency);
        TrendChart chart(Language::English);
        chart.resize(760, 420);
        chart.show();
        monitor::ReadingDecoder decoder;
        const QDateTime start(QDate(2026, 12, 13), QTime(8, 0));
        for (int i = 0; i < 30; ++i) {
            const QByteArray m = test::registerReply(0, 52, {{7, voltage}, {13, frequency}});
            chart.addSnapshot(decoder.decode(start.addSecs(i), "answering", &m, nullptr));
        }
        QValueAxis *volts = chart.valueAxis("V");
        QValueAxis *hertz = chart.valueAxis("Hz");
        QVERIFY(volts && hertz && volts != hertz);
        QCOMPARE(volts->alignment(), Qt::AlignLeft);
        QCOMPARE(hertz->alignment(), Qt::AlignRight);
        const struct {
            QValueAxis *axis;
            double value;
        } expected[] = {{volts, double(voltage)}, {hertz, frequency / 10.0}};
        for (const auto &[axis, value] : expected) {
            QVERIFY2(
                axis->min() >= 0 && axis->min() <= value && axis->max() >= value,
                qPrintable(
                    QStringLiteral("%1 in %2..%3").arg(value).arg(axis->min()).arg(axis->max())));
            // The line is not flattened by a scale made for another unit.
            QVERIFY2(axis->max() - axis->min() <= std::max(4.0, value),
                     qPrintable(QStringLiteral("%1..%2").arg(axis->min()).arg(axis->max())));
        }
        const auto frequencyLine = [&] {
            for (QAbstractSeries *series : chart.chart()->series())
                if (series->objectName() == "generator_frequency")
                    return series;
            return static_cast<QAbstractSeries *>(nullptr);
        }();
        QCOMPARE(frequencyLine->attachedAxes().size(), 2);
        QVERIFY(frequencyLine->attachedAxes().contains(hertz));
        if (const QString shots = qEnvironmentVariable("TRV572_SHOT_DIR"); !shots.isEmpty())
            chart.grab().save(QDir(shots).filePath(
                QStringLiteral("trend-axes-%1.png").arg(QTest::currentDataTag())));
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
        // One axis per unit, alternating sides in the order the readings are listed.
        QStringList titles;
        for (QAbstractAxis *axis : chart.chart()->axes(Qt::Vertical))
            titles << axis->titleText();
        QCOMPARE(titles, QStringList({"V", "Hz", "r/min"}));
        QCOMPARE(chart.valueAxis("r/min")->alignment(), Qt::AlignLeft);
        QCOMPARE(chart.pointsDrawn("engine_speed"), 10);
        // Unchosen, the speed's axis goes with it.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole) == "engine_speed")
                list->item(i)->setCheckState(Qt::Unchecked);
        QCOMPARE(chart.chart()->axes(Qt::Vertical).size(), 2);
        QVERIFY(!chart.valueAxis("r/min"));
    }

    void captionsInBothLanguages_data() {
        QTest::addColumn<Language>("lang");
        QTest::addColumn<QString>("voltage");
        QTest::addColumn<QString>("span");
        QTest::newRow("English") << Language::English << "Voltage L1-N (V)"
                                 << "Last 5 minutes";
        QTest::newRow("Chinese") << Language::Chinese << "电压 L1-N (V)"
                                 << "最近5分钟";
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
