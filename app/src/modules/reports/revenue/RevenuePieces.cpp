/*
 * Builds the small widgets of the report tabs out of shared helpers: text, a tinted icon tile and
 * a card frame are put together into a summary card or an empty state. Both builders send their
 * text through reportLabel(), which turns a QColor into the style text the shared label helper
 * takes. The widgets are created under the caller's parent, and no state is kept between calls.
 */
#include "modules/reports/revenue/RevenuePieces.h"

#include "modules/reports/widgets/ReportPieces.h"

#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "modules/reports/revenue/RevenuePalette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace app::reports {

QLabel *reportLabel(const QString &text, int px, int weight, const QColor &color, QWidget *parent,
                    const QString &name) {
    return label(text, px, weight, AppColors::css(color), parent, name);
}

QWidget *summaryCard(const QString &label, const QString &value, const QString &icon, QRgb color, QWidget *parent) {
    QVBoxLayout *col = nullptr;
    QFrame *card = reports::card(parent, &col, 12);
    col->setContentsMargins(12, 10, 12, 10);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    const QColor c = AppColors::color(color);
    row->addWidget(iconTile(icon, color, 36, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel *v = reportLabel(value, 16, 800, c, card, QStringLiteral("summaryValue"));
    texts->addWidget(v);
    texts->addWidget(
        reportLabel(label, 11, 500, AppColors::color(AppColors::mutedGrey), card, QStringLiteral("summaryLabel")));
    // The stretch hands the spare width to the texts, so the icon tile stays at the left of a wide
    // card.
    row->addLayout(texts, 1);
    col->addLayout(row);
    return card;
}

QWidget *emptyState(const QString &icon, const QString &message, QWidget *parent, const QString &name) {
    auto *w = new QWidget(parent);
    w->setObjectName(name.isEmpty() ? QStringLiteral("emptyState") : name);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 48, 0, 48);
    col->setSpacing(10);
    const QColor muted = AppColors::color(AppColors::mutedGrey);
    col->addWidget(iconTile(icon, AppColors::mutedGrey, 64, w), 0, Qt::AlignHCenter);
    QLabel *text = reportLabel(message, 13, 500, muted, w, QStringLiteral("emptyMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    col->addWidget(text);
    return w;
}

QColor shareTrack(const QColor &color) {
    QColor track = color;
    // Scales the alpha the colour already has instead of replacing it: an opaque colour gives 0.12
    // and one at half alpha 0.06, so the track stays fainter than its bar.
    track.setAlphaF(0.12f * track.alphaF());
    return track;
}

} // namespace app::reports
