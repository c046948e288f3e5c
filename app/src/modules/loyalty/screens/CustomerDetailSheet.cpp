/*
 * Shows one customer in a sheet whose upper part is fixed and whose history is live. The
 * constructor builds the avatar, figures and buttons from its own copy of the customer, then
 * subscribes to the customer's transactions. Each list that arrives goes through renderHistory(),
 * and an error replaces the list with a message. The text getters read the labels back by object
 * name, so those names tie the rows to the getters.
 */
#include "modules/loyalty/screens/CustomerDetailSheet.h"

#include "core/providers/CurrentStoreProvider.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/utils/DecimalText.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/loyalty/LoyaltyText.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"
#include "modules/loyalty/screens/CustomerSheets.h"
#include "modules/loyalty/screens/TopUpSheet.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "modules/loyalty/widgets/SheetFlow.h"
#include "modules/loyalty/widgets/TabPages.h"
#include "platform/ui/BottomSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app::loyalty {

using cashbook::styledLabel;
using platform::state::ProviderContainer;
namespace L = AppColors::loyalty;

namespace {

// Builds one figure with its icon above and its caption below. The tile is returned for the layout
// and the value's label goes out through `valueLabel`, so the sheet can read the shown text later
// without searching for it.
QWidget *infoTile(const QString &label, const QString &value, const QString &icon, QLabel **valueLabel,
                  QWidget *parent) {
    auto *tile = new QWidget(parent);
    auto *col = new QVBoxLayout(tile);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(2);
    col->addWidget(iconLabel(icon, AppColors::color(L::purple), 20, tile), 0, Qt::AlignHCenter);
    QLabel *v = styledLabel(value, 16, QFont::ExtraBold, AppColors::css(AppColors::ink), tile);
    v->setObjectName(QStringLiteral("infoValue"));
    v->setAlignment(Qt::AlignCenter);
    col->addWidget(v);
    QLabel *l = styledLabel(label, 11, QFont::Normal, AppColors::css(AppColors::mutedGrey), tile);
    l->setAlignment(Qt::AlignCenter);
    col->addWidget(l);
    *valueLabel = v;
    return tile;
}

} // namespace

void openCustomerDetail(QWidget *context, const LoyaltyCustomerModel &customer) {
    // The sheet gets its own copy of the customer, so the caller's row may change or vanish while
    // the sheet is open.
    openSheet(context, new CustomerDetailSheet(customer), {.scrollControlled = true, .heightFactor = 0.85});
}

