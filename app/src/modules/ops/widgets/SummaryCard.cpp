/*
 * Turns a SummaryFigures value into a finished tree of Qt widgets and hands back its root. The
 * figures are read once, during the call, so the card does not follow later changes and new
 * figures need a new card. One vertical column takes the caption, the row with percentage and
 * icon, the bar and the pills in that order. The object names double as selectors for the style
 * sheets of the card and the pills.
 */
#include "modules/ops/widgets/SummaryCard.h"

#include "core/theme/AppColors.h"
#include "modules/ops/widgets/OpsWidgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app::ops {

QWidget *summaryCard(const SummaryFigures &f, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("summaryCard"));
    // The sheet below does not select on this property: its colours are already chosen here from
    // the same flag.
    card->setProperty("allDone", f.allDone);
    const QRgb top = f.allDone ? AppColors::ops::heroDoneTop : AppColors::ops::heroTop;
    const QRgb bottom = f.allDone ? AppColors::ops::heroDoneBottom : AppColors::ops::heroBottom;
    // The id selector keeps the gradient and the radius on the card; bare declarations would be
    // taken over by the child widgets too.
    card->setStyleSheet(QStringLiteral("#summaryCard { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1,"
                                       " stop:1 %2); border-radius: 18px; }")
                            .arg(AppColors::css(top), AppColors::css(bottom)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(10);
    const QColor white = AppColors::color(AppColors::white);
    col->addWidget(textLabel(f.caption, 11, AppColors::translucent(AppColors::white, 170), 700, card));
    // Made without a parent: addLayout further down gives the row to the column. The labels inside
    // already belong to the card.
    auto *row = new QHBoxLayout;
    auto *figures = new QVBoxLayout;
    figures->setSpacing(0);
    auto *pct = textLabel(percentText(f.share), 36, white, 800, card);
    pct->setObjectName(QStringLiteral("summaryPercent"));
    figures->addWidget(pct);
    figures->addWidget(
        textLabel(QStringLiteral("hoàn thành"), 13, AppColors::translucent(AppColors::white, 200), 500, card));
    // Stretch 1 against the icon's 0 gives the figures all spare width, which pushes the icon to
    // the right edge.
    row->addLayout(figures, 1);
    auto *icon = glyph(f.allDone ? QStringLiteral("🏆") : QStringLiteral("🏪"), 40, card);
    icon->setObjectName(f.allDone ? QStringLiteral("trophyIcon") : QStringLiteral("shopIcon"));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    col->addLayout(row);
    auto *bar = new OpsBar(f.share, AppColors::color(f.bar), 8, 0.2, card);
    bar->setObjectName(QStringLiteral("summaryBar"));
    col->addWidget(bar);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    for (const SummaryPill &p : f.pills) {
        auto *l = new QLabel(QString::number(p.value) + QLatin1Char(' ') + p.label, card);
        l->setObjectName(QStringLiteral("summaryPill"));
        // Every pill has the same object name, which works because each label carries its own
        // sheet.
        l->setStyleSheet(
            QStringLiteral("#summaryPill { background: %1; color: %2; border-radius: 10px; padding: 3px 10px;"
                           " font-size: 12px; font-weight: 700; }")
                .arg(AppColors::css(AppColors::white, 0.16), AppColors::css(AppColors::white)));
        pills->addWidget(l);
    }
    // The trailing stretch takes the spare width, so the pills stay at their own size on the left.
    // With no pills the row holds only this stretch.
    pills->addStretch(1);
    col->addLayout(pills);
    return card;
}

} // namespace app::ops
