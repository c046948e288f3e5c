/*
 * Lays out and paints page content from nested boxes. A box first tells its height for a given
 * width and is then painted into an area of that width; parents place their children by those
 * heights, so height() and paint() must use the same widths, and each class derives them through
 * one shared helper or formula. The classes are private to the unit and are made by the free
 * functions at the end. Text is cleaned by printable() unless the fonts keep pictographs, measured
 * and broken by QTextLayout, and drawn by drawLayout(), which handles colour glyphs separately for
 * PDF.
 */
#include "modules/bill_printer/pdf/PdfBoxes.h"

#include "core/theme/AppEmoji.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QLocale>
#include <QPaintEngine>
#include <QRawFont>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace app::bill_printer::pdf {

namespace {

bool isJoinerOrSelector(char32_t c) {
    // The zero width joiner, the keycap mark, variation selectors, skin tones and tag characters:
    // they modify the pictograph before them and would be left as stray marks if it were dropped
    // alone.
    return c == 0x200D || c == 0x20E3 || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

// The family with the emoji font behind it.
QFont documentFont(const QString &family, qreal size, QFont::Weight weight) {
    QFont f(family);
    // The document's family comes first, so the emoji font only supplies glyphs it lacks. An empty
    // family keeps the application's default font.
    if (!family.isEmpty()) f.setFamilies({family, QString::fromLatin1(AppEmoji::kFamily)});
    // Qt accepts only point sizes above zero; the floor matters to callers that subtract from a
    // configured size, as the ticket's item note does.
    f.setPointSizeF(std::max<qreal>(1, size));
    f.setWeight(weight);
    return f;
}

// Pictures of the emoji font are drawn from its strike of this size, unscaled.
constexpr qreal kPicturePixels = 109;

// A font whose glyphs are colour bitmaps (CBDT with its index CBLC, sbix) rather than outlines.
bool isColourBitmapFont(const QRawFont &font) {
    // Reading font tables for each run would be slow, so the answer is kept by family and style;
    // the size does not affect it. One cache per thread needs no lock.
    static thread_local QHash<QString, bool> known;
    const QString key = font.familyName() + QLatin1Char('|') + font.styleName();
    const auto it = known.constFind(key);
    if (it != known.cend()) return *it;
    const bool bitmap = !font.fontTable("CBLC").isEmpty() || !font.fontTable("sbix").isEmpty();
    known.insert(key, bitmap);
    return bitmap;
}

// The image usually has many more pixels than the rect has units; drawing it into the rect scales
// it down.
struct GlyphPicture {
    QImage image;
    QRectF rect; // round the glyph's origin on the baseline
};

// The glyph drawn into a picture as high as the font with a margin round it, and at least as wide (a picture
// may be wider than its advance).
GlyphPicture glyphPicture(const QRawFont &font, quint32 glyph) {
    // Pictures are kept per thread and handed out by value. QImage shares its pixels between
    // copies, so this is cheap and a returned picture survives the clearing of the cache.
    static thread_local QHash<QString, GlyphPicture> pictures;
    const qreal pixels = font.pixelSize();
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(font.familyName(), font.styleName(), QString::number(font.weight()),
                                 QString::number(pixels, 'g', QLocale::FloatingPointShortest), QString::number(glyph));
    const auto it = pictures.constFind(key);
    if (it != pictures.cend()) return *it; // the same picture: a document holds it once

    // Brings the glyph up to the strike size. At 10 pixels the scale is 109 / 10 = 10.9, and with
    // ascent 10, descent 3 and margin 2.5 the side is (13 + 5) * 10.9 = 196.2, rounded up to 197.
    // From 109 pixels upwards the scale is 1.
    const qreal scale = std::max(pixels, kPicturePixels) / std::max<qreal>(pixels, 1);
    const qreal margin = pixels / 4;
    const qreal height = font.ascent() + font.descent();
    const QSize size(qCeil((height + 2 * margin) * scale), qCeil((height + 2 * margin) * scale));
    GlyphPicture picture;
    // Uses the rounded image size divided by the scale, not the unrounded one, so that the picture
    // is not stretched. Its offset mirrors the glyph position set below, which puts the origin on
    // the baseline.
    picture.rect = QRectF(-margin, -font.ascent() - margin, size.width() / scale, size.height() / scale);
    picture.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    picture.image.fill(Qt::transparent);
    QRawFont large = font;
    large.setPixelSize(pixels * scale);
    QGlyphRun run;
    run.setRawFont(large);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(margin, font.ascent() + margin) * scale});
    QPainter painter(&picture.image);
    painter.drawGlyphRun(QPointF(0, 0), run);
    // Painting ends before the image is stored, so the cached copy and the returned one share the
    // finished pixels.
    painter.end();
    // At 64 pictures the whole cache is dropped, which bounds its memory without tracking use;
    // glyphs still needed are simply drawn again.
    if (pictures.size() >= 64) pictures.clear();
    pictures.insert(key, picture);
    return picture;
}

