/*
 * Shows the voucher report as a scrolling column: two total cards, then a card per voucher group
 * whose table of uses starts hidden. A reload asks the repository for the period held by the chip
 * bar and hands the result to show(), which stores it and has render() rebuild the whole column
 * from m_report. m_bodies runs parallel to m_report.groups, so an index means the same group in
 * both until the next render. A refresh also carries the open groups and the scroll position over
 * the rebuild.
 */
#include "modules/reports/vouchers/VoucherTab.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/reports/data/ReportsRepository.h"
#include "modules/reports/widgets/PeriodControls.h"
#include "modules/reports/widgets/ReportPieces.h"
#include "platform/state/State.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/ScrollAnchor.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/TapArea.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace app {

using platform::state::ProviderContainer;
namespace colors = AppColors::reports;

namespace {

QFrame *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(colors::cardLine)));
    return line;
}

// Builds the part of a group card that opens. The headings and the uses sit in two separate grids
// so that a full-width divider can go between them.
QWidget *usesTable(const VoucherGroup &group, QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("voucherUses"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(divider(w));
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 6, 0, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
    const QStringList heads{QStringLiteral("Số đơn"), QStringLiteral("Thời gian"), QStringLiteral("Giảm giá"),
                            QStringLiteral("Nhân viên")};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(reports::label(heads[c], 11, 700, colors::subtle, w), 0, c, c >= 2 ? Qt::AlignRight : Qt::AlignLeft);
    col->addLayout(grid);
    col->addWidget(divider(w));
    auto *rows = new QGridLayout;
    rows->setContentsMargins(0, 6, 0, 0);
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(6);
    // The same stretch and spacing as the heading grid. The two grids share no column widths, so
    // different values here would move the cells away from their headings.
    for (int c = 0; c < 4; ++c) rows->setColumnStretch(c, 1);
    int r = 0;
    for (const VoucherUse &use : group.rows) {
        rows->addWidget(reports::label(use.orderNumber, 12, 800, AppColors::deepNavy, w, QStringLiteral("voucherUseNumber")),
                        r, 0);
        rows->addWidget(reports::label(use.createdAt.toString(QStringLiteral("dd/MM HH:mm")), 12, 500, colors::subtle, w,
                                       QStringLiteral("voucherUseTime")),
                        r, 1);
        rows->addWidget(reports::label(_fmtVnd(use.discount), 12, 700, colors::red, w, QStringLiteral("voucherUseDiscount")),
                        r, 2, Qt::AlignRight);
        auto *staff = new ElidedLabel(use.staffName, w);
        staff->setObjectName(QStringLiteral("voucherUseStaff"));
        staff->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        staff->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                                 .arg(AppColors::css(AppColors::deepNavy)));
        rows->addWidget(staff, r, 3);
        ++r;
    }
    col->addLayout(rows);
    return w;
}

} // namespace

VoucherTab::VoucherTab(QWidget *parent) : ReportTab(parent) {
    setObjectName(QStringLiteral("reportVoucherTab"));
    // The bar's constructor doesn't call changed, so setting the callback afterwards starts no
    // reload. The first load is left to whoever calls reload().
    m_bar = new PeriodChipBar(PeriodSelection::initial(ReportPeriod::month, reportNow()), this);
    m_bar->changed = [this] { reload(); };
    controlsLayout()->addWidget(m_bar);
    QWidget *inner = nullptr;
    m_scroll =
        qobject_cast<QScrollArea *>(reports::scrollingColumn(this, QStringLiteral("voucher"), &inner, &m_list, 12));
    setContent(m_scroll);
    // Fills the column from the default-constructed m_report, before a result has arrived.
    render();
}

// The range is worked out from reportNow() at the time of the call, so a tab left open past
// midnight asks for the range as it stands then.
void VoucherTab::reload() {
    auto repo = ProviderContainer::instance().read(reportsRepositoryProvider);
    load(repo->vouchers(m_bar->selection().range(reportNow())),
         std::function<void(std::optional<VoucherReport>)>(
             [this](std::optional<VoucherReport> r) { show(std::move(r)); }));
}

