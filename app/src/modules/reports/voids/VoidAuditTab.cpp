/*
 * Lists the voids of a chosen period as cards under a banner with their total and count, and opens
 * a dialog with the voided items when a card is tapped. A change in the period bar calls reload(),
 * whose answer reaches show(); that stores it in m_rows and redraws the banner and the list. After
 * an ordinary load the list is rebuilt with its entrance motion, while after a background refresh
 * it keeps its scroll place and moves in only the new cards. The banner is part of the controls,
 * so it stays on view through loading and errors.
 */
#include "modules/reports/voids/VoidAuditTab.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/CompactMoney.h"
#include "core/utils/DecimalText.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/reports/data/ReportsRepository.h"
#include "modules/reports/widgets/PeriodControls.h"
#include "modules/reports/widgets/ReportPieces.h"
#include "platform/state/State.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PullToRefresh.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/ScrollAnchor.h"
#include "shared/widgets/SheetBody.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace app {

using platform::state::ProviderContainer;
namespace colors = AppColors::reports;

namespace {

// The icon and colour a kind of void has on its card; the colour serves both the icon tile and the
// tag.
struct KindLook {
    QString icon;
    QRgb color;
};

// The item kind leaves the switch and takes the final return, which also covers a value outside
// the three listed kinds.
KindLook lookOf(VoidKind kind) {
    switch (kind) {
    case VoidKind::table:
        return {QStringLiteral("table"), colors::red};
    case VoidKind::order:
        return {QStringLiteral("receipt"), colors::purple};
    case VoidKind::item:
        break;
    }
    return {QStringLiteral("restaurant"), AppColors::warmOrange};
}

// A card that opens its row's items when tapped (only when it has items).
class LogCard : public TapArea {
public:
    // Whether the row has items decides three things that must agree: the cursor here, the hint
    // line and the tap handler below. A row without items keeps the arrow, shows no hint and sets
    // no handler.
    LogCard(const VoidLogRow &row, QWidget *parent) : TapArea(parent) {
        setObjectName(QStringLiteral("voidLogCard"));
        if (row.items.isEmpty()) setCursor(Qt::ArrowCursor);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        QVBoxLayout *col = nullptr;
        QFrame *c = reports::card(this, &col, 14);
        outer->addWidget(c);
        auto *row_ = new QHBoxLayout;
        row_->setSpacing(12);
        const VoidKind kind = voidKind(row.voidType);
        const KindLook look = lookOf(kind);
        row_->addWidget(reports::iconTile(look.icon, look.color, 40, c), 0, Qt::AlignTop);
        auto *middle = new QVBoxLayout;
        middle->setSpacing(3);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(6);
        // The title takes the free width and is shortened when it does not fit, so that a long
        // label leaves the tag its room.
        auto *title = new ElidedLabel(row.label, c);
        title->setObjectName(QStringLiteral("voidLogTitle"));
        title->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 800; background: transparent;")
                                 .arg(AppColors::css(AppColors::deepNavy)));
        titleRow->addWidget(title, 1);
        QLabel *tag = reports::label(voidTag(kind), 10, 800, look.color, c, QStringLiteral("voidLogTag"));
        // The sheet is added to, not replaced, so the tag keeps its text style. The background is
        // the kind's own colour at 0.12 opacity, which ties it to the icon tile.
        tag->setStyleSheet(tag->styleSheet() + QStringLiteral(" background: %1; border-radius: 6px; padding: 2px 6px;")
                                                   .arg(AppColors::css(look.color, 0.12)));
        titleRow->addWidget(tag);
        middle->addLayout(titleRow);
        QLabel *people = reports::label(QString(), 12, 500, colors::subtle, c, QStringLiteral("voidLogPeople"));
        // The text is rich for the sake of the bold names, so both names are escaped: "A<B" must
        // show as typed and not start a tag. Both go into one arg() call, which fills the two
        // places in a single pass; with chained calls a first name containing "%2" would be filled
        // with the second.
        people->setTextFormat(Qt::RichText);
        people->setText(QStringLiteral("Yêu cầu: <b>%1</b>  •  Duyệt: <b>%2</b>")
                            .arg(row.requestedBy.toHtmlEscaped(), row.approvedBy.toHtmlEscaped()));
        people->setWordWrap(true);
        middle->addWidget(people);
        QLabel *reason = reports::label(QString(), 12, 500, colors::subtle, c, QStringLiteral("voidLogReason"));
        reason->setTextFormat(Qt::RichText);
        // The reason is free text inside markup, so it is escaped like the names above.
        reason->setText(QStringLiteral("Lý do: <i>%1</i>").arg(row.reason.toHtmlEscaped()));
        reason->setWordWrap(true);
        // Caps the reason at about two lines so that a long one cannot stretch the card. With a
        // line spacing of 15 the limit is 15 * 2 + 4 = 34. The dialog sets no such limit.
        reason->setMaximumHeight(reason->fontMetrics().lineSpacing() * 2 + 4);
        middle->addWidget(reason);
        if (!row.items.isEmpty()) {
            QLabel *hint = reports::label(
                QStringLiteral("ⓘ Nhấn để xem chi tiết món huỷ (%1)").arg(row.items.size()), 11, 600, colors::blue, c,
                QStringLiteral("voidLogHint"));
            middle->addWidget(hint);
        }
        row_->addLayout(middle, 1);
        auto *right = new QVBoxLayout;
        right->setSpacing(2);
        right->addWidget(reports::label(_fmt(row.amount), 14, 800, colors::red, c, QStringLiteral("voidLogAmount")), 0,
                         Qt::AlignRight);
        right->addWidget(reports::label(voidTimeText(row.createdAt), 11, 500, colors::subtle, c,
                                        QStringLiteral("voidLogTime")),
                         0, Qt::AlignRight);
        // Keeps the amount and time at the top when the middle column is taller.
        right->addStretch(1);
        row_->addLayout(right);
        col->addLayout(row_);
        // The handler captures its own copy of the row, because the parameter is a reference and
        // m_rows can be replaced while the card is still there.
        if (!row.items.isEmpty())
            onTap = [this, row] { VoidAuditTab::showDetails(this, row); };
    }
};

