/*
 * Turns a receipt template into one box with sample data. Drawer walks the enabled blocks in
 * order, has blockBox build a box for each from its settings, and stacks the results; alongside,
 * it gathers the texts, the addresses of the payment pictures and the number of code placeholders.
 * Pictures come through a function the caller passes in, so an address whose picture is not there
 * yet is still reported and drawn as a placeholder. The caller can fetch it and draw again. The
 * painting functions inside the boxes run later than the drawer lives, so they must hold copies of
 * what they use.
 */
#include "modules/bill_printer/preview/ReceiptPreview.h"

#include "modules/bill_printer/pdf/BillPdfGenerator.h"
#include "modules/bill_printer/pdf/PdfPage.h"
#include "modules/bill_printer/preview/BoxView.h"

#include "core/services/VietQrService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/DecimalText.h"
#include "core/utils/MoneyText.h"

#include <QFile>
#include <algorithm>

namespace app::bill_printer {

using namespace pdf;

namespace {

// Stored sizes are drawn as stored, within what a view can hold.
constexpr qint64 kMaxFontSize = 200;
constexpr double kMaxRuleThickness = 40;
constexpr double kMaxSpacer = 400;


// An unknown value centres the text, whereas logoAlign falls back to the left.
Qt::Alignment textAlign(const QString &align) {
    if (align == QLatin1String("right")) return Qt::AlignRight;
    if (align == QLatin1String("left")) return Qt::AlignLeft;
    return Qt::AlignHCenter;
}

// The fallback to the left is for unknown values only; a logo block without the setting is
// centred, because shopLogo passes "center" as the default.
Qt::Alignment logoAlign(const QString &align) {
    if (align == QLatin1String("center")) return Qt::AlignHCenter;
    if (align == QLatin1String("right")) return Qt::AlignRight;
    return Qt::AlignLeft;
}

// A box `width` wide of the given height, placed in the available width by `align`, painted by `paint`.
BoxPtr placed(qreal width, qreal height, Qt::Alignment align, std::function<void(QPainter &, const QRectF &)> paint) {
    // Everything is captured by value, as the box is painted after this function has returned.
    return painted(height, [=](QPainter &p, const QRectF &area) {
        // A box wider than the area is cut to the area's width, while its height stays as asked.
        // With room to spare, a box of 80 in an area of 200 has 120 free, so it starts at 0 on the
        // left, 60 when centred and 120 on the right.
        const qreal w = std::min(width, area.width());
        const qreal free = area.width() - w;
        const qreal x = align & Qt::AlignRight ? free : align & Qt::AlignHCenter ? free / 2 : 0;
        paint(p, QRectF(area.left() + x, area.top(), w, height));
    });
}

// Draws a frame with an icon in its middle, used where a picture would go. The painter's state is
// saved and restored, so the pen and brush set here do not reach the boxes painted after it.
void outlinedWithIcon(QPainter &p, const QRectF &r, const QString &icon, qreal iconSize) {
    p.save();
    p.setPen(QPen(AppColors::color(AppColors::printing::previewFaint), 1));
    p.setBrush(Qt::NoBrush);
    // A pen of width 1 is centred on its line, so the half-pixel inset keeps the whole stroke
    // inside r.
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    const QPixmap pix =
        AppIcons::pixmap(icon, AppColors::color(AppColors::printing::previewGrey), int(std::max<qreal>(1, iconSize)));
    p.drawPixmap(QPointF(r.center().x() - pix.width() / 2.0, r.center().y() - pix.height() / 2.0), pix);
    p.restore();
}

// Builds one receipt. label and pair note their texts as they make their boxes, so the blocks must
// be built in the order in which they appear on the paper. m_out is not cleared between calls,
// which is why drawReceiptPreview makes a new drawer each time.
class Drawer {
public:
    Drawer(QDateTime now, const std::function<std::optional<QImage>(const QString &)> &picture)
        : m_now(std::move(now)), m_picture(picture) {}

