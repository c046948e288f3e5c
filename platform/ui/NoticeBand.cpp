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
constexpr int kGap = 2;        // between two notices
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
    setAttribute(Qt::WA_OpaquePaintEvent);
}

NoticeBand::~NoticeBand() = default;

NoticeBand *NoticeBand::of(QWidget *window) {
    Navigator *nav = Navigator::inWindow(window);
    QWidget *route = nav ? nav->currentRoute() : nullptr;
    if (!route || qobject_cast<ModalLayer *>(route) || !route->isVisible()) return nullptr;
    for (NoticeBand *band : route->findChildren<NoticeBand *>())
        if (band->isVisible()) return band;
    return nullptr;
}

void NoticeBand::take(QWidget *notice, int rank, std::function<void()> place) {
    m_occupants.removeIf([](const Occupant &o) { return o.notice.isNull(); });
    for (Occupant &o : m_occupants)
        if (o.notice == notice && o.rank == rank) {
            o.place = std::move(place);
            return;
        }
    m_occupants.removeIf([notice](const Occupant &o) { return o.notice == notice; });
    const auto at =
        std::find_if(m_occupants.begin(), m_occupants.end(), [rank](const Occupant &o) { return o.rank > rank; });
    m_occupants.insert(at, Occupant{notice, rank, std::move(place)});
    // Gone without a word (deleted): its room goes to the others.
    connect(notice, &QObject::destroyed, this, &NoticeBand::dropGone, Qt::UniqueConnection);
    placeAll(notice);
}

void NoticeBand::dropGone() {
    if (m_occupants.removeIf([](const Occupant &o) { return o.notice.isNull(); }) > 0) placeAll();
}

void NoticeBand::leave(QWidget *notice) {
    if (m_occupants.removeIf([notice](const Occupant &o) { return o.notice == notice || o.notice.isNull(); }) > 0)
        placeAll();
}

QRect NoticeBand::rowOf(const QWidget *notice, const QWidget *window) const {
    const QRect inner = rect().adjusted(kSideMargin, kEndMargin, -kSideMargin, -kEndMargin);
    qsizetype index = 0, count = 0;
    for (const Occupant &o : m_occupants) {
        if (o.notice.isNull()) continue;
        if (o.notice == notice) index = count;
        ++count;
    }
    count = std::max<qsizetype>(count, 1);
    const int each = (inner.height() - int(count - 1) * kGap) / int(count);
    QRect row(inner.left(), inner.top() + int(index) * (each + kGap), inner.width(), each);
    if (index == count - 1) row.setBottom(inner.bottom()); // the last one takes what the division left
    return row.translated(mapTo(window, QPoint(0, 0)));
}

void NoticeBand::placeAll(const QWidget *except) {
    update();
    const QList<Occupant> occupants = m_occupants;
    for (const Occupant &o : occupants)
        if (o.notice && o.notice != except && o.place) o.place();
}

void NoticeBand::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), m_color);
    // A light edge around each notice's row: a navy notice stands out from the band too.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.setBrush(Qt::NoBrush);
    for (const Occupant &o : m_occupants)
        if (o.notice && o.notice->isVisible())
            p.drawRoundedRect(QRectF(rowOf(o.notice, this)).adjusted(-0.5, -0.5, 0.5, 0.5), 8.5, 8.5);
}

void NoticeBand::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeAll();
}

void NoticeBand::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    placeAll();
}

NoticeBand::RowFit NoticeBand::rowFit(int height) {
    RowFit fit;
    fit.pad = height >= 36 ? 4 : height >= 20 ? 1 : 0;
    fit.inner = std::max(0, height - 2 * fit.pad);
    fit.buttonPixels = std::clamp(fit.inner - 4, kSmallestPx, 13);
    return fit;
}

void NoticeBand::fitText(QBoxLayout *box, QLabel *label, const QString &text, const QString &style, QSize row) {
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QMargins margins = box->contentsMargins();
    int width = row.width() - margins.left() - margins.right();
    for (int i = 0; i < box->count(); ++i) {
        const QWidget *part = box->itemAt(i)->widget();
        if (part && part != label) width -= part->sizeHint().width() + box->spacing();
    }
    const QSize room(std::max(0, width), std::max(0, row.height() - margins.top() - margins.bottom()));
    label->setStyleSheet(style);
    label->ensurePolished();
    QFont font = label->font();
    const int own = QFontInfo(font).pixelSize();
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
    QString shown = text;
    if (!whole) {
        // Still too long at the smallest size: the longest beginning that fits (cut between two characters as a
        // person sees them, never inside an emoji or before a combining mark), and "…".
        QList<qsizetype> cuts{0};
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        while (graphemes.toNextBoundary() > 0) cuts << graphemes.position();
        const auto cutAt = [&](qsizetype i) { return text.left(cuts[i]).trimmed() + QChar(0x2026); };
        qsizetype lo = 0, hi = cuts.size() - 1;
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (fits(cutAt(mid), px, false))
                lo = mid;
            else
                hi = mid - 1;
        }
        shown = cutAt(lo);
    }
    label->setStyleSheet(style + QStringLiteral(" font-size: %1px;").arg(px));
    label->setText(shown);
    label->setProperty("elides", whole ? QVariant() : QVariant(true));
    if (whole)
        label->setToolTip(QString());
    else
        setWrittenToolTip(label, text);
}

void NoticeBand::unfitText(QLabel *label, const QString &text, const QString &style) {
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    label->setStyleSheet(style);
    label->setText(text);
    label->setProperty("elides", QVariant());
    label->setToolTip(QString());
}

} // namespace platform::ui

#include "moc_NoticeBand.cpp"
