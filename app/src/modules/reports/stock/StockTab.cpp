/*
 * Shows one month's received goods as a banner and a ranked list of cards, and puts a notice in
 * their place while the store's "kho" module is not active. reload() reads the current month
 * through load(), show() stores the answer in m_report, and render() rebuilds the whole column
 * from it. The module watch stands apart from that path: it only swaps the notice and the body, so
 * an answer can be stored and drawn while the body is hidden. render() needs m_list and m_refresh,
 * so the constructor makes both before its first call.
 */
#include "modules/reports/stock/StockTab.h"

#include "core/providers/SharedCells.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/CompactMoney.h"
#include "core/utils/DecimalText.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/reports/data/ReportsRepository.h"
#include "modules/reports/models/ReportPeriod.h"
#include "modules/reports/widgets/ReportPieces.h"
#include "platform/state/State.h"
#include "platform/ui/Motion.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

using platform::state::ProviderContainer;
namespace colors = AppColors::reports;

namespace {

// The 5-px bar under a group: navy at `opacity`, `fraction` of the width.
class CostBar : public QWidget {
public:
    // Both values are shares from 0 to 1. Only the height is fixed; the width comes from the
    // layout, which is why the fill is kept as a share and not in pixels.
    CostBar(double fraction, double opacity, QWidget *parent) : QWidget(parent), m_fraction(fraction), m_opacity(opacity) {
        setFixedHeight(5);
    }

protected:
    // Paints a pale track over the full width, then the fill over it from the left edge. The share
    // is applied to the width at paint time, so the bar follows a resize by itself: 0.25 fills 50
    // of a width of 200, and 80 of 320.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::translucent(colors::navy, 20));
        // The radius is half the fixed height of 5, which makes the ends fully round; a new height
        // needs a new radius here and for the fill.
        p.drawRoundedRect(rect(), 2.5, 2.5);
        QColor fill = AppColors::color(colors::navy);
        fill.setAlphaF(m_opacity);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 2.5, 2.5);
    }

private:
    double m_fraction;
    double m_opacity;
};

// Builds the card of report.top[index]. The index must be within the list, as nothing here checks
// it. It counts from 0 while the badge counts from 1, so index 0 shows "1", and that card alone
// gets the orange badge and the orange cost. The bar's length and strength depend on the card's
// place in the report, so the function takes the whole report and not just one group.
QWidget *groupCard(const StockReport &report, int index, QWidget *parent) {
    const StockGroup &g = report.top[index];
    QVBoxLayout *col = nullptr;
    QFrame *c = reports::card(parent, &col, 12);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    const bool first = index == 0;
    auto *rank = reports::label(QString::number(index + 1), 13, 800, first ? AppColors::white : colors::navy, c);
    rank->setFixedSize(28, 28);
    rank->setAlignment(Qt::AlignCenter);
    // setStyleSheet() replaces the old sheet, so the badge's background is added to the label's
    // own rules; setting it alone would lose them.
    rank->setStyleSheet(rank->styleSheet() + QStringLiteral(" background: %1; border-radius: 8px;")
                                                 .arg(first ? AppColors::css(AppColors::warmOrange)
                                                            : AppColors::css(colors::navy, 0.1)));
    row->addWidget(rank);
    auto *name = new QLabel(g.name, c); // whole: a long name goes on over more lines
    name->setObjectName(QStringLiteral("stockGroupName"));
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 700; background: transparent;")
                            .arg(AppColors::css(AppColors::deepNavy)));
    // The stretch of 1 gives the name the room that the badge and the figures leave, and that is
    // the width it wraps in.
    row->addWidget(name, 1);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(0);
    figures->addWidget(reports::label(_fmt(g.cost), 14, 800, first ? AppColors::warmOrange : colors::navy, c,
                                      QStringLiteral("stockGroupCost")),
                       0, Qt::AlignRight);
    figures->addWidget(reports::label(quantityText(g.quantity) + QStringLiteral(" đvt"), 11, 500,
                                      colors::subtle, c, QStringLiteral("stockGroupQuantity")),
                       0, Qt::AlignRight);
    row->addLayout(figures);
    col->addLayout(row);
    col->addWidget(new CostBar(stockBarFraction(report, index), stockBarOpacity(index, int(report.top.size())), c));
    return c;
}

} // namespace

