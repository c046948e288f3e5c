/*
 * Turns a bill and a block template into a printed receipt, either as PDF bytes or as a picture
 * for a thermal printer. Both outputs share receiptContent(), which converts the enabled blocks to
 * boxes and stacks them, and differ only in whether pdf::writePage or pdf::paintRoll draws the
 * result. The generate methods first await the stored template, then the fonts, and hand both to
 * the matching render method, which does no loading itself. The money, date and payment helpers
 * are static, and the kitchen tickets and labels reuse some of them.
 */
#include "modules/bill_printer/pdf/BillPdfGenerator.h"

#include "modules/bill_printer/pdf/PdfPage.h"

#include "core/utils/DecimalText.h"
#include "core/utils/MoneyText.h"
#include "platform/errors/AppError.h"
#include "platform/services/PdfFontService.h"

#include <QBuffer>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtMath>

namespace app::bill_printer {

namespace {

constexpr qreal kMarginTopBottomMm = 5;
constexpr qreal kMarginSideMm = 2;

} // namespace

QString BillPdfGenerator::_money(double amount) { return fmtDong(amount); }

QString BillPdfGenerator::_paymentLabel(const QString &method) {
    if (method == QLatin1String("cash")) return QStringLiteral("Tiền mặt");
    if (method == QLatin1String("card")) return QStringLiteral("Thẻ");
    if (method == QLatin1String("momo")) return QStringLiteral("MoMo");
    if (method == QLatin1String("transfer")) return QStringLiteral("Chuyển khoản");
    if (method == QLatin1String("wallet")) return QStringLiteral("Ví");
    return method;
}

Qt::Alignment BillPdfGenerator::_pdfAlign(const QString &align) {
    if (align == QLatin1String("left")) return Qt::AlignLeft;
    if (align == QLatin1String("right")) return Qt::AlignRight;
    return Qt::AlignHCenter;
}

// renderBarLabels() cuts the clock out of this text after its first space, so the format must keep
// one space between date and time.
QString BillPdfGenerator::_fmtDate(const QDateTime &time) {
    return time.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

std::optional<QImage> BillPdfGenerator::decodePicture(const QString &dataUri, QString *error) {
    // Base64 contains no comma, so the last one ends the URI's header even if that header has
    // commas itself. Without a comma the payload stays empty and is refused below as invalid
    // Base64.
    const qsizetype comma = dataUri.lastIndexOf(QLatin1Char(','));
    const QString base64 = comma < 0 ? QString() : dataUri.mid(comma + 1).trimmed();
    // Base64 takes 4 characters for 3 bytes.
    if (base64.size() > kMaxPictureBytes / 3 * 4 + 4) {
        *error = QStringLiteral("ảnh lớn hơn %1 MB").arg(kMaxPictureBytes / (1024 * 1024));
        return std::nullopt;
    }
    // The length was checked first, so an oversized text is never decoded. At 4 MiB the limit is
    // 1398101 * 4 + 4 = 5592408 characters, exactly the encoded length of 4194304 bytes; the extra
    // 4 stand for the last, partly filled group.
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        *error = QStringLiteral("dữ liệu Base64 không hợp lệ");
        return std::nullopt;
    }
    // The buffer reads from this array without owning it, so the array has to outlive the reader.
    QByteArray bytes = decoded.decoded;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the image's header, which lets huge pictures be refused before memory is
    // taken for their pixels. When the format does not tell it, the size is invalid, passes this
    // test, and read() decides.
    const QSize size = reader.size();
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
        *error = QStringLiteral("ảnh lớn hơn %1 × %1 điểm ảnh").arg(kMaxPictureSide);
        return std::nullopt;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        *error = reader.errorString();
        return std::nullopt;
    }
    return image;
}

QCoro::Task<BillPdfGenerator::FontFamilies> BillPdfGenerator::loadFonts() {
    platform::PdfFontService &fonts = platform::PdfFontService::instance();
    FontFamilies families;
    families.regular = co_await fonts.family(platform::PdfFont::NotoSansRegular);
    families.bold = co_await fonts.family(platform::PdfFont::NotoSansBold);
    co_return families;
}

// The bill is taken by value because the coroutine suspends twice and a reference might not live
// that long.
QCoro::Task<QByteArray> BillPdfGenerator::generateReceipt(BillData data) {
    const BillBlockTemplate templ = co_await BillBlockTemplate::load();
    const FontFamilies families = co_await loadFonts();
    co_return renderReceipt(data, templ, families.regular, families.bold);
}

pdf::BoxPtr BillPdfGenerator::receiptContent(const BillData &data, const BillBlockTemplate &templ,
                                             const pdf::Fonts &fonts) {
    QList<pdf::BoxPtr> boxes;
    bool branded = false;
    for (const BillBlock &block : templ.blocks) {
        if (!block.enabled) continue;
        // Noted before the block is converted and only for enabled blocks, so a disabled branding
        // block still leads to the line added after the loop.
        if (block.type == BillBlockType::appBranding) branded = true;
        // A block with nothing to show yields null and is skipped here; the column calls its
        // children without testing them.
        if (pdf::BoxPtr box = _blockToPdf(block, data, fonts)) boxes << box;
    }
    if (!branded) boxes << _brandingPdf(fonts);
    return pdf::column(boxes);
}

QByteArray BillPdfGenerator::renderReceipt(const BillData &data, const BillBlockTemplate &templ,
                                           const QString &regularFamily, const QString &boldFamily) {
    const pdf::PageFormat format{
        .widthMm = templ.pageWidthMm(), .topBottomMm = kMarginTopBottomMm, .sideMm = kMarginSideMm};
    // The boxes are built inside the callback because fonts and text measurements need the device
    // that writePage supplies.
    return pdf::writePage(QStringLiteral("hoa_don_") + data.code, format, [&](QPaintDevice *device) {
        return receiptContent(data, templ, pdf::Fonts{device, regularFamily, boldFamily});
    });
}

QImage BillPdfGenerator::renderReceiptImage(const BillData &data, const BillBlockTemplate &templ,
                                            const QString &regularFamily, const QString &boldFamily, qreal dotsPerMm,
                                            int maxWidthDots) {
    const pdf::PageFormat format{
        .widthMm = templ.pageWidthMm(), .topBottomMm = kMarginTopBottomMm, .sideMm = kMarginSideMm};
    return pdf::paintRoll(
        format,
        [&](QPaintDevice *device) { return receiptContent(data, templ, pdf::Fonts{device, regularFamily, boldFamily}); },
        dotsPerMm, maxWidthDots);
}

QCoro::Task<QImage> BillPdfGenerator::generateReceiptImage(BillData data, qreal dotsPerMm, int maxWidthDots) {
    const BillBlockTemplate templ = co_await BillBlockTemplate::load();
    const FontFamilies families = co_await loadFonts();
    co_return renderReceiptImage(data, templ, families.regular, families.bold, dotsPerMm, maxWidthDots);
}

} // namespace app::bill_printer
