// The kitchen ticket and cup label PDFs (BillPdfGenerator::generateKitchenTicket, generateBarLabels).
#include "modules/bill_printer/pdf/BillPdfGenerator.h"

#include "modules/bill_printer/pdf/PdfPage.h"

#include "core/utils/DecimalText.h"
#include "platform/errors/AppError.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace app::bill_printer {

using namespace pdf;

namespace {

// Makes a missing text and an empty one the same, so the callers need only test isEmpty().
QString nonEmpty(const std::optional<QString> &text) { return text.value_or(QString()); }

// Stacks the ticket from top to bottom: header, table and order number, time, waiter, items, and
// the note for the whole order. A part that is switched off or has no text adds no box and so
// leaves no empty space.
BoxPtr ticketContent(const BillData &job, const KitchenTicketTemplate &t, const Fonts &f) {
    QList<BoxPtr> parts;
    QFont header = f.bold(t.headerFontSize);
    header.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    parts << text(f, t.headerText, header, Qt::AlignHCenter) << gap(4);

    const QString table = nonEmpty(job.tableLabel);
    // An order without a table label is treated like a template that hides the table.
    const bool showTable = t.showTableName && !table.isEmpty();
    const Span tableSpan{table, f.bold(t.tableFontSize)};
    const Span codeSpan{QStringLiteral("#") + job.code, f.regular(10)};
    // With both shown, table and number share a line, table at the left and "#" plus code at the
    // right. With one of them it stands alone at the left, and with neither no line is added.
    if (showTable && t.showOrderNumber)
        parts << row(f, tableSpan, codeSpan);
    else if (showTable)
        parts << text(f, tableSpan.text, tableSpan.font);
    else if (t.showOrderNumber)
        parts << text(f, codeSpan.text, codeSpan.font);
    if (t.showDateTime) parts << text(f, BillPdfGenerator::_fmtDate(job.time), f.regular(9));
    const QString staff = nonEmpty(job.staffName);
    if (t.showWaiterName && !staff.isEmpty())
        parts << gap(2) << text(f, QStringLiteral("NV Order: ") + staff, f.bold(9));
    if (t.showDivider) parts << rule(1, 10);

    for (const BillItem &item : job.items) {
        // The name is the first box of an inner column, so a note added below lines up with it
        // beside the disc.
        QList<BoxPtr> words{text(f, item.name, f.face(t.boldItemName, t.itemFontSize))};
        const QString note = nonEmpty(item.note);
        if (t.showNote && !note.isEmpty()) {
            // The note is two points smaller than the item: 12 for an item size of 14.
            QFont italic = f.regular(t.itemFontSize - 2);
            italic.setItalic(true);
            words << text(f, QStringLiteral("   > ") + note, italic);
        }
        // The disc grows with the quantity font: size 22 gives a disc of 30, then a gap of 8
        // before the words. The margins of 4 above and below put 8 between neighbouring items.
        parts << column({discRow(f.bold(t.qtyFontSize), quantityText(item.qty), t.qtyFontSize + 8, 8, column(words))},
                        4, 4);
    }
    if (t.showDivider) parts << rule(0.5, 8);
    const QString jobNote = nonEmpty(job.note);
    if (t.showNote && !jobNote.isEmpty())
        parts << text(f, QStringLiteral("Lưu ý: ") + jobNote, f.bold(11), Qt::AlignHCenter);
    return column(parts);
}

} // namespace

QByteArray BillPdfGenerator::renderKitchenTicket(const BillData &job, const KitchenTicketTemplate &templ,
                                                 const QString &regularFamily, const QString &boldFamily) {
    // Only two widths exist for tickets: any paper other than "58mm" gets 70 mm, "a4" included.
    const PageFormat format{.widthMm = templ.paperSize == QLatin1String("58mm") ? 48.0 : 70.0};
    return writePage(QStringLiteral("phieu_bep_") + job.code, format, [&](QPaintDevice *device) {
        return ticketContent(job, templ, Fonts{device, regularFamily, boldFamily});
    });
}

