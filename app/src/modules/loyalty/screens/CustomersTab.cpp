/*
 * Draws one card per customer and keeps a scrolling list of them in step with the customers
 * provider, the search text and the scroll position. Each of these three ends in render(), which
 * reads the provider again, lets the page show a pending state first, filters by m_query and lays
 * out the matches up to m_built. That limit is the state they share: scrolling near the end raises
 * it by a batch, and a new query sets it back to one batch. The cards hold their own copy of the
 * customer, so they don't depend on the list they were made from.
 */
#include "modules/loyalty/screens/CustomersTab.h"

#include "core/theme/AppColors.h"
#include "core/utils/DecimalText.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/loyalty/LoyaltyText.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"
#include "modules/loyalty/screens/CustomerDetailSheet.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "modules/loyalty/widgets/TabPages.h"
#include "platform/ui/Motion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app::loyalty {

using cashbook::nameLabel;
using cashbook::styledLabel;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
namespace L = AppColors::loyalty;

// ---- the card

CustomerCard::CustomerCard(const LoyaltyCustomerModel &customer, int position, QWidget *parent)
    : TapArea(parent), m_customer(customer), m_position(position) {
    setObjectName(QStringLiteral("customerCard"));
    // paintEvent draws the rounded white card itself, so the corners outside it must stay
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    const TierInfo tier = tierFor(customer.loyaltyPts);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 14, 10);
    row->setSpacing(12);
    m_avatar = new LetterAvatar(customer.name, tier.color, 46, position, this);
    row->addWidget(m_avatar);

    auto *mid = new QVBoxLayout;
    mid->setSpacing(3);
    QLabel *name = nameLabel(customer.name, 15, QFont::Bold, AppColors::css(AppColors::ink), this);
    name->setObjectName(QStringLiteral("customerName"));
    mid->addWidget(name);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    // Without a phone both the icon and the number are left out, and the tier chip moves to the
    // start of the line.
    if (customer.phone) {
        line->addWidget(iconLabel(QStringLiteral("phone"), AppColors::color(AppColors::mutedGrey), 13, this));
        QLabel *phone = styledLabel(*customer.phone, 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), this);
        phone->setObjectName(QStringLiteral("customerPhone"));
        line->addWidget(phone);
    }
    m_tier = styledLabel(tier.label, 11, QFont::Bold, AppColors::css(tier.color), this);
    m_tier->setObjectName(QStringLiteral("tierChip"));
    // setStyleSheet replaces the label's whole sheet, so the text colour is given again next to
    // the tint, which is the tier colour at 14% opacity.
    m_tier->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 1px 7px;")
                              .arg(AppColors::css(tier.color), AppColors::css(tier.color.rgb(), 0.14)));
    line->addWidget(m_tier);
    line->addStretch(1);
    mid->addLayout(line);
    row->addLayout(mid, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    auto *pts = new QHBoxLayout;
    pts->setSpacing(4);
    pts->addStretch(1);
    pts->addWidget(iconLabel(QStringLiteral("star"), AppColors::color(L::gold), 16, this));
    m_points = styledLabel(roundedDecimalText(customer.loyaltyPts, 0) + QStringLiteral(" điểm"), 14, QFont::ExtraBold,
                           AppColors::css(AppColors::ink), this);
    m_points->setObjectName(QStringLiteral("customerPoints"));
    pts->addWidget(m_points);
    right->addLayout(pts);
    m_spend = styledLabel(QStringLiteral("Chi: ") + _fmtShort(customer.totalSpent), 12, QFont::Normal,
                          AppColors::css(AppColors::mutedGrey), this);
    m_spend->setObjectName(QStringLiteral("customerSpend"));
    m_spend->setAlignment(Qt::AlignRight);
    right->addWidget(m_spend);
    row->addLayout(right);
}

QString CustomerCard::tierText() const { return m_tier->text(); }
QString CustomerCard::pointsText() const { return m_points->text(); }
QString CustomerCard::spendText() const { return m_spend->text(); }

void CustomerCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::color(AppColors::line), 1));
    p.setBrush(AppColors::color(AppColors::white));
    // The half-pixel inset keeps the 1 px outline inside the widget: at a width of 300 the path
    // runs from 0.5 to 299.5 and the stroke covers 0 to 300.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// ---- the tab

CustomersTab::CustomersTab(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("customersTab"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    m_pages = new TabPages(_emptyState(QStringLiteral("people"), QStringLiteral("Chưa có khách hàng nào")), this);
    connect(m_pages->scroll()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar *bar = m_pages->scroll()->verticalScrollBar();
        // Grows the list once less than two pages remain: with a maximum of 3000 and a page of
        // 600, from 1800 on. Fewer cards than m_built means the last render ran out of matches, so
        // 45 cards under a limit of 60 stop here.
        if (value < bar->maximum() - 2 * bar->pageStep() || cards().size() < m_built) return;
        m_built += kBatch;
        render();
    });
    col->addWidget(m_pages);
    ProviderContainer::instance().watch(this, _allCustomersProvider, [this](const auto &) { render(); });
}

void CustomersTab::setQuery(const QString &query) {
    if (query == m_query) return;
    m_query = query;
    // A new search starts from one batch again, however far the former list had been scrolled.
    m_built = kBatch;
    render();
}

void CustomersTab::render() {
    const AsyncValue<QList<LoyaltyCustomerModel>> value = ProviderContainer::instance().read(_allCustomersProvider);
    const QList<LoyaltyCustomerModel> *all = value.valueOrNull();
    // `all` is dereferenced right below, so showPending must return true whenever there is no
    // value.
    if (m_pages->showPending(value)) return;
    QList<LoyaltyCustomerModel> shown;
    for (const LoyaltyCustomerModel &c : *all)
        if (matchesCustomerSearch(c, m_query)) shown << c;
    // An empty store and a search without a match both end on this page.
    if (shown.isEmpty()) return m_pages->showEmpty();
    const bool fresh = m_pages->showList();
    QPointer<CustomersTab> self(this);
    for (int i = 0; i < shown.size() && i < m_built; ++i) {
        // The position counts within the filtered list, from 1, so the first match of a search
        // gets position 1.
        auto *card = new CustomerCard(shown[i], i + 1);
        const LoyaltyCustomerModel customer = shown[i];
        // The handler outlives this call and the local list, hence the customer by value and the
        // tab through a QPointer.
        card->onTap = [self, customer] {
            if (self) openCustomerDetail(self, customer);
        };
        // On a fresh list the delays rise by 35 a card, from 0 for the first to 805 for the 24th;
        // later cards, and those of a list already showing, get -1.
        m_pages->addItem(card, fresh && i < kAnimated ? 35 * i : -1, {0.04, 0});
    }
    m_pages->endList();
}

QList<CustomerCard *> CustomersTab::cards() const { return m_pages->itemsOf<CustomerCard>(); }

QString CustomersTab::state() const { return m_pages->state(); }

QString CustomersTab::errorText() const { return m_pages->errorText(); }

} // namespace app::loyalty

#include "moc_CustomersTab.cpp"
