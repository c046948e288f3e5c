/*
 * Draws a coloured strip, remembers which notices stand in it and fits their text to the one row
 * they share. Notices come in through `take` and go through `leave` or by being deleted; when the
 * band moves or changes size, it runs each remaining notice's `place` callback again. The fitting
 * functions are static and touch only the layout and label they are given, so they don't depend on
 * who stands in the band. `unfitText` undoes what `fitText` did to a label.
 */
#include "platform/ui/NoticeBand.h"

#include "platform/ui/ModalLayer.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/WrittenText.h"

#include <QBoxLayout>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace platform::ui {

namespace {

constexpr int kSideMargin = 8; // between the band's edges and its notices
constexpr int kEndMargin = 4;  // above and below them
constexpr int kSmallestPx = 10;

// The box `text` takes in `font` wrapped between words at `width` (wider where a word is).
QSize needOf(const QString &text, const QFont &font, int width) {
    const QRect need =
        QFontMetrics(font).boundingRect(QRect(0, 0, width, 2000), Qt::AlignLeft | Qt::TextWordWrap, text);
    return need.size();
}

} // namespace

NoticeBand::NoticeBand(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color) {
    setObjectName(QStringLiteral("noticeBand"));
    setFixedHeight(kHeight);
    // Qt no longer clears the background before painting, so `paintEvent` has to fill the whole
    // rect itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

NoticeBand::~NoticeBand() = default;

NoticeBand *NoticeBand::of(QWidget *window) {
    Navigator *nav = Navigator::inWindow(window);
    auto *band = nav ? qobject_cast<NoticeBand *>(nav->noticeBand()) : nullptr;
    return band && band->isVisible() ? band : nullptr;
}

// A notice already here only gets its callback replaced, so it never has two entries. `place` is
// stored, not run; it first runs when the band next moves or is resized.
void NoticeBand::take(QWidget *notice, std::function<void()> place) {
    for (Occupant &o : m_occupants)
        if (o.notice == notice) {
            o.place = std::move(place);
            return;
        }
    m_occupants.removeIf([](const Occupant &o) { return o.notice.isNull(); });
    m_occupants.append(Occupant{notice, std::move(place)});
    // Gone without a word (deleted): dropped.
    connect(notice, &QObject::destroyed, this, &NoticeBand::dropGone, Qt::UniqueConnection);
    update();
}

// By the time `destroyed` is emitted the `QPointer` already reads null, which is how the entry is
// recognised.
void NoticeBand::dropGone() {
    if (m_occupants.removeIf([](const Occupant &o) { return o.notice.isNull(); }) > 0) update();
}

void NoticeBand::leave(QWidget *notice) {
    if (m_occupants.removeIf([notice](const Occupant &o) { return o.notice == notice || o.notice.isNull(); }) > 0)
        update();
}

// `window` must be this widget or one of its ancestors, as `mapTo` requires; `paintEvent` passes
// the band itself to get local coordinates.
QRect NoticeBand::rowOf(const QWidget *window) const {
    const QRect inner = rect().adjusted(kSideMargin, kEndMargin, -kSideMargin, -kEndMargin);
    return inner.translated(mapTo(window, QPoint(0, 0)));
}

void NoticeBand::placeAll() {
    update();
    // Loops over a copy, since a callback may call `take` or `leave` and change the list
    // meanwhile.
    const QList<Occupant> occupants = m_occupants;
    for (const Occupant &o : occupants)
        if (o.notice && o.place) o.place();
}

void NoticeBand::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), m_color);
    // A light edge around each notice's row: a navy notice stands out from the band too.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.setBrush(Qt::NoBrush);
    for (const Occupant &o : m_occupants)
        if (o.notice && o.notice->isVisible()) {
            // Half a pixel outwards puts the one-pixel line just outside the notice, which would
            // otherwise cover it. All notices share this row, so one outline is enough.
            p.drawRoundedRect(QRectF(rowOf(this)).adjusted(-0.5, -0.5, 0.5, 0.5), 8.5, 8.5);
            break;
        }
}

void NoticeBand::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeAll();
}

void NoticeBand::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    placeAll();
}

// A row 44 high gives pad 4, inner 36 and buttons of 13 (32 cut to the limit). A row 12 high gives
// pad 0, inner 12 and buttons of 10 (8 raised to the limit).
NoticeBand::RowFit NoticeBand::rowFit(int height) {
    RowFit fit;
    fit.pad = height >= 36 ? 4 : height >= 20 ? 1 : 0;
    fit.inner = std::max(0, height - 2 * fit.pad);
    fit.buttonPixels = std::clamp(fit.inner - 4, kSmallestPx, 13);
    return fit;
}

