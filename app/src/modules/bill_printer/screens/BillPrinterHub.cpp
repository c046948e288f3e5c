/*
 * Builds the printing module's entry page and swaps its body whenever the receipt template's value
 * changes. The constructor adds the app bar once and subscribes; render() then reads the provider
 * and puts a spinner, an error text or the full content below the bar. After that layoutCards()
 * places the cards in the grid and sizes them, as it does again on each resize. The cards come
 * from a table in which each entry carries a factory for the page it opens. The reset button
 * starts a coroutine that asks first and then runs the store's reset on its own, so it holds a
 * guarded pointer in case the page closes.
 */
#include "modules/bill_printer/screens/PrintingAppBar.h"

#include "shared/widgets/PaintedText.h"
#include "modules/bill_printer/screens/BillPrinterHub.h"

#include "modules/bill_printer/preview/BillPreviewWidget.h"
#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/screens/PrinterSettingsScreen.h"
#include "modules/bill_printer/screens/WholeButton.h"
#include "modules/bill_printer/screens/common/SaveFeedback.h"
#include "modules/bill_printer/screens/gallery/TemplateGalleryScreen.h"
#include "modules/bill_printer/screens/kitchen/KitchenTicketDesigner.h"
#include "modules/bill_printer/screens/receipt/BillDesignerV2.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ElidedLabel.h"

#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

namespace app::bill_printer {

using platform::state::ProviderContainer;

namespace {

// The page is held as a factory, not as a widget: nothing is built until the card is clicked, and
// each click gets a fresh page.
struct CardSpec {
    QString name, icon, title, subtitle;
    QRgb color;
    std::function<QWidget *()> page;
};

// The list order is the order of the cards in the grid, filled row by row. The name ends up in the
// card's object name and from there in its style sheet selector, so it must stay a plain
// identifier and be unique.
QList<CardSpec> cardSpecs() {
    return {
        {"stations", "print", QStringLiteral("Cấu Hình Trạm In"),
         QStringLiteral("Kết nối máy in Thu ngân, Bếp nóng, Bếp bar..."), AppColors::printing::stationsCard,
         [] { return new PrinterSettingsScreen; }},
        {"billDesigner", "settings", QStringLiteral("Thiết Kế Hoá Đơn"),
         QStringLiteral("Sắp xếp, tuỳ biến khối hoá đơn thanh toán"), AppColors::printing::billCard,
         [] { return new BillDesignerV2; }},
        {"hotDesigner", "flame", QStringLiteral("Thiết Kế Bếp Nóng"),
         QStringLiteral("Cấu hình font, cỡ chữ phiếu món nóng"), AppColors::printing::hotKitchenCard,
         [] { return new KitchenTicketDesigner(QStringLiteral("bepNong")); }},
        {"barDesigner", "receipt", QStringLiteral("Thiết Kế Bếp Bar"),
         QStringLiteral("Cấu hình font, cỡ chữ phiếu đồ uống"), AppColors::printing::barCard,
         [] { return new KitchenTicketDesigner(QStringLiteral("bepBar")); }},
        {"gallery", "menu_book", QStringLiteral("Chọn Mẫu Dựng Sẵn"),
         QStringLiteral("Mẫu hoá đơn & phiếu bếp thiết kế sẵn"), AppColors::printing::presetsCard,
         [] { return new TemplateGalleryScreen; }},
    };
}

// A stored reset shows nothing; one the store did not take says so; a failure is a console line.
QCoro::Task<> resetReceipt(QPointer<QWidget> context) {
    // The caller does not wait for this task, so an exception that left it would reach nobody; it
    // is turned into a log line here.
    try {
        const SaveOutcome outcome = co_await ProviderContainer::instance().notifier(billTemplateProvider).reset();
        // The page can close while the reset is stored, so the pointer is tested after the wait.
        // With the page gone the outcome is dropped, but the reset itself has run.
        if (context && !outcome.storeWritten) showNotStored(context, outcome);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[BillTemplate] reset error: ") + platform::errorText(e);
    }
}

// A text of at most `lines` lines, the last one cut with "…" when the text needs more; always as tall as `lines`
// lines, so every card's content takes the same height.
class ClampedLabel : public QLabel {
public:
    ClampedLabel(const QString &text, int lines, QWidget *parent) : QLabel(text, parent), m_lines(lines) {
        setProperty("elides", true); // cut with "…" on its last line on purpose
    }

