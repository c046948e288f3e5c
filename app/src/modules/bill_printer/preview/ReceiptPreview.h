#pragma once
// The on-screen receipt: a template's enabled blocks drawn with a fixed sample order, in the printed receipt's
// boxes but with the screen's own rules (labels with accents, placeholders for what a block lacks, a dashed
// rule drawn as dashes, the points balance, a VietQR picture from the image service).
//
//   ReceiptDrawing d = drawReceiptPreview(templ, QDateTime::currentDateTime(), pictureFor);
//   view->setBox(d.box);   // d.pictureUrls: the addresses to download, d.texts: what it says, top to bottom
#include "modules/bill_printer/models/BillBlockTemplate.h"
#include "modules/bill_printer/pdf/PdfBoxes.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <optional>

namespace app::bill_printer {

// The sample order of every preview.
struct SampleReceipt {
    struct Line {
        const char *name;
        int qty;
        double unitPrice;
    };
    static const QList<Line> &lines();
    static double subtotal(); // 225 000, from the lines
    static constexpr double kDiscount = 15000;
    static double total() { return subtotal() - kDiscount; } // 210 000
    static QString orderCode() { return QStringLiteral("VL-20260513-018"); }
};

struct ReceiptDrawing {
    pdf::BoxPtr box;
    QStringList texts;       // every text drawn, top to bottom
    QStringList pictureUrls; // VietQR pictures asked for (whether loaded or not)
    int qrPlaceholders = 0;  // QR squares drawn as the placeholder
};

// `picture(url)`: the downloaded picture when it has arrived (a null image when it failed), none while loading.
ReceiptDrawing drawReceiptPreview(const BillBlockTemplate &templ, const QDateTime &now,
                                  const std::function<std::optional<QImage>(const QString &url)> &picture);

// "58mm" → 0.6 of the view's width, "a4" → 1.0, anything else 0.8.
double previewPaperShare(const QString &paperSize);

// The logo of an "imagePath": a "data:image…" text decoded (within the PDF's size limits), else a picture
// packaged with the application (":/app/<name>"; a name with "..", a drive, a scheme or an absolute path is
// refused); none when there is nothing to show.
std::optional<QImage> previewLogo(const QString &imagePath);

} // namespace app::bill_printer
