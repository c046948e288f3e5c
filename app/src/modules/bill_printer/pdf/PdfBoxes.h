#pragma once
// The layout of receipts and tickets: boxes measured against a width, then painted top to bottom, so a page can
// be made exactly as tall as its content. Sizes are PDF points (the writer runs at 72 dpi); the on-screen
// previews lay out the same boxes on a 72-dpi device, one point to the logical pixel (preview/BoxView.h).
#include "core/utils/QrCode.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QTextLayout>
#include <memory>

namespace app::bill_printer::pdf {

class Box {
public:
    virtual ~Box() = default;
    virtual qreal height(qreal width) const = 0;
    // Paints into `area` (its width as measured, its height = height(width)).
    virtual void paint(QPainter &painter, const QRectF &area) const = 0;
};
using BoxPtr = std::shared_ptr<const Box>;

// The fonts and the device texts are measured on. A document's fonts have the colour-emoji font behind their own
// family, and the system's fonts behind that: a glyph the family lacks comes from a font that has it.
struct Fonts {
    QPaintDevice *device = nullptr;
    QString regularFamily;
    QString boldFamily;
    // The screen keeps every text as it is; paper leaves out the pictographs no font can draw.
    bool keepPictographs = false;

    QFont regular(qreal size) const;
    QFont bold(qreal size) const;
    QFont face(bool bold, qreal size) const { return bold ? this->bold(size) : regular(size); }
};

// A pictograph that no font (the font's own, the emoji font or the system's) can draw is left out, with the
// joiners, selectors and modifiers that belong to it, so nothing prints as an empty box; each line is trimmed
// afterwards.
QString printable(const QString &text, const QFont &font);

// Paints a laid-out text at `position`. A PDF keeps the outlines of glyphs only: there the glyphs of a colour
// bitmap font (the emoji font) are drawn as pictures, each in the room the layout gave it.
void drawLayout(QPainter &painter, const QTextLayout &layout, const QPointF &position);
// One line of `text` at the top of `area`, aligned in its width and not wrapped (the caller clips what is wider);
// drawn as drawLayout draws.
void drawLine(QPainter &painter, const QRectF &area, Qt::Alignment align, const QString &text, const QFont &font);

// Wrapped text ("\n" starts a new line); long words break anywhere.
BoxPtr text(const Fonts &fonts, const QString &text, const QFont &font, Qt::Alignment align = Qt::AlignLeft,
            const QColor &color = Qt::black);
// One run of text of a row.
struct Span {
    QString text;
    QFont font;
    QColor color = Qt::black;
};
// A label at the left and a value at the right of the width. When both do not fit on one line the value goes
// under the label, right-aligned; a text wider than the width on its own wraps (the value in at most 60 %).
BoxPtr row(const Fonts &fonts, Span label, Span value);
// A line of `thickness` centred in `space`, `inset` short of both edges.
BoxPtr rule(qreal thickness, qreal space, const QColor &color = Qt::black, qreal inset = 0);
// `count` equal segments across the width, `thickness` high and centred in `space`; the first, third … are
// drawn, the others left blank (dashed rules, torn edges).
BoxPtr dashes(int count, qreal thickness, qreal space, const QColor &color = Qt::black);
BoxPtr gap(qreal height);
// Children one under the other, with space above and below.
BoxPtr column(QList<BoxPtr> children, qreal above = 0, qreal below = 0);
// A border of `border` round the child with `padding` inside, across the full width.
BoxPtr framed(BoxPtr child, qreal border, qreal padding, const QColor &color = Qt::black);
// The child with space round it.
BoxPtr padded(BoxPtr child, qreal left, qreal top = 0, qreal right = 0, qreal bottom = 0);
// A picture `width` points wide (at most the available width), height in proportion.
BoxPtr picture(QImage image, qreal width, Qt::Alignment align);
// A QR code filling a centred square.
BoxPtr qr(QrMatrix matrix, qreal size);

// Columns that line up across rows: the first takes what the others leave.
struct TableColumns {
    qreal middle = 0; // width of the middle column
    qreal right = 0;  // width of the right column
    qreal gapBefore = 6;
    qreal gapBetween = 8;
};
BoxPtr tableRow(BoxPtr first, BoxPtr middle, BoxPtr right, const TableColumns &columns);

// A kitchen line: the quantity centred in a filled disc of `disc` across, `gap`, then `text` in the rest of the
// width, both from the top.
BoxPtr discRow(QFont qtyFont, QString qty, qreal disc, qreal gap, BoxPtr text, const QColor &discColor = Qt::black,
               const QColor &qtyColor = Qt::white);

// The natural (one-line) width of a text.
qreal textWidth(const Fonts &fonts, const QString &text, const QFont &font);

} // namespace app::bill_printer::pdf
