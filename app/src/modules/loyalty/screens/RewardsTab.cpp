#include "modules/loyalty/screens/RewardsTab.h"

#include "core/theme/AppColors.h"
#include "core/utils/DecimalText.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/loyalty/LoyaltyText.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "platform/ui/Motion.h"
#include "shared/widgets/BusyRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app::loyalty {

using cashbook::styledLabel;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
using platform::ui::anim::Transition;
namespace L = AppColors::loyalty;

RewardCard::RewardCard(const LoyaltyRewardModel &reward, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("rewardCard"));
    setStyleSheet(QStringLiteral("#rewardCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(AppColors::css(AppColors::white), AppColors::css(L::purple, 0.15)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 14, 10);
    row->setSpacing(12);
    QLabel *tile = iconLabel(QStringLiteral("card_giftcard"), AppColors::color(L::purple), 24, this);
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                                       " border-radius: 12px;")
                            .arg(AppColors::css(L::purpleTint), AppColors::css(L::purpleLight, 0.3)));
    row->addWidget(tile);
    auto *mid = new QVBoxLayout;
    mid->setSpacing(2);
    QLabel *name = styledLabel(reward.name, 15, QFont::Bold, AppColors::css(AppColors::ink), this);
    name->setObjectName(QStringLiteral("rewardName"));
    mid->addWidget(name);
    auto *pts = new QHBoxLayout;
    pts->setSpacing(4);
    pts->addWidget(iconLabel(QStringLiteral("star"), AppColors::color(L::amber), 14, this));
    m_points = styledLabel(roundedDecimalText(reward.ptsRequired, 0) + QStringLiteral(" điểm"), 13, QFont::Bold,
                           AppColors::css(L::amber), this);
    m_points->setObjectName(QStringLiteral("rewardPoints"));
    pts->addWidget(m_points);
    pts->addStretch(1);
    mid->addLayout(pts);
    row->addLayout(mid, 1);
    if (reward.discountAmount) {
        m_discount =
            styledLabel(QStringLiteral("-") + _fmtShort(*reward.discountAmount), 13, QFont::ExtraBold, QString(), this);
        m_discount->setObjectName(QStringLiteral("rewardDiscount"));
        m_discount->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                                      .arg(AppColors::css(AppColors::white), AppColors::css(L::purple)));
        row->addWidget(m_discount);
    }
}

QString RewardCard::pointsText() const { return m_points->text(); }
QString RewardCard::discountText() const { return m_discount ? m_discount->text() : QString(); }

RewardsTab::RewardsTab(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rewardsTab"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    auto *loading = new QWidget(m_stack);
    auto *ring = new QVBoxLayout(loading);
    ring->addWidget(new BusyRing(AppColors::color(L::purple), 28, loading), 0, Qt::AlignCenter);
    m_error = styledLabel(QString(), 14, QFont::Medium, AppColors::css(AppColors::red), m_stack);
    m_error->setObjectName(QStringLiteral("rewardsError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    QWidget *empty = _emptyState(QStringLiteral("card_giftcard"),
                                 QStringLiteral("Chưa có phần thưởng nào\nNhấn + để thêm"), m_stack);
    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget(scroll);
    m_items = new QVBoxLayout(page);
    m_items->setContentsMargins(16, 12, 16, 0);
    m_items->setSpacing(10);
    scroll->setWidget(page);
    m_stack->addWidget(loading);
    m_stack->addWidget(m_error);
    m_stack->addWidget(empty);
    m_stack->addWidget(scroll);
    col->addWidget(m_stack);
    ProviderContainer::instance().watch(this, _rewardsProvider, [this](const auto &) { render(); });
}

void RewardsTab::render() {
    const AsyncValue<QList<LoyaltyRewardModel>> value = ProviderContainer::instance().read(_rewardsProvider);
    const QList<LoyaltyRewardModel> *rewards = value.valueOrNull();
    if (!rewards) {
        m_stack->setCurrentIndex(value.hasError() ? 1 : 0);
        if (value.hasError()) m_error->setText(QStringLiteral("Lỗi: ") + value.errorText());
        return;
    }
    if (rewards->isEmpty()) {
        m_stack->setCurrentIndex(2);
        return;
    }
    const bool fresh = m_stack->currentIndex() != 3;
    m_stack->setCurrentIndex(3);
    cashbook::clearLayout(m_items);
    int i = 0;
    for (const LoyaltyRewardModel &r : *rewards) {
        auto *box = new Transition(new RewardCard(r));
        if (fresh && i < 24) box->fadeSlideIn({0, 0}, 200, QEasingCurve::OutCubic, 40 * i);
        m_items->addWidget(box);
        ++i;
    }
    m_items->addSpacing(80);
    m_items->addStretch(1);
}

QString RewardsTab::state() const {
    static const char *names[] = {"loading", "error", "empty", "list"};
    return QString::fromLatin1(names[m_stack->currentIndex()]);
}

QString RewardsTab::errorText() const { return m_error->text(); }

QList<RewardCard *> RewardsTab::cards() const {
    QList<RewardCard *> out;
    for (int i = 0; i < m_items->count(); ++i)
        if (auto *box = qobject_cast<Transition *>(m_items->itemAt(i)->widget()))
            if (auto *card = qobject_cast<RewardCard *>(box->child())) out << card;
    return out;
}

} // namespace app::loyalty
