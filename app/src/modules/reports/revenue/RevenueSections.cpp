/*
 * Turns finished revenue figures into Qt widget trees, with a parent given to each widget so that
 * Qt deletes it with the block it belongs to. The summary works in two steps: it first builds
 * lists of rows through the row helpers, then passes each list to one function that frames it as a
 * titled card. The daily table lays its labels in a grid inside a sideways scroll area and sets
 * that area's height itself. No figures are kept after a function returns, so changed figures need
 * newly built widgets.
 */
#include "modules/reports/revenue/RevenueSections.h"

#include "core/theme/AppIcons.h"
#include "core/utils/CompactMoney.h"
#include "modules/reports/revenue/RevenuePieces.h"
#include "shared/widgets/ShareBar.h"
#include "modules/reports/widgets/ReportPieces.h"
#include "modules/reports/revenue/RevenuePalette.h"
#include "modules/reports/revenue/DailyMoney.h"
#include "modules/reports/rules/ReportMoney.h"
#include "platform/ui/SidewaysScroll.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app::reports {

namespace palette = AppColors::revenue;

namespace {


// The label at the left, the value at the right, a bar of part / whole and that share as a percentage below.
QWidget *shareRow(const QString &label, const QString &value, double part, double whole, QRgb color, QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("progressRow"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *top = new QHBoxLayout;
    // The stretch of 1 gives the label the spare width, which pushes the value to the right edge.
    top->addWidget(reportLabel(label, 13, 600, AppColors::color(AppColors::deepNavy), w, QStringLiteral("progressLabel")), 1);
    top->addWidget(reportLabel(value, 13, 700, AppColors::color(color), w, QStringLiteral("progressAmount")));
    col->addLayout(top);
    // The bar takes a fraction, not a percentage: 30 of 120 gives 0.25. A whole of 0 or below
    // gives an empty bar instead of a division by zero, and shareText below applies the same test,
    // so bar and text agree.
    col->addWidget(new ShareBar(whole > 0 ? part / whole : 0, AppColors::color(color), shareTrack(AppColors::color(color)), 6, w));
    col->addWidget(
        reportLabel(shareText(part, whole), 11, 500, AppColors::color(AppColors::mutedGrey), w, QStringLiteral("progressShare")));
    return w;
}

// An amount's row: the icon before the label, the share of the period's revenue.
QWidget *progressRow(const QString &label, double amount, double revenue, QRgb color, const QString &leadingIcon,
                     QWidget *parent) {
    // The amount is used twice, as the money text at the right and as the part measured against
    // the revenue.
    return shareRow(leadingIcon + QLatin1Char(' ') + label, reportMoney(amount), amount, revenue, color, parent);
}

// Frames ready-made rows as one titled card. The caller must pass at least the widgets it wants
// shown: an empty list gives an empty card, which is why revenueSummary adds a muted line to a
// list without entries.
QWidget *section(const QString &icon, const QString &title, const QList<QWidget *> &rows, QWidget *parent,
                 const QString &name) {
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(sectionHeader(icon, title, w));
    // card() hands back its content layout through this pointer, which is used right after without
    // a null check.
    QVBoxLayout *inner = nullptr;
    QFrame *card = reports::card(w, &inner);
    inner->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        // The rows were created under another widget; from here the card owns them and deletes
        // them with itself.
        rows[i]->setParent(card);
        inner->addWidget(rows[i]);
        // The gap goes between rows only, so three rows get two gaps of 12 and the card has no
        // extra space at its foot.
        if (i + 1 < rows.size()) inner->addSpacing(12);
    }
    col->addWidget(card);
    // Takes up spare height below the card, so a section given more room than it needs keeps its
    // card at the top.
    col->addStretch(1);
    return w;
}

// Lists how one cashier's takings were paid. Cash and transfer lines appear even at 0, while card
// and wallet lines need an amount above 0: cash 500000, transfer 0, card 0 and wallet 20000 give
// three lines.
QWidget *cashierSplitBox(const CashierSplit &split, QWidget *parent) {
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("cashierSplit"));
    // The selector by object name keeps the background and the rounded corners on this frame; a
    // bare rule would also reach the labels inside it. The name here must match the one set above.
    box->setStyleSheet(QStringLiteral("#cashierSplit { background: %1; border-radius: 8px; }")
                           .arg(AppColors::css(AppColors::sidePanel)));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(10, 6, 10, 6);
    col->setSpacing(2);
    // Captures by reference, so it may only run while this function does; each call appends one
    // line to the column, so the call order is the display order.
    auto line = [&](const QString &label, double amount, QRgb color) {
        auto *row = new QHBoxLayout;
        row->addWidget(reportLabel(label, 12, 500, AppColors::color(AppColors::mutedGrey), box), 1);
        row->addWidget(reportLabel(reportMoney(amount), 12, 700, AppColors::color(color), box));
        col->addLayout(row);
    };
    line(QStringLiteral("Tiền mặt"), split.cash, palette::cash);
    line(QStringLiteral("Chuyển khoản"), split.transfer, palette::transfer);
    if (split.card > 0) line(QStringLiteral("Thẻ"), split.card, palette::card);
    if (split.wallet > 0) line(QStringLiteral("Ví"), split.wallet, palette::wallet);
    return box;
}

