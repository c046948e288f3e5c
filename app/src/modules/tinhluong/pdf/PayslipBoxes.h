#pragma once
// The payslip's own boxes on top of the printing core's box model (measured against a width, then painted):
// filled and bordered panels, children side by side, lines in a colour and the bordered cells of a table row.
#include "modules/bill_printer/pdf/PdfBoxes.h"

#include <QColor>
#include <QList>
#include <QMarginsF>

namespace app::tinhluong::payslip {

using bill_printer::pdf::BoxPtr;

struct PanelStyle {
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    qreal borderWidth = 0;
    qreal radius = 0;
    QMarginsF padding;
};
// The child inside a rounded rectangle filled and outlined as the style says.
BoxPtr panel(BoxPtr child, PanelStyle style);

// Children in one row, widths in proportion to `weights`, `spacing` apart; each child vertically centred in
// the row when `centred`, else at its top.
BoxPtr sideBySide(QList<BoxPtr> children, QList<qreal> weights, qreal spacing, bool centred = false);

// A line `thickness` high in `color`, `length` long (0: the full width), centred in the width, with `above` and
// `below` space.
BoxPtr line(qreal thickness, QColor color, qreal length = 0, qreal above = 0, qreal below = 0);

// One table row: cells side by side in proportion to `weights`, each padded, `lineWidth` lines in `lineColor`
// round every cell (so stacked rows share their lines), on `fill`.
BoxPtr tableRow(QList<BoxPtr> cells, QList<qreal> weights, qreal lineWidth, QColor lineColor, QColor fill,
                QMarginsF cellPadding);

} // namespace app::tinhluong::payslip