    // The height comes from the line count alone: a subtitle of one word takes as much room as one
    // that fills both lines.
    QSize sizeHint() const override { return {QLabel::sizeHint().width(), boxHeight()}; }
    // A minimum width of zero lets the grid column get narrower than the text, which is then cut
    // instead of pushing the card wider.
    QSize minimumSizeHint() const override { return {0, boxHeight()}; }
    // The height must not vary with the width, since layoutCards() takes the content's minimum
    // height as the floor for every card.
    bool hasHeightForWidth() const override { return false; }

    // The lines at the current width; the last holds the rest, drawn cut with "…".
    QStringList shownLines() const {
        // With m_lines = 2, the first pass takes one wrapped line; in the second, out.size() is 1,
        // so everything left over becomes the last entry, even if it would wrap to three more
        // lines. A text that fits on one line gives a list of one, because the second createLine()
        // finds nothing.
        QStringList out;
        const int width = contentsRect().width();
        QTextLayout layout(text(), font());
        layout.beginLayout();
        while (out.size() < m_lines) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // The width has to be set before the line is asked for its start and length, as it
            // decides how much text the line takes.
            line.setLineWidth(width);
            const int start = line.textStart();
            if (out.size() == m_lines - 1) {
                // simplified() turns line breaks and runs of spaces into single spaces, so the
                // remainder can be drawn as one line and cut at the end.
                out << text().mid(start).simplified();
                break;
            }
            // The wrapped range can include the space at which the line broke; trimming removes
            // it.
            out << text().mid(start, line.textLength()).trimmed();
        }
        layout.endLayout();
        return out;
    }

protected:
    // QLabel's own painting is replaced altogether, so an alignment or pixmap set on this label
    // would not show. The text colour is taken from the palette, and each line gets a strip one
    // line spacing high, from the top down.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        const QRect box = contentsRect();
        const int step = fontMetrics().lineSpacing();
        int y = box.top();
        for (const QString &line : shownLines()) {
            PaintedText::draw(p, this, QRect(box.left(), y, box.width(), step), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line, PaintedText::MayShorten);
            y += step;
        }
    }

private:
    // For example, a line spacing of 15 and two lines without margins give 30, whatever the text.
    // paintEvent() steps by the same line spacing, so the lines fill this box exactly.
    int boxHeight() const {
        const QMargins m = contentsMargins();
        return fontMetrics().lineSpacing() * m_lines + m.top() + m.bottom();
    }
    int m_lines;
};

