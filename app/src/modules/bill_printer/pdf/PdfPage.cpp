/*
 * Turns a tree of boxes into one finished page, either as the bytes of a PDF or as a grey picture.
 * Both routes work in points: the caller's build function makes the content against a 72-dpi
 * device, the margins are taken off the width, the content is measured at that width if the format
 * sets no height, and then it is painted inside the margins. Measuring has to come before the page
 * or image exists, because its size depends on the result.
 */
#include "modules/bill_printer/pdf/PdfPage.h"

#include "platform/errors/AppError.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtMath>
#include <algorithm>

namespace app::bill_printer::pdf {

namespace {

// An inch is 72 points or 25.4 mm, so 70 mm becomes about 198.4 points.
constexpr qreal kPointsPerMm = 72.0 / 25.4;

class PaintedBox : public Box {
public:
    PaintedBox(qreal height, std::function<void(QPainter &, const QRectF &)> paint)
        : m_height(height), m_paint(std::move(paint)) {}
    qreal height(qreal) const override { return m_height; }
    void paint(QPainter &painter, const QRectF &area) const override { m_paint(painter, area); }

private:
    qreal m_height;
    std::function<void(QPainter &, const QRectF &)> m_paint;
};

} // namespace

// The function is kept and called on each paint, so whatever it captures must live as long as the
// box; an empty one throws std::bad_function_call when painted.
BoxPtr painted(qreal height, std::function<void(QPainter &, const QRectF &)> paint) {
    return std::make_shared<PaintedBox>(height, std::move(paint));
}

QByteArray writePage(const QString &title, const PageFormat &format,
                     const std::function<BoxPtr(QPaintDevice *device)> &build) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Velico POS"));
    writer.setTitle(title);
    // Built after the resolution is set, so fonts are measured at one point to the device unit.
    const BoxPtr content = build(&writer);
    const qreal side = format.sideMm * kPointsPerMm;
    const qreal topBottom = format.topBottomMm * kPointsPerMm;
    const qreal width = format.widthMm * kPointsPerMm - 2 * side;
    const qreal height = format.heightMm > 0 ? format.heightMm * kPointsPerMm : content->height(width) + 2 * topBottom;
    // The size must be set before the painter begins, since that starts the first page. The
    // margins are zero here because the content's rectangle already leaves them out.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(format.widthMm, height / kPointsPerMm), QPageSize::Millimeter),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer)) throw platform::AppError(QStringLiteral("Không tạo được tệp PDF ") + title);
    painter.setRenderHint(QPainter::Antialiasing);
    content->paint(painter, QRectF(side, topBottom, width, height - 2 * topBottom));
    // Ending the painter completes the document in the buffer, so it must come before the bytes
    // are returned.
    painter.end();
    return bytes;
}

QImage paintRoll(const PageFormat &format, const std::function<BoxPtr(QPaintDevice *device)> &build, qreal dotsPerMm,
                 int maxWidthDots) {
    // Pixels per point. At 8 dots per mm, 70 mm would need 560 dots; with a limit of 384 the
    // density drops to about 5.49 dots per mm, a scale of about 1.94.
    const qreal scale = std::min(dotsPerMm, qreal(maxWidthDots) / format.widthMm) / kPointsPerMm;
    QImage measure(1, 1, QImage::Format_Grayscale8);
    measure.setDotsPerMeterX(qRound(72 / 0.0254));
    measure.setDotsPerMeterY(qRound(72 / 0.0254));
    const BoxPtr content = build(&measure);
    const qreal side = format.sideMm * kPointsPerMm;
    const qreal topBottom = format.topBottomMm * kPointsPerMm;
    const qreal width = format.widthMm * kPointsPerMm - 2 * side;
    const qreal height = format.heightMm > 0 ? format.heightMm * kPointsPerMm : content->height(width) + 2 * topBottom;

    // Rounding up could exceed the limit by one dot, hence the second cap on the width.
    QImage image(std::min(maxWidthDots, qCeil(format.widthMm * kPointsPerMm * scale)), qCeil(height * scale),
                 QImage::Format_Grayscale8);
    // The image keeps the 72-dpi metrics of the measuring device, so fonts come out as laid out
    // and the painter's scale alone enlarges them.
    image.setDotsPerMeterX(measure.dotsPerMeterX());
    image.setDotsPerMeterY(measure.dotsPerMeterY());
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    content->paint(painter, QRectF(side, topBottom, width, height - 2 * topBottom));
    painter.end();
    return image;
}

} // namespace app::bill_printer::pdf
