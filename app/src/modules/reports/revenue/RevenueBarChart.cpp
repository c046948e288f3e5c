/*
 * Draws revenue points as bars against a scale and lets a tap select one bar for a tooltip.
 * setPoints() stores the points, derives the milestones and starts m_grow, whose ticks write
 * m_elapsedMs and ask for a repaint; barRect() turns that time into a height whenever it is
 * called. A tap is mapped by slotAt() to an index, and tapBar() changes m_selected and emits
 * selectionChanged. Painting, tap handling and the tooltip all take their positions from
 * axisWidth() and slotWidth(), so they stay in line with each other. m_selected is an index into
 * m_points and is therefore dropped whenever the points are replaced.
 */
#include "modules/reports/revenue/RevenueBarChart.h"

#include "shared/widgets/PaintedText.h"

#include "core/utils/CompactMoney.h"
#include "modules/reports/revenue/RevenuePalette.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Tap.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <limits>

namespace app::reports {

namespace palette = AppColors::revenue;

namespace {
constexpr int kTopSpace = 8; // room for the top milestone's text
constexpr qreal kTooltipPad = 8;

} // namespace

RevenueBarChart::RevenueBarChart(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("revenueBarChart"));
    m_grow = new QVariantAnimation(this);
    m_grow->setStartValue(0.0);
    // The animated value is elapsed milliseconds, not a progress from 0 to 1, because each bar has
    // its own growing time.
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_elapsedMs = v.toDouble();
        update();
    });
    // Applies the default height: 8 + 180 + 20 gives a widget 208 px high.
    setChartHeight(m_chartHeight);
    // A bar is chosen by a press and its release on that same bar.
    auto *tap = platform::ui::Tap::on(this);
    // Only x is looked at, so the whole column of a slot, from the top of the widget down to its
    // label, counts as the bar. That makes low bars easy to hit.
    tap->accepts = [this](QPoint at) { return slotAt(at.x()) >= 0; };
    tap->tapped = [this](const platform::ui::TapPoint &at) {
        const int index = slotAt(at.pos.x());
        if (index >= 0 && index == slotAt(at.pressPos.x())) tapBar(index);
    };
}

void RevenueBarChart::setChartHeight(int height) {
    m_chartHeight = height;
    setFixedHeight(kTopSpace + height + kLabelRow);
    update();
}

void RevenueBarChart::setPoints(QList<ChartPoint> points, bool grow) {
    m_points = std::move(points);
    // computeMilestones gives five values even for an empty list, so barRect() can call last()
    // once this has run.
    m_milestones = computeMilestones(chartScaleInput(m_points));
    // Remembered here but announced only at the end, so that listeners find the new points and
    // growth state in place, and hear nothing when no bar was selected.
    const bool hadSelection = m_selected.has_value();
    m_selected.reset();
    // Stopped before the state is reset, so that an earlier run cannot go on writing its own
    // elapsed time.
    m_grow->stop();
    // The last bar takes longest, so its time is the length of the whole run: 7 points give 300 +
    // 15 × 6 = 390 ms.
    const int total = m_points.isEmpty() ? 0 : growMsFor(int(m_points.size()) - 1);
    const int ms = grow ? platform::ui::Motion::duration(total) : 0;
    if (ms <= 0) {
        // Infinity puts every bar past its growing time, so grownFraction() gives 1 without any
        // animation.
        m_elapsedMs = std::numeric_limits<double>::infinity();
    } else {
        m_elapsedMs = 0;
        // The end value stays the full time even if the duration differs from it. A total of 390
        // played in 195 ms keeps the bars' relative timing and simply runs twice as fast.
        m_grow->setEndValue(double(total));
        m_grow->setDuration(ms);
        m_grow->start();
    }
    if (hadSelection) emit selectionChanged(m_selected);
    update();
}

bool RevenueBarChart::growing() const { return m_grow->state() == QAbstractAnimation::Running; }

void RevenueBarChart::tapBar(int index) {
    // The range is checked before at() is called, so an index of -1 or one past the end is
    // ignored.
    if (index < 0 || index >= m_points.size() || m_points.at(index).value <= 0) return;
    // An empty selection equals no index, so the first tap falls through to selecting.
    if (m_selected == index)
        m_selected.reset();
    else
        m_selected = index;
    emit selectionChanged(m_selected);
    update();
}

void RevenueBarChart::clearSelection() {
    // Without a selection nothing changes, so no signal is sent.
    if (!m_selected) return;
    m_selected.reset();
    emit selectionChanged(m_selected);
    update();
}

