/*
 * Shows the loyalty rewards as cards that carry no actions of their own. RewardsTab watches
 * _rewardsProvider, and each change calls render(), which lets TabPages show the pending state,
 * the empty hint or a list of newly built RewardCards. A card turns its reward into label texts
 * once, in its constructor, so a changed reward becomes visible through a new card and not by
 * updating an old one.
 */
#include "modules/loyalty/screens/RewardsTab.h"

#include "core/theme/AppColors.h"
#include "core/utils/DecimalText.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/loyalty/LoyaltyText.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "modules/loyalty/widgets/TabPages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app::loyalty {

using cashbook::nameLabel;
using cashbook::styledLabel;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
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
    QLabel *name = nameLabel(reward.name, 15, QFont::Bold, AppColors::css(AppColors::ink), this);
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
    // The test is whether an amount is present, not its value, so a discount of 0 still gets a
    // label.
    if (reward.discountAmount) {
        m_discount =
            styledLabel(QStringLiteral("-") + _fmtShort(*reward.discountAmount), 13, QFont::ExtraBold, QString(), this);
        m_discount->setObjectName(QStringLiteral("rewardDiscount"));
        // setStyleSheet() replaces the label's earlier sheet as a whole, so the text colour has to
        // be given here together with the background.
        m_discount->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                                      .arg(AppColors::css(AppColors::white), AppColors::css(L::purple)));
        row->addWidget(m_discount);
    }
}

QString RewardCard::pointsText() const { return m_points->text(); }
// A reward without a discount has no such label and gives an empty string.
QString RewardCard::discountText() const { return m_discount ? m_discount->text() : QString(); }

RewardsTab::RewardsTab(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rewardsTab"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    m_pages = new TabPages(
        _emptyState(QStringLiteral("card_giftcard"), QStringLiteral("Chưa có phần thưởng nào\nNhấn + để thêm")), this);
    col->addWidget(m_pages);
    // Comes after m_pages is created, because render() needs it.
    ProviderContainer::instance().watch(this, _rewardsProvider, [this](const auto &) { render(); });
}

void RewardsTab::render() {
    const AsyncValue<QList<LoyaltyRewardModel>> value = ProviderContainer::instance().read(_rewardsProvider);
    // May be null here; it is first dereferenced after showPending() has returned false.
    const QList<LoyaltyRewardModel> *rewards = value.valueOrNull();
    if (m_pages->showPending(value)) return;
    if (rewards->isEmpty()) return m_pages->showEmpty();
    // The rising values are used only when showList() reports a fresh list: the card at index 3
    // then gets 120. On other renders, and from index 24 on, cards get -1.
    const bool fresh = m_pages->showList();
    for (int i = 0; i < rewards->size(); ++i)
        m_pages->addItem(new RewardCard(rewards->at(i)), fresh && i < 24 ? 40 * i : -1);
    m_pages->endList();
}

QString RewardsTab::state() const { return m_pages->state(); }

QString RewardsTab::errorText() const { return m_pages->errorText(); }

// Each render that shows the list builds new cards, so fetch this list again after the provider
// has changed instead of keeping the pointers.
QList<RewardCard *> RewardsTab::cards() const { return m_pages->itemsOf<RewardCard>(); }

} // namespace app::loyalty

#include "moc_RewardsTab.cpp"