    ReceiptDrawing draw(const BillBlockTemplate &templ) {
        QList<BoxPtr> parts;
        bool branded = false;
        for (const BillBlock &block : templ.blocks) {
            if (!block.enabled) continue;
            // Noted only for an enabled block: a branding block that is switched off does not
            // count, and the line is then added at the end.
            if (block.type == BillBlockType::appBranding) branded = true;
            // blockBox may return null, and such a block takes no room, not even the spacing of 2
            // above and below.
            if (BoxPtr box = blockBox(block)) parts << column({box}, 2, 2);
        }
        if (!branded) parts << branding();
        // The row of dashes ends the strip whatever blocks the template has, so even an empty
        // template gives the branding and this edge.
        parts << gap(10) << dashes(30, 1, 1, Qt::black);
        m_out.box = column(parts);
        return m_out;
    }

private:
    static QStringList family() { return {QStringLiteral("Noto Sans")}; }
    static QFont font(qreal size, int weight = 400, bool italic = false) {
        return BoxView::font(family(), size, weight, italic);
    }
    // Reads a font size from the block and limits it to 1 to 200: a stored 0 becomes 1 and a
    // stored 500 becomes 200. The limit is applied to the integer, before it is turned into a real
    // number.
    static qreal size(const BillBlock &b, const char *key, qint64 fallback) {
        return qreal(std::clamp<qint64>(b.cfgInt(key, fallback), 1, kMaxFontSize));
    }

    // Notes the text and returns its box; the text is listed even if the box is later wrapped in a
    // frame or a column.
    BoxPtr label(const QString &s, const QFont &f, Qt::Alignment align = Qt::AlignLeft,
                 QRgb color = AppColors::printing::previewInk) {
        m_out.texts << s;
        return text(BoxView::fonts(), s, f, align, AppColors::color(color));
    }
    // One line with a text at each side. Both are noted, the left one first, since row itself does
    // not go through label.
    BoxPtr pair(const QString &left, const QFont &leftFont, const QString &right, const QFont &rightFont,
                QRgb rightColor = AppColors::printing::previewInk) {
        m_out.texts << left << right;
        return row(BoxView::fonts(), {left, leftFont, AppColors::color(AppColors::printing::previewInk)},
                   {right, rightFont, AppColors::color(rightColor)});
    }

    // Chooses the builder for the block's type. The settings are read with a default for each key,
    // so a block without any settings still gives a full sample.
    BoxPtr blockBox(const BillBlock &b) {
        using T = BillBlockType;
        switch (b.type) {
        case T::shopHeader:
            return shopHeader(b);
        case T::shopLogo:
            return shopLogo(b);
        case T::shopAddress: {
            // An empty address is treated like a missing one and replaced by the sample; the phone
            // block does the same.
            const QString address = b.cfgText("address", QString());
            return label(address.isEmpty() ? QStringLiteral("123 Đường ABC, Quận 1") : address,
                         font(size(b, "fontSize", 10)), textAlign(b.cfgText("align", QStringLiteral("center"))),
                         AppColors::printing::previewGrey);
        }
        case T::shopPhone: {
            const QString phone = b.cfgText("phone", QString());
            return label(b.cfgText("label", QStringLiteral("ĐT:")) + QLatin1Char(' ') +
                             (phone.isEmpty() ? QStringLiteral("0909 123 456") : phone),
                         font(size(b, "fontSize", 10)), textAlign(b.cfgText("align", QStringLiteral("center"))),
                         AppColors::printing::previewGrey);
        }
        case T::divider:
            return divider(b);
        case T::orderInfo:
            return orderInfo(b);
        case T::tableInfo: {
            const qreal s = size(b, "fontSize", 10);
            return column(
                {pair(b.cfgText("label", QStringLiteral("Bàn:")), font(s), QStringLiteral("Bàn A 06"), font(s, 700)),
                 pair(QStringLiteral("Nhân viên:"), font(s), QStringLiteral("An Bình"), font(s))});
        }
        case T::itemsList:
            return itemsList(b);
        case T::totals:
            return totals(b);
        case T::paymentMethod: {
            const qreal s = size(b, "fontSize", 10);
            return pair(b.cfgText("label", QStringLiteral("Thanh toán:")), font(s), QStringLiteral("Tiền mặt"),
                        font(s, 600));
        }
        case T::loyaltyPoints:
            return loyaltyPoints(b);
        case T::qrCode:
            return qrCode(b);
        case T::customText:
            return customText(b);
        case T::spacer:
            // A negative height becomes 0 and a huge one stops at 400, so one block cannot stretch
            // the preview without end.
            return gap(std::clamp(b.cfgReal("height", 8.0), 0.0, kMaxSpacer));
        case T::footer:
            return footer(b);
        case T::appBranding:
            return branding();
        case T::taxInfo:
            return taxInfo(b);
        }
        // Reached by a type that has no case above; draw leaves the block out.
        return nullptr;
    }

