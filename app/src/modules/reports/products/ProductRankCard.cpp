/*
 * Builds one row of a product ranking: a painted rank badge, the name with its portions, the
 * revenue, and a bar beneath them. productRankCard assembles the parts and leaves the wording,
 * medal colours and bar length to the rank rules. The rank drives the look, with the first place
 * set apart by its border, shadow and revenue colour. The card is a plain frame that is not
 * updated afterwards; new figures need a new card.
 */
#include "modules/reports/products/ProductRankCard.h"

#include "shared/widgets/PaintedText.h"

#include "core/utils/CompactMoney.h"
#include "modules/reports/products/ProductRankRules.h"
#include "modules/reports/revenue/RevenuePieces.h"
#include "modules/reports/revenue/RevenuePalette.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/ShareBar.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app::reports {

namespace palette = AppColors::revenue;

RankBadge::RankBadge(int rank, QWidget *parent) : QWidget(parent), m_rank(rank) {
    setFixedSize(34, 34);
    setObjectName(QStringLiteral("rankBadge"));
}

// Medal ranks get a gradient disc with a white number, the others a flat rounded square with a
// grey one.
void RankBadge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 34 px square is inset by 1 px on each side, so the smoothed edge of the 32 px shape is
    // not clipped.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const auto [light, dark] = medalColors(m_rank);
    QColor text = AppColors::color(palette::rankGrey);
    // An invalid light colour is how medalColors says that a rank has no medal.
    if (light.isValid()) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, light);
        g.setColorAt(1, dark);
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(r);
        text = Qt::white;
    } else {
        p.setBrush(AppColors::color(palette::rankFace));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(r, 10, 10);
    }
    QFont f = font();
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(text);
    PaintedText::draw(p, this, r, Qt::AlignCenter, QString::number(m_rank));
}

// The caller supplies the rank and the largest value of the list, as a single card cannot know
// either. That value is compared with product.quantity, so it must be a number of portions and not
// an amount of money.
QFrame *productRankCard(const TopProduct &product, int rank, double largest, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("productCard"));
    const QString border = rank == 1 ? AppColors::css(palette::gold) : AppColors::css(AppColors::reports::cardLine);
    card->setStyleSheet(
        QStringLiteral("#productCard { background: white; border-radius: 14px; border: %1px solid %2; }")
            .arg(rank == 1 ? 2 : 1)
            .arg(border));
    if (rank == 1) {
        auto *shadow = new QGraphicsDropShadowEffect(card);
        shadow->setColor(AppColors::translucent(palette::gold, 90));
        shadow->setBlurRadius(14);
        shadow->setOffset(0, 4);
        // The card takes ownership of the effect, which is drawn for the frame together with
        // everything inside it.
        card->setGraphicsEffect(shadow);
    }
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(12, 10, 14, 10);
    col->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new RankBadge(rank, card));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(product.name, card); // whole: a long name goes on over more lines
    name->setObjectName(QStringLiteral("productName"));
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("color: %1; font-family: Outfit; font-size: 14px; font-weight: 700;")
                            .arg(AppColors::css(AppColors::deepNavy)));
    texts->addWidget(name);
    texts->addWidget(reportLabel(portionsText(product.quantity) + QStringLiteral("  ·  ") +
                                     averagePerPortionText(product.revenue, product.quantity),
                                 12, 500, AppColors::color(AppColors::mutedGrey), card, QStringLiteral("productSub")));
    // The stretch gives the texts all the width that the badge and the revenue column leave, so a
    // long name wraps there.
    row->addLayout(texts, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    QLabel *revenue =
        reportLabel(_fmt(product.revenue), 15, 800, AppColors::color(rank == 1 ? palette::topRevenue : AppColors::ink),
                    card, QStringLiteral("productRevenue"));
    revenue->setAlignment(Qt::AlignRight);
    right->addWidget(revenue);
    QLabel *caption = reportLabel(QStringLiteral("doanh thu"), 11, 500, AppColors::color(AppColors::mutedGrey), card);
    caption->setAlignment(Qt::AlignRight);
    right->addWidget(caption);
    row->addLayout(right);
    col->addLayout(row);

    const QColor barColor = rankBarColor(rank);
    // The bar follows portions while the figure on the right is revenue, so a cheap product that
    // sells often can have a long bar beside a small amount. The track takes its tint from the
    // bar's own colour.
    col->addWidget(new ShareBar(rankBarFraction(product.quantity, largest), barColor, shareTrack(barColor), 6, card));
    return card;
}

} // namespace app::reports

#include "moc_ProductRankCard.cpp"
