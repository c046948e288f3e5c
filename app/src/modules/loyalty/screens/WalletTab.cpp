/*
 * Shows what customers hold in their wallets: a card with the two totals above a list with one row
 * per customer. The constructor builds the fixed parts and watches the customers cell; render()
 * then reads that cell, lets TabPages show a pending state, or filters and sorts the customers,
 * sums their balances and builds the rows. Each row's button opens the top-up sheet with that
 * row's customer. The text getters read back from the widgets, finding those inside rows by object
 * name.
 */
#include "modules/loyalty/screens/WalletTab.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/loyalty/LoyaltyText.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"
#include "modules/loyalty/screens/TopUpSheet.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "modules/loyalty/widgets/TabPages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace app::loyalty {

using cashbook::nameLabel;
using cashbook::styledLabel;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
namespace L = AppColors::loyalty;

// One balance above 0 is enough. With A holding 100 000 real, B 150 000 bonus only and C nothing,
// the result is B, A. Equal sums keep the order of the input because the sort is stable, so such
// rows do not swap places between renders.
QList<LoyaltyCustomerModel> walletCustomers(const QList<LoyaltyCustomerModel> &customers) {
    QList<LoyaltyCustomerModel> out;
    for (const LoyaltyCustomerModel &c : customers)
        if (c.realBalance > 0 || c.bonusBalance > 0) out << c;
    std::stable_sort(out.begin(), out.end(), [](const LoyaltyCustomerModel &a, const LoyaltyCustomerModel &b) {
        // Must stay a strict comparison: with >= two equal sums would each come before the other,
        // which the sort does not allow.
        return a.realBalance + a.bonusBalance > b.realBalance + b.bonusBalance;
    });
    return out;
}

namespace {

// Takes a value label made by the caller and moves it under the new half, which then owns it; the
// tab keeps the pointer so that render() can set the total.
QWidget *summaryHalf(const QString &icon, const QString &title, QLabel *value, const QString &caption,
                     const QColor &color, QWidget *parent) {
    auto *half = new QWidget(parent);
    auto *col = new QVBoxLayout(half);
    col->setContentsMargins(4, 0, 4, 0);
    col->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(iconLabel(icon, color, 18, half));
    top->addWidget(styledLabel(title, 12, QFont::DemiBold, AppColors::css(AppColors::white, 0.75), half));
    top->addStretch(1);
    col->addLayout(top);
    value->setParent(half);
    col->addWidget(value);
    col->addWidget(styledLabel(caption, 11, QFont::Normal, AppColors::css(AppColors::white, 0.55), half));
    return half;
}

} // namespace

WalletTab::WalletTab(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("walletTab"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The outer widget carries the margins around the card, so hiding it removes the gap together
    // with the card.
    m_summary = new QWidget(this);
    auto *around = new QVBoxLayout(m_summary);
    around->setContentsMargins(16, 12, 16, 0);
    auto *card = new QFrame(m_summary);
    card->setObjectName(QStringLiteral("walletSummary"));
    card->setStyleSheet(QStringLiteral("#walletSummary { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                       " stop:0 %1, stop:1 %2); border-radius: 18px; }")
                            .arg(AppColors::css(L::walletCardTop), AppColors::css(L::walletCardBottom)));
    auto *halves = new QHBoxLayout(card);
    halves->setContentsMargins(16, 14, 16, 14);
    halves->setSpacing(12);
    m_realTotal = styledLabel(QString(), 22, QFont::ExtraBold, AppColors::css(AppColors::white), card);
    m_realTotal->setObjectName(QStringLiteral("realTotal"));
    m_bonusTotal = styledLabel(QString(), 22, QFont::ExtraBold, AppColors::css(L::gold), card);
    m_bonusTotal->setObjectName(QStringLiteral("bonusTotal"));
    // Both halves get stretch 1 and share the width equally, whatever the length of their totals;
    // the divider between them is fixed at 1 px.
    halves->addWidget(summaryHalf(QStringLiteral("wallet"), QStringLiteral("Tổng ví thật"), m_realTotal,
                                  QStringLiteral("Tiền thật đã nạp"), AppColors::color(AppColors::white), card),
                      1);
    auto *divider = new QFrame(card);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::white, 0.2)));
    halves->addWidget(divider);
    halves->addWidget(summaryHalf(QStringLiteral("card_giftcard"), QStringLiteral("Tổng bonus"), m_bonusTotal,
                                  QStringLiteral("Phần thưởng tích luỹ"), AppColors::color(L::gold), card),
                      1);
    around->addWidget(card);
    col->addWidget(m_summary);
    m_pages = new TabPages(_emptyState(QStringLiteral("wallet"), QStringLiteral("Chưa có khách nào nạp tiền")), this);
    col->addWidget(m_pages, 1);
    // Set up last, as render() needs the summary, both totals and the pages. The callback ignores
    // its argument because render() reads the cell itself.
    ProviderContainer::instance().watch(this, _allCustomersProvider, [this](const auto &) { render(); });
}