    BoxPtr shopHeader(const BillBlock &b) {
        const qreal s = size(b, "fontSize", 16);
        const Qt::Alignment align = textAlign(b.cfgText("align", QStringLiteral("center")));
        const QString name = b.cfgText("shopName", QString());
        QList<BoxPtr> parts{label(name.isEmpty() ? QStringLiteral("Tên Quán") : name,
                                  font(s, b.cfgBool("bold", true) ? 900 : 400), align)};
        const QString tagline = b.cfgText("tagline", QString());
        // Four smaller than the name, 12 under the default 16. For a name size of 4 or less the
        // result is 0 or negative, which BoxView::font raises to 1.
        if (!tagline.isEmpty()) parts << label(tagline, font(s - 4), align, AppColors::printing::previewGrey);
        return column(parts);
    }

    BoxPtr shopLogo(const BillBlock &b) {
        // At least 1 wide, so a stored zero or negative width still gives a box.
        const qreal width = std::max(1.0, b.cfgReal("width", 80.0));
        const Qt::Alignment align = logoAlign(b.cfgText("align", QStringLiteral("center")));
        if (const std::optional<QImage> logo = previewLogo(b.cfgText("imagePath", QString())))
            return picture(*logo, width, align);
        // Without a usable logo a framed icon stands in at a ratio of 10 to 6: the default width
        // of 80 gives a height of 48.
        return placed(width, width * 0.6, align,
                      [](QPainter &p, const QRectF &r) { outlinedWithIcon(p, r, QStringLiteral("image"), 24); });
    }

    BoxPtr divider(const BillBlock &b) {
        // Limited to 0 to 40 before the style is chosen, so all three styles share the limit.
        const qreal t = std::clamp(b.cfgReal("thickness", 1.0), 0.0, kMaxRuleThickness);
        const QColor ink = AppColors::color(AppColors::printing::previewInk);
        const QString style = b.cfgText("style", QStringLiteral("solid"));
        if (style == QLatin1String("dashed")) return dashes(30, t, t, ink);
        // The upper line has half the thickness of the lower: a thickness of 2 gives lines of 1
        // and 2.
        if (style == QLatin1String("double")) return column({rule(t * 0.5, 6, ink), rule(t, 6, ink)});
        return rule(t, 10, ink);
    }

    BoxPtr orderInfo(const BillBlock &b) {
        const qreal s = size(b, "fontSize", 10);
        QList<BoxPtr> rows{pair(QStringLiteral("HÓA ĐƠN"), font(s + 1, 700),
                                QStringLiteral("#") + SampleReceipt::orderCode(), font(s + 1, 700))};
        // The time comes from the caller, so the same time and template give the same text.
        if (b.cfgBool("showDate", true))
            rows << pair(QStringLiteral("Ngày:"), font(s), m_now.toString(QStringLiteral("dd/MM/yyyy HH:mm")), font(s));
        if (b.cfgBool("showCashier", true))
            rows << pair(QStringLiteral("Thu ngân:"), font(s), QStringLiteral("Mai Lan"), font(s));
        return column(rows);
    }

    // Lays out the dishes as a table. The column widths are found in a first pass over all the
    // lines and the rows are made in a second, because header and rows share one set of widths and
    // none can be built before the widest text is known.
    BoxPtr itemsList(const BillBlock &b) {
        // One below the stored size: the default 10 is drawn at 9. A stored 1 gives 0, which
        // BoxView::font raises to 1.
        const qreal s = size(b, "fontSize", 10) - 1;
        const QFont regular = font(s);
        const QFont bold = font(s, 700);
        const Fonts &f = BoxView::fonts();
        TableColumns cols;
        // Starts from the header's words in bold, so a column is never narrower than its heading.
        cols.middle = textWidth(f, QStringLiteral("SL"), bold);
        cols.right = textWidth(f, QStringLiteral("T.Tiền"), bold);
        QList<std::pair<QString, QString>> cells;
        for (const SampleReceipt::Line &line : SampleReceipt::lines()) {
            // Quantity and amount as texts, for the first line "×2" and the price of 2 * 85000 =
            // 170000. They are kept so that the second pass shows exactly what was measured.
            cells << std::pair{QStringLiteral("×%1").arg(line.qty), fmtDong(line.qty * line.unitPrice)};
            cols.middle = std::max(cols.middle, textWidth(f, cells.last().first, regular));
            cols.right = std::max(cols.right, textWidth(f, cells.last().second, regular));
        }
        // Rounded up with one added, so a widest text of 30.4 gets a column of 32.
        cols.middle = std::ceil(cols.middle) + 1;
        cols.right = std::ceil(cols.right) + 1;
        QList<BoxPtr> rows{tableRow(label(QStringLiteral("Món"), bold),
                                    label(QStringLiteral("SL"), bold, Qt::AlignHCenter),
                                    label(QStringLiteral("T.Tiền"), bold, Qt::AlignRight), cols)};
        // cells was filled in the order of the sample lines, so the same index finds the dish's
        // name.
        for (qsizetype i = 0; i < cells.size(); ++i)
            rows << column({tableRow(label(QString::fromUtf8(SampleReceipt::lines()[i].name), regular),
                                     label(cells[i].first, regular, Qt::AlignHCenter),
                                     label(cells[i].second, regular, Qt::AlignRight), cols)},
                           2, 0);
        return column(rows);
    }