// Stands in for a row when a list has no entries. Word wrap lets the sentence break in a narrow
// column instead of forcing the section wider.
QLabel *muted(const QString &text, QWidget *parent) {
    QLabel *l = reportLabel(text, 12, 500, AppColors::color(AppColors::mutedGrey), parent, QStringLiteral("sectionEmpty"));
    l->setWordWrap(true);
    return l;
}

} // namespace

// Scales the ratio to 0–100 before formatting: 3 of 8 is 0.375, then 37.5. The test on the whole
// avoids a division by zero and also turns a negative whole into 0.
QString shareText(double part, double whole) { return reportPercent(whole > 0 ? part / whole * 100 : 0); }

QWidget *totalBanner(ReportPeriod period, const RevenueFigures &f, QWidget *parent) {
    auto *banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("revenueBanner"));
    // The gradient runs from the top left corner (0,0) to the bottom right (1,1). The selector
    // must match the object name above, and it keeps the gradient off the labels.
    banner->setStyleSheet(
        QStringLiteral("#revenueBanner { border-radius: 16px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                       " stop:0 %1, stop:1 %2); }")
            .arg(AppColors::css(palette::bannerTop), AppColors::css(palette::bannerBottom)));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(18, 14, 18, 14);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    // The period label is lowercased because it continues the sentence begun by the words before
    // it.
    left->addWidget(reportLabel(QStringLiteral("Tổng doanh thu ") + reportPeriodLabel(period).toLower(), 12, 500,
                                AppColors::translucent(AppColors::white, 190), banner, QStringLiteral("bannerTitle")));
    left->addWidget(reportLabel(_fmt(f.revenue), 26, 800, AppColors::color(AppColors::white), banner, QStringLiteral("bannerValue")));
    // Only the left column stretches, so the order count and the average stay at the right edge at
    // their natural width.
    row->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    QLabel *orders = reportLabel(QString::number(f.orderCount) + QStringLiteral(" đơn"), 15, 700, AppColors::color(AppColors::white),
                                 banner, QStringLiteral("bannerOrders"));
    orders->setAlignment(Qt::AlignRight);
    right->addWidget(orders);
    QLabel *avg = reportLabel(QStringLiteral("TB ") + _fmt(f.avgPerOrder) + QStringLiteral("/đơn"), 12, 500,
                              AppColors::translucent(AppColors::white, 190), banner, QStringLiteral("bannerAverage"));
    avg->setAlignment(Qt::AlignRight);
    right->addWidget(avg);
    row->addLayout(right);
    return banner;
}

