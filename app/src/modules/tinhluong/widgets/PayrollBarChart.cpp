/*
 * Paints payroll totals per period as bars that grow together from the baseline. setPeriods()
 * stores the data in drawing order, finds the largest total as the scale and starts the animation;
 * each animation step updates m_progress and asks for a repaint. paintEvent() multiplies the final
 * height from barHeight() by that progress, so layout and data stay fixed while the bars move.
 */
#include "modules/tinhluong/widgets/PayrollBarChart.h"

#include "shared/widgets/PaintedText.h"

#include "core/theme/AppColors.h"
#include "modules/tinhluong/rules/ReportRules.h"
#include "platform/ui/Motion.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>

namespace app::tinhluong {

namespace {
constexpr int kValueRow = 18;  // the total above a bar
constexpr int kLabelRows = 30; // two lines under it
} // namespace

PayrollBarChart::PayrollBarChart(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("payrollBarChart"));
    // 18 + 120 + 30 + 8 = 176 px, the same height as sizeHint(); both must change together.
    setMinimumHeight(kValueRow + kBarArea + kLabelRows + 8);
    m_grow = new QVariantAnimation(this);
    m_grow->setStartValue(0.0);
    m_grow->setEndValue(1.0);
    m_grow->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        update();
    });
}

QSize PayrollBarChart::sizeHint() const { return {360, kValueRow + kBarArea + kLabelRows + 8}; }

void PayrollBarChart::setPeriods(const QList<ReportPeriod> &periods) {
    m_bars = periods;
    std::reverse(m_bars.begin(), m_bars.end());
    // Starts at 0 and not at the previous maximum, so the scale follows the new data alone. With
    // no positive total it stays 0 and barFraction() receives that.
    m_largest = 0;
    for (const ReportPeriod &p : m_bars) m_largest = std::max(m_largest, double(p.total));
    m_grow->stop();
    const int ms = platform::ui::Motion::duration(kGrowMs);
    // Without a positive duration there is nothing to animate, and the bars stand at full height
    // at once.
    if (ms <= 0) {
        m_progress = 1;
        update();
        return;
    }
    m_progress = 0;
    m_grow->setDuration(ms);
    m_grow->start();
}

// An index outside the list gives 0. A total of 50 against a largest of 200 gives a quarter of
// 120, so 30 px.
double PayrollBarChart::barHeight(int index) const {
    if (index < 0 || index >= m_bars.size()) return 0;
    return barFraction(double(m_bars.at(index).total), m_largest) * kBarArea;
}

void PayrollBarChart::paintEvent(QPaintEvent *) {
    if (m_bars.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = int(m_bars.size());
    const double slot = double(width()) / n;
    // At 360 px width, six periods give slots of 60 and bars of 33 px; two periods give slots of
    // 180, and the 99 px are cut to 36.
    const double barWidth = std::clamp(slot * 0.55, 6.0, 36.0);
    const double base = kValueRow + kBarArea;
    QFont small = font();
    small.setPixelSize(10);
    p.setFont(small);
    for (int i = 0; i < n; ++i) {
        const ReportPeriod &period = m_bars.at(i);
        const double h = barHeight(i) * m_progress;
        const double cx = slot * i + slot / 2.0;
        // y grows downwards, so the top is the baseline minus the height; the total drawn above it
        // rises along with the bar.
        const QRectF bar(cx - barWidth / 2.0, base - h, barWidth, h);
        QPainterPath path;
        path.addRoundedRect(bar, 4, 4);
        p.fillPath(path,
                   AppColors::color(period.isApprovedOrPaid() ? AppColors::deepNavy : AppColors::payroll::barDraft));
        p.setPen(AppColors::color(AppColors::mutedGrey));
        if (period.total > 0)
            PaintedText::draw(p, this, QRectF(cx - slot / 2.0, bar.top() - kValueRow, slot, kValueRow), Qt::AlignHCenter | Qt::AlignBottom, _fmtShort(double(period.total)));
        p.setPen(AppColors::color(AppColors::ink));
        PaintedText::draw(p, this, QRectF(cx - slot / 2.0, base + 4, slot, kLabelRows), Qt::AlignHCenter | Qt::AlignTop, _shortLabel(period.name));
    }
}

} // namespace app::tinhluong

#include "moc_PayrollBarChart.cpp"