void WalletTab::render() {
    const AsyncValue<QList<LoyaltyCustomerModel>> value = ProviderContainer::instance().read(_allCustomersProvider);
    const QList<LoyaltyCustomerModel> *all = value.valueOrNull();
    // The totals show whenever the cell has a value and are hidden otherwise, so no empty or
    // outdated sums stand above a loading or error page.
    m_summary->setVisible(all != nullptr);
    // The dereference of all below relies on this returning true whenever the cell holds no value.
    if (m_pages->showPending(value)) return;
    const QList<LoyaltyCustomerModel> wallets = walletCustomers(*all);
    double real = 0, bonus = 0;
    for (const LoyaltyCustomerModel &c : wallets) {
        real += c.realBalance;
        bonus += c.bonusBalance;
    }
    // Set before the check for an empty list: the card stays visible above the empty page and must
    // then read zero instead of earlier sums.
    m_realTotal->setText(_fmtMoney(real));
    m_bonusTotal->setText(_fmtMoney(bonus));
    if (wallets.isEmpty()) return m_pages->showEmpty();
    const bool fresh = m_pages->showList();
    QPointer<WalletTab> self(this);
    for (int i = 0; i < wallets.size(); ++i) {
        const LoyaltyCustomerModel &c = wallets[i];
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("walletRow"));
        row->setStyleSheet(QStringLiteral("#walletRow { background: %1; border: 1px solid %2; border-radius: 16px; }")
                               .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 10, 10);
        line->setSpacing(12);
        line->addWidget(new LetterAvatar(c.name, AppColors::color(L::walletGreen), 42, 0, row));
        auto *mid = new QVBoxLayout;
        mid->setSpacing(3);
        QLabel *name = nameLabel(c.name, 15, QFont::Bold, AppColors::css(AppColors::ink), row);
        // rowNames() finds the label by this name and uses the result unchecked, so both must
        // change together.
        name->setObjectName(QStringLiteral("walletName"));
        mid->addWidget(name);
        // The phone is optional; without one the pills move up directly under the name.
        if (c.phone)
            mid->addWidget(styledLabel(*c.phone, 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), row));
        auto *pills = new QHBoxLayout;
        pills->setSpacing(6);
        // The real balance gets its pill even at 0, as for a customer who holds only a bonus; the
        // bonus pill appears only above 0. A row therefore has one or two pills.
        pills->addWidget(
            walletChip(_fmtMoney(c.realBalance), QStringLiteral("wallet"), AppColors::color(L::walletGreen), row));
        if (c.bonusBalance > 0)
            pills->addWidget(walletChip(QStringLiteral("+") + _fmtMoney(c.bonusBalance),
                                        QStringLiteral("card_giftcard"), AppColors::color(L::tierGold), row));
        pills->addStretch(1);
        mid->addLayout(pills);
        line->addLayout(mid, 1);
        auto *topUp = new QPushButton(AppIcons::icon(QStringLiteral("add"), AppColors::color(L::walletGreen), 18),
                                      QStringLiteral("Nạp"), row);
        topUp->setObjectName(QStringLiteral("topUpButton"));
        AppTheme::setRole(topUp, AppTheme::Role::TextButton);
        topUp->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(AppColors::css(L::walletGreen)));
        // A copy, because c refers into wallets, which ends with this render() while the button
        // can be clicked much later. The sheet thus opens with the balances this row shows.
        const LoyaltyCustomerModel customer = c;
        connect(topUp, &QPushButton::clicked, this, [self, customer] {
            if (self) openTopUp(self, customer);
        });
        line->addWidget(topUp);
        // The first 24 rows of a fresh list get 0, 30, 60 and so on up to 690; later rows, and all
        // rows when the list is not fresh, get -1.
        m_pages->addItem(row, fresh && i < 24 ? 30 * i : -1);
    }
    // Closes what showList() began, so it must follow the last addItem().
    m_pages->endList();
}

QString WalletTab::state() const { return m_pages->state(); }
QString WalletTab::errorText() const { return m_pages->errorText(); }
QString WalletTab::realTotalText() const { return m_realTotal->text(); }
QString WalletTab::bonusTotalText() const { return m_bonusTotal->text(); }
bool WalletTab::isEmptyShown() const { return m_pages->state() == QStringLiteral("empty"); }

QStringList WalletTab::rowNames() const {
    QStringList out;
    for (const QFrame *row : m_pages->itemsOf<QFrame>())
        out << row->findChild<QLabel *>(QStringLiteral("walletName"))->text();
    return out;
}

// An index out of range yields a null row from value() and so an empty list. Otherwise the real
// balance comes first, then the bonus if there is one.
QStringList WalletTab::rowPills(int row) const {
    QStringList out;
    if (const QFrame *r = m_pages->itemsOf<QFrame>().value(row))
        for (const QLabel *l : r->findChildren<QLabel *>(QStringLiteral("chipText"))) out << l->text();
    return out;
}

// In the order of the rows, so that an index here fits rowNames() and rowPills() too.
QList<QPushButton *> WalletTab::topUpButtons() const {
    QList<QPushButton *> out;
    for (const QFrame *row : m_pages->itemsOf<QFrame>())
        out << row->findChild<QPushButton *>(QStringLiteral("topUpButton"));
    return out;
}

} // namespace app::loyalty

#include "moc_WalletTab.cpp"
