/*
 * Layout boxes that the payslip is composed of: a framed panel, a row of columns, a rule and a
 * table row. Each answers how tall it is at a given width and paints itself into a rectangle,
 * passing both questions on to its children. Height and paint must derive the same child widths,
 * or text would wrap differently when drawn than when measured. Painting changes no members, so a
 * box can be measured and painted repeatedly.
 */
#include "modules/tinhluong/pdf/PayslipBoxes.h"

#include <QPainterPath>
#include <algorithm>
#include <numeric>

namespace app::tinhluong::payslip {

using bill_printer::pdf::Box;

namespace {

// Never below 1, so a child is not measured at a zero or negative width when the margins use up
// the space.
qreal innerWidth(qreal width, const QMarginsF &m) { return std::max<qreal>(1, width - m.left() - m.right()); }

class PanelBox : public Box {
public:
    PanelBox(BoxPtr child, PanelStyle style) : m_child(std::move(child)), m_style(std::move(style)) {}
    qreal height(qreal width) const override {
        return m_child->height(inner(width)) + m_style.padding.top() + m_style.padding.bottom() +
               2 * m_style.borderWidth;
    }
    void paint(QPainter &painter, const QRectF &area) const override {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal half = m_style.borderWidth / 2;
        // A pen is centred on its path, so the outline moves in by half the border. With a border
        // of 2 the path lies 1 inside the area and the stroke ends exactly at its edge.
        const QRectF outline = area.adjusted(half, half, -half, -half);
        QPainterPath path;
        path.addRoundedRect(outline, m_style.radius, m_style.radius);
        if (m_style.fill.alpha() > 0) painter.fillPath(path, m_style.fill);
        if (m_style.borderWidth > 0 && m_style.border.alpha() > 0) {
            painter.setPen(QPen(m_style.border, m_style.borderWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
        // Restored before the child paints, so that antialiasing, pen and brush do not leak into
        // it.
        painter.restore();
        const qreal w = inner(area.width());
        m_child->paint(painter,
                       QRectF(area.left() + m_style.borderWidth + m_style.padding.left(),
                              area.top() + m_style.borderWidth + m_style.padding.top(), w, m_child->height(w)));
    }

private:
    // The border counts on both sides: a width of 200 with a border of 1 and paddings of 10 leaves
    // 200 - 2 - 20 = 178 for the child.
    qreal inner(qreal width) const { return innerWidth(width - 2 * m_style.borderWidth, m_style.padding); }
    BoxPtr m_child;
    PanelStyle m_style;
};

// Widths of children in proportion to their weights, `spacing` apart.
QList<qreal> shares(qreal width, const QList<qreal> &weights, qreal spacing) {
    // The gaps are taken off before the split: width 310, weights 1 and 2 and spacing 10 leave
    // 300, giving 100 and 200. Weights that sum to 0 give equal columns.
    const qreal total = std::accumulate(weights.begin(), weights.end(), qreal(0));
    const qreal free = std::max<qreal>(1, width - spacing * std::max<qsizetype>(0, weights.size() - 1));
    QList<qreal> out;
    for (const qreal w : weights) out << (total > 0 ? free * w / total : free / weights.size());
    return out;
}

// Places children in weighted columns; the row is as tall as its tallest child. Every child needs
// a weight at the same index, because widths are looked up by the child's position.
class SideBySideBox : public Box {
public:
    SideBySideBox(QList<BoxPtr> children, QList<qreal> weights, qreal spacing, bool centred)
        : m_children(std::move(children)), m_weights(std::move(weights)), m_spacing(spacing), m_centred(centred) {}
    qreal height(qreal width) const override {
        const QList<qreal> widths = shares(width, m_weights, m_spacing);
        qreal h = 0;
        for (qsizetype i = 0; i < m_children.size(); ++i) h = std::max(h, m_children[i]->height(widths[i]));
        return h;
    }
    void paint(QPainter &painter, const QRectF &area) const override {
        const QList<qreal> widths = shares(area.width(), m_weights, m_spacing);
        const qreal rowHeight = height(area.width());
        qreal x = area.left();
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            const qreal h = m_children[i]->height(widths[i]);
            // When centred, a child 20 tall in a row 60 tall starts 20 down; otherwise all tops
            // align.
            const qreal y = area.top() + (m_centred ? (rowHeight - h) / 2 : 0);
            m_children[i]->paint(painter, QRectF(x, y, widths[i], h));
            x += widths[i] + m_spacing;
        }
    }

private:
    QList<BoxPtr> m_children;
    QList<qreal> m_weights;
    qreal m_spacing;
    bool m_centred;
};

// A horizontal rule with blank space above and below it, both part of its height.
class LineBox : public Box {
public:
    LineBox(qreal thickness, QColor color, qreal length, qreal above, qreal below)
        : m_thickness(thickness), m_color(std::move(color)), m_length(length), m_above(above), m_below(below) {}
    qreal height(qreal) const override { return m_above + m_thickness + m_below; }
    void paint(QPainter &painter, const QRectF &area) const override {
        // A length of 0 or less means the full width, and a longer one is cut to the area. The
        // rule is centred: 100 in a width of 300 starts 100 from the left.
        const qreal length = m_length > 0 ? std::min(m_length, area.width()) : area.width();
        painter.fillRect(QRectF(area.left() + (area.width() - length) / 2, area.top() + m_above, length, m_thickness),
                         m_color);
    }

private:
    qreal m_thickness;
    QColor m_color;
    qreal m_length;
    qreal m_above;
    qreal m_below;
};

// One row of a table with padded cells and a drawn grid. Columns have no spacing, so neighbours
// share a single dividing line, and rows given the same weights and width line up.
class TableRowBox : public Box {
public:
    TableRowBox(QList<BoxPtr> cells, QList<qreal> weights, qreal lineWidth, QColor lineColor, QColor fill,
                QMarginsF padding)
        : m_cells(std::move(cells)), m_weights(std::move(weights)), m_line(lineWidth),
          m_lineColor(std::move(lineColor)), m_fill(std::move(fill)), m_padding(padding) {}
    qreal height(qreal width) const override {
        const QList<qreal> widths = shares(width, m_weights, 0);
        qreal h = 0;
        for (qsizetype i = 0; i < m_cells.size(); ++i)
            h = std::max(h, m_cells[i]->height(innerWidth(widths[i], m_padding)));
        return h + m_padding.top() + m_padding.bottom();
    }
    void paint(QPainter &painter, const QRectF &area) const override {
        const QList<qreal> widths = shares(area.width(), m_weights, 0);
        // The fill goes first, then the cells, then the grid, so neither background nor content
        // covers the lines.
        if (m_fill.alpha() > 0) painter.fillRect(area, m_fill);
        qreal x = area.left();
        for (qsizetype i = 0; i < m_cells.size(); ++i) {
            const qreal w = innerWidth(widths[i], m_padding);
            m_cells[i]->paint(painter,
                              QRectF(x + m_padding.left(), area.top() + m_padding.top(), w, m_cells[i]->height(w)));
            x += widths[i];
        }
        painter.save();
        painter.setPen(QPen(m_lineColor, m_line));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles the edge, so rows stacked without a gap draw their common border in
        // the same place instead of doubling it.
        painter.drawRect(area);
        x = area.left();
        // Only the inner dividers, as the rectangle has drawn the outer edges: three cells get two
        // lines, and a single cell gets none.
        for (qsizetype i = 0; i + 1 < m_cells.size(); ++i) {
            x += widths[i];
            painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        }
        painter.restore();
    }

private:
    QList<BoxPtr> m_cells;
    QList<qreal> m_weights;
    qreal m_line;
    QColor m_lineColor;
    QColor m_fill;
    QMarginsF m_padding;
};

} // namespace

// The child is used without a null check, so it must be a real box; this holds for the children
// and cells below too.
BoxPtr panel(BoxPtr child, PanelStyle style) { return std::make_shared<PanelBox>(std::move(child), std::move(style)); }

BoxPtr sideBySide(QList<BoxPtr> children, QList<qreal> weights, qreal spacing, bool centred) {
    return std::make_shared<SideBySideBox>(std::move(children), std::move(weights), spacing, centred);
}

BoxPtr line(qreal thickness, QColor color, qreal length, qreal above, qreal below) {
    return std::make_shared<LineBox>(thickness, std::move(color), length, above, below);
}

BoxPtr tableRow(QList<BoxPtr> cells, QList<qreal> weights, qreal lineWidth, QColor lineColor, QColor fill,
                QMarginsF cellPadding) {
    return std::make_shared<TableRowBox>(std::move(cells), std::move(weights), lineWidth, std::move(lineColor),
                                         std::move(fill), cellPadding);
}

} // namespace app::tinhluong::payslip