// The card is a button with a layout inside it. It starts as a child of the hub and moves under
// the scroll content when layoutCards() adds it to the grid, so it is deleted together with the
// body it was made for.
QWidget *hubCard(const CardSpec &spec, QWidget *hub) {
    auto *card = new QPushButton(hub);
    card->setObjectName(QStringLiteral("hubCard_") + spec.name);
    card->setCursor(Qt::PointingHandCursor);
    // The selector names this one button, so the fill and the rounded corners do not spread to the
    // labels inside it.
    card->setStyleSheet(QStringLiteral("QPushButton#%1 { background: %2; border: none; border-radius: 16px; }")
                            .arg(card->objectName(), AppColors::css(spec.color)));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(AppColors::translucent(spec.color, 90));
    card->setGraphicsEffect(shadow);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(4);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;").arg(AppColors::css(AppColors::white, 0.2)));
    icon->setPixmap(AppIcons::icon(spec.icon, AppColors::color(AppColors::white)).pixmap(22, 22));
    top->addWidget(icon);
    top->addStretch(1);
    auto *arrow = new QLabel(card);
    arrow->setPixmap(
        AppIcons::icon(QStringLiteral("chevron_right"), AppColors::color(AppColors::white)).pixmap(16, 16));
    top->addWidget(arrow, 0, Qt::AlignTop);
    col->addLayout(top);
    // The stretch keeps the icon row at the top and the texts at the bottom when the card is
    // taller than its content.
    col->addStretch(1);
    // One line for the title, two for the subtitle, each cut with "…" rather than pushing the card wider.
    auto *title = new ElidedLabel(spec.title, card);
    title->setObjectName(QStringLiteral("hubCardTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 15px; background: transparent;"));
    col->addWidget(title);
    auto *sub = new ClampedLabel(spec.subtitle, 2, card);
    sub->setObjectName(QStringLiteral("hubCardSubtitle"));
    sub->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                           .arg(AppColors::css(AppColors::white, 0.75)));
    col->addWidget(sub);
    // The spec belongs to a temporary list that ends with the loop in render(), so the click
    // handler needs its own copy of the factory.
    const auto page = spec.page;
    // The navigator is looked up at click time, not while the hub is still being built. Without
    // one the click does nothing, and no page is created that would have no owner.
    QObject::connect(card, &QPushButton::clicked, hub, [hub, page] {
        if (auto *nav = platform::ui::Navigator::of(hub)) nav->push(page());
    });
    return card;
}

} // namespace

BillPrinterHub::BillPrinterHub(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("billPrinterHub"));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#billPrinterHub { background: %1; }").arg(AppColors::css(AppColors::printing::page)));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    // The bar is outside m_body, so it stays in place while render() swaps what is under it.
    m_root->addWidget(printingAppBar(this, QStringLiteral("In Hoá Đơn")));
    ProviderContainer::instance().listen(this, billTemplateProvider, [this](const auto &) { render(); });
    render();
}

// A first load shows the ring, but a reload that still holds a value skips that branch and keeps
// showing the content. The error branch comes before the content, so an error hides a value that
// may still be there.
void BillPrinterHub::render() {
    if (m_body) {
        m_root->removeWidget(m_body);
        // Deletion is deferred so that a handler of a widget inside the old body can still finish.
        m_body->deleteLater();
    }
    // The cards and the grid belong to the old body. With the grid at null, a resize during
    // loading or after an error makes layoutCards() return at once.
    m_cards.clear();
    m_grid = nullptr;
    const auto value = ProviderContainer::instance().read(billTemplateProvider);
    if (value.isLoading() && !value.hasValue()) {
        auto *box = new QWidget(this);
        auto *l = new QVBoxLayout(box);
        l->addWidget(new BusyRing(AppColors::color(AppColors::navy), 28, box), 0, Qt::AlignCenter);
        m_body = box;
    } else if (value.hasError()) {
        auto *error = new QLabel(QStringLiteral("Lỗi: ") + platform::errorText(value.error()), this);
        error->setObjectName(QStringLiteral("hubError"));
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        m_body = error;
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("hubScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

        auto *content = new QWidget(scroll);
        auto *col = new QVBoxLayout(content);
        col->setContentsMargins(20, 20, 20, 20);
        col->setSpacing(14);
        m_grid = new QGridLayout;
        m_grid->setSpacing(14);
        // The cards are only collected here; their place in the grid depends on the page width and
        // is chosen by layoutCards().
        for (const CardSpec &spec : cardSpecs()) m_cards << hubCard(spec, this);
        col->addLayout(m_grid);
        auto *heading = new QLabel(QStringLiteral("Xem Trước Nhanh"), content);
        heading->setStyleSheet(
            QStringLiteral("font-weight: bold; font-size: 16px; color: %1;").arg(AppColors::css(AppColors::deepNavy)));
        col->addWidget(heading);
        auto *preview = new QFrame(content);
        preview->setObjectName(QStringLiteral("hubPreview"));
        preview->setFixedHeight(380);
        preview->setStyleSheet(QStringLiteral("#hubPreview { background: white; border-radius: 12px; }"));
        auto *pl = new QVBoxLayout(preview);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->addWidget(new BillPreviewWidget(value.value(), preview));
        col->addWidget(preview);
        auto *reset = new WholeButton(AppIcons::icon(QStringLiteral("refresh"), AppColors::color(AppColors::red)),
                                      QStringLiteral("Đặt lại về mặc định"), content);
        reset->setObjectName(QStringLiteral("hubReset"));
        AppTheme::setRole(reset, AppTheme::Role::OutlinedButton);
        reset->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(AppColors::css(AppColors::red)));
        connect(reset, &QPushButton::clicked, this, [this] { confirmReset(this); });
        col->addWidget(reset);
        col->addStretch(1);
        scroll->setWidget(content);
        m_body = scroll;
    }
    m_root->addWidget(m_body, 1);
    // Zero matches neither 2 nor 3 columns, which forces layoutCards() to place the new cards even
    // when the width has not changed.
    m_columns = 0;
    layoutCards();
}