// Builds the cards first, then three lists of rows, then the sections around those lists. The rows
// start as children of the summary widget and move into the cards when section() runs.
QWidget *revenueSummary(const RevenueFigures &f, bool wide, bool sectionsInRow, QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("revenueSummary"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    const int columns = wide ? 4 : 2;
    const QList<QWidget *> cards{
        summaryCard(QStringLiteral("Doanh thu"), _fmt(f.revenue), QStringLiteral("payments"), AppColors::green, w),
        summaryCard(QStringLiteral("Số đơn"), QString::number(f.orderCount) + QStringLiteral(" đơn"),
                    QStringLiteral("receipt"), AppColors::deepNavy, w),
        summaryCard(QStringLiteral("TB/đơn"), _fmt(f.avgPerOrder), QStringLiteral("trending_up"), AppColors::warmOrange,
                    w),
        summaryCard(QStringLiteral("Khách"), QString::number(f.uniqueCustomers), QStringLiteral("people"),
                    palette::card, w),
    };
    // Fills the grid row by row: card 2 lands at row 1, column 0 with two columns, and at row 0,
    // column 2 with four.
    for (int i = 0; i < cards.size(); ++i) grid->addWidget(cards[i], i / columns, i % columns);
    col->addLayout(grid);

    // Each share is measured against the whole revenue, not against the sum of these four, so the
    // percentages reach 100 together only when the four amounts add up to the revenue.
    QList<QWidget *> payments{
        progressRow(QStringLiteral("Tiền mặt"), f.cash, f.revenue, palette::cash, QStringLiteral("💵"), w),
        progressRow(QStringLiteral("Chuyển khoản"), f.transfer, f.revenue, palette::transfer, QStringLiteral("🏦"), w),
        progressRow(QStringLiteral("Thẻ ngân hàng"), f.card, f.revenue, palette::card, QStringLiteral("💳"), w),
        progressRow(QStringLiteral("Ví"), f.wallet, f.revenue, palette::wallet, QStringLiteral("👛"), w),
    };
    QList<QWidget *> cashiers;
    for (const CashierFigure &cashier : f.cashiers) {
        // Groups a cashier's bar and split box into one widget, so section() sees one row per
        // cashier: 6 pixels inside an entry, 12 between entries.
        auto *entry = new QWidget(w);
        entry->setObjectName(QStringLiteral("cashierEntry"));
        auto *ec = new QVBoxLayout(entry);
        ec->setContentsMargins(0, 0, 0, 0);
        ec->setSpacing(6);
        ec->addWidget(
            progressRow(cashier.name, cashier.revenue, f.revenue, palette::cashier, QStringLiteral("👤"), entry));
        // The split is optional; a cashier without one shows the bar alone.
        if (cashier.split) ec->addWidget(cashierSplitBox(*cashier.split, entry));
        cashiers << entry;
    }
    if (cashiers.isEmpty()) cashiers << muted(QStringLiteral("Chưa có thông tin ca thu của nhân viên"), w);
    QList<QWidget *> waiters;
    // Tables served against the order count (no share below one order).
    const double orders = f.orderCount >= 1 ? f.orderCount : 0;
    // The text shows the table count while the bar shows its ratio to the orders: 12 tables
    // against 40 orders read "30.0%". With no orders the whole is 0 and the share shows as 0.
    for (const WaiterFigure &waiter : f.waiters)
        waiters << shareRow(QStringLiteral("👤 ") + waiter.name, QString::number(waiter.tables) + QStringLiteral(" bàn"),
                            waiter.tables, orders, AppColors::deepNavy, w);
    if (waiters.isEmpty()) waiters << muted(QStringLiteral("Chưa có thông tin bàn phục vụ của nhân viên"), w);

    const QList<QWidget *> sections{
        section(QStringLiteral("wallet"), QStringLiteral("Theo phương thức thanh toán"), payments, w,
                QStringLiteral("paymentSection")),
        section(QStringLiteral("person"), QStringLiteral("Doanh thu theo thu ngân"), cashiers, w,
                QStringLiteral("cashierSection")),
        section(QStringLiteral("table"), QStringLiteral("Số bàn phục vụ theo nhân viên"), waiters, w,
                QStringLiteral("waiterSection")),
    };
    if (sectionsInRow) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        // Equal stretch gives the three sections the same width, and the top alignment lets each
        // keep its own height beside a longer neighbour.
        for (QWidget *s : sections) row->addWidget(s, 1, Qt::AlignTop);
        col->addLayout(row);
    } else {
        for (QWidget *s : sections) col->addWidget(s);
    }
    return w;
}