// Job and station are taken by value, since the coroutine suspends while the station's template
// and the fonts load.
QCoro::Task<QByteArray> BillPdfGenerator::generateKitchenTicket(BillData job, QString station) {
    const KitchenTicketTemplate templ = co_await KitchenTicketTemplate::load(station);
    const FontFamilies families = co_await loadFonts();
    co_return renderKitchenTicket(job, templ, families.regular, families.bold);
}

QList<QByteArray> BillPdfGenerator::renderBarLabels(const BillData &job, const QString &regularFamily,
                                                    const QString &boldFamily) {
    const QString fmt = _fmtDate(job.time);
    // Keeps what follows the first space, HH:mm. If there is no space, indexOf gives -1 and the
    // whole text is kept.
    const QString clock = fmt.mid(fmt.indexOf(QLatin1Char(' ')) + 1);
    QString head = QStringLiteral("#") + job.code;
    if (job.tableLabel) head += QStringLiteral(" - ") + *job.tableLabel;
    const PageFormat format{.widthMm = 50, .heightMm = 30, .topBottomMm = 2, .sideMm = 2};

    QList<QByteArray> labels;
    // Only the lines that belong to the bar get labels, in the order of the bill.
    for (const BillItem &item : itemsForStation(job.items, KitchenStation::bar)) {
        const int units = int(item.qty);
        for (int n = 1; n <= units; ++n) {
            // A line with quantity 3 yields three pages marked 1/3, 2/3 and 3/3.
            const QString count = QString::number(n) + QLatin1Char('/') + QString::number(units);
            labels << writePage(QStringLiteral("tem_bar_") + job.code, format, [&](QPaintDevice *device) {
                const Fonts f{device, regularFamily, boldFamily};
                // Captures by value because the box is painted after this callback has returned,
                // when the local fonts would be gone. The item is copied too, though the loop
                // variable is a reference.
                return painted(0, [=](QPainter &p, const QRectF &area) {
                    // One line each, cut off at the edge.
                    const auto line = [&](const QString &s, const QFont &font, qreal y, Qt::Alignment align) {
                        // Measured for the same device that paints, so the returned height fits
                        // the layout's units.
                        const QFontMetricsF m(font, device);
                        p.save();
                        p.setFont(font);
                        p.setClipRect(area);
                        drawLine(p, QRectF(area.left(), y, area.width(), m.height()), align, printable(s, font), font);
                        p.restore();
                        return m.height();
                    };
                    qreal y = area.top();
                    y += line(head, f.bold(8), y, Qt::AlignLeft);
                    // Shares the line with the head at the opposite edge, so its height is
                    // deliberately not added to y.
                    line(count, f.bold(8), area.top(), Qt::AlignRight);
                    // The rule of 0.5 sits in the middle of a band of 4, as (4 - 0.5) / 2 = 1.75;
                    // the next step passes the band and 1 more.
                    p.fillRect(QRectF(area.left(), y + 1.75, area.width(), 0.5), Qt::black);
                    y += 4 + 1;
                    y += line(item.name, f.bold(10), y, Qt::AlignLeft);
                    QFont italic = f.regular(7);
                    italic.setItalic(true);
                    if (item.note && !item.note->isEmpty()) line(*item.note, italic, y + 1, Qt::AlignLeft);
                    const QFont small = f.regular(6);
                    // Placed from the bottom edge upwards, so the clock stays put whatever the
                    // name and note take up.
                    line(clock, small, area.bottom() - QFontMetricsF(small, device).height(), Qt::AlignRight);
                });
            });
        }
    }
    return labels;
}

QCoro::Task<QList<QByteArray>> BillPdfGenerator::generateBarLabels(BillData job) {
    const FontFamilies families = co_await loadFonts();
    co_return renderBarLabels(job, families.regular, families.bold);
}

} // namespace app::bill_printer
