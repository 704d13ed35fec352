#include "trend_chart.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QListWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace trv::gui {

namespace {

struct CaptionRow {
    const char *key;
    const char *en;
    const char *zh;
};

constexpr CaptionRow Captions[] = {
    {"generator_voltage_l1_n", "Voltage L1-N", "电压 L1-N"},
    {"generator_voltage_l2_n", "Voltage L2-N", "电压 L2-N"},
    {"generator_voltage_l3_n", "Voltage L3-N", "电压 L3-N"},
    {"generator_voltage_l1_l2", "Voltage L1-L2", "电压 L1-L2"},
    {"generator_voltage_l2_l3", "Voltage L2-L3", "电压 L2-L3"},
    {"generator_voltage_l3_l1", "Voltage L3-L1", "电压 L3-L1"},
    {"generator_frequency", "Frequency", "频率"},
    {"engine_speed", "Engine speed", "转速"},
    {"battery_voltage", "Battery voltage", "电池电压"},
    {"charger_voltage", "D+ voltage", "D+电压"},
    {"run_time", "Run time", "运行时间"},
    {"run_hours", "Run hours", "运行小时"},
    {"starts", "Number of starts", "起动次数"},
    {"version", "Version", "版本"},
    {"module_state_delay", "State delay", "状态延时"},
};

struct SpanRow {
    qint64 ms;
    const char *en;
    const char *zh;
};

constexpr SpanRow Spans[] = {
    {5 * 60 * 1000, "Last 5 minutes", "最近5分钟"},
    {15 * 60 * 1000, "Last 15 minutes", "最近15分钟"},
    {60 * 60 * 1000, "Last hour", "最近1小时"},
    {TrendChart::LongestSpanMs, "Last 4 hours", "最近4小时"},
};

// The grid, the axis line and its ticks in the colours the chart's theme gave them, one
// pixel wide: a line of a pen with a width works out its bounds by stroking its outline,
// each time the chart is redrawn (every tick), which was a fifth of the cost of watching
// the trend.
void hairlineGrid(QAbstractAxis *axis) {
    QPen grid = axis->gridLinePen();
    if (grid.widthF() != 0) {
        grid.setWidthF(0);
        axis->setGridLinePen(grid);
    }
    QPen line = axis->linePen();
    if (line.widthF() != 0) {
        line.setWidthF(0);
        axis->setLinePen(line);
    }
}

QString pickText(const char *en, const char *zh, Language lang) {
    return QString::fromUtf8(lang == Language::Chinese ? zh : en);
}

} // namespace

QString readingCaption(const QString &key, Language lang) {
    for (const CaptionRow &row : Captions)
        if (key == QLatin1String(row.key))
            return pickText(row.en, row.zh, lang);
    return key;
}

