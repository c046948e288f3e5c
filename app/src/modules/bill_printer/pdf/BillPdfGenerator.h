#pragma once
// The printed customer receipt: one PDF page as wide as the template's paper (48 mm for "58mm", 210 mm for
// "a4", else 70 mm) and exactly as tall as its content, margins 5 mm top and bottom and 2 mm at the sides,
// drawn from the store's stored receipt template in Noto Sans. The receipt's own labels are written without
// accents; names and the shop's texts keep theirs.
//
//   QByteArray pdf = co_await BillPdfGenerator::generateReceipt(job);   // throws when a font is missing
#include "modules/bill_printer/models/BillBlockTemplate.h"
#include "modules/bill_printer/models/BillData.h"
#include "modules/bill_printer/models/KitchenTicketTemplate.h"
#include "modules/bill_printer/pdf/PdfBoxes.h"

#include <QByteArray>
#include <QImage>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app::bill_printer {

class BillPdfGenerator {
public:
    // Loads the stored template (BillBlockTemplate::load) and the fonts, then renders.
    static QCoro::Task<QByteArray> generateReceipt(BillData data);
    // The receipt of `data` laid out by `templ`, in the given font families (Noto Sans regular and bold).
    static QByteArray renderReceipt(const BillData &data, const BillBlockTemplate &templ, const QString &regularFamily,
                                    const QString &boldFamily);

    // The same receipt drawn as a picture for a thermal printer: `dotsPerMm` dots per millimetre of paper, at
    // most `maxWidthDots` wide (a wider page is drawn smaller), white paper and black ink.
    static QCoro::Task<QImage> generateReceiptImage(BillData data, qreal dotsPerMm, int maxWidthDots);
    static QImage renderReceiptImage(const BillData &data, const BillBlockTemplate &templ, const QString &regularFamily,
                                     const QString &boldFamily, qreal dotsPerMm, int maxWidthDots);

    // One kitchen ticket for the station key "bepNong" or "bepBar" with that station's stored template: a page
    // 48 mm wide for "58mm" paper, else 70 mm, as tall as its content, margins 5 mm top and bottom, 2 mm sides.
    static QCoro::Task<QByteArray> generateKitchenTicket(BillData job, QString station);
    static QByteArray renderKitchenTicket(const BillData &job, const KitchenTicketTemplate &templ,
                                          const QString &regularFamily, const QString &boldFamily);
    // One 50 × 30 mm label per unit of the bar lines, in order ("#code - table", n/qty, name, note, HH:mm).
    static QCoro::Task<QList<QByteArray>> generateBarLabels(BillData job);
    static QList<QByteArray> renderBarLabels(const BillData &job, const QString &regularFamily,
                                             const QString &boldFamily);

    struct FontFamilies {
        QString regular;
        QString bold;
    };
    // Noto Sans regular and bold through PdfFontService; throws AppError when one cannot be had.
    static QCoro::Task<FontFamilies> loadFonts();

    // 1234.5 → "1.235đ": rounded to whole đồng (halves away from zero), "." between groups, "đ" without space.
    static QString _money(double amount);
    // The payment method as receipts and screens name it: "cash" → "Tiền mặt", "card" → "Thẻ", "momo" → "MoMo",
    // "transfer" → "Chuyển khoản", "wallet" → "Ví"; others unchanged.
    static QString _paymentLabel(const QString &method);
    // "left", "right", anything else centred.
    static Qt::Alignment _pdfAlign(const QString &align);
    // dd/MM/yyyy HH:mm in local time.
    static QString _fmtDate(const QDateTime &time);

    // A picture given as a data URI ("data:image…,<Base64>"): decoded when it is at most kMaxPictureBytes and
    // kMaxPictureSide pixels a side; else none, with the reason in `error`.
    static std::optional<QImage> decodePicture(const QString &dataUri, QString *error);
    static constexpr qsizetype kMaxPictureBytes = 4 * 1024 * 1024;
    static constexpr int kMaxPictureSide = 4000;

    // One block's content, or nullptr when it has nothing to show.
    static pdf::BoxPtr _blockToPdf(const BillBlock &block, const BillData &data, const pdf::Fonts &fonts);
    static pdf::BoxPtr _brandingPdf(const pdf::Fonts &fonts);
    // Every enabled block in order, and the branding line when no enabled appBranding block exists.
    static pdf::BoxPtr receiptContent(const BillData &data, const BillBlockTemplate &templ, const pdf::Fonts &fonts);
};

} // namespace app::bill_printer
