/*
 * Lays out one serving's money from top to bottom: three figures, the cost ratio with its band,
 * then the split bar with its legend. The band's colour is shared by the ratio, the chip, the cost
 * segment, the cost legend and the margin, so they change as one. The three figures use FitLabel,
 * which picks its font size at each paint, so a long amount shrinks instead of widening the card.
 */
#include "modules/kho_chuyen_nghiep/widgets/ProfitCard.h"

#include "shared/widgets/PaintedText.h"

#include "core/theme/KhoTheme.h"
#include "core/theme/ShadowStyle.h"
#include "core/utils/CompactMoney.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/rules/MarginRules.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app::khopro {

namespace {

QWidget *profitStat(const QString &label, const QString &value, QRgb color, QWidget *parent, const QString &name) {
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    QLabel *l = textLabel(label, 11, 500, palette::grey, box);
    l->setAlignment(Qt::AlignCenter);
    col->addWidget(l);
    auto *v = new FitLabel(value, 18, color, box);
    v->setObjectName(name);
    col->addWidget(v);
    return box;
}

QWidget *legend(QRgb color, const QString &text, QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto *swatch = new QLabel(w);
    swatch->setFixedSize(10, 10);
    swatch->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(AppColors::css(color)));
    row->addWidget(swatch);
    row->addWidget(textLabel(text, 11, 500, palette::grey, w));
    return w;
}

} // namespace

FitLabel::FitLabel(const QString &text, int px, QRgb color, QWidget *parent)
    : QWidget(parent), m_text(text), m_px(px), m_color(color) {}

// Measures the text at full size in the bold face that paintEvent uses, plus 2 px of room. The
// much smaller minimum width in the header lets a layout go below this hint, which is what brings
// the shrinking into play.
QSize FitLabel::sizeHint() const {
    QFont f = font();
    f.setPixelSize(m_px);
    f.setBold(true);
    const QFontMetrics fm(f);
    return {fm.horizontalAdvance(m_text) + 2, fm.height()};
}

void FitLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = font();
    f.setBold(true);
    int px = m_px;
    // Goes down 1 px at a time until the text fits. A text 90 px wide at size 18 in a 60 px box
    // ends near size 12, if its width scales with the font. Size 9 is taken without measuring, so
    // a very long text can still be wider than the box, and a starting size of 9 or less is used
    // as given.
    for (; px > 9; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(m_text) <= width()) break;
    }
    f.setPixelSize(px);
    p.setFont(f);
    p.setPen(AppColors::color(m_color));
    PaintedText::draw(p, this, rect(), Qt::AlignCenter, m_text);
}

ProfitCard::ProfitCard(double cost, double price, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("profitCard"));
    setStyleSheet(QStringLiteral("#profitCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(AppColors::css(AppColors::white), AppColors::css(palette::cardLine)));
    ShadowStyle::apply(this, KhoTheme::cardShadow());
    // Both rules return an optional; when one gives nothing, the card goes on with a default band
    // or a margin of 0.
    const MarginBadge band = detailBand(cost, price).value_or(MarginBadge{});
    const double margin = marginOf(cost, price).value_or(0);
    const double profit = price - cost;

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(12);
    auto *stats = new QHBoxLayout;
    stats->addWidget(profitStat(QStringLiteral("Giá bán"), _fmt(price), palette::navy, this, QStringLiteral("profitPrice")), 1);
    stats->addWidget(profitStat(QStringLiteral("Giá vốn"), _fmt(cost), palette::purple, this, QStringLiteral("profitCost")), 1);
    // A cost of 15,000 and a price of 50,000 give 35,000 in green; a profit of exactly 0 is
    // already red.
    stats->addWidget(profitStat(QStringLiteral("Lãi gộp"), _fmt(profit), profit > 0 ? palette::green : palette::red, this,
                                QStringLiteral("profitGross")),
                     1);
    col->addLayout(stats);
    auto *rule = new QFrame(this);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(palette::cardLine)));
    col->addWidget(rule);

    auto *ratio = new QHBoxLayout;
    ratio->setSpacing(8);
    ratio->addWidget(textLabel(QStringLiteral("Food Cost Ratio"), 13, 600, palette::text, this), 1);
    // The division relies on the price being above 0; a cost of 15,000 against 50,000 gives 0.3.
    ratio->addWidget(textLabel(percentOneDecimal(cost / price), 16, 800, band.color, this, QStringLiteral("profitRatio")));
    ratio->addWidget(chip(band.text, band.color, this, QStringLiteral("profitBand")));
    col->addLayout(ratio);

    const BarSplit split = profitBarSplit(cost, price);
    // Both segments are translucent, while the legend's swatches below take the same two base
    // colours as they are.
    m_bar = new SplitBar(split.cost, split.margin, AppColors::translucent(band.color, 178),
                         AppColors::translucent(palette::green, 77), this);
    col->addWidget(m_bar);

    auto *legends = new QHBoxLayout;
    legends->setSpacing(14);
    legends->addWidget(legend(band.color, QStringLiteral("Giá vốn"), this));
    legends->addWidget(legend(palette::green, QStringLiteral("Lãi gộp"), this));
    legends->addStretch(1);
    legends->addWidget(textLabel(QStringLiteral("Margin: ") + percentOneDecimal(margin), 12, 700, band.color, this,
                                 QStringLiteral("profitMargin")));
    col->addLayout(legends);
}

} // namespace app::khopro

#include "moc_ProfitCard.cpp"
