/*
 * Lists the account's stores as cards and leads on to the home or login page. A tap or key on a
 * card ends in enterStore(), which selects the store, updates the session and then changes the
 * route; the join and create sheets do the first two themselves and call back only for the route.
 * On return to the screen the stores are read again, and the cards are rebuilt when the list
 * differs. The asynchronous steps are free or static functions that hold the screen by QPointer,
 * since it can be gone when they resume.
 */
#include "screens/store_picker/StorePickerScreen.h"

#include "core/models/RoleNames.h"
#include "core/providers/SessionProvider.h"
#include "core/services/UserAuthService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Tap.h"
#include "platform/ui/WrittenText.h"
#include "screens/store_picker/StoreSheets.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/ReturnWatch.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

using platform::state::ProviderContainer;

// `alpha` runs from 0 to 1: 0.6 gives an alpha of 153 out of 255.
QColor whiteAlpha(double alpha) {
    QColor c(Qt::white);
    c.setAlphaF(alpha);
    return c;
}

// Does nothing when the picker is gone or has no navigator, so the coroutines and the sheets'
// callbacks call it without checks of their own.
void replaceWith(QPointer<StorePickerScreen> picker, const QString &route) {
    if (!picker) return;
    if (platform::ui::Navigator *nav = platform::ui::Navigator::of(picker)) nav->pushReplacementNamed(route);
}

// The store is taken by value, so it stays valid through both waits even if the screen rebuilds
// its list meanwhile. The route changes only after both are done, so the home page opens with the
// store selected and in the session. If the picker is destroyed in between, both steps still run
// and only the route is left alone.
QCoro::Task<> runEnter(QPointer<StorePickerScreen> picker, StoreMembership m) {
    co_await UserAuthService::selectStore(m);
    co_await ProviderContainer::instance().notifier(sessionProvider).updateStore(m);
    replaceWith(picker, QStringLiteral("/home"));
}

// The session is cleared after the service has logged out and before the route changes, so the
// login page does not open on the old session.
QCoro::Task<> runLogout(QPointer<StorePickerScreen> picker) {
    co_await UserAuthService::logout();
    ProviderContainer::instance().notifier(sessionProvider).clear();
    replaceWith(picker, QStringLiteral("/auth"));
}

} // namespace

QString StoreCard::badgeText(const QString &role) { return roleDisplayName(role); }

// The comparison is exact and case-sensitive: "owner" gets its own colour, while "Owner", an empty
// role or a custom one falls through to the white at the end.
QColor StoreCard::badgeColor(const QString &role) {
    namespace badge = AppColors::storeRole;
    if (role == QLatin1String("owner")) return AppColors::color(badge::owner);
    if (role == QLatin1String("manager")) return AppColors::color(badge::manager);
    if (role == QLatin1String("cashier")) return AppColors::color(badge::cashier);
    if (role == QLatin1String("waiter")) return AppColors::color(badge::waiter);
    if (role == QLatin1String("kitchen")) return AppColors::color(badge::kitchen);
    if (role == QLatin1String("stock")) return AppColors::color(badge::stock);
    return whiteAlpha(0.54);
}