void BillPrinterHub::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutCards();
}

// Wider than 700: 3 columns, a cell's width:height 2.2; else 2 columns, 1.6. A card is never lower than its content
// (icon, one-line title, two-line subtitle): at widths where the ratio would make it so, it keeps that height.
void BillPrinterHub::layoutCards() {
    if (!m_grid) return;
    const bool wide = width() > kWideAbove;
    const int columns = wide ? 3 : 2;
    const double ratio = wide ? 2.2 : 1.6;
    // The cards are placed again only when the column count changes; other resizes just set
    // heights. The fifth card (i = 4) sits in row 1, column 1 with three columns and in row 2,
    // column 0 with two.
    if (columns != m_columns) {
        for (QWidget *card : std::as_const(m_cards)) m_grid->removeWidget(card);
        for (int i = 0; i < m_cards.size(); ++i) m_grid->addWidget(m_cards[i], i / columns, i % columns);
        m_columns = columns;
    }
    // By the page's width alone (less the margins, the gaps and room for a scroll bar, whether one shows or not),
    // so the same width always gives the same cards.
    const int content = width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The 40 is the content's left and right margin and the 14 the grid spacing, both set in
    // render(), so they must change together. At width 800 with a scroll bar of 15, (785 - 40 -
    // 28) / 3 gives 239 and a height of 108. The floor of 60 keeps the result positive while the
    // page has no real size yet.
    const int cell = std::max(60, (content - 40 - 14 * (columns - 1)) / columns);
    for (QWidget *card : std::as_const(m_cards))
        card->setFixedHeight(std::max(int(cell / ratio), card->layout()->totalMinimumSize().height()));
}

// Static with a guarded pointer, because the page may be closed while the dialog is open and a
// member function would then run on a deleted object.
QCoro::Task<> BillPrinterHub::confirmReset(QPointer<BillPrinterHub> self) {
    if (!self) co_return;
    platform::ui::ConfirmOptions options;
    options.destructive = true;
    const bool yes = co_await platform::ui::confirm(self, QStringLiteral("Đặt lại thiết kế?"),
                                                    QStringLiteral("Toàn bộ cài đặt hoá đơn sẽ trở về mặc định."),
                                                    QStringLiteral("Đặt lại"), options);
    if (!yes) co_return;
    // After a yes the reset runs even if the page has gone by now; it then gets a null pointer and
    // shows no message.
    resetReceipt(self.data()); // the dialog does not wait for it
}

} // namespace app::bill_printer

#include "moc_BillPrinterHub.cpp"
