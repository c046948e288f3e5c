/*
 * Draws a kitchen ticket with fixed sample dishes and shows it in a scroll area. lookOf turns the
 * variant into a set of measures and switches, and TicketDrawer combines these with the template's
 * own flags and font sizes into one box plus the list of its texts. KitchenSampleView keeps that
 * drawing, gives the box to its BoxView and sizes the ticket as a share of the viewport's width,
 * again on each resize. A new template has to go through setTemplate, which redraws before it
 * measures.
 */
#include "modules/bill_printer/preview/KitchenSampleTicket.h"

#include "modules/bill_printer/preview/BoxView.h"

#include "core/theme/AppColors.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace app::bill_printer {

using namespace pdf;

namespace {

struct Dish {
    QString name;
    int qty;
    QString note; // lines joined by "\n"
};

// How the variants differ.
struct Look {
    QString orderNo;
    qreal orderSize, dateSize;
    bool waiterLine;
    bool discs; // a disc round the quantity, else a red "x2" at the right
    qreal discExtra, discGap, lineGap;
    // Weight of the dish names when the template asks for bold ones; otherwise they are set at
    // 500.
    int nameWeightBold;
    bool greyNotes; // grey notes at the name's size − 2, else blue-grey at 10
    QString thirdDish, thirdNote;
    qreal ruleGap, ruleSpace; // before the first rule, and the room it takes
    bool thinEndRule;         // a light 0.5 rule at the end, else a 1-thick one
    int tearSegments;         // the torn edge; 0: the "Velico POS" footer instead
    qreal padding;
};

// The values are given by position, so they must stay in the order of Look's fields; a field added
// in the middle shifts the ones after it in all three variants.
Look lookOf(KitchenSample kind) {
    switch (kind) {
    case KitchenSample::Settings:
        return {QStringLiteral("#VL-018"),
                11,
                10,
                true,
                false,
                0,
                8,
                8,
                900,
                false,
                QStringLiteral("Bánh Mì Thịt"),
                QStringLiteral("Ghi chú: Không rau mùi"),
                0,
                8,
                false,
                0,
                14};
    case KitchenSample::Designer:
        return {QStringLiteral("#VL-018"),
                11,
                10,
                false,
                true,
                8,
                10,
                10,
                800,
                true,
                QStringLiteral("Bánh Mì Thịt"),
                QStringLiteral("Ghi chú: Không rau mùi"),
                6,
                1,
                true,
                30,
                16};
    case KitchenSample::Gallery:
        return {QStringLiteral("#018"),
                10,
                9,
                false,
                true,
                6,
                8,
                8,
                800,
                true,
                QStringLiteral("Bún Bò Huế"),
                QStringLiteral("Ghi chú: Cay vừa"),
                0,
                10,
                true,
                28,
                12};
    }
    // Reached only by a value that is none of the enumerators, as the switch returns for all
    // three.
    return {};
}

QFont font(qreal size, int weight = 400, bool italic = false) {
    return BoxView::font({QStringLiteral("Outfit"), QStringLiteral("Noto Sans")}, size, weight, italic);
}


// Builds the ticket's boxes from top to bottom and notes the texts as the boxes are made, so the
// order of the calls is also the order of the texts. A drawer serves one draw: m_out gathers the
// texts and is not cleared.
class TicketDrawer {
public:
    TicketDrawer(const KitchenTicketTemplate &t, KitchenSample kind) : m_t(t), m_look(lookOf(kind)) {}