// The parameter is moved from in the initialiser list, so the body must read m_membership, not
// `membership`.
StoreCard::StoreCard(StoreMembership membership, QWidget *parent) : QFrame(parent), m_membership(std::move(membership)) {
    setObjectName(QStringLiteral("storeCard"));
    setCursor(Qt::PointingHandCursor);
    // A plain frame takes no focus; without this neither keyPressEvent() nor the :focus border
    // below would come into play.
    setFocusPolicy(Qt::StrongFocus);
    platform::ui::Tap::on(this, [this] { emit tapped(); });
    // The border is tied to the object name because QLabel is itself a QFrame: a rule for QFrame
    // would draw it around the labels inside the card too.
    setStyleSheet(QStringLiteral("#storeCard { background: %1; border: 1px solid %2; border-radius: 16px; }"
                                 "#storeCard:focus { border: 1px solid %3; }"
                                 "QLabel { background: transparent; }")
                      .arg(AppColors::css(AppColors::white, 0.07), AppColors::css(AppColors::white, 0.12),
                           AppColors::css(AppColors::orange)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);

    auto *icon = new QLabel(this);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                        .arg(AppColors::css(AppColors::orange, 0.18)));
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("store"), AppColors::color(AppColors::orange), 24, devicePixelRatioF()));
    row->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    // The store's name, whole: a long one ("… Chi Nhánh Bình Thạnh") goes on over more lines.
    auto *name = new QLabel(m_membership.name, this);
    name->setObjectName(QStringLiteral("storeName"));
    name->setWordWrap(true);
    // A wrapping label still asks for the width of its longest word. The explicit minimum
    // overrides that, so one long word cannot make the card wider than the list.
    name->setMinimumWidth(1);
    platform::ui::setWrittenToolTip(name, m_membership.name);
    name->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: 700;"));
    // The role's badge and the store's code side by side, the code under the badge where a long custom role leaves
    // no room beside it.
    auto *meta = new FlowLayout(nullptr, 8, 4);
    const QColor c = badgeColor(m_membership.role);
    auto *badge = new QLabel(this);
    badge->setObjectName(QStringLiteral("roleBadge"));
    platform::ui::setWrittenToolTip(badge, badgeText(m_membership.role));
    // The text colour is written as #AARRGGBB to keep its alpha: the white of a custom role at
    // 0.54 becomes #8affffff. The background takes the colour without that alpha and gets 0.16 of
    // its own, so the two do not multiply.
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px;"
                                        " padding: 2px 8px; font-size: 12px; font-weight: 700;")
                             .arg(c.name(QColor::HexArgb), AppColors::css(c.rgb(), 0.16)));
    badge->setText(badgeText(m_membership.role)); // a custom role's name is whole
    auto *code = new QLabel(m_membership.storeCode, this);
    code->setObjectName(QStringLiteral("storeCode"));
    code->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; letter-spacing: 1px;")
                        .arg(AppColors::css(AppColors::white, 0.5)));
    meta->addWidget(badge);
    meta->addWidget(code);
    texts->addWidget(name);
    texts->addLayout(meta);
    row->addLayout(texts, 1);

    auto *enter = new QLabel(this);
    enter->setPixmap(AppIcons::pixmap(QStringLiteral("login"), whiteAlpha(0.6), 22, devicePixelRatioF()));
    row->addWidget(enter);
}

// Gives the keyboard the same signal as a tap. Key_Return is the main key and Key_Enter the one on
// the number pad, so both are tested. Other keys go to the base class, which leaves them to the
// parent widgets.
void StoreCard::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit tapped();
        return;
    }
    QFrame::keyPressEvent(event);
}