double RevenueBarChart::slotWidth() const {
    // Kept as a fraction so that rounding does not add up across the slots: 344 px less a 44 px
    // axis over 8 points gives 37.5 px each.
    return m_points.isEmpty() ? 0 : double(width() - axisWidth()) / double(m_points.size());
}

int RevenueBarChart::slotAt(qreal x) const {
    const double slot = slotWidth();
    // The slot test comes before the division below: the width is 0 without points and can be
    // negative when the widget is narrower than its axis.
    if (slot <= 0 || x < axisWidth()) return -1;
    const int index = int((x - axisWidth()) / slot);
    // A position on the right edge works out as the number of points, one past the last index, and
    // counts as no bar.
    return index < m_points.size() ? index : -1;
}

double RevenueBarChart::grownFraction(int index) const {
    // All bars start together at time 0 and later ones take longer: bar 0 stands after 300 ms, bar
    // 6 after 390. The clamp holds a finished bar at full height while the others go on.
    const double t = std::clamp(m_elapsedMs / growMsFor(index), 0.0, 1.0);
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
}

QRectF RevenueBarChart::barRect(int index) const {
    if (index < 0 || index >= m_points.size()) return {};
    const ChartPoint &point = m_points.at(index);
    const double slot = slotWidth();
    // A bar never gets wider than its slot, so neighbours do not overlap in a narrow chart.
    const double w = std::min<double>(barWidthFor(int(m_points.size())), slot);
    // While the growth runs this is the height reached so far. A value of 500,000 against a top of
    // 1,000,000 in a 180 px chart ends at 90 px. A point without revenue gets its 2 px at once.
    const double h =
        point.value > 0 ? barHeightFor(point.value, m_milestones.last(), m_chartHeight) * grownFraction(index) : 2.0;
    const double bottom = kTopSpace + m_chartHeight;
    const double cx = axisWidth() + slot * index + slot / 2;
    return {cx - w / 2, bottom - h, w, h};
}

QList<RevenueBarChart::TooltipLine> RevenueBarChart::tooltipLines() const {
    if (!m_selected) return {};
    const ChartPoint &point = m_points.at(*m_selected);
    QFont label = font();
    label.setPixelSize(11);
    label.setBold(true);
    QFont amount = font();
    amount.setPixelSize(12);
    amount.setBold(true);
    QFont orders = font();
    orders.setPixelSize(11);
    return {{point.label, label, palette::tooltipMuted},
            {_fmt(point.value), amount, AppColors::white},
            {QString::number(point.orders) + QStringLiteral(" đơn"), orders, palette::tooltipMuted}};
}

QRectF RevenueBarChart::tooltipRect() const {
    const QList<TooltipLine> lines = tooltipLines();
    if (lines.isEmpty()) return {};
    double w = 0, h = 2 * kTooltipPad;
    for (const TooltipLine &line : lines) {
        const QFontMetricsF fm(line.font);
        w = std::max(w, fm.horizontalAdvance(line.text));
        h += fm.height();
    }
    w += 2 * kTooltipPad;
    const QRectF bar = barRect(*m_selected);
    // Centred over the bar but kept inside the widget: 80 px wide in a 300 px chart with the bar's
    // centre at 290, the box starts at 220, not 250. The inner max keeps the upper limit from
    // falling below 0, since std::clamp needs its limits in order.
    const double x = std::clamp(bar.center().x() - w / 2, 0.0, std::max(0.0, double(width()) - w));
    // The box floats 6 px above the bar. Over a tall bar it stops at the widget's top edge and
    // covers part of the bar instead.
    const double y = std::max(0.0, bar.top() - 6 - h);
    return {x, y, w, h};
}

int RevenueBarChart::axisWidth() const {
    QFont axis = font();
    axis.setPixelSize(10);
    const QFontMetrics fm(axis);
    int widest = 0;
    for (double milestone : m_milestones) widest = std::max(widest, fm.horizontalAdvance(_fmt(milestone)));
    // Measured in the 10 px font that paintEvent() uses for the scale; the two must stay equal for
    // the texts to fit. The 8 px cover the 6 px gap before the grid lines and 2 to spare: a widest
    // text of 40 px gives 48, one of 30 px stays at 44.
    return std::max(kAxisWidth, widest + 8);
}

void RevenueBarChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Both lists are needed below: last() must have an element, and the lifts are divided by it.
    if (m_points.isEmpty() || m_milestones.isEmpty()) return;
    const double bottom = kTopSpace + m_chartHeight;
    const double top = m_milestones.last();

    const int axisRight = axisWidth();
    QFont axis = font();
    axis.setPixelSize(10);
    p.setFont(axis);
    const QFontMetricsF fm(axis);
    for (double milestone : m_milestones) {
        // The lift stops 10 px short of the full height. In a 180 px chart five even steps give
        // 36, 72, 108 and 144, and the top line lands at 170.
        const double lift = std::clamp(m_chartHeight * milestone / top, 0.0, double(m_chartHeight) - 10);
        const double y = bottom - lift;
        p.setPen(QPen(AppColors::color(palette::gridLine), 1));
        p.drawLine(QPointF(axisRight, y), QPointF(width(), y));
        p.setPen(AppColors::color(palette::axisText));
        // The text's lower edge lies 6 px below its line, so the amount sits beside the line
        // rather than on top of it.
        const QRectF text(0, y + 6 - fm.height(), axisRight - 6, fm.height());
        PaintedText::draw(p, this, text, Qt::AlignRight | Qt::AlignBottom, _fmt(milestone));
    }

    const int n = int(m_points.size());
    for (int i = 0; i < n; ++i) {
        const QRectF bar = barRect(i);
        if (m_points.at(i).value <= 0) {
            p.fillRect(QRectF(bar.left(), bottom - 2, bar.width(), 2), AppColors::color(palette::stub));
            continue;
        }
        // Runs over the bar's current height, so the full range of colour shows at every stage of
        // the growth.
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        // Tested before the last bar's case, so a selected last bar takes the selection colours.
        if (m_selected == i) {
            g.setColorAt(0, AppColors::color(palette::barSelectedTop));
            g.setColorAt(1, AppColors::color(palette::barSelectedBottom));
        } else if (i == n - 1) {
            g.setColorAt(0, AppColors::color(palette::barTop));
            g.setColorAt(1, AppColors::color(palette::barBottom));
        } else {
            g.setColorAt(0, AppColors::color(palette::barLightTop));
            g.setColorAt(1, AppColors::color(palette::barLightBottom));
        }
        QPainterPath path;
        // Narrow bars get smaller corners: 6 px from a width of 18 px up, about 4.7 px at 14 px.
        const double r = std::min(6.0, bar.width() / 3);
        path.addRoundedRect(bar, r, r);
        p.fillPath(path, g);
    }

    // The labels as wide as their texts, centred under their bars where the chart's width and their neighbours
    // leave the room (the last one, bold, moves in from the right edge).
    const QList<QString> labels = shownAxisLabels(m_points, m_selected);
    QFont label = font();
    label.setPointSizeF(9);
    const double slot = slotWidth();
    struct Shown {
        int index;
        QFont font;
        QColor colour;
    };
    QList<Shown> shown;
    // `shown`, `centres` and `widths` run in parallel and skip blank labels, so `index` leads back
    // to the slot's text.
    QList<double> centres, widths;
    for (int i = 0; i < n; ++i) {
        if (labels.at(i).isEmpty()) continue;
        Shown s{i, label, AppColors::color(palette::axisText)};
        if (m_selected == i) {
            s.colour = AppColors::color(AppColors::warmOrange);
        } else if (i == n - 1) {
            s.colour = AppColors::color(AppColors::deepNavy);
            s.font.setBold(true);
        }
        shown << s;
        centres << axisRight + slot * i + slot / 2;
        // Measured after the bold face is set and for this widget as the paint device. Rounding up
        // and adding 2 px keeps the text from being cut at its edges.
        widths << std::ceil(QFontMetricsF(s.font, this).horizontalAdvance(labels.at(i))) + 2;
    }
    const QList<double> lefts = placeAxisLabels(centres, widths, 0, width(), 4);
    for (qsizetype k = 0; k < shown.size(); ++k) {
        p.setFont(shown[k].font);
        p.setPen(shown[k].colour);
        const QRectF area(lefts[k], bottom + 4, widths[k], kLabelRow - 4);
        PaintedText::draw(p, this, area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                          labels.at(shown[k].index));
    }
    // Painted last so that it lies over the bars and grid lines.
    paintTooltip(p);
}

void RevenueBarChart::paintTooltip(QPainter &p) const {
    const QRectF box = tooltipRect();
    if (box.isEmpty()) return;
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    p.fillPath(path, AppColors::color(palette::tooltip));
    double y = box.top() + kTooltipPad;
    for (const TooltipLine &line : tooltipLines()) {
        // The same line heights that tooltipRect() summed, so the three lines fill the box exactly
        // between its paddings. A change of font belongs in tooltipLines(), which feeds both.
        const double h = QFontMetricsF(line.font).height();
        p.setFont(line.font);
        p.setPen(AppColors::color(line.color));
        PaintedText::draw(p, this, QRectF(box.left() + kTooltipPad, y, box.width() - 2 * kTooltipPad, h), Qt::AlignHCenter, line.text);
        y += h;
    }
}

} // namespace app::reports

#include "moc_RevenueBarChart.cpp"