    KitchenSampleDrawing draw() {
        const Fonts &f = BoxView::fonts();
        QList<BoxPtr> parts;
        QFont header = font(m_t.headerFontSize, 900);
        header.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        parts << label(m_t.headerText, header, Qt::AlignHCenter) << gap(4);

        // Both spans are prepared before the flags are checked, since the shared row and the
        // single labels use the same text, font and colour.
        const Span table{QStringLiteral("BÀN 5"), font(m_t.tableFontSize, 900), AppColors::color(AppColors::printing::previewInk)};
        const Span order{m_look.orderNo, font(m_look.orderSize), AppColors::color(AppColors::printing::previewGrey)};
        if (m_t.showTableName && m_t.showOrderNumber) {
            // row takes the spans directly instead of going through label, so their texts are
            // noted here.
            m_out.texts << table.text << order.text;
            parts << row(f, table, order);
        } else if (m_t.showTableName) {
            parts << label(table.text, table.font, Qt::AlignLeft, table.color);
        } else if (m_t.showOrderNumber) {
            parts << label(order.text, order.font, Qt::AlignLeft, order.color);
        }
        if (m_t.showDateTime)
            parts << label(QStringLiteral("14/05/2026  13:45"), font(m_look.dateSize), Qt::AlignLeft,
                           AppColors::color(AppColors::printing::previewGrey));
        if (m_look.waiterLine && m_t.showWaiterName)
            parts << label(QStringLiteral("NV Order: An Bình"), font(10, 700), Qt::AlignLeft);
        // The designer's variant leaves 6 before this rule and gives it a room of 1; the settings'
        // variant uses 0 and 8.
        if (m_t.showDivider)
            parts << gap(m_look.ruleGap) << rule(1, m_look.ruleSpace, AppColors::color(AppColors::printing::previewInk));
        parts << gap(4);

        const QList<Dish> dishes{{QStringLiteral("Phở Bò Đặc Biệt"), 2,
                                  QStringLiteral("+ Thêm món: Khúc Bạch, Dừa sợi\nGhi chú: Không hành, ít ớt")},
                                 {QStringLiteral("Cơm Gà Xối Mỡ"), 1, QString()},
                                 {m_look.thirdDish, 3, m_look.thirdNote}};
        // The gap follows the last dish too, which sets it off from what ends the ticket.
        for (const Dish &dish : dishes) parts << dishRow(dish) << gap(m_look.lineGap);

        if (m_t.showDivider) {
            if (m_look.thinEndRule)
                parts << rule(0.5, 1, AppColors::color(AppColors::printing::previewFaint));
            else
                parts << rule(1, m_look.ruleSpace, AppColors::color(AppColors::printing::previewInk));
        }
        // Zero segments, as in the settings' variant, puts the footer text where the others have
        // the torn edge.
        if (m_look.tearSegments == 0) {
            parts << gap(4)
                  << label(QStringLiteral("Velico POS"), font(9, 500), Qt::AlignHCenter,
                           AppColors::color(AppColors::printing::previewFaint));
        } else {
            parts << gap(4) << dashes(m_look.tearSegments, 1, 1, AppColors::translucent(AppColors::black, 66));
        }
        // The padding belongs to the box, so the measured height includes it and the layout around
        // the view can go without margins.
        m_out.box = padded(column(parts), m_look.padding, m_look.padding, m_look.padding, m_look.padding);
        return m_out;
    }

private:
    // Notes the text and returns its box. Text that reaches the ticket by another way must be
    // added to m_out.texts by hand.
    BoxPtr label(const QString &s, const QFont &f, Qt::Alignment align,
                 const QColor &color = AppColors::color(AppColors::printing::previewInk)) {
        m_out.texts << s;
        return text(BoxView::fonts(), s, f, align, color);
    }

    // Stacks the name and its notes in one column and sets the quantity beside it: in a disc
    // through discRow, or as coloured text in the right column of tableRow. In the texts the
    // quantity follows the name and the notes in both cases.
    BoxPtr dishRow(const Dish &dish) {
        QList<BoxPtr> words;
        const int weight = m_t.boldItemName ? m_look.nameWeightBold : 500;
        words << label(dish.name, font(m_t.itemFontSize, weight), Qt::AlignLeft);
        if (m_t.showNote && !dish.note.isEmpty()) {
            // Each line of the note becomes a label with its own arrow, so the first dish's note
            // gives two.
            for (const QString &line : dish.note.split(QLatin1Char('\n'))) {
                const QString shown = QStringLiteral("↳ ") + line;
                // With an item size of 14 the grey notes are set at 12; the other look keeps its
                // notes at 10 whatever the item size.
                if (m_look.greyNotes)
                    words << label(shown, font(m_t.itemFontSize - 2, 400, true), Qt::AlignLeft,
                                   AppColors::color(AppColors::printing::previewGrey));
                else
                    words << padded(
                        label(shown, font(10, 400, true), Qt::AlignLeft, AppColors::color(AppColors::printing::ticketNote)), 12);
            }
        }
        const QString qty = QStringLiteral("x%1").arg(dish.qty);
        if (m_look.discs) {
            // A quantity size of 12 gives discs of 12 + 8 = 20 in the designer's variant and 12 +
            // 6 = 18 in the gallery's. The value is also handed out with the drawing.
            m_out.discDiameter = m_t.qtyFontSize + m_look.discExtra;
            // The disc holds the bare number, so the texts get "2" here but "x2" in the variant
            // without discs.
            m_out.texts << QString::number(dish.qty);
            return discRow(font(m_t.qtyFontSize, 900), QString::number(dish.qty), m_out.discDiameter, m_look.discGap,
                           column(words), AppColors::color(AppColors::black), AppColors::color(AppColors::white));
        }
        const QFont qtyFont = font(m_t.qtyFontSize, 900);
        TableColumns cols;
        // Rounded up and one added: a text 13.2 wide gets a column of 15, so the column is wider
        // than the text it holds.
        cols.right = std::ceil(textWidth(BoxView::fonts(), qty, qtyFont)) + 1;
        cols.gapBetween = 0;
        cols.gapBefore = 8;
        return tableRow(column(words), gap(0),
                        label(qty, qtyFont, Qt::AlignRight, AppColors::color(AppColors::printing::ticketQty)), cols);
    }