TrendChart::TrendChart(Language lang, QWidget *parent) : QWidget(parent), m_lang(lang) {
    setObjectName(QStringLiteral("Trend_Chart"));
    const auto schema = monitor::readingSchema();
    for (int i = 0; i < int(schema.size()); ++i)
        if (schema[i].kind == monitor::ReadingKind::Number)
            m_numeric.push_back(i);

    m_readings = new QListWidget(this);
    m_readings->setObjectName(QStringLiteral("Trend_Readings"));
    m_readings->setMaximumWidth(190);
    m_span = new QComboBox(this);
    m_span->setObjectName(QStringLiteral("Trend_Span"));
    for (const SpanRow &row : Spans)
        m_span->addItem(pickText(row.en, row.zh, lang), row.ms);

    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_timeAxis = new QDateTimeAxis;
    m_timeAxis->setFormat(QStringLiteral("HH:mm:ss"));
    m_timeAxis->setTickCount(6);
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    hairlineGrid(m_timeAxis);
    // As many times under the axis as fit whole: a narrow chart (two value axes at the least
    // window size) would cut every one of six.
    connect(m_chart, &QChart::plotAreaChanged, this, [this](const QRectF &area) {
        const int label = QFontMetrics(m_timeAxis->labelsFont())
                              .horizontalAdvance(QStringLiteral("00:00:00")) + 12;
        const int ticks = std::clamp(int(area.width()) / label + 1, 2, 6);
        if (ticks != m_timeAxis->tickCount())
            m_timeAxis->setTickCount(ticks);
    });

    for (int index : m_numeric) {
        const QString key = QLatin1String(schema[index].key);
        const QString unit = QString::fromUtf8(schema[index].unit);
        m_lines.push_back(
            Line{key,
                 unit,
                 readingCaption(key, lang) + (unit.isEmpty() ? QString() : " (" + unit + ")"),
                 {}});
        piece(m_lines.back(), 0)->setVisible(false);
        const bool known = std::any_of(m_valueAxes.begin(), m_valueAxes.end(),
                                       [&](const auto &entry) { return entry.first == unit; });
        if (!known) {
            auto *axis = new QValueAxis;
            axis->setLabelFormat(QStringLiteral("%.1f"));
            axis->setTitleText(unit);
            m_valueAxes.emplace_back(unit, axis);
        }

        auto *item = new QListWidgetItem(m_lines.back().name, m_readings);
        item->setData(Qt::UserRole, key);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("Trend_View"));
    m_view->setRenderHint(QPainter::Antialiasing, false);

    auto *spanLabel = new QLabel(pickText("Span:", "时间范围：", lang), this);
    auto *side = new QVBoxLayout;
    side->addWidget(spanLabel);
    side->addWidget(m_span);
    side->addWidget(m_readings, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(side);
    layout->addWidget(m_view, 1);

    connect(m_readings, &QListWidget::itemChanged, this, [this] { redraw(); });
    connect(m_span, &QComboBox::currentIndexChanged, this, [this] { redraw(); });

    choose({QStringLiteral("generator_voltage_l1_n"), QStringLiteral("generator_frequency")});
}

TrendChart::~TrendChart() {
    // The chart owns the axes placed on it; the others are ours.
    for (const auto &[unit, axis] : m_valueAxes)
        if (!m_placedUnits.contains(unit))
            delete axis;
}

QValueAxis *TrendChart::valueAxis(const QString &unit) const {
    if (!m_placedUnits.contains(unit))
        return nullptr;
    for (const auto &[u, axis] : m_valueAxes)
        if (u == unit)
            return axis;
    return nullptr;
}

QLineSeries *TrendChart::piece(Line &line, size_t index) {
    while (line.pieces.size() <= index) {
        auto *series = new QLineSeries;
        series->setName(line.name);
        series->setObjectName(line.key);
        m_chart->addSeries(series);
        series->attachAxis(m_timeAxis);
        if (QValueAxis *axis = valueAxis(line.unit))
            series->attachAxis(axis);
        if (!line.pieces.empty()) {
            // One reading, one colour and one legend entry, however many pieces.
            series->setColor(line.pieces.front()->color());
            for (auto *marker : m_chart->legend()->markers(series))
                marker->setVisible(false);
        }
        line.pieces.push_back(series);
    }
    return line.pieces[index];
}

void TrendChart::placeAxes(const QStringList &units) {
    if (units == m_placedUnits)
        return;
    for (const QString &unit : std::as_const(m_placedUnits))
        m_chart->removeAxis(valueAxis(unit)); // detaches its series too
    m_placedUnits.clear();
    // Units alternate left and right, so two units never share a scale.
    for (const QString &unit : units) {
        for (const auto &[u, axis] : m_valueAxes) {
            if (u != unit)
                continue;
            m_chart->addAxis(axis, m_placedUnits.size() % 2 ? Qt::AlignRight : Qt::AlignLeft);
            hairlineGrid(axis);
            m_placedUnits << unit;
            for (Line &line : m_lines)
                if (line.unit == unit)
                    for (QLineSeries *series : line.pieces)
                        series->attachAxis(axis);
        }
    }
}

QStringList TrendChart::chosenKeys() const {
    QStringList keys;
    for (int i = 0; i < m_readings->count(); ++i)
        if (m_readings->item(i)->checkState() == Qt::Checked)
            keys << m_readings->item(i)->data(Qt::UserRole).toString();
    return keys;
}

void TrendChart::choose(const QStringList &keys) {
    const QSignalBlocker block(m_readings);
    for (int i = 0; i < m_readings->count(); ++i) {
        QListWidgetItem *item = m_readings->item(i);
        item->setCheckState(keys.contains(item->data(Qt::UserRole).toString()) ? Qt::Checked
                                                                               : Qt::Unchecked);
    }
    redraw();
}

qint64 TrendChart::spanMs() const {
    return m_span->currentData().toLongLong();
}

int TrendChart::pointsDrawn(const QString &key) const {
    int points = 0;
    for (const Line &line : m_lines)
        if (line.key == key)
            for (QLineSeries *series : line.pieces)
                points += series->isVisible() ? int(series->count()) : 0;
    return points;
}

int TrendChart::segmentsDrawn(const QString &key) const {
    int pieces = 0;
    for (const Line &line : m_lines)
        if (line.key == key)
            for (QLineSeries *series : line.pieces)
                pieces += series->isVisible() && series->count() ? 1 : 0;
    return pieces;
}

void TrendChart::addSnapshot(const monitor::ReadingSnapshot &snapshot) {
    Sample sample{snapshot.time.toMSecsSinceEpoch(), {}};
    sample.values.reserve(m_numeric.size());
    for (int index : m_numeric) {
        const monitor::Reading &r =
            index < int(snapshot.readings.size()) ? snapshot.readings[index] : monitor::Reading{};
        sample.values.push_back(r.current && r.value.isValid()
                                    ? float(r.value.toDouble())
                                    : std::numeric_limits<float>::quiet_NaN());
    }
    m_history.push_back(std::move(sample));
    while (!m_history.empty() && m_history.front().msecs < m_history.back().msecs - LongestSpanMs)
        m_history.pop_front();
    if (isVisible())
        redraw();
}

void TrendChart::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    redraw();
}

