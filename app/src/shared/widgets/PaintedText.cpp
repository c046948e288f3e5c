/*
 * Draws text with Qt's flags after fitting it to its box, and can note per widget what was drawn.
 * draw shortens lines that do not wrap, judges whether the result fits, paints it and passes a
 * record to keep, which turns it into widget coordinates and stores it. drawPart completes the
 * record draw has just added, so the two must stay in that order. The switch and the store are
 * shared by the whole process.
 */
#include "shared/widgets/PaintedText.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QWidget>

namespace app {

namespace {

constexpr qreal kSlack = 1.0; // rounding of fractional font advances
constexpr qreal kFar = 1e6;

bool gRecording = false;

QHash<const QWidget *, QList<PaintedText::Record>> &store() {
    static QHash<const QWidget *, QList<PaintedText::Record>> s;
    return s;
}

bool wraps(int flags) { return flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere); }

QFontMetricsF metricsOf(const QPainter &p) { return QFontMetricsF(p.font(), p.device()); }

// The text cut with "…" line by line to `width` where a line is wider.
QString elided(const QFontMetricsF &fm, const QString &text, qreal width) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (fm.horizontalAdvance(line) > width + kSlack) line = fm.elidedText(line, Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

void keep(const QPainter &p, const QWidget *widget, PaintedText::Record record) {
    if (!gRecording || !widget) return;
    // Boxes arrive in painter coordinates; after a translate by (10, 5) a box at (0, 0) is kept at
    // (10, 5).
    const QTransform t = p.worldTransform();
    record.box = t.mapRect(record.box);
    record.drawnBox = t.mapRect(record.drawnBox);
    const QRectF own = QRectF(widget->rect()).adjusted(-kSlack, -kSlack, kSlack, kSlack);
    if (!record.drawn.isEmpty() && !own.contains(record.drawnBox)) record.clipped = true;
    store()[widget].append(record);
}

} // namespace

QString PaintedText::fitted(const QPainter &p, const QRectF &box, int flags, const QString &text) {
    if (wraps(flags)) return text;
    return elided(metricsOf(p), text, box.width());
}

void PaintedText::draw(QPainter &p, const QWidget *widget, const QRectF &box, int flags, const QString &text,
                       Fit fit) {
    const QFontMetricsF fm = metricsOf(p);
    Record r;
    r.box = box;
    r.wanted = text;
    r.mayShorten = fit == MayShorten;
    r.wraps = wraps(flags);
    if (wraps(flags)) {
        r.drawn = text;
        // Measured with the box's width and almost endless height, so the result shows how tall
        // the wrapped text wants to be.
        const QRectF need = fm.boundingRect(QRectF(0, 0, box.width(), kFar), flags, text);
        r.clipped = need.width() > box.width() + kSlack || need.height() > box.height() + kSlack;
    } else {
        r.drawn = elided(fm, text, box.width());
        r.shortened = r.drawn != text;
        const QRectF need = fm.boundingRect(QRectF(0, 0, kFar, kFar), flags, r.drawn);
        // Only the height is judged: eliding has already dealt with the width.
        r.clipped = need.height() > box.height() + kSlack;
    }
    p.drawText(box, flags, r.drawn);
    if (gRecording) {
        r.drawnBox = fm.boundingRect(box, flags, r.drawn);
        keep(p, widget, r);
    }
}

void PaintedText::drawPart(QPainter &p, const QWidget *widget, const QRectF &box, int flags, const QString &line,
                           const QString &whole, int from, Fit fit) {
    draw(p, widget, box, flags, line, fit);
    if (!gRecording || !widget) return;
    QList<Record> &kept = store()[widget];
    if (kept.isEmpty()) return;
    // Relies on draw having appended this line's record last for the same widget.
    kept.last().whole = whole;
    kept.last().from = from;
}

void PaintedText::drawAt(QPainter &p, const QWidget *widget, const QPointF &point, const QString &text) {
    p.drawText(point, text);
    if (!gRecording) return;
    const QFontMetricsF fm = metricsOf(p);
    Record r;
    r.wanted = r.drawn = text;
    // `point` lies on the base line, so the box starts one ascent above it: y = 20 with an ascent
    // of 12 gives a top of 8.
    r.drawnBox = QRectF(point.x(), point.y() - fm.ascent(), fm.horizontalAdvance(text), fm.height());
    r.box = r.drawnBox;
    keep(p, widget, r);
}

void PaintedText::setRecording(bool on) {
    gRecording = on;
    // Switching off drops what was kept, so the next recording starts empty.
    if (!on) store().clear();
}

bool PaintedText::recording() { return gRecording; }

void PaintedText::clear() { store().clear(); }

QList<PaintedText::Record> PaintedText::records(const QWidget *widget) { return store().value(widget); }

} // namespace app