CustomerDetailSheet::CustomerDetailSheet(LoyaltyCustomerModel customer, QWidget *parent)
    : QFrame(parent), m_customer(std::move(customer)) {
    setObjectName(QStringLiteral("customerDetailSheet"));
    setFont(AppEmoji::withFallback(font()));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 12);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    // The avatar, the name, the points and the three figures are drawn once from m_customer. No
    // code here redraws them, so a change made in the edit sheet shows after the detail sheet is
    // opened again.
    head->addWidget(new LetterAvatar(m_customer.name, AppColors::color(L::purple), 52, 0, this));
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    QLabel *name = styledLabel(m_customer.name, 18, QFont::ExtraBold, AppColors::css(AppColors::ink), this);
    name->setObjectName(QStringLiteral("detailName"));
    name->setWordWrap(true); // a long name takes a second line in a narrow window
    who->addWidget(name);
    // A customer without a phone gets no label at all, so no blank line is left under the name.
    if (m_customer.phone)
        who->addWidget(styledLabel(*m_customer.phone, 13, QFont::Normal, AppColors::css(AppColors::mutedGrey), this));
    // The stretch gives the name all the spare width, which pushes the edit button and the points
    // to the right edge.
    head->addLayout(who, 1);
    m_edit = new QToolButton(this);
    m_edit->setObjectName(QStringLiteral("editCustomer"));
    m_edit->setToolTip(QStringLiteral("Sửa thông tin"));
    m_edit->setIcon(AppIcons::icon(QStringLiteral("edit"), AppColors::color(L::purple)));
    m_edit->setAutoRaise(true);
    // Passes the customer as opened. openEditCustomerSheet() looks up the newer row by id, so the
    // form does not start from these possibly outdated values.
    connect(m_edit, &QToolButton::clicked, this, [this] { openEditCustomerSheet(this, m_customer); });
    head->addWidget(m_edit);
    auto *pts = new QVBoxLayout;
    pts->setSpacing(0);
    pts->addWidget(iconLabel(QStringLiteral("star"), AppColors::color(L::gold), 20, this), 0, Qt::AlignHCenter);
    // Rounded to whole points for display only; m_customer keeps the exact number.
    QLabel *points = styledLabel(roundedDecimalText(m_customer.loyaltyPts, 0), 22, QFont::ExtraBold,
                                 AppColors::css(AppColors::ink), this);
    points->setObjectName(QStringLiteral("detailPoints"));
    points->setAlignment(Qt::AlignCenter);
    pts->addWidget(points);
    QLabel *word = styledLabel(QStringLiteral("điểm"), 11, QFont::Normal, AppColors::css(AppColors::mutedGrey), this);
    word->setAlignment(Qt::AlignCenter);
    pts->addWidget(word);
    head->addLayout(pts);
    col->addLayout(head);

    m_topUp = new QPushButton(AppIcons::icon(QStringLiteral("wallet"), AppColors::color(L::walletGreen), 18),
                              QStringLiteral("Nạp tiền"), this);
    m_topUp->setObjectName(QStringLiteral("detailTopUp"));
    AppTheme::setRole(m_topUp, AppTheme::Role::OutlinedButton);
    // One argument fills both places of %1, so the text and the border keep the same colour.
    m_topUp->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(AppColors::css(L::walletGreen)));
    connect(m_topUp, &QPushButton::clicked, this, [this] { openTopUp(this, m_customer); });
    col->addWidget(m_topUp, 0, Qt::AlignLeft);

    col->addWidget(AppTheme::makeDivider(this));
    auto *tiles = new QHBoxLayout;
    // One variable serves the three calls below: each infoTile() overwrites it, so it must be
    // appended to m_info before the next call. That order, spend, visits, points, is also the
    // order infoValues() returns.
    QLabel *v = nullptr;
    tiles->addWidget(
        infoTile(QStringLiteral("Tổng chi"), _fmtShort(m_customer.totalSpent), QStringLiteral("payments"), &v, this),
        1);
    m_info << v;
    tiles->addWidget(
        infoTile(QStringLiteral("Số lần"), QString::number(m_customer.visitCount), QStringLiteral("receipt"), &v, this),
        1);
    m_info << v;
    tiles->addWidget(infoTile(QStringLiteral("Điểm tích"), roundedDecimalText(m_customer.loyaltyPts, 0),
                              QStringLiteral("star"), &v, this),
                     1);
    m_info << v;
    col->addLayout(tiles);
    col->addWidget(AppTheme::makeDivider(this));

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(iconLabel(QStringLiteral("history"), AppColors::color(L::purple), 18, this));
    heading->addWidget(
        styledLabel(QStringLiteral("Lịch sử điểm"), 15, QFont::ExtraBold, AppColors::css(AppColors::ink), this));
    heading->addStretch(1);
    col->addLayout(heading);

    // Created without a parent and handed to TabPages, which shows it when renderHistory() finds
    // no rows.
    QLabel *empty = styledLabel(QStringLiteral("Chưa có lịch sử"), 14, QFont::Medium,
                                AppColors::css(AppColors::mutedGrey), nullptr);
    empty->setAlignment(Qt::AlignCenter);
    m_history = new TabPages(empty, this);
    m_history->items()->setContentsMargins(0, 0, 0, 0);
    m_history->items()->setSpacing(6);
    // The history takes all the height that is left; the parts above keep their natural size.
    col->addWidget(m_history, 1);

    // Read once, not watched: the subscription stays with the store that was current when the
    // sheet opened, even if the session switches to another.
    const std::optional<QString> store = ProviderContainer::instance().read(currentStoreIdProvider);
    const std::shared_ptr<LoyaltyRepository> repo = ProviderContainer::instance().read(loyaltyRepositoryProvider);
    // The callbacks hold a guarded pointer instead of `this`, so a list or an error that arrives
    // after the sheet was deleted does nothing.
    QPointer<CustomerDetailSheet> self(this);
    // Comes last because both callbacks use m_history, which must exist before the first list or
    // error is delivered. The subscription is a member, so it is held for as long as the sheet.
    m_subscription = repo->watchTransactions(store, m_customer.id)
                         .listen(
                             [self](QList<LoyaltyTransactionModel> rows) {
                                 if (self) self->renderHistory(rows);
                             },
                             [self](std::exception_ptr e) {
                                 if (self) self->m_history->showError(QStringLiteral("Lỗi: ") + platform::errorText(e));
                             });
}