// Builds headings and cells as labels in one grid, so a column is as wide as its widest text. The
// page is meant to scroll vertically, not this table, so its full height is reserved and only
// sideways scrolling is left.
QWidget *dailySalesTable(const QList<DayFigure> &days, QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("dailySales"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(sectionHeader(QStringLiteral("calendar"), QStringLiteral("Tổng hợp bán hàng theo ngày"), w));

    auto *scroll = new QScrollArea(w);
    scroll->setObjectName(QStringLiteral("dailySalesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The height set by the fit step below covers all the rows, so no vertical bar is needed.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the card widen with the viewport; once the viewport is narrower than the card's minimum
    // width, the horizontal bar takes over.
    scroll->setWidgetResizable(true);
    platform::ui::SidewaysScroll::install(scroll);
    QVBoxLayout *inner = nullptr;
    QFrame *card = reports::card(scroll, &inner);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(8);
    // The order must match the cells built for each day below, since heading and cell meet only by
    // index.
    const QStringList heads{QStringLiteral("Ngày"),         QStringLiteral("Số đơn"), QStringLiteral("Doanh thu"),
                            QStringLiteral("Tiền mặt"),     QStringLiteral("Chuyển khoản"),
                            QStringLiteral("Ví"),           QStringLiteral("Khuyến mại")};
    // The discount is found as the last column, index 6 with these seven headings, so it has to
    // stay last in both lists.
    const int discountColumn = int(heads.size()) - 1;
    for (int i = 0; i < heads.size(); ++i) {
        QLabel *h = reportLabel(heads[i], 12, 700, AppColors::color(AppColors::deepNavy), card, QStringLiteral("dailyHead"));
        h->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(h, 0, i);
    }
    // Row 0 holds the headings, so the first day goes to row 1.
    int r = 1;
    for (const DayFigure &d : days) {
        const QStringList cells{d.date.toString(QStringLiteral("dd/MM/yyyy")),
                                QString::number(d.orderCount),
                                dailyMoney(d.revenue),
                                dailyMoney(d.cash),
                                dailyMoney(d.nonCash),
                                dailyMoney(d.wallet),
                                dailyMoney(d.discount)};
        for (int i = 0; i < cells.size(); ++i) {
            const QColor color =
                i == discountColumn ? AppColors::color(palette::discount) : AppColors::color(AppColors::ink);
            // Index 2 is the revenue column, set bolder than the rest; moving that column means
            // changing this index too.
            QLabel *cell = reportLabel(cells[i], 12, i == 2 ? 700 : 500, color, card, QStringLiteral("dailyCell"));
            cell->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(cell, r, i);
        }
        ++r;
    }
    inner->addLayout(grid);
    // The scroll area becomes the card's owner here.
    scroll->setWidget(card);
    // The table's height, and the scroll bar's below it while the table is wider than the page.
    const auto fit = [scroll, card] {
        const QScrollBar *bar = scroll->horizontalScrollBar();
        // A range with any length means the content is wider than the viewport, so the bar takes
        // up height.
        const bool barShown = bar->maximum() > bar->minimum();
        // With a card of 200 and a bar of 12 this gives 216 while the bar is needed and 204
        // otherwise. Without the bar's part, it would cover the last row.
        scroll->setMinimumHeight(card->sizeHint().height() + 4 + (barShown ? bar->sizeHint().height() : 0));
    };
    // Resizing the page changes the range, which runs the fit again. With the scroll area as
    // context, the connection ends when it is destroyed, so the captured pointers are not used
    // after that.
    QObject::connect(scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, scroll, fit);
    // Sets the first height at once, because the signal comes only if the range changes, and a
    // table that fits may never change it.
    fit();
    col->addWidget(scroll);
    return w;
}

QWidget *emptyChart(ReportPeriod period, QWidget *parent) {
    QVBoxLayout *col = nullptr;
    QFrame *card = reports::card(parent, &col);
    card->setFixedHeight(140);
    // This stretch and the equal one at the end centre the icon and text within the fixed height.
    col->addStretch(1);
    auto *icon = new QLabel(card);
    icon->setAlignment(Qt::AlignCenter);
    // The pixmap is drawn for the card's pixel ratio so it stays sharp on dense screens; the ratio
    // is read once, when the card is built.
    icon->setPixmap(
        AppIcons::pixmap(QStringLiteral("bar_chart"), AppColors::color(AppColors::lightGrey), 40, card->devicePixelRatioF()));
    col->addWidget(icon);
    QLabel *text = reportLabel(period == ReportPeriod::today ? QStringLiteral("Chưa có giao dịch hôm nay")
                                                             : QStringLiteral("Chưa có doanh thu kỳ này"),
                               13, 500, AppColors::color(AppColors::mutedGrey), card, QStringLiteral("emptyChartText"));
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    col->addStretch(1);
    return card;
}

} // namespace app::reports