    BoxPtr totals(const BillBlock &b) {
        const qreal s = size(b, "fontSize", 10);
        const qreal totalSize = size(b, "totalFontSize", 14);
        const bool boldTotal = b.cfgBool("boldTotal", true);
        QList<BoxPtr> rows;
        if (b.cfgBool("showSubtotal", true))
            rows << pair(QStringLiteral("Tạm tính:"), font(s), fmtDong(SampleReceipt::subtotal()), font(s));
        if (b.cfgBool("showDiscount", true))
            rows << pair(QStringLiteral("Giảm giá:"), font(s), QStringLiteral("-") + fmtDong(SampleReceipt::kDiscount),
                         font(s), AppColors::printing::previewDiscount);
        // The caption is two smaller than the amount, 12 beside 14 by default, and boldTotal sets
        // the weight of both: 700 for the caption, 900 for the amount.
        rows << gap(4)
             << pair(QStringLiteral("TỔNG CỘNG:"), font(totalSize - 2, boldTotal ? 700 : 400),
                     fmtDong(SampleReceipt::total()), font(totalSize, boldTotal ? 900 : 400));
        return column(rows);
    }

    BoxPtr loyaltyPoints(const BillBlock &b) {
        const qreal s = size(b, "fontSize", 10);
        // One point for each 10000 of the sample total, rounded to a whole number.
        const int earned = int(roundHalfAway(SampleReceipt::total() / 10000));
        QList<BoxPtr> lines;
        if (b.cfgBool("showEarned", true))
            lines << label(QStringLiteral("⭐ Cộng %1 điểm thưởng").arg(earned), font(s, 700), Qt::AlignHCenter);
        if (b.cfgBool("showBalance", true))
            lines << label(QStringLiteral("Tổng điểm: 156 điểm"), font(s - 1), Qt::AlignHCenter,
                           AppColors::printing::previewGrey);
        // The lines are put in one column first, so that the optional frame goes round both of
        // them together.
        BoxPtr box = column(lines);
        if (b.cfgBool("borderBox", true)) box = framed(box, 1, 6, AppColors::color(AppColors::printing::previewFrame));
        return column({box}, 2, 2);
    }

