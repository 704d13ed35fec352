#pragma once

#include "base/language.h"
#include "monitor/reading_schema.h"

#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLineSeries;
class QListWidget;
class QValueAxis;

namespace trv::gui {

// A live chart of chosen readings over the last minutes to hours. It keeps the numeric
// readings of every tick for the longest span (4 h at one tick a second: 14 400 ticks of
// 19 values, about 2.4 MB) and draws only while shown, at most a few hundred points a
// line, so watching costs next to nothing.
class TrendChart : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 LongestSpanMs = 4 * 3600 * 1000;
    static constexpr int MaxPointsPerLine = 400;
    // Ticks come about once a second; half a minute without one means nobody was reading.
    static constexpr qint64 MaxTickGapMs = 30 * 1000;

    explicit TrendChart(Language lang, QWidget *parent = nullptr);
    ~TrendChart() override;

    void addSnapshot(const monitor::ReadingSnapshot &snapshot);
    // Keys of the readings drawn.
    QStringList chosenKeys() const;
    void choose(const QStringList &keys);
    qint64 spanMs() const;
    int historySize() const { return int(m_history.size()); }
    // Points drawn for the reading key, and the pieces its line is drawn in (tests).
    int pointsDrawn(const QString &key) const;
    int segmentsDrawn(const QString &key) const;
    // The value axis of a unit while a chosen reading has it, else null.
    QValueAxis *valueAxis(const QString &unit) const;
    QChart *chart() const { return m_chart; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Sample {
        qint64 msecs;
        std::vector<float> values; // NaN where the reading was not current
    };
    // The pieces of one reading's line: a new piece starts after a tick without it.
    struct Line {
        QString key;
        QString unit;
        QString name;
        std::vector<QLineSeries *> pieces; // pieces[0] carries the legend entry
    };
    void redraw();
    QLineSeries *piece(Line &line, size_t index);
    void placeAxes(const QStringList &units);

    Language m_lang;
    std::vector<int> m_numeric; // schema indexes of the numeric readings
    std::deque<Sample> m_history;
    QListWidget *m_readings;
    QComboBox *m_span;
    QChart *m_chart;
    QChartView *m_view;
    QDateTimeAxis *m_timeAxis;
    std::vector<Line> m_lines;                                 // parallel to m_numeric
    std::vector<std::pair<QString, QValueAxis *>> m_valueAxes; // one per unit, owned here
    QStringList m_placedUnits; // units whose axes are on the chart, in order
};

// A reading's name for people, in the chosen language.
QString readingCaption(const QString &key, Language lang);

} // namespace trv::gui