void drawPictures(QPainter &painter, const QGlyphRun &run, const QPointF &position) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Keeps the PDF writer from storing the pictures with lossy compression.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
        const GlyphPicture picture = glyphPicture(run.rawFont(), glyphs[i]);
        // The rect is relative to the glyph's origin, so it is moved by the layout's position plus
        // that of the glyph within the run.
        painter.drawImage(picture.rect.translated(position + positions[i]), picture.image);
    }
    painter.restore();
}

// Lays the text out in lines of `width`, aligned; returns the height.
qreal layOut(QTextLayout &layout, qreal width, Qt::Alignment align) {
    QTextOption option;
    // Breaks between words where possible and inside a word only when it is wider than the line,
    // so long codes do not run off the paper.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Never negative, so a line that is still too wide begins at the left edge instead of
        // outside the area.
        const qreal free = std::max<qreal>(0, width - line.naturalTextWidth());
        const qreal x = align & Qt::AlignRight ? free : align & Qt::AlignHCenter ? free / 2 : 0;
        line.setPosition(QPointF(x, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// Wrapped text. The layout is made anew in height() and again in paint(), with the same font,
// device and width, so the line breaks agree and no state is kept between the two. The device is
// not owned and must outlive the box.
class TextBox : public Box {
public:
    TextBox(QPaintDevice *device, QString text, QFont font, Qt::Alignment align, QColor color)
        : m_device(device), m_text(std::move(text)), m_font(std::move(font)), m_align(align),
          m_color(std::move(color)) {
        // QTextLayout does not start a new line at '\n' but does at the Unicode line separator.
        m_text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    }
    qreal height(qreal width) const override {
        QTextLayout layout(m_text, m_font, m_device);
        return layOut(layout, width, m_align);
    }
    void paint(QPainter &painter, const QRectF &area) const override {
        QTextLayout layout(m_text, m_font, m_device);
        layOut(layout, area.width(), m_align);
        painter.save();
        painter.setPen(m_color);
        drawLayout(painter, layout, area.topLeft());
        painter.restore();
    }

private:
    QPaintDevice *m_device;
    QString m_text;
    QFont m_font;
    Qt::Alignment m_align;
    QColor m_color;
};

// A label at the left and a value at the right. They share a line if both fit, stack if each fits
// a full line alone, and otherwise each wraps within its own share of the width.
class RowBox : public Box {
public:
    // The natural, unwrapped widths are measured once here, as they choose the arrangement for
    // every width asked for later.
    RowBox(const Fonts &fonts, Span label, Span value)
        : m_labelNatural(textWidth(fonts, label.text, label.font)),
          m_valueNatural(textWidth(fonts, value.text, value.font)),
          m_label(text(fonts, label.text, label.font, Qt::AlignLeft, label.color)),
          m_value(text(fonts, value.text, value.font, Qt::AlignRight, value.color)) {}
    qreal height(qreal width) const override {
        if (stacked(width)) return m_label->height(width) + m_value->height(width);
        const auto [labelWidth, valueWidth] = split(width);
        return std::max(m_label->height(labelWidth), m_value->height(valueWidth));
    }
    void paint(QPainter &painter, const QRectF &area) const override {
        const qreal width = area.width();
        if (stacked(width)) {
            const qreal labelHeight = m_label->height(width);
            m_label->paint(painter, QRectF(area.left(), area.top(), width, labelHeight));
            m_value->paint(painter, QRectF(area.left(), area.top() + labelHeight, width, m_value->height(width)));
            return;
        }
        const auto [labelWidth, valueWidth] = split(width);
        m_label->paint(painter, QRectF(area.left(), area.top(), labelWidth, m_label->height(labelWidth)));
        m_value->paint(painter, QRectF(area.right() - valueWidth, area.top(), valueWidth, m_value->height(valueWidth)));
    }

private:
    static constexpr qreal kGap = 4;
    // Label and value too wide for one line, each fitting on its own: the value goes under the label.
    bool stacked(qreal width) const {
        // With label 60, value 70 and width 100 the pair needs 60 + 4 + 70 + 2 = 136 and is
        // stacked, since 61 and 71 each fit. A value of 120 would not fit even alone, so split()
        // is used instead.
        return m_labelNatural + kGap + m_valueNatural + 2 > width && m_labelNatural + 1 <= width &&
               m_valueNatural + 1 <= width;
    }
    // For label 40, value 30 and width 100 the value gets 31 and the label 100 - 31 - 4 = 65. For
    // a value of 120 it is held to 60% of the width, 60, leaving 36 for the label.
    std::pair<qreal, qreal> split(qreal width) const {
        const bool fits = m_labelNatural + kGap + m_valueNatural + 2 <= width;
        // Rounding up and adding 1 gives some slack, so that a small difference in measuring does
        // not wrap the value's last word.
        const qreal value = std::min(std::ceil(m_valueNatural) + 1, fits ? width : width * 0.6);
        return {std::max<qreal>(1, width - value - kGap), value};
    }
    qreal m_labelNatural;
    qreal m_valueNatural;
    BoxPtr m_label;
    BoxPtr m_value;
};

// A horizontal line, whole or dashed, centred in a band of the given space. The band is never
// lower than the line is thick, so neighbours are not painted over.
class RuleBox : public Box {
public:
    RuleBox(qreal thickness, qreal space, QColor color, qreal inset, int segments)
        : m_thickness(thickness), m_space(std::max(space, thickness)), m_color(std::move(color)), m_inset(inset),
          m_segments(segments) {}
    qreal height(qreal) const override { return m_space; }
    void paint(QPainter &painter, const QRectF &area) const override {
        // For thickness 1 in a space of 10 the line starts 4.5 below the top.
        const qreal top = area.top() + (m_space - m_thickness) / 2;
        const qreal left = area.left() + m_inset;
        const qreal width = std::max<qreal>(0, area.width() - 2 * m_inset);
        if (m_segments <= 1) {
            painter.fillRect(QRectF(left, top, width, m_thickness), m_color);
            return;
        }
        const qreal step = width / m_segments;
        // Every second segment is filled, starting with the first. Five segments over a width of
        // 100 are 20 each, and those at 0, 40 and 80 are drawn.
        for (int i = 0; i < m_segments; i += 2)
            painter.fillRect(QRectF(left + i * step, top, step, m_thickness), m_color);
    }

private:
    qreal m_thickness;
    qreal m_space;
    QColor m_color;
    qreal m_inset;
    int m_segments;
};

class GapBox : public Box {
public:
    // A negative gap counts as zero, so it cannot pull the following box upwards.
    explicit GapBox(qreal h) : m_height(std::max<qreal>(0, h)) {}
    qreal height(qreal) const override { return m_height; }
    void paint(QPainter &, const QRectF &) const override {}

private:
    qreal m_height;
};

// Children one below another at full width, with space above the first and below the last. The
// children are called without a test, so none may be null.
class ColumnBox : public Box {
public:
    ColumnBox(QList<BoxPtr> children, qreal above, qreal below)
        : m_children(std::move(children)), m_above(above), m_below(below) {}
    qreal height(qreal width) const override {
        qreal h = m_above + m_below;
        for (const BoxPtr &c : m_children) h += c->height(width);
        return h;
    }
    void paint(QPainter &painter, const QRectF &area) const override {
        qreal y = area.top() + m_above;
        for (const BoxPtr &c : m_children) {
            // Asked again with the same width as in height(), which makes the painted positions
            // add up to the height reported before.
            const qreal h = c->height(area.width());
            c->paint(painter, QRectF(area.left(), y, area.width(), h));
            y += h;
        }
    }

private:
    QList<BoxPtr> m_children;
    qreal m_above;
    qreal m_below;
};

// A child inside a rectangular border. With border 1 and padding 4 the child gets 10 less width
// and the box is 10 higher than the child.
class FrameBox : public Box {
public:
    FrameBox(BoxPtr child, qreal border, qreal padding, QColor color)
        : m_child(std::move(child)), m_border(border), m_padding(padding), m_color(std::move(color)) {}
    qreal height(qreal width) const override { return m_child->height(inner(width)) + 2 * (m_border + m_padding); }
    void paint(QPainter &painter, const QRectF &area) const override {
        const qreal w = inner(area.width());
        const QRectF content(area.left() + m_border + m_padding, area.top() + m_border + m_padding, w,
                             m_child->height(w));
        m_child->paint(painter, content);
        painter.save();
        QPen pen(m_color, m_border);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A pen paints half its width on either side of the path, so the rectangle is drawn half a
        // border further in to stay within the area.
        const qreal half = m_border / 2;
        painter.drawRect(area.adjusted(half, half, -half, -half));
        painter.restore();
    }

private:
    qreal inner(qreal width) const { return std::max<qreal>(1, width - 2 * (m_border + m_padding)); }
    BoxPtr m_child;
    qreal m_border;
    qreal m_padding;
    QColor m_color;
};

class PictureBox : public Box {
public:
    PictureBox(QImage image, qreal width, Qt::Alignment align)
        : m_image(std::move(image)), m_width(width), m_align(align) {}
    // The height follows from the width the picture really gets, so it shrinks in proportion on
    // narrow paper.
    qreal height(qreal width) const override { return size(width).height(); }
    void paint(QPainter &painter, const QRectF &area) const override {
        const QSizeF s = size(area.width());
        const qreal free = area.width() - s.width();
        const qreal x = m_align & Qt::AlignLeft ? 0 : m_align & Qt::AlignRight ? free : free / 2;
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(area.left() + x, area.top(), s.width(), s.height()), m_image);
        painter.restore();
    }

private:
    QSizeF size(qreal available) const {
        // A missing image takes no space, and the test also prevents a division by zero below.
        if (m_image.isNull() || m_image.width() == 0) return {0, 0};
        // An 800 × 400 image wanted 200 wide with 150 available becomes 150 × 75.
        const qreal w = std::clamp<qreal>(m_width, 1, available);
        return {w, w * m_image.height() / m_image.width()};
    }
    QImage m_image;
    qreal m_width;
    Qt::Alignment m_align;
};

class QrBox : public Box {
public:
    QrBox(QrMatrix matrix, qreal size) : m_matrix(std::move(matrix)), m_size(size) {}
    // The code is square, so its height is its side, cut to the available width. paint() uses the
    // same minimum and centres the square.
    qreal height(qreal width) const override { return std::min(m_size, width); }
    void paint(QPainter &painter, const QRectF &area) const override {
        const qreal s = std::min(m_size, area.width());
        const QRectF square(area.left() + (area.width() - s) / 2, area.top(), s, s);
        // Filled as a vector path, so the modules are not resampled like an image would be.
        painter.fillPath(m_matrix.path(square), Qt::black);
    }

private:
    QrMatrix m_matrix;
    qreal m_size;
};

// Three cells with their tops aligned. The middle and right columns have fixed widths, the first
// takes what remains, and the tallest cell gives the height.
class TableRowBox : public Box {
public:
    TableRowBox(BoxPtr first, BoxPtr middle, BoxPtr right, TableColumns columns)
        : m_first(std::move(first)), m_middle(std::move(middle)), m_right(std::move(right)), m_columns(columns) {}
    qreal height(qreal width) const override {
        return std::max(
            {m_first->height(firstWidth(width)), m_middle->height(m_columns.middle), m_right->height(m_columns.right)});
    }
    void paint(QPainter &painter, const QRectF &area) const override {
        const qreal fw = firstWidth(area.width());
        m_first->paint(painter, QRectF(area.left(), area.top(), fw, m_first->height(fw)));
        // Counted from the right edge, so that the fixed columns line up from row to row.
        const qreal mx = area.right() - m_columns.right - m_columns.gapBetween - m_columns.middle;
        m_middle->paint(painter, QRectF(mx, area.top(), m_columns.middle, m_middle->height(m_columns.middle)));
        m_right->paint(painter, QRectF(area.right() - m_columns.right, area.top(), m_columns.right,
                                       m_right->height(m_columns.right)));
    }

private:
    qreal firstWidth(qreal width) const {
        // With width 200, right 50, middle 30 and both gaps 5 the first cell gets 110; the middle
        // one then starts at 115.
        return std::max<qreal>(1,
                               width - m_columns.right - m_columns.gapBetween - m_columns.middle - m_columns.gapBefore);
    }
    BoxPtr m_first, m_middle, m_right;
    TableColumns m_columns;
};

class PaddedBox : public Box {
public:
    PaddedBox(BoxPtr child, QMarginsF margins) : m_child(std::move(child)), m_margins(margins) {}
    qreal height(qreal width) const override {
        return m_child->height(inner(width)) + m_margins.top() + m_margins.bottom();
    }
    void paint(QPainter &painter, const QRectF &area) const override {
        const qreal w = inner(area.width());
        m_child->paint(painter,
                       QRectF(area.left() + m_margins.left(), area.top() + m_margins.top(), w, m_child->height(w)));
    }

private:
    // Kept at 1 or more, as margins wider than the area would otherwise give the child a negative
    // width.
    qreal inner(qreal width) const { return std::max<qreal>(1, width - m_margins.left() - m_margins.right()); }
    BoxPtr m_child;
    QMarginsF m_margins;
};

// A quantity centred in a filled disc, with text to the right of it. The row is at least as high
// as the disc, even when the text is a single short line.
class DiscRowBox : public Box {
public:
    DiscRowBox(QFont qtyFont, QString qty, qreal disc, qreal gap, BoxPtr text, QColor discColor, QColor qtyColor)
        : m_qtyFont(std::move(qtyFont)), m_qty(std::move(qty)), m_disc(disc), m_gap(gap), m_text(std::move(text)),
          m_discColor(std::move(discColor)), m_qtyColor(std::move(qtyColor)) {}

    qreal height(qreal width) const override { return std::max(m_disc, m_text->height(textWidth(width))); }
    void paint(QPainter &painter, const QRectF &area) const override {
        const QRectF disc(area.left(), area.top(), m_disc, m_disc);
        // Pen, brush, font and smoothing are changed only for the disc and restored before the
        // text box paints with its own settings.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_discColor);
        painter.drawEllipse(disc);
        painter.setPen(m_qtyColor);
        painter.setFont(m_qtyFont);
        painter.drawText(disc, Qt::AlignCenter, m_qty);
        painter.restore();
        const qreal w = textWidth(area.width());
        m_text->paint(painter, QRectF(area.left() + m_disc + m_gap, area.top(), w, m_text->height(w)));
    }

private:
    // Hides the free function of the same name inside this class: this one is the width left for
    // the words, not a measurement.
    qreal textWidth(qreal width) const { return std::max<qreal>(1, width - m_disc - m_gap); }
    QFont m_qtyFont;
    QString m_qty;
    qreal m_disc;
    qreal m_gap;
    BoxPtr m_text;
    QColor m_discColor;
    QColor m_qtyColor;
};

} // namespace

QFont Fonts::regular(qreal size) const { return documentFont(regularFamily, size, QFont::Normal); }

QFont Fonts::bold(qreal size) const { return documentFont(boldFamily, size, QFont::Bold); }

QString printable(const QString &text, const QFont &font) {
    const QFontMetricsF metrics(font); // answers for the fonts behind the font's own as well
    QString out;
    bool dropped = false;
    bool afterDropped = false;
    // Walks whole code points, because pictographs outside the basic plane take two QChars and
    // must not be torn apart.
    for (const char32_t c : text.toUcs4()) {
        if (afterDropped && isJoinerOrSelector(c)) continue;
        // Only symbols without a glyph are dropped. A letter that no font has is kept, so missing
        // text remains noticeable.
        if (QChar::category(c) == QChar::Symbol_Other && !metrics.inFontUcs4(c)) {
            dropped = afterDropped = true;
            continue;
        }
        afterDropped = false;
        out.append(QString::fromUcs4(&c, 1));
    }
    // Unchanged text is returned with its own spaces, which keeps an indent such as "   > " of the
    // ticket's notes. Only after a drop are the lines trimmed: "🛵 MANG ĐI" becomes "MANG ĐI"
    // without the leading space.
    if (!dropped) return text;
    QStringList lines = out.split(QLatin1Char('\n'));
    for (QString &line : lines) line = line.trimmed();
    return lines.join(QLatin1Char('\n'));
}

// Draws a finished layout. Outside PDF output the list of runs stays empty, none_of is then true,
// and Qt draws the layout as usual; the same happens for PDF text without colour glyphs.
void drawLayout(QPainter &painter, const QTextLayout &layout, const QPointF &position) {
    const QPaintEngine *engine = painter.paintEngine();
    const QList<QGlyphRun> runs =
        engine && engine->type() == QPaintEngine::Pdf ? layout.glyphRuns() : QList<QGlyphRun>();
    const auto isColour = [](const QGlyphRun &run) { return isColourBitmapFont(run.rawFont()); };
    if (std::none_of(runs.begin(), runs.end(), isColour)) {
        layout.draw(&painter, position);
        return;
    }
    // The PDF writer must not meet a colour glyph: it draws nothing of it, and its font then measures that glyph
    // narrower in every layout after.
    for (const QGlyphRun &run : runs) {
        if (isColour(run))
            drawPictures(painter, run, position);
        else
            painter.drawGlyphRun(position, run);
    }
}

// Draws one unwrapped line. It does not clip: text wider than the area runs past it unless the
// caller sets a clip rectangle, as renderBarLabels() does.
void drawLine(QPainter &painter, const QRectF &area, Qt::Alignment align, const QString &text, const QFont &font) {
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(oneLine, font, painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(area.width());
        const qreal free = area.width() - line.naturalTextWidth();
        line.setPosition(QPointF(align & Qt::AlignRight ? free : align & Qt::AlignHCenter ? free / 2 : 0, 0));
    }
    layout.endLayout();
    drawLayout(painter, layout, area.topLeft());
}

qreal textWidth(const Fonts &fonts, const QString &text, const QFont &font) {
    // Measured by the same layout that draws it, on one line.
    QString oneLine = fonts.keepPictographs ? text : printable(text, font);
    // A line break counts as a space, since the width wanted is that of the text on a single line.
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(oneLine, font, fonts.device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    qreal width = 0;
    if (line.isValid()) {
        // Wide enough that no receipt text wraps, so the natural width covers the whole text.
        line.setLineWidth(1e6);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

// Applies the same cleaning as textWidth(), so a measured width belongs to the text that is really
// drawn.
BoxPtr text(const Fonts &fonts, const QString &text, const QFont &font, Qt::Alignment align, const QColor &color) {
    return std::make_shared<TextBox>(fonts.device, fonts.keepPictographs ? text : printable(text, font), font, align,
                                     color);
}

BoxPtr row(const Fonts &fonts, Span label, Span value) {
    return std::make_shared<RowBox>(fonts, std::move(label), std::move(value));
}

// One segment makes RuleBox draw an unbroken line.
BoxPtr rule(qreal thickness, qreal space, const QColor &color, qreal inset) {
    return std::make_shared<RuleBox>(thickness, space, color, inset, 1);
}

// The count includes the blanks: 5 gives three strokes with two gaps between them. A count of zero
// or less becomes 1, an unbroken line.
BoxPtr dashes(int count, qreal thickness, qreal space, const QColor &color) {
    return std::make_shared<RuleBox>(thickness, space, color, 0, std::max(1, count));
}

BoxPtr gap(qreal height) { return std::make_shared<GapBox>(height); }

BoxPtr column(QList<BoxPtr> children, qreal above, qreal below) {
    return std::make_shared<ColumnBox>(std::move(children), above, below);
}

BoxPtr framed(BoxPtr child, qreal border, qreal padding, const QColor &color) {
    return std::make_shared<FrameBox>(std::move(child), border, padding, color);
}

BoxPtr padded(BoxPtr child, qreal left, qreal top, qreal right, qreal bottom) {
    return std::make_shared<PaddedBox>(std::move(child), QMarginsF(left, top, right, bottom));
}

BoxPtr discRow(QFont qtyFont, QString qty, qreal disc, qreal gap, BoxPtr text, const QColor &discColor,
               const QColor &qtyColor) {
    return std::make_shared<DiscRowBox>(std::move(qtyFont), std::move(qty), disc, gap, std::move(text), discColor,
                                        qtyColor);
}

BoxPtr picture(QImage image, qreal width, Qt::Alignment align) {
    return std::make_shared<PictureBox>(std::move(image), width, align);
}

BoxPtr qr(QrMatrix matrix, qreal size) { return std::make_shared<QrBox>(std::move(matrix), size); }

BoxPtr tableRow(BoxPtr first, BoxPtr middle, BoxPtr right, const TableColumns &columns) {
    return std::make_shared<TableRowBox>(std::move(first), std::move(middle), std::move(right), columns);
}

} // namespace app::bill_printer::pdf
