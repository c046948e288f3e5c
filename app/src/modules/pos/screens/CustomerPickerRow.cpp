/*
 * Lets the counter find a customer by phone and shows the one attached to the cart. The row has
 * two faces in a stack: a search field, and a card with name, points and wallet. A lookup does not
 * touch the card; it writes the found customer to the cart through cartProvider, and setCart picks
 * and fills the face from the cart it is given. The cart is thus the single source for what the
 * card shows, and the × works the same way by clearing the customer there.
 */
#include "modules/pos/screens/CustomerPickerRow.h"

#include "core/providers/SessionProvider.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/MoneyText.h"
#include "modules/loyalty/wallet/WalletUsage.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/providers/PosProviders.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/HintField.h"
#include "shared/widgets/ReflowBox.h"
#include "shared/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <cmath>

namespace app::pos {

using platform::state::ProviderContainer;

namespace {

// Draws its own background and icon. `busy` affects the painting alone; taps during a lookup are
// turned away by the onTap handler set in the row's constructor.
class SearchButton : public TapArea {
public:
    explicit SearchButton(QWidget *parent) : TapArea(parent) {
        setObjectName(QStringLiteral("customerSearch"));
        setAccessibleName(QStringLiteral("Tìm khách"));
        setFixedSize(40, 40);
    }
    bool busy = false;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::color(AppColors::deepNavy));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        // Leaves the middle empty while busy, because the spinner sits on the same 20 by 20
        // square.
        if (!busy)
            p.drawPixmap(QRect(10, 10, 20, 20),
                         AppIcons::pixmap(QStringLiteral("search"), Qt::white, 20, devicePixelRatioF()));
    }
};

// Ends in one of three ways: an error message, a "not found" message, or the customer set in the
// cart. Failures are caught here, so the caller can end the busy state after it in every case.
// Without a session that has a store it returns silently.
QCoro::Task<> lookup(QPointer<CustomerPickerRow> row, QString phone) {
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    if (!session || !session->storeId || session->storeId->isEmpty()) co_return;
    const std::shared_ptr<PosRepository> repo = ProviderContainer::instance().read(posRepositoryProvider);
    QString failure;
    std::optional<LoyaltyCustomerModel> found;
    try {
        found = co_await repo->findCustomerByPhone(*session->storeId, phone);
    } catch (...) {
        failure = platform::errorText(std::current_exception());
    }
    // If the row was destroyed during the wait, the answer is dropped and the cart is left
    // unchanged too.
    if (!row) co_return;
    if (!failure.isEmpty()) {
        platform::ui::Snack::error(row, QStringLiteral("Lỗi: ") + failure);
    } else if (!found) {
        platform::ui::Snack::show(row, QStringLiteral("Không tìm thấy khách hàng"));
    } else {
        // A customer stored without a name appears under the phone number that was typed, so the
        // card does not show a blank title.
        ProviderContainer::instance()
            .notifier(cartProvider)
            .setCustomer(found->id, found->name.isEmpty() ? phone : found->name, walletCapPercent(found->bonusCapPct),
                         found->bonusExpiresAt, found->loyaltyPts, found->bonusBalance, found->realBalance);
    }
}

} // namespace