    // Tries to get a picture, from the block's own image or from the payment address, and draws a
    // placeholder if there is none. The caption, the bank's name and a possible warning follow
    // below, whichever of the two was drawn.
    BoxPtr qrCode(const BillBlock &b) {
        const QString sizeName = b.cfgText("size", QStringLiteral("medium"));
        // 80 for "small", 140 for "large" and 110 for anything else, including an unknown name.
        const qreal side = sizeName == QLatin1String("small") ? 80 : sizeName == QLatin1String("large") ? 140 : 110;
        const QString mode = b.cfgText("mode", QStringLiteral("static"));
        const bool staticMode = mode == QLatin1String("static");
        std::optional<QImage> image;
        if (b.cfgText("qrSource", QStringLiteral("vietqr")) == QLatin1String("custom_image")) {
            const QString path = b.cfgText("qrImagePath", QString());
            QString error;
            // Only embedded image data is decoded; any other path leaves the image empty and leads
            // to the placeholder. The error text is not used, since the warning further down
            // covers the case.
            if (path.startsWith(QLatin1String("data:image"))) image = BillPdfGenerator::decodePicture(path, &error);
        } else if (staticMode && !b.cfgText("accountNo", QString()).isEmpty()) {
            VietQrRequest request{b.cfgText("bankBin", QStringLiteral("970422")), b.cfgText("accountNo", QString()),
                                  b.cfgText("accountName", QString()), std::nullopt, std::nullopt};
            // "static_amount" leaves the amount and the order code out of the request; any other
            // type, the default included, carries both from the sample order.
            if (b.cfgText("qrType", QStringLiteral("dynamic")) != QLatin1String("static_amount")) {
                request.amount = SampleReceipt::total();
                request.addInfo = SampleReceipt::orderCode();
            }
            const QString url = VietQrService::generateUrl(request);
            if (!url.isEmpty()) {
                // Reported before the picture is looked up, so the caller learns the address even
                // when the picture is missing and can load it.
                m_out.pictureUrls << url;
                // An empty function is allowed and means that no picture is at hand.
                if (m_picture) image = m_picture(url);
            }
        }
        QList<BoxPtr> parts;
        if (image && !image->isNull()) {
            // A picture taller than wide is narrowed so that its height keeps to the side: 200 x
            // 400 at a side of 110 gets a width of 55. Others take the full side as their width.
            const qreal width = image->height() > image->width() ? side * image->width() / image->height() : side;
            parts << picture(*image, width, Qt::AlignHCenter);
        } else {
            ++m_out.qrPlaceholders;
            // Noted by hand, because the words are painted directly and do not pass through label.
            m_out.texts << QStringLiteral("QR Code");
            // Only the side is captured, and font is static: the drawer is gone by the time this
            // is painted.
            parts << placed(side, side, Qt::AlignHCenter, [side](QPainter &p, const QRectF &r) {
                outlinedWithIcon(p, r, QStringLiteral("qr_code"), side / 2);
                p.save();
                p.setPen(AppColors::color(AppColors::printing::previewGrey));
                p.setFont(font(9));
                // The words stand in a strip 14 high that begins 16 above the lower edge, which
                // leaves 2 free below them.
                p.drawText(QRectF(r.left(), r.bottom() - 16, r.width(), 14), Qt::AlignHCenter | Qt::AlignBottom,
                           QStringLiteral("QR Code"));
                p.restore();
            });
        }
        if (b.cfgBool("showLabel", true))
            parts << gap(4)
                  << label(b.cfgText("label", QStringLiteral("Quét để thanh toán")), font(10, 600), Qt::AlignHCenter);
        // The bank's name is shown in static mode alone, and only if the number is found in the
        // list of banks.
        if (staticMode)
            if (const std::optional<VietQrBank> bank =
                    VietQrService::findByBin(b.cfgText("bankBin", QStringLiteral("970422"))))
                parts << label(bank->shortName, font(9), Qt::AlignHCenter, AppColors::printing::previewGrey);
        // The paper leaves the block out when it has nothing to draw: say so here rather than show a code.
        const bool customImage = b.cfgText("qrSource", QStringLiteral("vietqr")) == QLatin1String("custom_image");
        // The custom image must have been decoded, while the other source depends on the bank and
        // account passing accountError. A payment picture that is still loading therefore shows
        // the placeholder without the warning.
        const bool printable =
            customImage ? image && !image->isNull()
                        : VietQrService::accountError(b.cfgText("bankBin", QStringLiteral("970422")),
                                                      b.cfgText("accountNo", QString()))
                              .isEmpty();
        if (!printable) {
            const QString warning = customImage ? QStringLiteral("Chưa có ảnh QR — mã QR sẽ không được in")
                                                : QStringLiteral("Chưa có số tài khoản hợp lệ — mã QR sẽ không được in");
            parts << gap(2) << label(warning, font(9), Qt::AlignHCenter, AppColors::printing::previewDiscount);
        }
        return column(parts, 4, 4);
    }

    BoxPtr customText(const BillBlock &b) {
        const QString body = b.cfgText("text", QString());
        const QFont f = font(size(b, "fontSize", 10), b.cfgBool("bold", false) ? 700 : 400, b.cfgBool("italic", false));
        const Qt::Alignment align = textAlign(b.cfgText("align", QStringLiteral("center")));
        BoxPtr box = body.isEmpty()
                         ? label(QStringLiteral("(Văn bản trống)"), f, align, AppColors::printing::previewFaint)
                         : label(body, f, align);
        if (b.cfgBool("borderBox", false)) box = framed(box, 1, 6, AppColors::color(AppColors::printing::previewFrame));
        return box;
    }