StockTab::StockTab(QWidget *parent) : ReportTab(parent) {
    setObjectName(QStringLiteral("reportStockTab"));
    // The module-off notice stands above an empty body.
    m_off = new QWidget(this);
    m_off->setObjectName(QStringLiteral("stockModuleOff"));
    auto *offCol = new QVBoxLayout(m_off);
    offCol->setContentsMargins(24, 64, 24, 24);
    offCol->setSpacing(10);
    offCol->addWidget(reports::iconTile(QStringLiteral("inventory"), AppColors::mutedGrey, 64, m_off), 0, Qt::AlignHCenter);
    auto *offTitle = reports::label(QStringLiteral("Module Kho đang tắt"), 16, 800, AppColors::deepNavy, m_off);
    offTitle->setAlignment(Qt::AlignCenter);
    offCol->addWidget(offTitle);
    auto *offHint = reports::label(QStringLiteral("Bật module Kho trong Cài đặt để xem báo cáo nhập hàng"), 13, 500,
                                   AppColors::mutedGrey, m_off);
    offHint->setAlignment(Qt::AlignCenter);
    offHint->setWordWrap(true);
    offCol->addWidget(offHint);
    offCol->addStretch(1);
    // The notice sits in the controls area, outside the stacked body, so hiding bodyArea() leaves
    // it on view and a change of the body's page does not touch it.
    controlsLayout()->addWidget(m_off);

    QWidget *inner = nullptr;
    setContent(reports::scrollingColumn(this, QStringLiteral("stock"), &inner, &m_list, 16));
    // Made once and kept for the tab's life, unlike the rest of the column; render() takes it out
    // and puts it back.
    m_refresh = reports::flatButton(QStringLiteral("Làm mới"), QStringLiteral("refresh"), inner, QStringLiteral("stockRefresh"));
    connect(m_refresh, &QPushButton::clicked, this, [this] { reload(); });

    const reports::CloudErrorView error = reports::cloudErrorView(QStringLiteral("Không tải được dữ liệu kho"),
                                                                  QStringLiteral("stock"), this);
    // These two are the tab's own members. The base class has a private m_errorText for its
    // default view, and its retry button is not the one shown here, so this one needs its own
    // connection.
    m_errorText = error.text;
    m_errorRetry = error.retry;
    connect(m_errorRetry, &QPushButton::clicked, this, [this] { reload(); });
    setErrorView(error.view, [this](const QString &message) { m_errorText->setText(message); });

    // Draws the still empty report, so the column already has its banner, empty state and button
    // before the first answer.
    render();
    ProviderContainer::instance().watch(this, activeModulesProvider,
                                        [this](const platform::state::AsyncValue<QList<ModuleConfig>> &modules) {
                                            bool active = false;
                                            // A list that is loading, has failed or has no "kho"
                                            // entry counts as inactive, as does an entry with
                                            // isActive off. The notice therefore shows until an
                                            // active entry is known.
                                            if (!modules.isLoading() && !modules.hasError() && modules.hasValue())
                                                for (const ModuleConfig &m : *modules.valueOrNull())
                                                    active = active || (m.id == QLatin1String("kho") && m.isActive);
                                            setModuleActive(active);
                                        });
}

// Shows either the notice or the body and starts no read. Switching the module on brings up the
// page the last read left there: ring, report or error.
void StockTab::setModuleActive(bool active) {
    m_moduleActive = active;
    m_off->setVisible(!active);
    bodyArea()->setVisible(active);
}