QStringList NoticeBand::fitText(QBoxLayout *box, QLabel *label, const QString &text, const QString &style,
                                QSize row) {
    // With its width ignored, a long text can't push the buttons or widen the row.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QMargins margins = box->contentsMargins();
    // For example, a row 400 wide with margins of 12 and 12, one button 80 wide and a spacing of 8
    // leaves 400 - 24 - 88 = 288 for the text.
    int width = row.width() - margins.left() - margins.right();
    for (int i = 0; i < box->count(); ++i) {
        const QWidget *part = box->itemAt(i)->widget();
        if (part && part != label) width -= part->sizeHint().width() + box->spacing();
    }
    const QSize room(std::max(0, width), std::max(0, row.height() - margins.top() - margins.bottom()));
    // The plain style goes on first, so a size set by an earlier fit doesn't count as the label's
    // own; polishing applies it before the font is read.
    label->setStyleSheet(style);
    label->ensurePolished();
    QFont font = label->font();
    const int own = QFontInfo(font).pixelSize();
    // Leaves `font` at the size tried. A word wider than the room makes the measured width exceed
    // it, so that size is refused.
    const auto fits = [&](const QString &t, int px, bool oneLine) {
        font.setPixelSize(px);
        const QSize need = needOf(t, font, room.width());
        const int lines = oneLine ? QFontMetrics(font).height() : room.height();
        return need.width() <= room.width() && need.height() <= std::min(lines, room.height());
    };
    // One line at its own size; else wrapped at a smaller one, down to the smallest.
    int px = own;
    bool whole = fits(text, px, true);
    while (!whole && px > kSmallestPx) whole = fits(text, --px, false);
    QStringList pages;
    if (whole) {
        pages << text;
    } else {
        // Still too long at the smallest size: in parts, each the longest run that fits with its mark, cut between
        // words where a word allows it, else between two characters as a person sees them (never inside an emoji or
        // before a combining mark).
        QList<qsizetype> words{0}, graphemes{0};
        QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
        while (lines.toNextBoundary() > 0) words << lines.position();
        QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, text);
        while (chars.toNextBoundary() > 0) graphemes << chars.position();
        // The number of parts isn't known until the cutting is done, so every run leaves room for
        // a mark with two digits on each side.
        const QString mark = QStringLiteral(" (99/99)");
        QList<QString> runs;
        qsizetype from = 0;
        while (from < text.size()) {
            const auto piece = [&](qsizetype to) { return text.mid(from, to - from).trimmed(); };
            // The last cut after `from` whose run fits (runs grow with their cut: a binary search).
            const auto longest = [&](const QList<qsizetype> &cuts) {
                // With cuts 0, 4, 9, 15 and `from` 4 the search starts at index 2. If the run to 9
                // fits and the one to 15 doesn't, it returns 9; if none fits, -1.
                qsizetype lo = std::upper_bound(cuts.begin(), cuts.end(), from) - cuts.begin();
                qsizetype hi = cuts.size() - 1, best = -1;
                while (lo <= hi) {
                    const qsizetype mid = (lo + hi) / 2;
                    if (fits(piece(cuts[mid]) + mark, px, false)) {
                        best = cuts[mid];
                        lo = mid + 1;
                    } else {
                        hi = mid - 1;
                    }
                }
                return best;
            };
            qsizetype to = longest(words);
            if (to < 0) to = longest(graphemes);
            if (to < 0) { // not even one character fits: one each
                // `to` must end up past `from`, or the outer loop would never finish.
                to = from + 1;
                for (qsizetype cut : graphemes)
                    if (cut > from) {
                        to = cut;
                        break;
                    }
            }
            if (!piece(to).isEmpty()) runs << piece(to);
            from = to;
        }
        for (qsizetype i = 0; i < runs.size(); ++i)
            pages << runs[i] + QStringLiteral(" (%1/%2)").arg(i + 1).arg(runs.size());
        // A text of blanks alone leaves no runs; `pages.first()` below needs at least one page.
        if (pages.isEmpty()) pages << text;
    }
    label->setStyleSheet(style + QStringLiteral(" font-size: %1px;").arg(px));
    label->setText(pages.first());
    // Setting an invalid `QVariant` removes the dynamic property.
    label->setProperty("elides", QVariant());
    label->setProperty("parts", pages.size() > 1 ? QVariant(int(pages.size())) : QVariant());
    if (pages.size() == 1)
        label->setToolTip(QString());
    else
        setWrittenToolTip(label, text);
    return pages;
}

void NoticeBand::unfitText(QLabel *label, const QString &text, const QString &style) {
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    label->setStyleSheet(style);
    label->setText(text);
    label->setProperty("elides", QVariant());
    label->setProperty("parts", QVariant());
    label->setToolTip(QString());
}

} // namespace platform::ui

#include "moc_NoticeBand.cpp"