// The order of the two addWidget calls on m_faces matters: search becomes index 0 and the card
// index 1, and setCart uses these numbers.
CustomerPickerRow::CustomerPickerRow(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("customerPickerRow"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_faces = new QStackedWidget(this);
    outer->addWidget(m_faces);

    auto *search = new QWidget(m_faces);
    auto *row = new QHBoxLayout(search);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Its hint is its label: whole, on two lines where the cart panel is narrow.
    m_phone = new HintField(QStringLiteral("SĐT khách hàng (tích điểm)..."), search);
    m_phone->setObjectName(QStringLiteral("customerPhone"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->addAction(AppIcons::icon(QStringLiteral("person"), AppColors::color(AppColors::mutedGrey), 20),
                       QLineEdit::LeadingPosition);
    connect(m_phone, &QLineEdit::returnPressed, this, &CustomerPickerRow::_lookup);
    row->addWidget(m_phone, 1);
    auto *button = new SearchButton(search);
    button->onTap = [this] {
        if (!m_busy) _lookup();
    };
    // setBusy casts m_search back to SearchButton without a check, so no other kind of widget may
    // be stored here.
    m_search = button;
    // A child of the button, so it paints over it. At (10, 10) with size 20 it is centred in the
    // 40 by 40 button, exactly where the icon was.
    m_spinner = new BusyRing(Qt::white, 20, button);
    m_spinner->move(10, 10);
    m_spinner->hide();
    row->addWidget(button);
    m_faces->addWidget(search);

    auto *card = new QFrame(m_faces);
    card->setObjectName(QStringLiteral("customerCard"));
    // The #customerCard selector keeps the border and background off the labels inside the card.
    card->setStyleSheet(
        QStringLiteral("#customerCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(AppColors::css(AppColors::loyalty::purpleTint), AppColors::css(AppColors::loyalty::purple, 0.25)));
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(10, 8, 6, 8);
    cardRow->setSpacing(8);
    auto *star = new QLabel(card);
    star->setPixmap(AppIcons::pixmap(QStringLiteral("star"), AppColors::color(AppColors::loyalty::gold), 20));
    cardRow->addWidget(star);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The name wraps whole; the wallet goes under the points where both do not fit on one line.
    m_name = new QLabel(card);
    m_name->setObjectName(QStringLiteral("customerName"));
    m_name->setWordWrap(true);
    m_name->setStyleSheet(
        QStringLiteral("color: %1; font-size: 14px; font-weight: 700;").arg(AppColors::css(AppColors::deepNavy)));
    texts->addWidget(m_name);
    auto *figures = new ReflowBox(card, 8, 2);
    m_points = new QLabel(figures);
    m_points->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;")
                                .arg(AppColors::css(AppColors::loyalty::purple)));
    m_wallet = new QLabel(figures);
    m_wallet->setObjectName(QStringLiteral("customerWallet"));
    m_wallet->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;"
                                           " font-size: 11px; font-weight: 700;")
                                .arg(AppColors::css(AppColors::green), AppColors::css(AppColors::pos::walletEnough)));
    using Cell = ReflowBox::Cell;
    const Cell points{{m_points}}, wallet{{m_wallet}}, stretch{{}, 1};
    figures->setArrangements({{{points, wallet, stretch}}, {{points, stretch}, {wallet, stretch}}});
    texts->addWidget(figures);
    cardRow->addLayout(texts, 1);
    auto *close = new TapArea(card);
    close->setObjectName(QStringLiteral("customerClear"));
    close->setAccessibleName(QStringLiteral("Bỏ khách"));
    close->setFixedSize(32, 32);
    auto *closeIcon = new QLabel(close);
    closeIcon->setPixmap(AppIcons::pixmap(QStringLiteral("close"), AppColors::color(AppColors::mutedGrey), 18));
    // (32 - 18) / 2 = 7 centres the icon in its tap area.
    closeIcon->setGeometry(7, 7, 18, 18);
    // Lets presses on the icon go to the TapArea beneath, which holds the handler.
    closeIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Changes the cart but not the face; the search field comes back when setCart receives a cart
    // without a customer.
    close->onTap = [this] {
        ProviderContainer::instance().notifier(cartProvider).clearCustomer();
        m_phone->clear();
    };
    cardRow->addWidget(close);
    m_faces->addWidget(card);
    setMinimumHeight(56); // taller where the customer's name or figures take a second line
}

// customerId alone decides the face; a missing name merely leaves the title empty.
void CustomerPickerRow::setCart(const CartState &cart) {
    if (!cart.customerId) {
        // The customer left the cart (a sale, "Đơn mới", the ×): their phone goes with them.
        if (m_faces->currentIndex() == 1) m_phone->clear();
        m_faces->setCurrentIndex(0);
        return;
    }
    m_name->setText(cart.customerName.value_or(QString()));
    // Fractions of a point are cut, not rounded: 12.9 shows as 12, so the card does not promise a
    // point that is not there.
    m_points->setText(QString::number(static_cast<long long>(std::trunc(cart.loyaltyPtsAvailable))) +
                      QStringLiteral(" điểm"));
    // Either balance is enough to show the wallet. The sum is cut after adding: 1000.6 real and
    // 500.6 bonus make 1501.2 and show as 1501, where cutting each first would give 1500.
    const bool wallet = cart.walletRealAvailable > 0 || cart.walletBonusAvailable > 0;
    m_wallet->setVisible(wallet);
    if (wallet)
        m_wallet->setText(QStringLiteral("Ví: ") +
                          fmtVnd(std::trunc(cart.walletRealAvailable + cart.walletBonusAvailable)));
    m_faces->setCurrentIndex(1);
}

QString CustomerPickerRow::cardText() const {
    QStringList parts{m_name->text(), m_points->text()};
    // isHidden reports the label's own state as set by setCart. isVisible would also be false
    // whenever the row or its window is not on screen, and the wallet text would go missing.
    if (!m_wallet->isHidden()) parts << m_wallet->text();
    return parts.join(QStringLiteral(" | "));
}

void CustomerPickerRow::setBusy(bool busy) {
    m_busy = busy;
    static_cast<SearchButton *>(m_search)->busy = busy;
    m_spinner->setVisible(busy);
    // `busy` is a plain field, so the button has to be told to repaint or the icon would stay
    // under the spinner.
    m_search->update();
}

// Fewer than 9 characters after trimming are ignored without a message, so Enter on an empty or
// half-typed number does nothing.
void CustomerPickerRow::_lookup() {
    const QString phone = m_phone->text().trimmed();
    if (phone.size() < 9) return;
    // Set before the coroutine starts, since it runs at once and its closing setBusy(false) has to
    // come last.
    setBusy(true);
    QPointer<CustomerPickerRow> self(this);
    // Row and phone are passed as parameters, which a coroutine copies into its own frame.
    // Captures would belong to the temporary lambda and be gone after the first suspension.
    [](QPointer<CustomerPickerRow> row, QString typed) -> QCoro::Task<> {
        co_await lookup(row, typed);
        if (row) row->setBusy(false);
    }(self, phone);
}

} // namespace app::pos

#include "moc_CustomerPickerRow.cpp"