// An empty optional leaves m_report as it was, so the rows already held are drawn again. Unless
// the latest load is a refresh, the column is simply rebuilt with the groups closed.
void VoucherTab::show(std::optional<VoucherReport> report) {
    if (report) m_report = std::move(*report);
    if (!latestIsRefresh()) {
        render();
        return;
    }
    // A refresh keeps the place in the list and the groups that were open.
    QSet<QString> open;
    // isHidden() tells whether the body itself was hidden. isVisible() would also be false while
    // the whole tab is off screen, and the open groups would be lost. Codes are kept instead of
    // indexes because new data can reorder the groups.
    for (QWidget *body : std::as_const(m_bodies))
        if (body && !body->isHidden()) open << body->property("voucherCode").toString();
    // Created while the old cards still stand, and left in scope until the open bodies are shown
    // again, because both steps change the height of the column.
    ScrollAnchor keep(m_scroll);
    render();
    // These are the new bodies made by render(). A code that has left the report matches none of
    // them and is dropped.
    for (QWidget *body : std::as_const(m_bodies))
        if (open.contains(body->property("voucherCode").toString())) body->show();
}

void VoucherTab::toggleGroup(int index) {
    // value() gives null for an index out of range, so such a call does nothing.
    if (QWidget *body = m_bodies.value(index)) body->setVisible(body->isHidden());
}

void VoucherTab::render() {
    clearLayout(m_list);
    // The stored pointers belong to the cards just cleared, so they must go before new bodies are
    // added.
    m_bodies.clear();
    QWidget *inner = m_list->parentWidget();
    auto *cards = new QHBoxLayout;
    cards->setSpacing(10);
    cards->addWidget(reports::statCard(QStringLiteral("Tổng đơn áp mã"), QStringLiteral("%1 đơn").arg(m_report.uses),
                                       QStringLiteral("tag"), colors::navy, inner, QStringLiteral("voucherTotalUses"),
                                       colors::orange),
                     1);
    cards->addWidget(reports::statCard(QStringLiteral("Tổng tiền giảm"), _fmtVnd(m_report.totalDiscount),
                                       QStringLiteral("payments"), colors::green, inner,
                                       QStringLiteral("voucherTotalDiscount")),
                     1);
    m_list->addLayout(cards);
    if (m_report.groups.isEmpty()) {
        QLabel *empty = reports::label(QStringLiteral("Không có dữ liệu sử dụng voucher trong kỳ."), 14, 500,
                                       AppColors::mutedGrey, inner, QStringLiteral("voucherEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_list->addSpacing(32);
        m_list->addWidget(empty);
    }
    for (int i = 0; i < m_report.groups.size(); ++i) {
        const VoucherGroup &g = m_report.groups[i];
        QVBoxLayout *col = nullptr;
        QFrame *card = reports::card(inner, &col, 14);
        auto *head = new TapArea(card);
        head->setObjectName(QStringLiteral("voucherGroupHead"));
        auto *headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(0, 0, 0, 0);
        headRow->setSpacing(8);
        QLabel *code = reports::label(g.code, 13, 800, colors::orange, head, QStringLiteral("voucherCode"));
        // Appended to the label's own style sheet, since setting a new one alone would discard the
        // styling already there.
        code->setStyleSheet(code->styleSheet() + QStringLiteral(" background: %1; border-radius: 8px; padding: 3px 8px;")
                                                     .arg(AppColors::css(colors::orange, 0.12)));
        headRow->addWidget(code);
        headRow->addWidget(reports::label(QStringLiteral("%1 lượt dùng").arg(g.uses), 12, 600, AppColors::deepNavy, head,
                                          QStringLiteral("voucherUses")),
                           1);
        headRow->addWidget(reports::label(_fmtVnd(g.totalDiscount), 14, 800, colors::red, head,
                                          QStringLiteral("voucherGroupTotal")));
        col->addWidget(head);
        // The cards are new objects after a rebuild, so the voucher code is what ties a card to
        // its predecessor.
        ScrollAnchor::setKey(card, g.code);
        QWidget *body = usesTable(g, card);
        // Read back by show() to find which groups were open.
        body->setProperty("voucherCode", g.code);
        body->hide();
        col->addWidget(body);
        m_bodies << body;
        // Captures the index by value, not the group reference. It fits m_bodies because a pass of
        // this loop adds exactly one body.
        head->onTap = [this, i] { toggleGroup(i); };
        m_list->addWidget(card);
    }
    // Takes up the spare height, so that a short list stays at the top and its cards aren't
    // stretched.
    m_list->addStretch(1);
}

} // namespace app

#include "moc_VoucherTab.cpp"
