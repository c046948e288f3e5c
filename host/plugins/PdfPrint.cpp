#include "PdfPrint.h"

#include <engine/MethodChannel.h>

#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QTemporaryFile>
#include <algorithm>

namespace hostplugins {
namespace {

using engine::ChannelError;

// The page as it was designed. A standard sheet (A4, A5, Letter …) laid on its side prints as that sheet in
// landscape; any other page keeps its own width and height, in portrait: a ticket or a label from a roll (at most
// 80 mm wide, so never a sheet's 100 mm and more across), however short, is not turned by the queue.
QPageLayout layoutFor(QSizeF points) {
    constexpr qreal kSheetMinSidePt = 100 * 72 / 25.4;
    if (points.width() > points.height() && points.height() >= kSheetMinSidePt) {
        const QPageSize sheet(points.transposed(), QPageSize::Point, QString(), QPageSize::FuzzyMatch);
        if (sheet.id() != QPageSize::Custom)
            return QPageLayout(QPageSize(sheet.id()), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0));
    }
    return QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

} // namespace

std::unique_ptr<QPdfDocument> loadPdf(const QByteArray &bytes) {
    auto document = std::make_unique<QPdfDocument>();
    // The document reads its file while pages render: the temporary file lives as its child.
    auto *file = new QTemporaryFile(document.get());
    if (!file->open() || file->write(bytes) != bytes.size() || !file->flush()) {
        throw ChannelError(ChannelError::kFailed, QStringLiteral("Không ghi được tệp tạm để in"));
    }
    if (bytes.isEmpty() || document->load(file->fileName()) != QPdfDocument::Error::None ||
        document->pageCount() < 1) {
        throw ChannelError(ChannelError::kBadArguments, QStringLiteral("Tài liệu PDF không hợp lệ"));
    }
    return document;
}

void printPdf(QPdfDocument &document, QPrinter &printer) {
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(document.pagePointSize(0)));
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw ChannelError(ChannelError::kFailed,
                           QStringLiteral("Không mở được máy in \"%1\"").arg(printer.printerName()));
    }
    const double dpi = std::min(printer.resolution(), 300);
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        if (page > 0) {
            printer.setPageLayout(layoutFor(points));
            printer.newPage();
        }
        const QSize pixels((points * dpi / 72.0).toSize());
        const QImage image = document.render(page, pixels);
        const QRectF target(QPointF(0, 0), printer.paperRect(QPrinter::DevicePixel).size());
        painter.drawImage(target, image);
    }
    if (!painter.end()) {
        throw ChannelError(ChannelError::kFailed,
                           QStringLiteral("In không thành công trên máy in \"%1\"").arg(printer.printerName()));
    }
}

} // namespace hostplugins