void TrendChart::redraw() {
    const QStringList chosen = chosenKeys();
    const qint64 end =
        m_history.empty() ? QDateTime::currentMSecsSinceEpoch() : m_history.back().msecs;
    // The time axis runs ahead of the last sample by up to a tenth of the span, so it moves
    // in steps and not on every tick.
    const qint64 axisStep = std::max<qint64>(1000, spanMs() / 10);
    const qint64 axisEnd = (end + axisStep - 1) / axisStep * axisStep;
    const qint64 begin = axisEnd - spanMs();
    auto first = m_history.begin();
    while (first != m_history.end() && first->msecs < begin)
        ++first;
    const int count = int(std::distance(first, m_history.end()));
    // Long spans are thinned to a few hundred points: a screen shows no more.
    const int step = std::max(1, (count + MaxPointsPerLine - 1) / MaxPointsPerLine);

    struct Extent {
        double low = std::numeric_limits<double>::max();
        double high = std::numeric_limits<double>::lowest();
    };
    QStringList units;
    std::vector<Extent> extents;
    std::vector<std::vector<QList<QPointF>>> runs(m_lines.size());
    for (size_t s = 0; s < m_lines.size(); ++s) {
        const Line &line = m_lines[s];
        if (!chosen.contains(line.key))
            continue;
        int u = int(units.indexOf(line.unit));
        if (u < 0) {
            units << line.unit;
            extents.emplace_back();
            u = int(units.size()) - 1;
        }
        Extent &extent = extents[size_t(u)];
        // A tick without the reading (not read, module away) or a long silence breaks the
        // line, even where thinning skips the tick itself: a line across a gap would show
        // values nobody read.
        std::vector<QList<QPointF>> &pieces = runs[s];
        pieces.emplace_back();
        bool gap = false;
        qint64 previous = -1;
        int i = 0;
        for (auto it = first; it != m_history.end(); ++it, ++i) {
            const float v = it->values[s];
            if (std::isnan(v)) {
                gap = true;
                continue;
            }
            if (previous >= 0 && it->msecs - previous > MaxTickGapMs)
                gap = true;
            previous = it->msecs;
            if (i % step != 0 && std::next(it) != m_history.end())
                continue;
            if (gap && !pieces.back().isEmpty())
                pieces.emplace_back();
            gap = false;
            pieces.back().append(QPointF(double(it->msecs), v));
            extent.low = std::min(extent.low, double(v));
            extent.high = std::max(extent.high, double(v));
        }
    }
    placeAxes(units);

    for (size_t s = 0; s < m_lines.size(); ++s) {
        Line &line = m_lines[s];
        const bool shown = chosen.contains(line.key);
        for (size_t p = 0; p < std::max<size_t>(1, runs[s].size()); ++p) {
            QLineSeries *series = piece(line, p);
            if (series->isVisible() != shown)
                series->setVisible(shown);
            const QList<QPointF> points = p < runs[s].size() ? runs[s][p] : QList<QPointF>();
            // A lone reading between two gaps is still shown, as a dot.
            if (series->pointsVisible() != (points.size() == 1))
                series->setPointsVisible(points.size() == 1);
            series->replace(points);
        }
        for (size_t p = runs[s].size(); p < line.pieces.size(); ++p)
            if (line.pieces[p]->count())
                line.pieces[p]->clear();
        for (auto *marker : m_chart->legend()->markers(line.pieces.front()))
            marker->setVisible(shown);
    }

    for (qsizetype u = 0; u < units.size(); ++u) {
        QValueAxis *axis = valueAxis(units[u]);
        double low = extents[size_t(u)].low, high = extents[size_t(u)].high;
        if (low > high) {
            low = 0;
            high = 1;
        }
        // Voltages, frequency, speed, hours and counts are never negative: while the data is
        // not, the axis stops at zero rather than padding into values that cannot occur.
        const double floor = low >= 0 ? 0.0 : std::numeric_limits<double>::lowest();
        // The axes move in steps, not on every tick: laying out their labels again is most
        // of the cost of a tick. The values keep their range while they fit it and fill at
        // least half of it.
        const double pad = std::max(0.5, (high - low) * 0.05);
        const double wantLow = std::max(floor, low - pad), wantHigh = high + pad;
        const double shownLow = axis->min(), shownHigh = axis->max();
        const bool fits = wantLow >= shownLow && wantHigh <= shownHigh && shownLow >= floor;
        if (!fits || (shownHigh - shownLow) > 2 * (wantHigh - wantLow)) {
            const double slack = (wantHigh - wantLow) * 0.1;
            axis->setRange(std::max(floor, wantLow - slack), wantHigh + slack);
        }
    }
    const QDateTime axisMax = QDateTime::fromMSecsSinceEpoch(axisEnd);
    if (m_timeAxis->max() != axisMax || m_timeAxis->min().msecsTo(axisMax) != spanMs())
        m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(begin), axisMax);
}

} // namespace trv::gui
