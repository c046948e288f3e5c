#include "modules/loyalty/screens/WalletTab.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/loyalty/LoyaltyText.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"
#include "modules/loyalty/screens/TopUpSheet.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "platform/ui/Motion.h"
#include "shared/widgets/BusyRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace app::loyalty {

using cashbook::styledLabel;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
using platform::ui::anim::Transition;
namespace L = AppColors::loyalty;

QList<LoyaltyCustomerModel> walletCustomers(const QList<LoyaltyCustomerModel> &customers) {
    QList<LoyaltyCustomerModel> out;
    for (const LoyaltyCustomerModel &c : customers)
        if (c.realBalance > 0 || c.bonusBalance > 0) out << c;
    std::stable_sort(out.begin(), out.end(), [](const LoyaltyCustomerModel &a, const LoyaltyCustomerModel &b) {
        return a.realBalance + a.bonusBalance > b.realBalance + b.bonusBalance;
    });
    return out;
}

namespace {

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
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    auto *loading = new QWidget(m_stack);
    auto *ring = new QVBoxLayout(loading);
    ring->addWidget(new BusyRing(AppColors::color(L::purple), 28, loading), 0, Qt::AlignCenter);
    m_error = styledLabel(QString(), 14, QFont::Medium, AppColors::css(AppColors::red), m_stack);
    m_error->setObjectName(QStringLiteral("walletError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);

    auto *data = new QWidget(m_stack);
    auto *col = new QVBoxLayout(data);
    col->setContentsMargins(16, 12, 16, 0);
    col->setSpacing(12);
    auto *card = new QFrame(data);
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
    col->addWidget(card);
    m_empty = _emptyState(QStringLiteral("wallet"), QStringLiteral("Chưa có khách nào nạp tiền"), data);
    col->addWidget(m_empty, 1);
    auto *scroll = new QScrollArea(data);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("walletList"));
    m_rows = new QVBoxLayout(page);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    scroll->setWidget(page);
    m_list = scroll;
    col->addWidget(scroll, 1);

    m_stack->addWidget(loading);
    m_stack->addWidget(m_error);
    m_stack->addWidget(data);
    outer->addWidget(m_stack);
    ProviderContainer::instance().watch(this, _allCustomersProvider, [this](const auto &) { render(); });
}

void WalletTab::render() {
    const AsyncValue<QList<LoyaltyCustomerModel>> value = ProviderContainer::instance().read(_allCustomersProvider);
    const QList<LoyaltyCustomerModel> *all = value.valueOrNull();
    if (!all) {
        m_stack->setCurrentIndex(value.hasError() ? 1 : 0);
        if (value.hasError()) m_error->setText(QStringLiteral("Lỗi: ") + value.errorText());
        return;
    }
    const bool fresh = m_stack->currentIndex() != 2;
    m_stack->setCurrentIndex(2);
    const QList<LoyaltyCustomerModel> wallets = walletCustomers(*all);
    double real = 0, bonus = 0;
    for (const LoyaltyCustomerModel &c : wallets) {
        real += c.realBalance;
        bonus += c.bonusBalance;
    }
    m_realTotal->setText(_fmtMoney(real));
    m_bonusTotal->setText(_fmtMoney(bonus));
    m_empty->setVisible(wallets.isEmpty());
    m_list->setVisible(!wallets.isEmpty());
    cashbook::clearLayout(m_rows);
    QPointer<WalletTab> self(this);
    int i = 0;
    for (const LoyaltyCustomerModel &c : wallets) {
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
        QLabel *name = styledLabel(c.name, 15, QFont::Bold, AppColors::css(AppColors::ink), row);
        name->setObjectName(QStringLiteral("walletName"));
        mid->addWidget(name);
        if (c.phone)
            mid->addWidget(styledLabel(*c.phone, 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), row));
        auto *pills = new QHBoxLayout;
        pills->setSpacing(6);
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
        const LoyaltyCustomerModel customer = c;
        connect(topUp, &QPushButton::clicked, this, [self, customer] {
            if (self) openTopUp(self, customer);
        });
        line->addWidget(topUp);
        auto *box = new Transition(row);
        if (fresh && i < 24) box->fadeSlideIn({0, 0}, 200, QEasingCurve::OutCubic, 30 * i);
        m_rows->addWidget(box);
        ++i;
    }
    m_rows->addSpacing(80);
    m_rows->addStretch(1);
}

QString WalletTab::state() const {
    static const char *names[] = {"loading", "error", "data"};
    return QString::fromLatin1(names[m_stack->currentIndex()]);
}

QString WalletTab::errorText() const { return m_error->text(); }
QString WalletTab::realTotalText() const { return m_realTotal->text(); }
QString WalletTab::bonusTotalText() const { return m_bonusTotal->text(); }
bool WalletTab::isEmptyShown() const { return m_empty->isVisibleTo(this); }

QStringList WalletTab::rowNames() const {
    QStringList out;
    for (const QLabel *l : m_list->findChildren<QLabel *>(QStringLiteral("walletName")))
        if (l->isVisibleTo(m_list)) out << l->text();
    return out;
}

QStringList WalletTab::rowPills(int row) const {
    QStringList out;
    int index = 0;
    for (int i = 0; i < m_rows->count(); ++i) {
        auto *box = qobject_cast<Transition *>(m_rows->itemAt(i)->widget());
        if (!box) continue;
        if (index++ != row) continue;
        for (const QLabel *l : box->findChildren<QLabel *>(QStringLiteral("chipText"))) out << l->text();
    }
    return out;
}

QList<QPushButton *> WalletTab::topUpButtons() const {
    QList<QPushButton *> out;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto *box = qobject_cast<Transition *>(m_rows->itemAt(i)->widget()))
            out << box->findChild<QPushButton *>(QStringLiteral("topUpButton"));
    return out;
}

} // namespace app::loyalty