StorePickerScreen::StorePickerScreen(StorePickerArgs args, QWidget *parent)
    : GradientBackdrop(parent), m_stores(std::move(args.stores)) {
    setObjectName(QStringLiteral("storePickerScreen"));
    // Back from another page or program (say, after asking the owner to add this account).
    new ReturnWatch(this, [this] { readAgain(); });
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(this);
    column->setMaximumWidth(520);
    // The stretches take only what the column cannot use. With 1000 pixels across, the column
    // stops at 520 and they share the other 480; at 520 or less the column has the whole width.
    outer->addStretch();
    outer->addWidget(column, 1);
    outer->addStretch();
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(24, 48, 24, 24);
    col->setSpacing(0);

    m_greeting = new QLabel(column);
    m_greeting->setObjectName(QStringLiteral("greeting"));
    m_greeting->setWordWrap(true);
    m_greeting->setStyleSheet(QStringLiteral("color: white; font-family: Outfit; font-size: 26px; font-weight: 800;"));
    auto *question = new QLabel(QStringLiteral("Bạn muốn thực hiện thao tác nào hôm nay?"), column);
    question->setWordWrap(true);
    question->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(AppColors::css(AppColors::white, 0.6)));
    col->addWidget(m_greeting);
    col->addSpacing(8);
    col->addWidget(question);
    col->addSpacing(32);

    // Only this host's layout is emptied when the stores change, so the greeting above and the
    // buttons below stay as they are. It has to exist before the first showStores().
    m_listHost = new QWidget(column);
    m_listHost->setObjectName(QStringLiteral("storeListHost"));
    m_listLayout = new QVBoxLayout(m_listHost);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // The list is the one stretching item of the column: it takes the spare height and keeps the
    // buttons at the bottom, with many stores or none.
    col->addWidget(m_listHost, 1);
    showStores();
    col->addSpacing(20);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *join = new QPushButton(AppIcons::icon(QStringLiteral("link"), Qt::white, 20), QStringLiteral("Kết nối quán"), column);
    join->setObjectName(QStringLiteral("joinStoreButton"));
    join->setMinimumHeight(52);
    join->setCursor(Qt::PointingHandCursor);
    join->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: white; border: 1.5px solid %1;"
                                       " border-radius: 14px; font-size: 15px; font-weight: 700; }"
                                       "QPushButton:hover { border-color: white; }")
                            .arg(AppColors::css(AppColors::white, 0.4)));
    auto *create = new QPushButton(AppIcons::icon(QStringLiteral("add"), Qt::white, 20), QStringLiteral("Tạo quán mới"), column);
    create->setObjectName(QStringLiteral("createStoreButton"));
    create->setMinimumHeight(52);
    create->setCursor(Qt::PointingHandCursor);
    create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px;"
                                         " font-size: 15px; font-weight: 700; }")
                              .arg(AppColors::css(AppColors::orange)));
    connect(join, &QPushButton::clicked, this, &StorePickerScreen::openJoinSheet);
    connect(create, &QPushButton::clicked, this, &StorePickerScreen::openCreateSheet);
    buttons->addWidget(join, 1);
    buttons->addWidget(create, 1);
    col->addLayout(buttons);
    col->addSpacing(12);

    auto *logout = new QPushButton(AppIcons::icon(QStringLiteral("logout"), whiteAlpha(0.6), 18),
                                   QStringLiteral("Đăng xuất tài khoản"), column);
    logout->setObjectName(QStringLiteral("logoutButton"));
    logout->setCursor(Qt::PointingHandCursor);
    logout->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                         " font-size: 14px; padding: 10px; }")
                              .arg(AppColors::css(AppColors::white, 0.6)));
    connect(logout, &QPushButton::clicked, this, &StorePickerScreen::logout);
    col->addWidget(logout, 0, Qt::AlignHCenter);

    // The greeting gets its text only here, so a changed user name shows without a rebuild. With
    // no session the name is empty and the label reads "Xin chào, !".
    ProviderContainer::instance().watch(this, sessionProvider, [this](const std::optional<SessionData> &s) {
        m_greeting->setText(QStringLiteral("Xin chào, ") + (s ? s->userName : QString()) + QStringLiteral("!"));
    });
}

// Without a session or a user id there is nobody to read for, and the list stays. Each call takes
// a new number from m_reads, which makes the reads still under way out of date.
void StorePickerScreen::readAgain() {
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    if (!session || session->userId.isEmpty()) return;
    readStores(QPointer<StorePickerScreen>(this), ++m_reads, session->userId);
}

// Static, with the screen as a QPointer, because the screen may be destroyed during the wait; a
// member coroutine would resume with a dangling `this`.
QCoro::Task<> StorePickerScreen::readStores(QPointer<StorePickerScreen> self, int read, QString userId) {
    QList<StoreMembership> stores;
    try {
        stores = co_await UserAuthService::fetchStoreMemberships(userId);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StorePicker] read stores error: " + platform::errorText(e);
        co_return;
    }
    // `self` is tested first, as m_reads lies in the screen. Suppose reads 1 and 2 are both under
    // way: m_reads is 2, so the answer to read 1 is dropped whether it comes before or after that
    // of read 2, and an old list cannot replace a newer one.
    if (self && read == self->m_reads) self->setStores(stores);
}

