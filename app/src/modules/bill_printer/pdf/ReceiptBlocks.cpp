// The receipt's blocks (BillPdfGenerator::_blockToPdf and _brandingPdf).
#include "modules/bill_printer/pdf/BillPdfGenerator.h"

#include "core/services/VietQrPayload.h"
#include "core/services/VietQrService.h"
#include "core/utils/DecimalText.h"

#include <QDebug>
#include <algorithm>

namespace app::bill_printer {

using namespace pdf;

namespace {

const QColor kDiscountRed(244, 67, 54);

// A text set in the block wins over the bill's own value. When both are missing the result is
// empty, which the callers take as nothing to print.
QString nonEmpty(const QString &setting, const std::optional<QString> &fallback) {
    return setting.isEmpty() ? fallback.value_or(QString()) : setting;
}

// Returns null when there is neither a name nor a tagline, so the block takes no room.
BoxPtr shopHeader(const BillBlock &b, const BillData &d, const Fonts &f) {
    const QString name = nonEmpty(b.cfgText("shopName", QString()), d.shopName);
    const QString tagline = b.cfgText("tagline", QString());
    const qreal size = qreal(b.cfgInt("fontSize", 16));
    const Qt::Alignment align = BillPdfGenerator::_pdfAlign(b.cfgText("align", QStringLiteral("center")));
    QList<BoxPtr> parts;
    if (!name.isEmpty()) parts << text(f, name, f.face(b.cfgBool("bold", true), size), align);
    // The tagline is 4 points smaller than the name but stays within 6 to 20: a name at 16 gives
    // 12, a name at 8 gives 6 rather than 4.
    if (!tagline.isEmpty()) parts << gap(2) << text(f, tagline, f.regular(std::clamp<qreal>(size - 4, 6, 20)), align);
    return parts.isEmpty() ? nullptr : column(parts);
}

// Accepts only a picture embedded as a data URL; any other path gives null. A picture that fails
// to decode is logged and left out, so a bad logo does not stop the receipt.
BoxPtr shopLogo(const BillBlock &b) {
    const QString path = b.cfgText("imagePath", QString());
    if (path.isEmpty() || !path.startsWith(QLatin1String("data:image"))) return nullptr;
    QString error;
    const std::optional<QImage> image = BillPdfGenerator::decodePicture(path, &error);
    if (!image) {
        qInfo().noquote() << QStringLiteral("Error parsing logo: ") + error;
        return nullptr;
    }
    const Qt::Alignment align = BillPdfGenerator::_pdfAlign(b.cfgText("align", QStringLiteral("center")));
    return column({picture(*image, b.cfgReal("width", 80.0), align)}, 4, 4);
}

// Shared by the address and the phone line; an empty value gives null.
BoxPtr shopLine(const Fonts &f, const BillBlock &b, const QString &value) {
    if (value.isEmpty()) return nullptr;
    const Qt::Alignment align = BillPdfGenerator::_pdfAlign(b.cfgText("align", QStringLiteral("center")));
    return text(f, value, f.regular(qreal(b.cfgInt("fontSize", 10))), align);
}

// The thickness is held between 0.5 and 3 points. A double divider puts a line of half the
// thickness above a full one, each in 4 points of space, so both styles take 8 points in all.
BoxPtr divider(const BillBlock &b) {
    const qreal thickness = std::clamp(b.cfgReal("thickness", 1.0), 0.5, 3.0);
    if (b.cfgText("style", QStringLiteral("solid")) == QLatin1String("double"))
        return column({rule(thickness / 2, 4), rule(thickness, 4)});
    return rule(thickness, 8);
}

// The heading row with the order code is always present and one point larger than the rest, so
// this block never comes back null.
BoxPtr orderInfo(const BillBlock &b, const BillData &d, const Fonts &f) {
    const qreal size = qreal(b.cfgInt("fontSize", 10));
    QList<BoxPtr> rows;
    rows << row(f, {QStringLiteral("HOA DON"), f.bold(size + 1)}, {QStringLiteral("#") + d.code, f.bold(size + 1)});
    if (b.cfgBool("showDate", true))
        rows << row(f, {QStringLiteral("Ngay:"), f.regular(size)},
                    {BillPdfGenerator::_fmtDate(d.time), f.regular(size)});
    const QString cashier = d.staffName.value_or(QString());
    if (b.cfgBool("showCashier", true) && !cashier.isEmpty())
        rows << row(f, {QStringLiteral("Thu ngan:"), f.regular(size)}, {cashier, f.regular(size)});
    return column(rows);
}

// Without a table label the whole block is dropped, the waiter's row included, even if a waiter is
// known.
BoxPtr tableInfo(const BillBlock &b, const BillData &d, const Fonts &f) {
    const QString table = d.tableLabel.value_or(QString());
    if (!b.cfgBool("showTable", true) || table.isEmpty()) return nullptr;
    const qreal size = qreal(b.cfgInt("fontSize", 10));
    QList<BoxPtr> rows;
    rows << row(f, {b.cfgText("label", QStringLiteral("Ban:")), f.regular(size)}, {table, f.bold(size)});
    const QString waiter = d.waiterName.value_or(QString());
    if (!waiter.isEmpty())
        rows << gap(2) << row(f, {QStringLiteral("Nhan vien:"), f.regular(size)}, {waiter, f.regular(size)});
    return column(rows);
}

// Each item is a table row of its own, so the columns line up only because all rows share the same
// widths. Those are found in a first pass over the items, before any row is built. The text is one
// point smaller than the configured size.
BoxPtr itemsList(const BillBlock &b, const BillData &d, const Fonts &f) {
    const qreal size = qreal(b.cfgInt("fontSize", 10)) - 1;
    const QFont regular = f.regular(size);
    const QFont bold = f.bold(size);
    TableColumns cols;
    // Starting from the header captions keeps the columns wide enough for them when the values are
    // shorter or there are no items.
    cols.middle = textWidth(f, QStringLiteral("SL"), bold);
    cols.right = textWidth(f, QStringLiteral("T.Tien"), bold);
    // Quantity and amount texts, one pair per item in the same order as the items; the second loop
    // relies on the shared index.
    QList<std::pair<QString, QString>> cells;
    for (const BillItem &item : d.items) {
        cells << std::pair{QStringLiteral("x") + quantityText(item.qty), BillPdfGenerator::_money(item.lineTotal())};
        cols.middle = std::max(cols.middle, textWidth(f, cells.last().first, regular));
        // Amounts are measured in bold because they are drawn in bold; the regular face could come
        // out too narrow.
        cols.right = std::max(cols.right, textWidth(f, cells.last().second, bold));
    }
    // Rounding up and adding a point leaves slack, so that a text as wide as its column is not
    // wrapped by a rounding difference: 23.2 becomes 25.
    cols.middle = std::ceil(cols.middle) + 1;
    cols.right = std::ceil(cols.right) + 1;
    QList<BoxPtr> rows;
    rows << tableRow(text(f, QStringLiteral("Mon"), bold), text(f, QStringLiteral("SL"), bold, Qt::AlignHCenter),
                     text(f, QStringLiteral("T.Tien"), bold, Qt::AlignRight), cols);
    rows << rule(0.3, 4);
    for (qsizetype i = 0; i < d.items.size(); ++i) {
        rows << column({tableRow(text(f, d.items[i].name, regular), text(f, cells[i].first, regular, Qt::AlignHCenter),
                                 text(f, cells[i].second, bold, Qt::AlignRight), cols)},
                       2, 2);
    }
    return column(rows);
}

// Prints the bill's subtotal, discount and total as given and does no sums of its own. The first
// two rows can be switched off; the total row cannot.
BoxPtr totals(const BillBlock &b, const BillData &d, const Fonts &f) {
    const qreal size = qreal(b.cfgInt("fontSize", 10));
    const qreal totalSize = qreal(b.cfgInt("totalFontSize", 14));
    const bool boldTotal = b.cfgBool("boldTotal", true);
    QList<BoxPtr> rows;
    if (b.cfgBool("showSubtotal", true))
        rows << row(f, {QStringLiteral("Tam tinh:"), f.regular(size)},
                    {BillPdfGenerator::_money(d.subtotal), f.regular(size)});
    // The discount is held as a positive amount and gets its minus sign here; zero leaves the row
    // out.
    if (b.cfgBool("showDiscount", true) && d.discount > 0)
        rows << row(f, {QStringLiteral("Giam gia:"), f.regular(size)},
                    {QStringLiteral("-") + BillPdfGenerator::_money(d.discount), f.regular(size), kDiscountRed});
    // The caption is 2 points smaller than the amount, 12 against 14 by default.
    rows << gap(4)
         << row(f, {QStringLiteral("TONG CONG:"), f.face(boldTotal, totalSize - 2)},
                {BillPdfGenerator::_money(d.total), f.face(boldTotal, totalSize)});
    return column(rows);
}

BoxPtr paymentMethod(const BillBlock &b, const BillData &d, const Fonts &f) {
    const QString method = d.paymentMethod.value_or(QString());
    if (method.isEmpty()) return nullptr;
    const qreal size = qreal(b.cfgInt("fontSize", 10));
    return row(f, {b.cfgText("label", QStringLiteral("Thanh toan:")), f.regular(size)},
               {BillPdfGenerator::_paymentLabel(method), f.bold(size)});
}

// Null when the points are missing or below 1, or when the block has them switched off. The test
// for a missing value must come first, since the next one reads it.
BoxPtr loyaltyPoints(const BillBlock &b, const BillData &d, const Fonts &f) {
    if (!d.pointsEarned || *d.pointsEarned < 1 || !b.cfgBool("showEarned", true)) return nullptr;
    const qreal size = qreal(b.cfgInt("fontSize", 10));
    BoxPtr line = text(f, QStringLiteral("Cong %1 diem thuong").arg(*d.pointsEarned), f.bold(size), Qt::AlignHCenter);
    // The border goes round the text first, and the column then adds its 4 points above and below
    // outside it.
    if (b.cfgBool("borderBox", true)) line = framed(line, 1, 6);
    return column({line}, 4, 4);
}

// Prints either a stored picture or a code built from the bank details; every source other than
// custom_image takes the second way. If no code can be made the whole block is null, so a caption
// never stands without its code.
BoxPtr qrCode(const BillBlock &b, const BillData &d, const Fonts &f) {
    const QString source = b.cfgText("qrSource", QStringLiteral("vietqr"));
    const QString sizeName = b.cfgText("size", QStringLiteral("medium"));
    // Side of the code in points; an unknown size name counts as medium, 90.
    const qreal side = sizeName == QLatin1String("small") ? 60 : sizeName == QLatin1String("large") ? 120 : 90;
    const QString accountNo = b.cfgText("accountNo", QString());
    QList<BoxPtr> parts;
    if (source == QLatin1String("custom_image")) {
        const QString path = b.cfgText("qrImagePath", QString());
        if (!path.startsWith(QLatin1String("data:image"))) return nullptr;
        QString error;
        const std::optional<QImage> image = BillPdfGenerator::decodePicture(path, &error);
        if (!image) {
            qInfo().noquote() << QStringLiteral("Error parsing custom QR in PDF: ") + error;
            return nullptr;
        }
        // Fitted into the square.
        const qreal width = image->height() > image->width() ? side * image->width() / image->height() : side;
        // The width is chosen so that the longer edge equals the side. With a side of 90, a
        // picture of 200 by 400 is drawn 45 wide and 90 high, one of 400 by 200 is 90 wide and 45
        // high.
        parts << picture(*image, width, Qt::AlignHCenter);
    } else {
        if (accountNo.isEmpty()) return nullptr;
        // Any type but static_amount puts the bill's total and code into the request; with
        // static_amount both stay unset and the code carries just the account.
        const bool dynamic = b.cfgText("qrType", QStringLiteral("dynamic")) != QLatin1String("static_amount");
        VietQrPayloadRequest request;
        request.bankBin = b.cfgText("bankBin", QStringLiteral("970422"));
        request.accountNo = accountNo;
        if (dynamic) {
            request.amount = d.total;
            request.note = d.code;
        }
        const QString payload = VietQrPayload::build(request);
        // Level L has the least error correction and so needs the fewest modules, which makes each
        // one larger within the fixed side.
        const QrMatrix matrix = QrMatrix::encode(payload, QrMatrix::Level::L);
        // An empty payload or matrix means the code could not be built; the reason is logged and
        // the rest of the receipt still prints.
        if (payload.isEmpty() || matrix.isEmpty()) {
            qInfo().noquote() << QStringLiteral("[BillPdf] QR left out: ") +
                                     VietQrService::accountError(request.bankBin, request.accountNo);
            return nullptr;
        }
        parts << qr(matrix, side);
    }
    parts << gap(4);
    if (b.cfgBool("showLabel", true))
        parts << text(f, b.cfgText("label", QStringLiteral("Quet de thanh toan")), f.bold(9), Qt::AlignHCenter);
    // The account line belongs to the vietqr source alone, so a custom picture is not captioned
    // with bank details that may not match it.
    if (source == QLatin1String("vietqr"))
        parts << text(f, accountNo + QStringLiteral(" - ") + b.cfgText("accountName", QString()), f.regular(8),
                      Qt::AlignHCenter);
    return column(parts, 6, 6);
}

// An empty body gives null before any frame is made, so no empty border is printed.
BoxPtr customText(const BillBlock &b, const Fonts &f) {
    const QString body = b.cfgText("text", QString());
    if (body.isEmpty()) return nullptr;
    QFont font = f.face(b.cfgBool("bold", false), qreal(b.cfgInt("fontSize", 10)));
    // Fonts are handed out by value, so setting italic here changes this block's text only.
    font.setItalic(b.cfgBool("italic", false));
    BoxPtr box = text(f, body, font, BillPdfGenerator::_pdfAlign(b.cfgText("align", QStringLiteral("center"))));
    if (b.cfgBool("borderBox", false)) box = framed(box, 1, 6);
    return column({box}, 3, 3);
}

// The second line is 2 points smaller than the first, within 6 to 20, so the default 12 gives 10.
// Either line may be missing; without both the block is null.
BoxPtr footer(const BillBlock &b, const Fonts &f) {
    const QString main = b.cfgText("text", QStringLiteral("Cam on quy khach!"));
    const QString sub = b.cfgText("subText", QString());
    const qreal size = qreal(b.cfgInt("fontSize", 12));
    const Qt::Alignment align = BillPdfGenerator::_pdfAlign(b.cfgText("align", QStringLiteral("center")));
    QList<BoxPtr> parts;
    if (!main.isEmpty()) parts << text(f, main, f.face(b.cfgBool("bold", true), size), align);
    if (!sub.isEmpty()) parts << text(f, sub, f.regular(std::clamp<qreal>(size - 2, 6, 20)), align);
    return parts.isEmpty() ? nullptr : column(parts, 8, 0);
}

// Both rows come from the block's settings, not from the bill; with both switched off the result
// is null.
BoxPtr taxInfo(const BillBlock &b, const Fonts &f) {
    const qreal size = qreal(b.cfgInt("fontSize", 10));
    QList<BoxPtr> rows;
    if (b.cfgBool("showPattern", true))
        rows << row(f, {QStringLiteral("Mau so HD:"), f.regular(size)},
                    {b.cfgText("invoicePattern", QStringLiteral("1/001")), f.bold(size)});
    if (b.cfgBool("showSerial", true))
        rows << row(f, {QStringLiteral("Ky hieu HD:"), f.regular(size)},
                    {b.cfgText("invoiceSerial", QStringLiteral("1C26TAA")), f.bold(size)});
    return rows.isEmpty() ? nullptr : column(rows);
}

} // namespace

// Picks the builder for the block's type. A null result means the block has nothing to print, so
// the caller must check for it before using the box.
BoxPtr BillPdfGenerator::_blockToPdf(const BillBlock &b, const BillData &d, const Fonts &f) {
    switch (b.type) {
    case BillBlockType::shopHeader:
        return shopHeader(b, d, f);
    case BillBlockType::shopLogo:
        return shopLogo(b);
    case BillBlockType::shopAddress:
        return shopLine(f, b, nonEmpty(b.cfgText("address", QString()), d.address));
    case BillBlockType::shopPhone: {
        const QString phone = nonEmpty(b.cfgText("phone", QString()), d.phone);
        // Tested before the label is added, because the joined text is never empty and shopLine
        // would then print a label with no number.
        if (phone.isEmpty()) return nullptr;
        return shopLine(f, b, b.cfgText("label", QStringLiteral("DT:")) + QLatin1Char(' ') + phone);
    }
    case BillBlockType::divider:
        return divider(b);
    case BillBlockType::orderInfo:
        return orderInfo(b, d, f);
    case BillBlockType::tableInfo:
        return tableInfo(b, d, f);
    case BillBlockType::itemsList:
        return itemsList(b, d, f);
    case BillBlockType::totals:
        return totals(b, d, f);
    case BillBlockType::paymentMethod:
        return paymentMethod(b, d, f);
    case BillBlockType::loyaltyPoints:
        return loyaltyPoints(b, d, f);
    case BillBlockType::qrCode:
        return qrCode(b, d, f);
    case BillBlockType::customText:
        return customText(b, f);
    case BillBlockType::spacer:
        // A negative height from the settings is treated as 0, so a spacer cannot pull later
        // blocks upwards.
        return gap(std::max(0.0, b.cfgReal("height", 8.0)));
    case BillBlockType::footer:
        return footer(b, f);
    case BillBlockType::appBranding:
        return _brandingPdf(f);
    case BillBlockType::taxInfo:
        return taxInfo(b, f);
    }
    return nullptr;
}

// Takes only the fonts, no block settings, so its text, size and spacing are the same on each
// receipt.
BoxPtr BillPdfGenerator::_brandingPdf(const Fonts &f) {
    return column({rule(0.3, 6), text(f, QStringLiteral("Powered by Velico POS"), f.regular(8), Qt::AlignHCenter)}, 6,
                  2);
}

} // namespace app::bill_printer