void StockTab::reload() {
    const QDate today = reportNow().date();
    const ReportRange month = rangeFor(ReportPeriod::month, today.month(), today.year(), {}, reportNow());
    // The whole calendar month (the cap at tomorrow changes nothing for notes already written).
    auto repo = ProviderContainer::instance().read(reportsRepositoryProvider);
    // The callback is spelled out as std::function because load() deduces T from both arguments
    // and cannot deduce it from a bare lambda.
    load(repo->stockReceived(month), std::function<void(std::optional<StockReport>)>(
                                         [this](std::optional<StockReport> r) { show(std::move(r)); }));
}

// An answer without a value keeps the report already held. The column is still drawn again, since
// its title comes from the clock and not from the report.
void StockTab::show(std::optional<StockReport> report) {
    if (report) m_report = std::move(*report);
    render();
}

void StockTab::render() {
    // The button must leave the layout before the clearing, because it is used again at the end of
    // this method. On the first call it is not in the layout yet, and the removal does nothing.
    m_list->removeWidget(m_refresh);
    clearLayout(m_list);
    QWidget *inner = m_list->parentWidget();
    const QDate today = reportNow().date();

    // Banner.
    auto *banner = new QFrame(inner);
    banner->setObjectName(QStringLiteral("stockBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    // The #stockBanner selector limits the gradient to the frame itself; without it the labels
    // inside would inherit the background and the rounded corners.
    banner->setStyleSheet(
        QStringLiteral("#stockBanner { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                       " border-radius: 16px; }")
            .arg(AppColors::css(colors::headerTop), AppColors::css(colors::headerBottom)));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(16, 14, 16, 14);
    bannerRow->setSpacing(12);
    auto *box = new QLabel(banner);
    box->setPixmap(AppIcons::pixmap(QStringLiteral("inventory"), AppColors::color(AppColors::white), 28,
                                    devicePixelRatioF()));
    bannerRow->addWidget(box);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(reports::label(
        QStringLiteral("Nhập hàng Tháng %1/%2").arg(today.month()).arg(today.year()), 12, 600,
        AppColors::css(AppColors::white, 0.75), banner, QStringLiteral("stockBannerTitle")));
    left->addWidget(reports::label(_fmt(m_report.total), 24, 900, AppColors::white, banner,
                                   QStringLiteral("stockBannerTotal")));
    bannerRow->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(reports::label(QStringLiteral("%1 phiếu").arg(m_report.count), 16, 800, AppColors::white, banner,
                                    QStringLiteral("stockBannerCount")),
                     0, Qt::AlignRight);
    right->addWidget(reports::label(QStringLiteral("nhập hàng"), 11, 500, AppColors::css(AppColors::white, 0.7), banner),
                     0, Qt::AlignRight);
    bannerRow->addLayout(right);
    m_list->addWidget(banner);

    m_list->addSpacing(8);
    m_list->addWidget(reports::sectionHeader(QStringLiteral("bar_chart"), QStringLiteral("Sản phẩm nhập nhiều nhất"), inner));
    // Also the case before the first answer, when m_report is still default-made.
    if (m_report.top.isEmpty()) {
        m_list->addWidget(cashbook::emptyState(QStringLiteral("inventory"), QStringLiteral("Chưa có phiếu nhập nào tháng này"),
                                               {}, inner));
    } else {
        for (int i = 0; i < m_report.top.size(); ++i) {
            auto *entry = new platform::ui::anim::Transition(groupCard(m_report, i, inner), inner);
            m_list->addWidget(entry);
            // The last argument grows with the rank, 0, 40, 80 and so on, so that the cards do not
            // all get the same timing.
            entry->fadeSlideIn({0, 0.1}, 220, QEasingCurve::OutCubic, 40 * i);
        }
    }
    m_list->addWidget(m_refresh, 0, Qt::AlignHCenter);
    // The stretch takes the spare height, which keeps a short list at the top.
    m_list->addStretch(1);
}

} // namespace app

#include "moc_StockTab.cpp"