    // Held by reference, so the template must outlive the drawer; drawKitchenSample creates and
    // uses the drawer within one expression.
    const KitchenTicketTemplate &m_t;
    Look m_look;
    KitchenSampleDrawing m_out;
};

} // namespace

KitchenSampleDrawing drawKitchenSample(const KitchenTicketTemplate &templ, KitchenSample kind) {
    return TicketDrawer(templ, kind).draw();
}

double kitchenSampleShare(const QString &paperSize, KitchenSample kind) {
    const bool narrow = paperSize == QLatin1String("58mm");
    if (kind == KitchenSample::Gallery) return narrow ? 0.72 : 0.90;
    return narrow ? 0.70 : 0.88;
}

KitchenSampleView::KitchenSampleView(KitchenSample kind, KitchenTicketTemplate templ, QWidget *parent)
    : QScrollArea(parent), m_kind(kind), m_templ(std::move(templ)) {
    setObjectName(QStringLiteral("kitchenSample"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("kitchenSampleContent"));
    content->setStyleSheet(
        QStringLiteral("#kitchenSampleContent { background: %1; }").arg(AppColors::css(AppColors::printing::page)));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 16, 0, 16);
    m_ticket = new QFrame(content);
    m_ticket->setObjectName(QStringLiteral("kitchenSampleTicket"));
    m_ticket->setStyleSheet(QStringLiteral("#kitchenSampleTicket { background: %1; border-radius: 6px; }")
                                .arg(AppColors::css(AppColors::white)));
    auto *shadow = new QGraphicsDropShadowEffect(m_ticket);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 3);
    shadow->setColor(AppColors::translucent(AppColors::black, 40));
    m_ticket->setGraphicsEffect(shadow);
    auto *ticketCol = new QVBoxLayout(m_ticket);
    ticketCol->setContentsMargins(0, 0, 0, 0);
    m_view = new BoxView(m_ticket);
    ticketCol->addWidget(m_view);
    col->addWidget(m_ticket, 0, Qt::AlignHCenter | Qt::AlignTop);
    col->addStretch(1);
    setWidget(content);
    // Comes last because it needs m_ticket and m_view. The argument is a copy of m_templ, so
    // moving it back into the member loses nothing.
    setTemplate(m_templ);
}

void KitchenSampleView::setTemplate(KitchenTicketTemplate templ) {
    m_templ = std::move(templ);
    m_drawing = drawKitchenSample(m_templ, m_kind);
    m_view->setBox(m_drawing.box);
    // Follows setBox, because the height is measured on the box the view holds, and the width may
    // change with the template's paper size.
    placeTicket();
}

int KitchenSampleView::ticketWidth() const { return m_ticket->width(); }

void KitchenSampleView::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    placeTicket();
}

void KitchenSampleView::placeTicket() {
    // A viewport of 500 at a share of 0.88 gives a ticket of 440; 60 is the least width it shrinks
    // to.
    const int width = std::max(60, int(viewport()->width() * kitchenSampleShare(m_templ.paperSize, m_kind)));
    m_ticket->setFixedWidth(width);
    // The ticket's layout has no margins, so the view is measured at the ticket's full width.
    m_view->setFixedHeight(m_view->heightForWidth(width));
}

} // namespace app::bill_printer

#include "moc_KitchenSampleTicket.cpp"
