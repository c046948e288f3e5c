#pragma once
// One PDF page of a roll: `widthMm` wide and either `heightMm` tall or, with 0, exactly as tall as its content
// plus the margins. The content is built against the writer (its 72-dpi metrics) and painted inside the margins.
#include "modules/bill_printer/pdf/PdfBoxes.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

namespace app::bill_printer::pdf {

struct PageFormat {
    qreal widthMm = 70;
    qreal heightMm = 0; // 0: as tall as the content
    qreal topBottomMm = 5;
    qreal sideMm = 2;
};

// Throws AppError when the document cannot be written.
QByteArray writePage(const QString &title, const PageFormat &format,
                     const std::function<BoxPtr(QPaintDevice *device)> &build);

// The same page as a grey picture for a thermal printer: laid out in points on a 72-dpi device, painted at
// `dotsPerMm`, narrowed so it is at most `maxWidthDots` wide.
QImage paintRoll(const PageFormat &format, const std::function<BoxPtr(QPaintDevice *device)> &build, qreal dotsPerMm,
                 int maxWidthDots);

// A box that paints itself with `paint` into whatever area it gets; `height` for any width.
BoxPtr painted(qreal height, std::function<void(QPainter &, const QRectF &)> paint);

} // namespace app::bill_printer::pdf