// An equal list returns early, because a rebuild replaces the scroll area and the cards and would
// lose the scroll position and the focused card. The order of the stores counts in the comparison.
void StorePickerScreen::setStores(const QList<StoreMembership> &stores) {
    if (stores == m_stores) return;
    m_stores = stores;
    showStores();
}

// Builds the whole list area anew from m_stores: a notice when it is empty, else a heading and a
// scroll area of cards. m_cards is emptied together with the layout, so cards() does not return
// cards of an earlier list.
void StorePickerScreen::showStores() {
    clearLayout(m_listLayout);
    m_cards.clear();
    if (m_stores.isEmpty()) {
        auto *empty = new QWidget(m_listHost);
        empty->setObjectName(QStringLiteral("emptyStores"));
        auto *e = new QVBoxLayout(empty);
        e->setSpacing(10);
        auto *icon = new QLabel(empty);
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("store"), whiteAlpha(0.35), 64, devicePixelRatioF()));
        icon->setAlignment(Qt::AlignCenter);
        auto *title = new QLabel(QStringLiteral("Bạn chưa tham gia quán nào"), empty);
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 700;"));
        auto *hint = new QLabel(QStringLiteral("Nhập mã kết nối hoặc tạo quán mới ở bên dưới."), empty);
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppColors::css(AppColors::white, 0.55)));
        // This stretch and the one after the hint share the spare height equally, which centres
        // the notice between the greeting and the buttons.
        e->addStretch();
        e->addWidget(icon);
        e->addWidget(title);
        e->addWidget(hint);
        e->addStretch();
        m_listLayout->addWidget(empty, 1);
    } else {
        auto *heading = new QLabel(QStringLiteral("VÀO QUÁN ĐÃ CÓ"), m_listHost);
        heading->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 700; letter-spacing: 1.5px;")
                                   .arg(AppColors::css(AppColors::white, 0.5)));
        m_listLayout->addWidget(heading);
        m_listLayout->addSpacing(12);
        auto *scroll = new QScrollArea(m_listHost);
        // The list follows the viewport's width, so the cards fill it and long names wrap inside
        // them; only the height scrolls.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // long names elide instead
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        scroll->viewport()->setAutoFillBackground(false);
        auto *list = new QWidget;
        auto *l = new QVBoxLayout(list);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(12);
        for (const StoreMembership &m : m_stores) {
            auto *card = new StoreCard(m, list);
            // The lambda keeps its own copy of the store. A reference into m_stores would dangle
            // once setStores() assigns another list.
            connect(card, &StoreCard::tapped, this, [this, m] { enterStore(m); });
            m_cards.append(card);
            l->addWidget(card);
        }
        // Takes the height left under a short list, so that one or two cards stay at the top at
        // their natural height.
        l->addStretch();
        scroll->setWidget(list);
        list->setAutoFillBackground(false);  // setWidget turned it on; the screen paints the background
        m_listLayout->addWidget(scroll, 1);
    }
}

QString StorePickerScreen::greeting() const { return m_greeting->text(); }

// Returns at once and lets the task run on. runEnter() copies the membership, so the caller's
// reference need only last for this call.
void StorePickerScreen::enterStore(const StoreMembership &membership) {
    runEnter(QPointer<StorePickerScreen>(this), membership);
}

// By the time the callback runs, the sheet has updated the session and selected the store, so only
// the route is left to change; going through enterStore() would do both again. The QPointer covers
// a screen destroyed while the sheet was open.
void StorePickerScreen::openJoinSheet() {
    QPointer<StorePickerScreen> self(this);
    showJoinStoreSheet(this, [self] { replaceWith(self, QStringLiteral("/home")); });
}

void StorePickerScreen::openCreateSheet() {
    QPointer<StorePickerScreen> self(this);
    showCreateStoreSheet(this, [self] { replaceWith(self, QStringLiteral("/home")); });
}

void StorePickerScreen::logout() { runLogout(QPointer<StorePickerScreen>(this)); }

} // namespace app

#include "moc_StorePickerScreen.cpp"