// Each emission carries the whole history, so the rows are built again from it instead of being
// patched. The rows keep the order in which the repository delivers them; nothing is sorted here.
void CustomerDetailSheet::renderHistory(const QList<LoyaltyTransactionModel> &rows) {
    if (rows.isEmpty()) return m_history->showEmpty();
    m_history->showList();
    for (const LoyaltyTransactionModel &t : rows) {
        // The earned points alone decide how a row looks. With 12 earned and 0 used it is gold and
        // reads "+12 pt"; with 0 earned and 5 used it is purple and reads "-5 pt". A row with both
        // above 0 shows its earned side.
        const bool earned = t.ptsEarned > 0;
        const QColor tint = AppColors::color(earned ? L::gold : L::purple);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("historyRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(10);
        QLabel *sign = styledLabel(earned ? QStringLiteral("+") : QStringLiteral("−"), 18, QFont::ExtraBold,
                                   AppColors::css(tint), row);
        sign->setAlignment(Qt::AlignCenter);
        // A fixed square keeps the titles of all rows aligned, whichever sign is shown.
        sign->setFixedSize(34, 34);
        sign->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px;")
                                .arg(AppColors::css(tint), AppColors::css(tint.rgb(), 0.15)));
        line->addWidget(sign);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        // The stored note wins. The default title, chosen by the same `earned` test as the colour,
        // stands in only when there is no note.
        const QString title = t.note.value_or(earned ? QStringLiteral("Tích điểm") : QStringLiteral("Đổi điểm"));
        QLabel *titleLabel = styledLabel(title, 14, QFont::DemiBold, AppColors::css(AppColors::ink), row);
        titleLabel->setObjectName(QStringLiteral("historyTitle"));
        texts->addWidget(titleLabel);
        // Formats the parsed instant, not the stored text, because the time shown is local.
        QLabel *time = styledLabel(historyTimeText(t.createdInstant), 12, QFont::Normal,
                                   AppColors::css(AppColors::mutedGrey), row);
        time->setObjectName(QStringLiteral("historyTime"));
        texts->addWidget(time);
        line->addLayout(texts, 1);
        // The amount uses a plain hyphen, while the badge above uses the minus sign U+2212. Code
        // that compares historyPoints() has to expect the hyphen.
        const QString amount = earned ? QStringLiteral("+") + roundedDecimalText(t.ptsEarned, 0) + QStringLiteral(" pt")
                                      : QStringLiteral("-") + roundedDecimalText(t.ptsUsed, 0) + QStringLiteral(" pt");
        QLabel *pts = styledLabel(amount, 14, QFont::ExtraBold, AppColors::css(tint), row);
        pts->setObjectName(QStringLiteral("historyPoints"));
        line->addWidget(pts);
        m_history->addItem(row);
    }
    // Comes after the last addItem(), as it closes the list that showList() began.
    m_history->endList(0);
}

QString CustomerDetailSheet::historyState() const { return m_history->state(); }

namespace {
// Collects one text per row, in list order. Every item must hold a label with the given name,
// since the result of findChild() is used without a test; renderHistory() gives each row all
// three.
QStringList labelsNamed(const TabPages *pages, const char *name) {
    QStringList out;
    for (const QWidget *row : pages->itemsOf<QWidget>())
        out << row->findChild<QLabel *>(QString::fromLatin1(name))->text();
    return out;
}
} // namespace

// These names must match the object names set in renderHistory(); renaming one there means
// renaming it here.
QStringList CustomerDetailSheet::historyTitles() const { return labelsNamed(m_history, "historyTitle"); }
QStringList CustomerDetailSheet::historyTimes() const { return labelsNamed(m_history, "historyTime"); }
QStringList CustomerDetailSheet::historyPoints() const { return labelsNamed(m_history, "historyPoints"); }

// Returns the texts as displayed, shortened or rounded, not the numbers behind them.
QStringList CustomerDetailSheet::infoValues() const {
    QStringList out;
    for (const QLabel *l : m_info) out << l->text();
    return out;
}

} // namespace app::loyalty

#include "moc_CustomerDetailSheet.cpp"