// One caption and value line of the dialog. The caption has a fixed width of 84, so the values of
// all lines start at the same x; a longer caption needs a wider column. An italic value also drops
// from weight 700 to 500.
QWidget *infoRow(const QString &label, const QString &value, bool italic, QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *l = reports::label(label, 12, 500, AppColors::mutedGrey, w);
    l->setFixedWidth(84);
    row->addWidget(l);
    QLabel *v = reports::label(value, 13, italic ? 500 : 700, AppColors::deepNavy, w);
    if (italic) v->setStyleSheet(v->styleSheet() + QStringLiteral(" font-style: italic;"));
    v->setWordWrap(true);
    row->addWidget(v, 1);
    return w;
}

} // namespace

// Builds the parts in the order they depend on each other: the period bar first, since the
// banner's caption reads its selection, then the banner's labels, then the scroll area with
// m_list. Only after that can renderBanner() and renderList() run. No read starts here; that takes
// a call to reload().
VoidAuditTab::VoidAuditTab(QWidget *parent) : ReportTab(parent) {
    setObjectName(QStringLiteral("reportVoidTab"));
    m_bar = new ReportPeriodBar(PeriodSelection::initial(ReportPeriod::today, reportNow()), this);
    m_bar->changed = [this] { reload(); };
    controlsLayout()->addWidget(m_bar);

    // The banner: white on a dark-red gradient.
    auto *bannerBox = new QWidget(this);
    auto *bannerPad = new QVBoxLayout(bannerBox);
    bannerPad->setContentsMargins(16, 8, 16, 4);
    auto *banner = new QFrame(bannerBox);
    banner->setObjectName(QStringLiteral("voidBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    // The #voidBanner selector keeps the gradient and the rounded corners off the labels inside,
    // which would otherwise inherit them.
    banner->setStyleSheet(
        QStringLiteral("#voidBanner { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                       " border-radius: 16px; }")
            .arg(AppColors::css(AppColors::kitchenBoard::voidBanner), AppColors::css(colors::red)));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *trend = new QLabel(banner);
    trend->setPixmap(AppIcons::pixmap(QStringLiteral("trending_down"), AppColors::color(AppColors::white), 26,
                                      devicePixelRatioF()));
    row->addWidget(trend);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    // The three labels start empty and are filled by renderBanner(), so the texts are worked out
    // in one place.
    m_caption = reports::label(QString(), 12, 600, AppColors::css(AppColors::white, 0.8), banner,
                               QStringLiteral("voidBannerCaption"));
    left->addWidget(m_caption);
    m_total = reports::label(QString(), 24, 900, AppColors::white, banner, QStringLiteral("voidBannerTotal"));
    left->addWidget(m_total);
    row->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    m_count = reports::label(QString(), 15, 800, AppColors::white, banner, QStringLiteral("voidBannerCount"));
    right->addWidget(m_count, 0, Qt::AlignRight);
    right->addWidget(reports::label(QStringLiteral("được kiểm toán"), 11, 500, AppColors::css(AppColors::white, 0.7),
                                    banner),
                     0, Qt::AlignRight);
    row->addLayout(right);
    bannerPad->addWidget(banner);
    controlsLayout()->addWidget(bannerBox);

    // The list, pulled to refresh.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("voidList"));
    // Lets the inner widget follow the width of the view, which the wrapped texts on the cards
    // need.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(m_scroll);
    m_list = new QVBoxLayout(inner);
    m_list->setContentsMargins(16, 12, 16, 24);
    m_list->setSpacing(10);
    m_scroll->setWidget(inner);
    setContent(m_scroll);
    // The task ends once the tab has left the loading state, with content or with an error. It
    // goes through reload() and not refresh(), so show() afterwards takes the path with full
    // motion.
    new platform::ui::PullToRefresh(m_scroll, [this] { return reloadAndWait(QPointer<ReportTab>(this)); });

    auto *loading = new QWidget(this);
    auto *loadingCol = new QVBoxLayout(loading);
    loadingCol->setContentsMargins(16, 12, 16, 12);
    loadingCol->setSpacing(10);
    // The same heading as in renderList(), so it stays in view when the loading view gives way to
    // the list. A new wording has to go in both places.
    loadingCol->addWidget(reports::sectionHeader(QStringLiteral("history"), QStringLiteral("Nhật ký hủy / duyệt"), loading));
    loadingCol->addWidget(reports::loadingCard(loading));
    loadingCol->addStretch(1);
    // The ring is the current page at this point, so the base class switches to this view at once.
    setLoadingView(loading);

    const reports::CloudErrorView error = reports::cloudErrorView(QStringLiteral("Không tải được nhật ký kiểm toán"),
                                                                  QStringLiteral("void"), this);
    m_errorText = error.text;
    // The base class connects only its default retry button, so the one in this view is connected
    // here.
    connect(error.retry, &QPushButton::clicked, this, [this] { reload(); });
    setErrorView(error.view, [this](const QString &message) { m_errorText->setText(message); });

    // Draws the empty state before any read: a total over no rows, a count of 0 and the empty
    // notice.
    renderBanner();
    renderList();
}

void VoidAuditTab::reload() {
    // Drawn before the read so that the caption names the newly chosen period while the answer is
    // still on its way.
    renderBanner();
    auto repo = ProviderContainer::instance().read(reportsRepositoryProvider);
    // The range is worked out from the clock at every read and not stored, so a tab left open past
    // midnight asks for the new day. The std::function is written out because load() cannot deduce
    // its type from a bare lambda.
    load(repo->voidLogs(m_bar->selection().range(reportNow())),
         std::function<void(std::optional<QList<VoidLogRow>>)>(
             [this](std::optional<QList<VoidLogRow>> rows) { show(std::move(rows)); }));
}

// An answer without a value leaves the earlier rows in place; an empty list is a real answer and
// clears them. The banner is drawn in both cases, before the list.
void VoidAuditTab::show(std::optional<QList<VoidLogRow>> rows) {
    if (rows) m_rows = std::move(*rows);
    renderBanner();
    // Tells how the read now being applied was started. inRefresh() would not do here: its flag is
    // cleared as soon as refresh() returns, which can be long before the answer.
    if (!latestIsRefresh()) {
        renderList();
        return;
    }
    // A refresh keeps the place in the list; only cards that were not there come in with the motion.
    ScrollAnchor keep(m_scroll);
    // keep has to be declared before this call and live past it, so that it spans the removal of
    // the old cards and the building of the new ones.
    renderList(false);
}

// These three read back the label texts, so they give what the last renderBanner() wrote.
QString VoidAuditTab::bannerCaption() const { return m_caption->text(); }
QString VoidAuditTab::bannerTotal() const { return m_total->text(); }
QString VoidAuditTab::bannerCount() const { return m_count->text(); }
// An index outside the list gives null and not a failure: with three cards, card(3) and card(-1)
// are both null. The pointers last only until the next renderList().
QWidget *VoidAuditTab::card(int index) const { return m_cards.value(index); }

// Fills the caption from the bar's current selection, and the total and count from m_rows. The
// count is of rows, not of dishes: one row with four items adds 1.
void VoidAuditTab::renderBanner() {
    m_caption->setText(voidBannerCaption(reportPeriodLabel(m_bar->selection().period)));
    m_total->setText(_fmt(voidTotal(m_rows)));
    m_count->setText(QStringLiteral("%1 lượt huỷ").arg(m_rows.size()));
}

// Rebuilds every card, but can leave out the motion for rows that were there before. With motion
// off, old rows a and b and new rows c, a, b, only c slides in. With motion on, all of them do.
void VoidAuditTab::renderList(bool motion) {
    QSet<QString> shown;
    for (QWidget *card : std::as_const(m_cards))
        if (card) shown << ScrollAnchor::keyOf(card->parentWidget());
    // The keys above must be collected first, because they are read from the widgets that go away
    // here. m_cards is emptied along with the layout so that it keeps no pointers to removed
    // cards.
    clearLayout(m_list);
    m_cards.clear();
    QWidget *inner = m_list->parentWidget();
    m_list->addWidget(reports::sectionHeader(QStringLiteral("history"), QStringLiteral("Nhật ký hủy / duyệt"), inner));
    if (m_rows.isEmpty()) {
        m_list->addWidget(cashbook::emptyState(QStringLiteral("check_circle"),
                                               QStringLiteral("Không có lịch sử hủy duyệt nào trong kỳ này"), {}, inner));
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *c = new LogCard(m_rows[i], inner);
        m_cards << c;
        auto *entry = new platform::ui::anim::Transition(c, inner);
        // A row without an id uses its position as key, so the third row gets "2". Such a card is
        // matched by its place in the list and not by its content.
        const QString key = m_rows[i].id.isEmpty() ? QString::number(i) : m_rows[i].id;
        // The key is set on the wrapper and not on the card. The loop at the top finds it again
        // through the card's parent, so the card must stay a direct child of its Transition.
        ScrollAnchor::setKey(entry, key);
        m_list->addWidget(entry);
        // The last argument grows by 30 with each row, so the row at index 4 gets 120. It counts
        // all rows, including those that stay still.
        if (motion || !shown.contains(key)) entry->fadeSlideIn({0, 0.04}, 200, QEasingCurve::OutCubic, 30 * i);
    }
    m_list->addStretch(1);
}

// Builds the dialog from the row alone and needs no tab, so a card can call it directly with
// itself as context. The frame is made without a parent and handed to showDialog() at the end.
// Heading, request details and items go into col, the part that scrolls; the total and the last
// button go into outer below it.
void VoidAuditTab::showDetails(QWidget *context, const VoidLogRow &row) {
    auto *dialog = new QFrame;
    dialog->setObjectName(QStringLiteral("voidDetails"));
    dialog->setAttribute(Qt::WA_StyledBackground);
    dialog->setFixedWidth(400);
    // Limited by object name, so the cream background and the corners do not spread to the cards
    // and labels inside.
    dialog->setStyleSheet(QStringLiteral("#voidDetails { background: %1; border-radius: 18px; }")
                              .arg(AppColors::css(AppColors::cream)));
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(18, 16, 18, 16);
    outer->setSpacing(10);
    // The heading, the request and the lines scroll where the window is low; the total and "Đóng" stay in view.
    QVBoxLayout *col = addFittingBody(outer, dialog, 10);
    auto *head = new QHBoxLayout;
    head->addWidget(reports::iconTile(QStringLiteral("list"), colors::red, 32, dialog));
    QLabel *title = reports::label(QStringLiteral("Chi tiết món huỷ - ") + row.label, 15, 800, AppColors::deepNavy,
                                   dialog, QStringLiteral("voidDetailsTitle"));
    title->setWordWrap(true);
    // The stretch lets a long title wrap in the width left between the icon and the close button.
    head->addWidget(title, 1);
    auto *close = new QPushButton(dialog);
    close->setObjectName(QStringLiteral("voidDetailsClose"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::color(AppColors::deepNavy), 20));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 32px; }"));
    head->addWidget(close);
    col->addLayout(head);

    QVBoxLayout *infoCol = nullptr;
    QFrame *info = reports::card(dialog, &infoCol, 12);
    infoCol->addWidget(infoRow(QStringLiteral("Yêu cầu:"), row.requestedBy, false, info));
    infoCol->addWidget(infoRow(QStringLiteral("Phê duyệt:"), row.approvedBy, false, info));
    infoCol->addWidget(infoRow(QStringLiteral("Thời gian:"), voidTimeText(row.createdAt), false, info));
    // The only value in italics, as it is someone's own words and not a name or a time.
    infoCol->addWidget(infoRow(QStringLiteral("Lý do:"), row.reason, true, info));
    col->addWidget(info);

    col->addWidget(reports::label(QStringLiteral("Danh sách món huỷ"), 13, 800, AppColors::deepNavy, dialog));
    // The lines fit its width: a long dish name goes on over more lines, its total keeps its room.
    auto *items = new QWidget(dialog);
    auto *itemsCol = new QVBoxLayout(items);
    itemsCol->setContentsMargins(0, 0, 0, 0);
    itemsCol->setSpacing(0);
    for (int i = 0; i < row.items.size(); ++i) {
        const VoidItem &item = row.items[i];
        // The line goes before each item but the first, so three items get two dividers and none
        // stands above or below the list.
        if (i > 0) {
            auto *divider = new QFrame(items);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(colors::cardLine)));
            itemsCol->addWidget(divider);
        }
        auto *line = new QWidget(items);
        line->setObjectName(QStringLiteral("voidItem"));
        auto *r = new QHBoxLayout(line);
        r->setContentsMargins(0, 8, 0, 8);
        r->setSpacing(10);
        // The 0 asks for no decimals, so a quantity of 2 reads "x2".
        QLabel *badge = reports::label(QStringLiteral("x") + roundedDecimalText(item.quantity, 0), 12, 800, colors::red,
                                       line, QStringLiteral("voidItemQty"));
        badge->setStyleSheet(badge->styleSheet() + QStringLiteral(" background: %1; border-radius: 6px; padding: 2px 6px;")
                                                       .arg(AppColors::css(colors::red, 0.1)));
        r->addWidget(badge, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(reports::nameLabel(item.name, 13, 700, AppColors::deepNavy, line, QStringLiteral("voidItemName")));
        auto *priceRow = new QHBoxLayout;
        priceRow->setSpacing(6);
        priceRow->addWidget(reports::label(QStringLiteral("Đơn giá: ") + _fmt(item.unitPrice), 11, 500, colors::subtle,
                                           line, QStringLiteral("voidItemPrice")));
        // One flag picks both the colour and the words: red for stock written off as a loss, green
        // for stock left as it was. The two choices must stay in step.
        const QRgb tagColor = item.deductedAsLoss ? colors::red : colors::green;
        QLabel *tag = reports::label(item.deductedAsLoss ? QStringLiteral("Đã trừ hao hụt") : QStringLiteral("Không trừ kho"),
                                     10, 700, tagColor, line, QStringLiteral("voidItemStock"));
        tag->setStyleSheet(tag->styleSheet() + QStringLiteral(" background: %1; border-radius: 5px; padding: 1px 5px;")
                                                   .arg(AppColors::css(tagColor, 0.1)));
        priceRow->addWidget(tag);
        priceRow->addStretch(1);
        texts->addLayout(priceRow);
        // Only the texts stretch, so name and price take the free width between the quantity and
        // the line's total.
        r->addLayout(texts, 1);
        r->addWidget(reports::label(_fmt(item.lineTotal), 13, 800, AppColors::deepNavy, line, QStringLiteral("voidItemTotal")),
                     0, Qt::AlignTop);
        itemsCol->addWidget(line);
    }
    col->addWidget(items);

    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(reports::label(QStringLiteral("Tổng tiền huỷ:"), 14, 800, AppColors::deepNavy, dialog), 1);
    // The amount is taken from the row, as on the card, and is not added up from the lines above;
    // the card and the dialog therefore show the same figure.
    totalRow->addWidget(reports::label(_fmt(row.amount), 16, 900, colors::red, dialog, QStringLiteral("voidDetailsTotal")));
    outer->addLayout(totalRow);
    auto *done = new QPushButton(QStringLiteral("Đóng"), dialog);
    done->setObjectName(QStringLiteral("voidDetailsDone"));
    outer->addWidget(done);

    // The guard turns null once the dialog is destroyed, so a late click does nothing. Both
    // buttons share this one way of closing, through the navigator that holds the dialog.
    QPointer<QFrame> guard(dialog);
    auto closeIt = [guard] {
        if (guard) platform::ui::Navigator::of(guard)->pop();
    };
    QObject::connect(close, &QPushButton::clicked, dialog, closeIt);
    QObject::connect(done, &QPushButton::clicked, dialog, closeIt);
    // The width limit repeats the frame's fixed width of 400; change the two together.
    platform::ui::showDialog(context, dialog, {.maxWidth = 400});
}

} // namespace app

#include "moc_VoidAuditTab.cpp"
