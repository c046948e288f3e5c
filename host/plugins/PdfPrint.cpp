#include "PdfPrint.h"

#include "PrintQueue.h"

#include <engine/MethodChannel.h>

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintEngine>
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

namespace {

// Paints every page onto `target` at most at `maxDpi`; `printer` names the printer in errors.
void paintPages(QPdfDocument &document, QPrinter &target, int maxDpi, const QString &printer) {
    target.setFullPage(true);
    target.setPageLayout(layoutFor(document.pagePointSize(0)));
    QPainter painter;
    if (!painter.begin(&target)) {
        throw ChannelError(ChannelError::kFailed, QStringLiteral("Không mở được máy in \"%1\"").arg(printer));
    }
    const double dpi = std::min(target.resolution(), maxDpi);
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        if (page > 0) {
            target.setPageLayout(layoutFor(points));
            target.newPage();
        }
        const QSize pixels((points * dpi / 72.0).toSize());
        const QImage image = document.render(page, pixels);
        const QRectF rect(QPointF(0, 0), target.paperRect(QPrinter::DevicePixel).size());
        painter.drawImage(rect, image);
    }
    if (!painter.end()) {
        throw ChannelError(ChannelError::kFailed,
                           QStringLiteral("In không thành công trên máy in \"%1\"").arg(printer));
    }
}

// The options the queue's own print engine would send with the job: the page (the last page's, by the name the
// queue knows it by), copies, sides, orientation and what the print dialog chose.
QueueOptions queueOptions(QPrinter &queue, QSizeF lastPage) {
    queue.setFullPage(true);
    queue.setPageLayout(layoutFor(lastPage));
    const QPageLayout layout = queue.pageLayout();
    QueueOptions options{{"media", layout.pageSize().key().toUtf8()}};
    if (queue.copyCount() > 1) {
        options.emplace_back("copies", QByteArray::number(queue.copyCount()));
        if (queue.collateCopies()) options.emplace_back("Collate", "True");
    }
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    switch (queue.duplex()) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        options.emplace_back("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    if (!portrait) options.emplace_back("landscape", "");
    // The print engine's list of CUPS options (name, value, name, value …), set by the print dialog.
    constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    const QStringList chosen =
        queue.printEngine() ? queue.printEngine()->property(kCupsOptions).toStringList() : QStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        options.emplace_back(chosen[i].toUtf8(), chosen[i + 1].toUtf8());
    return options;
}

} // namespace

void printPdf(QPdfDocument &document, QPrinter &printer) { paintPages(document, printer, 300, printer.printerName()); }

int printPdfToQueue(QPdfDocument &document, QPrinter &queue) {
    const QString name = queue.printerName();
    const QueueOptions options = queueOptions(queue, document.pagePointSize(document.pageCount() - 1));
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/velico_print_XXXXXX.pdf"));
    if (!file.open()) throw ChannelError(ChannelError::kFailed, QStringLiteral("Không ghi được tệp tạm để in"));
    file.close();
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFileName(file.fileName());
    pdf.setDocName(queue.docName());
    pdf.setCreator(queue.creator());
    paintPages(document, pdf, std::min(queue.resolution(), 300), name);
    return submitPdfFile(name, file.fileName(), queue.docName(), options);
}

} // namespace hostplugins