    BoxPtr footer(const BillBlock &b) {
        const qreal s = size(b, "fontSize", 12);
        const Qt::Alignment align = textAlign(b.cfgText("align", QStringLiteral("center")));
        const QString main = b.cfgText("text", QString());
        QList<BoxPtr> parts{label(main.isEmpty() ? QStringLiteral("Cảm ơn quý khách!") : main,
                                  font(s, b.cfgBool("bold", true) ? 700 : 400), align)};
        const QString sub = b.cfgText("subText", QString());
        // Two smaller than the main line, 10 under the default 12, and left out when empty.
        if (!sub.isEmpty()) parts << label(sub, font(s - 2), align, AppColors::printing::previewGrey);
        return column(parts, 4, 0);
    }

    // Serves both the branding block and the line that draw adds when no such block is enabled, so
    // the two look the same.
    BoxPtr branding() {
        QFont f = font(8);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        return column(
            {rule(0.5, 0.5, AppColors::color(AppColors::printing::previewFaint), 20), gap(4),
             label(QStringLiteral("Powered by Velico POS"), f, Qt::AlignHCenter, AppColors::printing::previewGrey)},
            6, 2);
    }

    BoxPtr taxInfo(const BillBlock &b) {
        const qreal s = size(b, "fontSize", 10);
        QList<BoxPtr> rows;
        if (b.cfgBool("showPattern", true))
            rows << pair(QStringLiteral("Mẫu số HĐ:"), font(s), b.cfgText("invoicePattern", QStringLiteral("1/001")),
                         font(s, 700));
        if (b.cfgBool("showSerial", true))
            rows << pair(QStringLiteral("Ký hiệu HĐ:"), font(s), b.cfgText("invoiceSerial", QStringLiteral("1C26TAA")),
                         font(s, 700));
        return column(rows);
    }

    QDateTime m_now;
    // Kept as a reference to the caller's function, which must live until draw returns; the boxes
    // themselves do not use it.
    const std::function<std::optional<QImage>(const QString &)> &m_picture;
    ReceiptDrawing m_out;
};

} // namespace

// Built once, on the first call, and then shared, so the returned reference stays valid and the
// table, the subtotal and the texts rest on the same lines.
const QList<SampleReceipt::Line> &SampleReceipt::lines() {
    static const QList<Line> l{{"Phở Bò Đặc Biệt", 2, 85000}, {"Cà Phê Sữa Đá", 1, 30000}, {"Bánh Mì Thịt", 1, 25000}};
    return l;
}

// 2 * 85000 + 30000 + 25000 = 225000 for the lines above.
double SampleReceipt::subtotal() {
    double sum = 0;
    for (const Line &l : lines()) sum += l.qty * l.unitPrice;
    return sum;
}

double previewPaperShare(const QString &paperSize) {
    if (paperSize == QLatin1String("58mm")) return 0.6;
    if (paperSize == QLatin1String("a4")) return 1.0;
    return 0.8;
}

// Finds the picture for a logo setting: embedded image data is decoded, a relative name is looked
// up among the resources. Whatever cannot be found or read gives no value, and shopLogo then draws
// its placeholder.
std::optional<QImage> previewLogo(const QString &imagePath) {
    if (imagePath.isEmpty()) return std::nullopt;
    if (imagePath.startsWith(QLatin1String("data:image"))) {
        QString error;
        return BillPdfGenerator::decodePicture(imagePath, &error);
    }
    // Only pictures packaged with the application: a plain relative name inside the resources.
    const QString name = imagePath.trimmed();
    // These checks keep the name below ":/app/". The two dots are compared with whole path
    // segments, so "a/../b.png" is refused while "a..b.png" passes.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':')) ||
        name.contains(QLatin1Char('\\')) || name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return std::nullopt;
    // The trimmed name "img/logo.png" becomes ":/app/img/logo.png".
    const QString resource = QStringLiteral(":/app/") + name;
    if (!QFile::exists(resource)) return std::nullopt;
    QImage image(resource);
    // The resource may exist without being a picture that Qt can read, in which case the image is
    // null.
    if (image.isNull()) return std::nullopt;
    return image;
}

// The drawer is a temporary that ends with this expression, so the references it holds to the
// arguments stay valid throughout its life.
ReceiptDrawing drawReceiptPreview(const BillBlockTemplate &templ, const QDateTime &now,
                                  const std::function<std::optional<QImage>(const QString &url)> &picture) {
    return Drawer(now, picture).draw(templ);
}

} // namespace app::bill_printer
