#include "modules/loyalty/screens/CustomersTab.h"

#include "core/theme/AppColors.h"
#include "core/utils/DecimalText.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/loyalty/LoyaltyText.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"
#include "modules/loyalty/screens/CustomerDetailSheet.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "platform/ui/Motion.h"
#include "shared/widgets/BusyRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app::loyalty {

using cashbook::styledLabel;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
using platform::ui::anim::Transition;
namespace L = AppColors::loyalty;

// ---- the card

CustomerCard::CustomerCard(const LoyaltyCustomerModel &customer, int position, QWidget *parent)
    : TapArea(parent), m_customer(customer), m_position(position) {
    setObjectName(QStringLiteral("customerCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    const TierInfo tier = tierFor(customer.loyaltyPts);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 14, 10);
    row->setSpacing(12);
    m_avatar = new LetterAvatar(customer.name, tier.color, 46, position, this);
    row->addWidget(m_avatar);

    auto *mid = new QVBoxLayout;
    mid->setSpacing(3);
    QLabel *name = styledLabel(customer.name, 15, QFont::Bold, AppColors::css(AppColors::ink), this);
    name->setObjectName(QStringLiteral("customerName"));
    mid->addWidget(name);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    if (customer.phone) {
        line->addWidget(iconLabel(QStringLiteral("phone"), AppColors::color(AppColors::mutedGrey), 13, this));
        QLabel *phone = styledLabel(*customer.phone, 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), this);
        phone->setObjectName(QStringLiteral("customerPhone"));
        line->addWidget(phone);
    }
    m_tier = styledLabel(tier.label, 11, QFont::Bold, AppColors::css(tier.color), this);
    m_tier->setObjectName(QStringLiteral("tierChip"));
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
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// ---- the tab

CustomersTab::CustomersTab(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("customersTab"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    auto *loading = new QWidget(m_stack);
    auto *ring = new QVBoxLayout(loading);
    ring->addWidget(new BusyRing(AppColors::color(L::purple), 28, loading), 0, Qt::AlignCenter);
    m_error = styledLabel(QString(), 14, QFont::Medium, AppColors::css(AppColors::red), m_stack);
    m_error->setObjectName(QStringLiteral("customersError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    QWidget *empty = _emptyState(QStringLiteral("people"), QStringLiteral("Chưa có khách hàng nào"), m_stack);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_page = new QWidget(m_scroll);
    m_page->setObjectName(QStringLiteral("customerList"));
    m_items = new QVBoxLayout(m_page);
    m_items->setContentsMargins(16, 12, 16, 0);
    m_items->setSpacing(10);
    m_scroll->setWidget(m_page);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar *bar = m_scroll->verticalScrollBar();
        if (value < bar->maximum() - 2 * bar->pageStep()) return;
        const int before = cards().size();
        if (before < m_built) return; // everything is built
        m_built += kBatch;
        render();
    });
    m_stack->addWidget(loading);
    m_stack->addWidget(m_error);
    m_stack->addWidget(empty);
    m_stack->addWidget(m_scroll);
    col->addWidget(m_stack);
    ProviderContainer::instance().watch(this, _allCustomersProvider, [this](const auto &) { render(); });
}

void CustomersTab::setQuery(const QString &query) {
    if (query == m_query) return;
    m_query = query;
    m_built = kBatch;
    render();
}

void CustomersTab::render() {
    const AsyncValue<QList<LoyaltyCustomerModel>> value = ProviderContainer::instance().read(_allCustomersProvider);
    const QList<LoyaltyCustomerModel> *all = value.valueOrNull();
    if (!all) {
        m_stack->setCurrentIndex(value.hasError() ? 1 : 0);
        if (value.hasError()) m_error->setText(QStringLiteral("Lỗi: ") + value.errorText());
        return;
    }
    QList<LoyaltyCustomerModel> shown;
    for (const LoyaltyCustomerModel &c : *all)
        if (matchesCustomerSearch(c, m_query)) shown << c;
    if (shown.isEmpty()) {
        m_stack->setCurrentIndex(2);
        return;
    }
    const bool fresh = m_stack->currentIndex() != 3;
    m_stack->setCurrentIndex(3);
    cashbook::clearLayout(m_items);
    QPointer<CustomersTab> self(this);
    for (int i = 0; i < shown.size() && i < m_built; ++i) {
        auto *card = new CustomerCard(shown[i], i + 1);
        const LoyaltyCustomerModel customer = shown[i];
        card->onTap = [self, customer] {
            if (self) openCustomerDetail(self, customer);
        };
        auto *box = new Transition(card, m_page);
        if (fresh && i < kAnimated) box->fadeSlideIn({0.04, 0}, 200, QEasingCurve::OutCubic, 35 * i);
        m_items->addWidget(box);
    }
    m_items->addSpacing(80);
    m_items->addStretch(1);
}

QList<CustomerCard *> CustomersTab::cards() const {
    QList<CustomerCard *> out;
    for (int i = 0; i < m_items->count(); ++i)
        if (auto *box = qobject_cast<Transition *>(m_items->itemAt(i)->widget()))
            if (auto *card = qobject_cast<CustomerCard *>(box->child())) out << card;
    return out;
}

QString CustomersTab::state() const {
    static const char *names[] = {"loading", "error", "empty", "list"};
    return QString::fromLatin1(names[m_stack->currentIndex()]);
}

QString CustomersTab::errorText() const { return m_error->text(); }

} // namespace app::loyalty
