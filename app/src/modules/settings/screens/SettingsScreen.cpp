/*
 * Builds the settings page and the sheet that renames the shop. The constructor creates the fixed
 * sections once, wires the tiles and watches the session and the shop name; a change in either
 * reaches render(), which rebuilds the cards at the top and updates the account labels in place.
 * Work that waits for a dialog, a service or the repository runs in coroutines that hold a
 * QPointer, because the widget may be gone when they resume. The sheet does not write to the page:
 * it saves the name and invalidates the shop-name provider, whose watcher brings the new name
 * back.
 */
#include "modules/settings/screens/SettingsScreen.h"

#include "core/providers/SessionProvider.h"
#include "core/providers/SharedCells.h"
#include "core/services/UserAuthService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/settings/UpdateCheckerService.h"
#include "modules/settings/backup/BackupScreen.h"
#include "modules/settings/feedback/BugReportScreen.h"
#include "modules/settings/screens/SettingsParts.h"
#include "modules/settings/security/SecuritySection.h"
#include "platform/errors/AppError.h"
#include "platform/facades/PackageInfo.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "screens/store_picker/StoreSheets.h"
#include "shared/widgets/BusyButton.h"
#include "shared/widgets/ClearLayout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace app::settings {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;
using platform::ui::Snack;

// The code goes in without the spacing used on the card, so it can be typed or copied as it is.
QString SettingsScreen::invitationText(const QString &storeCode) {
    return QStringLiteral("Tải app Velico POS và nhập mã quán: ") + storeCode + QStringLiteral(" để vào làm nhé! 🏪");
}

// "cafe" gives "C", an emoji stored as two QChars is taken whole, and an empty name gives "?".
QString SettingsScreen::badgeLetter(const QString &shopName) {
    if (shopName.isEmpty()) return QStringLiteral("?");
    // One user-perceived character: a surrogate pair stays whole.
    const int n = shopName.front().isHighSurrogate() && shopName.size() > 1 ? 2 : 1;
    return shopName.left(n).toUpper();
}

// Version "1.2.0" with build "34" gives "Phiên bản 1.2.0 • Build 34".
QString SettingsScreen::versionText(const QString &version, const QString &build) {
    return QStringLiteral("Phiên bản ") + version + QStringLiteral(" • Build ") + build;
}

SettingsScreen::SettingsScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsScreen"));
    setStyleSheet(QStringLiteral("QWidget#settingsScreen { background: %1; }").arg(AppColors::css(AppColors::settings::page)));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(makePageBar(this, QStringLiteral("Cài đặt"), false));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    // Lets the content follow the width of the scroll area, so that long texts wrap to it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("settingsContent"));
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(16, 16, 16, 24);
    v->setSpacing(10);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    // The cards that depend on the session get a host of their own, so render() can empty m_top
    // without touching the sections below.
    m_topHost = new QWidget(content);
    m_top = new QVBoxLayout(m_topHost);
    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(12);
    v->addWidget(m_topHost);

    // Security
    v->addWidget(makeSectionHeader(QStringLiteral("lock"), QStringLiteral("Bảo mật"), AppColors::settings::security, content));
    v->addWidget(new PinToggleTile(content));
    v->addWidget(new RecoveryEmailTile(content));
    v->addWidget(new QuickPinTile(content));

    // Data
    v->addWidget(makeSectionHeader(QStringLiteral("description"), QStringLiteral("Dữ liệu"), AppColors::settings::data, content));
    auto *backup = new SettingsTile(QStringLiteral("download"), AppColors::settings::data, QStringLiteral("Sao lưu"),
                                    QStringLiteral("Xuất CSV — Đơn hàng, Lương, Tồn kho..."), content);
    backup->setObjectName(QStringLiteral("backupTile"));
    auto *restore = new SettingsTile(QStringLiteral("history"), AppColors::settings::data, QStringLiteral("Khôi phục"),
                                     QStringLiteral("Từ bản sao dự phòng"), content);
    restore->setObjectName(QStringLiteral("restoreTile"));
    auto *reset = new SettingsTile(QStringLiteral("delete"), AppColors::settings::danger, QStringLiteral("Xoá dữ liệu"),
                                   QStringLiteral("Reset toàn bộ — không thể hoàn tác"), content);
    reset->setObjectName(QStringLiteral("resetTile"));
    reset->setTitleColor(AppColors::settings::danger);
    for (QWidget *w : {static_cast<QWidget *>(backup), static_cast<QWidget *>(restore), static_cast<QWidget *>(reset)})
        v->addWidget(w);

    // About
    v->addWidget(makeSectionHeader(QStringLiteral("info"), QStringLiteral("Về ứng dụng"), AppColors::settings::about, content));
    auto *ai = new SettingsTile(QStringLiteral("auto_fix"), AppColors::settings::about, QStringLiteral("Trợ lý AI"),
                                QStringLiteral("Gemini • Tích hợp sẵn"), content);
    ai->setObjectName(QStringLiteral("aiTile"));
    auto *feedback = new SettingsTile(QStringLiteral("notes"), AppColors::settings::about, QStringLiteral("Gửi phản hồi"),
                                      QStringLiteral("Báo lỗi & đề xuất tính năng"), content);
    feedback->setObjectName(QStringLiteral("feedbackTile"));
    auto *update = new SettingsTile(QStringLiteral("refresh"), AppColors::settings::about,
                                    QStringLiteral("Kiểm tra cập nhật"), QStringLiteral("Kiểm tra phiên bản mới"), content);
    update->setObjectName(QStringLiteral("updateTile"));
    for (QWidget *w : {static_cast<QWidget *>(ai), static_cast<QWidget *>(feedback), static_cast<QWidget *>(update)})
        v->addWidget(w);

    // Account
    v->addWidget(makeSectionHeader(QStringLiteral("person"), QStringLiteral("Tài khoản"), AppColors::settings::account, content));
    QVBoxLayout *accountBody = nullptr;
    QFrame *account = makeCard(content, &accountBody, 14);
    account->setObjectName(QStringLiteral("settingsCard"));
    // Created empty; render() fills in this label and the phone label, which is why they are
    // members while the rest of the card is not.
    m_accountName = makeText(QString(), AppColors::deepNavy, 15, true, account);
    m_accountName->setObjectName(QStringLiteral("accountName"));
    m_accountPhone = makeText(QString(), AppColors::mutedGrey, 13, false, account);
    m_accountPhone->setObjectName(QStringLiteral("accountPhone"));
    accountBody->addWidget(m_accountName);
    accountBody->addWidget(m_accountPhone);
    accountBody->addWidget(AppTheme::makeDivider(account));
    auto *logoutTile = new SettingsTile(QStringLiteral("logout"), AppColors::settings::danger, QStringLiteral("Đăng xuất"),
                                        QStringLiteral("Quay về màn hình đăng nhập"), account);
    logoutTile->setObjectName(QStringLiteral("logoutTile"));
    logoutTile->setTitleColor(AppColors::settings::danger);
    accountBody->addWidget(logoutTile);
    v->addWidget(account);

    // Footer
    QVBoxLayout *footerBody = nullptr;
    QFrame *footer = makeCard(content, &footerBody, 12);
    footerBody->addWidget(makeText(QStringLiteral("Velico POS"), AppColors::deepNavy, 14, true, footer), 0, Qt::AlignHCenter);
    // A placeholder until _getVersionString() has an answer.
    m_footer = makeText(QStringLiteral("Phiên bản ..."), AppColors::mutedGrey, 12, false, footer);
    m_footer->setObjectName(QStringLiteral("versionText"));
    m_footer->setAlignment(Qt::AlignHCenter);
    footerBody->addWidget(m_footer);
    v->addWidget(footer);
    // Takes the spare height in a tall window, so the sections keep to the top.
    v->addStretch(1);

    connect(backup, &SettingsTile::tapped, this, [this] {
        // The new screen is created without a parent and handed to the navigator. If the page sits
        // in no navigator, no screen is created at all.
        if (auto *nav = platform::ui::Navigator::of(this)) nav->push(new BackupScreen);
    });
    connect(restore, &SettingsTile::tapped, this, [this] { showComingSoon(this); });
    connect(reset, &SettingsTile::tapped, this, &SettingsScreen::_confirmReset);
    connect(ai, &SettingsTile::tapped, this, [this] { showComingSoon(this); });
    connect(feedback, &SettingsTile::tapped, this, [this] {
        if (auto *nav = platform::ui::Navigator::of(this)) nav->push(new BugReportScreen);
    });
    connect(update, &SettingsTile::tapped, this, &SettingsScreen::checkUpdates);
    connect(logoutTile, &SettingsTile::tapped, this, &SettingsScreen::_confirmLogout);

    // The watches come after the widgets, because both callbacks call render(), which writes to
    // m_top and the account labels.
    auto &c = ProviderContainer::instance();
    c.watch(this, sessionProvider, [this](const auto &) { render(); });
    c.watch(this, shopNameProvider, [this](const AsyncValue<QString> &name) {
        // Remembers whether the provider has a value. Without one m_shopName holds a default, and
        // render() prefers the store name from the session for the title.
        m_shopNameRead = name.hasValue();
        m_shopName = m_shopNameRead ? name.value() : QStringLiteral("Velico");
        render();
    });
    _getVersionString(QPointer<QLabel>(m_footer));
}

// Rebuilds the top cards from scratch on a session or shop-name change. Code elsewhere must not
// keep pointers to the widgets made here, since the next run replaces them.
void SettingsScreen::render() {
    // This is empty when there is no session, as after a logout, so the code below tests it before
    // reading a field.
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    clearLayout(m_top);

    // Shop card
    QVBoxLayout *body = nullptr;
    QFrame *shop = makeCard(m_topHost, &body, 16);
    shop->setObjectName(QStringLiteral("settingsCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    auto *badge = new QLabel(badgeLetter(m_shopName), shop);
    badge->setObjectName(QStringLiteral("shopBadge"));
    badge->setFixedSize(52, 52);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 14px; font-size: 22px; font-weight: 700;")
                             .arg(AppColors::css(AppColors::warmOrange), AppColors::css(AppColors::white)));
    row->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The shop name as stored (it falls back to the store's own name); the session's copy of the store name only
    // until it is read, so a name saved here or on another device shows at once.
    const QString title = !m_shopNameRead && session && session->storeName ? *session->storeName : m_shopName;
    auto *titleLabel = makeText(title, AppColors::deepNavy, 17, true, shop);
    titleLabel->setObjectName(QStringLiteral("shopTitle"));
    texts->addWidget(titleLabel);
    // An empty name or phone gets no label, so no blank line is left in the card.
    if (session && !session->userName.isEmpty()) texts->addWidget(makeText(session->userName, AppColors::labelBrown, 13, false, shop));
    if (session && !session->phone.isEmpty()) texts->addWidget(makeText(session->phone, AppColors::mutedGrey, 12, false, shop));
    // The texts take the spare width and push the edit button to the right edge.
    row->addLayout(texts, 1);
    auto *edit = new QPushButton(shop);
    edit->setObjectName(QStringLiteral("editShopButton"));
    edit->setIcon(AppIcons::icon(QStringLiteral("edit"), AppColors::color(AppColors::navy)));
    AppTheme::setRole(edit, AppTheme::Role::TextButton);
    edit->setFixedWidth(44);
    connect(edit, &QPushButton::clicked, this, &SettingsScreen::_openEditShop);
    row->addWidget(edit);
    body->addLayout(row);
    m_top->addWidget(shop);

    buildStoreCard(m_top, session);

    // These labels survive a render, so without a session they must be overwritten too, with a
    // general name and an empty phone; otherwise they would go on showing the last user.
    m_accountName->setText(session ? session->userName : QStringLiteral("Người dùng"));
    m_accountPhone->setText(session ? session->phone : QString());
}

// Adds one of two cards. With a store code it shows the code, the steps for staff and an
// invitation to copy; otherwise it offers to join or create a store. A session whose storeCode is
// unset is treated like no session.
void SettingsScreen::buildStoreCard(QVBoxLayout *into, const std::optional<SessionData> &session) {
    QVBoxLayout *body = nullptr;
    QFrame *card = makeCard(m_topHost, &body, 16);
    if (session && session->storeCode) {
        // A local copy, which the button handlers below capture by value, so they do not depend on
        // the session object passed in.
        const QString code = *session->storeCode;
        // makeCard() styled the frame as settingsCard. The new name no longer matches that rule,
        // so a sheet for the new name has to follow.
        card->setObjectName(QStringLiteral("storeCodeCard"));
        card->setStyleSheet(QStringLiteral("QFrame#storeCodeCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                                .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
        body->addWidget(makeText(QStringLiteral("Mã kết nối nhân viên"), AppColors::deepNavy, 15, true, card));
        body->addWidget(makeText(QStringLiteral("Chia sẻ mã này để thêm thành viên vào quán"), AppColors::mutedGrey, 12, false, card));
        auto *codeRow = new QFrame(card);
        codeRow->setObjectName(QStringLiteral("codeBox"));
        codeRow->setStyleSheet(QStringLiteral("QFrame#codeBox { background: %1; border-radius: 12px; }")
                                   .arg(AppColors::css(AppColors::settings::codeTint)));
        auto *cr = new QHBoxLayout(codeRow);
        QString spaced;
        // Spaced out for reading: "AB12" becomes "A B 1 2 ", and trimmed() takes off the last
        // space. The copy button uses the plain code.
        for (const QChar ch : code) spaced += QString(ch) + QLatin1Char(' ');
        auto *codeLabel = makeText(spaced.trimmed(), AppColors::warmOrange, 24, true, codeRow);
        codeLabel->setObjectName(QStringLiteral("storeCode"));
        cr->addWidget(codeLabel, 1);
        auto *copy = new QPushButton(QStringLiteral("Copy"), codeRow);
        copy->setObjectName(QStringLiteral("copyCodeButton"));
        AppTheme::setRole(copy, AppTheme::Role::OutlinedButton);
        cr->addWidget(copy);
        body->addWidget(codeRow);
        body->addWidget(makeText(QStringLiteral("Cách nhân viên kết nối vào quán:"), AppColors::deepNavy, 13, true, card));
        struct Step {
            QString icon, title, description;
        };
        // Built on each call because the second step contains the current code.
        const QList<Step> steps{
            {QStringLiteral("download"), QStringLiteral("Tải app Velico"), QStringLiteral("Nhân viên cài đặt ứng dụng trên điện thoại")},
            {QStringLiteral("key"), QStringLiteral("Nhập mã quán"),
             QStringLiteral("Vào màn hình \"Kết nối quán\" → nhập mã ") + code},
            {QStringLiteral("check_circle"), QStringLiteral("Bắt đầu làm việc"), QStringLiteral("Nhân viên được thêm vào quán tự động")},
        };
        for (int i = 0; i < steps.size(); ++i) {
            auto *stepRow = new QHBoxLayout;
            stepRow->setSpacing(10);
            auto *iconCol = new QVBoxLayout;
            iconCol->setSpacing(0);
            auto *dot = new QLabel(card);
            dot->setFixedSize(28, 28);
            dot->setAlignment(Qt::AlignCenter);
            dot->setPixmap(AppIcons::pixmap(steps[i].icon, AppColors::color(AppColors::white), 16));
            // A radius of 14 is half the 28 px side, which turns the square label into a circle.
            dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(AppColors::css(AppColors::navy)));
            iconCol->addWidget(dot, 0, Qt::AlignHCenter);
            // A connecting line follows each dot except the last, so three steps get two lines.
            if (i + 1 < steps.size()) {
                auto *line = new QFrame(card);
                line->setFixedSize(2, 18);
                line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::line)));
                iconCol->addWidget(line, 0, Qt::AlignHCenter);
            }
            // Keeps the dot and its line at the top when wrapped text makes the row taller.
            iconCol->addStretch(1);
            stepRow->addLayout(iconCol);
            auto *stepTexts = new QVBoxLayout;
            stepTexts->setSpacing(2);
            stepTexts->addWidget(makeText(steps[i].title, AppColors::deepNavy, 13, true, card));
            stepTexts->addWidget(makeText(steps[i].description, AppColors::mutedGrey, 12, false, card));
            stepRow->addLayout(stepTexts, 1);
            body->addLayout(stepRow);
        }
        auto *invite = new QPushButton(QStringLiteral("Sao chép lời mời gửi nhân viên"), card);
        invite->setObjectName(QStringLiteral("copyInvitationButton"));
        invite->setStyleSheet(QStringLiteral("QPushButton { min-height: 44px; font-size: 14px; }"));
        body->addWidget(invite);
        // The sender is a button on the card and the context is the page, so the connection ends
        // when either is destroyed. The message is shown through the page because the card is
        // replaced on the next render().
        connect(copy, &QPushButton::clicked, this, [this, code] {
            QGuiApplication::clipboard()->setText(code);
            Snack::show(this, QStringLiteral("Đã copy mã quán"),
                        {.kind = platform::ui::SnackKind::Success,
                         .durationMs = platform::ui::SnackDuration::Short,
                         .icon = AppIcons::icon(QStringLiteral("check_circle"), Qt::white)});
        });
        connect(invite, &QPushButton::clicked, this, [this, code] {
            // The text is put together on the click from the captured code, the same one that the
            // card shows.
            QGuiApplication::clipboard()->setText(invitationText(code));
            Snack::success(this, QStringLiteral("📋 Đã copy lời mời — dán vào Zalo/Messenger gửi nhân viên!"), 3000);
        });
    } else {
        card->setObjectName(QStringLiteral("noStoreCard"));
        card->setStyleSheet(QStringLiteral("QFrame#noStoreCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                                .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
        auto *pic = new QLabel(card);
        pic->setPixmap(AppIcons::pixmap(QStringLiteral("storefront"), AppColors::color(AppColors::warmOrange), 40));
        body->addWidget(pic, 0, Qt::AlignHCenter);
        auto *title = makeText(QStringLiteral("Bạn chưa tạo quán"), AppColors::deepNavy, 16, true, card);
        title->setAlignment(Qt::AlignHCenter);
        body->addWidget(title);
        auto *text = makeText(QStringLiteral("Tạo quán để bắt đầu quản lý nhân viên,\ndoanh thu và kết nối đội nhóm"),
                              AppColors::mutedGrey, 13, false, card);
        // This centres the lines inside the label; the label itself fills the width of the card.
        text->setAlignment(Qt::AlignHCenter);
        body->addWidget(text);
        auto *buttons = new QHBoxLayout;
        auto *join = new QPushButton(QStringLiteral("Kết nối quán"), card);
        join->setObjectName(QStringLiteral("joinStoreButton"));
        AppTheme::setRole(join, AppTheme::Role::OutlinedButton);
        auto *create = new QPushButton(QStringLiteral("Tạo quán ngay"), card);
        create->setObjectName(QStringLiteral("createStoreButton"));
        create->setStyleSheet(QStringLiteral("QPushButton { min-height: 42px; font-size: 14px; padding: 0 8px; }"));
        join->setStyleSheet(QStringLiteral("QPushButton { min-height: 42px; font-size: 14px; padding: 0 8px; }"));
        buttons->addWidget(join, 1);
        buttons->addWidget(create, 1);
        body->addLayout(buttons);
        // Nothing is refreshed here when a sheet closes. A changed session reaches render()
        // through the watcher, and that swaps this card for the one with the code.
        connect(join, &QPushButton::clicked, this, [this] { showJoinStoreSheet(this); });
        connect(create, &QPushButton::clicked, this, [this] { showCreateStoreSheet(this); });
    }
    into->addWidget(card);
}

// The sheet paints its own white background with rounded top corners, so the container behind it
// is made transparent; otherwise it would show in the corners.
void SettingsScreen::_openEditShop() {
    platform::ui::SheetOptions o;
    o.scrollControlled = true;
    o.transparentBackground = true;
    platform::ui::showBottomSheet(this, new EditShopSheet(m_shopName), o);
}

void SettingsScreen::_confirmReset() {
    [](QPointer<SettingsScreen> self) -> QCoro::Task<> {
        platform::ui::ConfirmOptions o;
        o.destructive = true;
        const bool yes = co_await platform::ui::confirm(
            self, QStringLiteral("⚠️ Xoá toàn bộ dữ liệu?"),
            QStringLiteral("Thao tác này sẽ xoá tất cả đơn hàng, kho hàng, và thu chi. Không thể hoàn tác."),
            QStringLiteral("Xoá tất cả"), o);
        if (yes && self) showComingSoon(self);
    }(QPointer<SettingsScreen>(this));
}

void SettingsScreen::_confirmLogout() {
    // The page pointer is a parameter rather than a capture, so the coroutine frame holds its own
    // copy once the lambda object is gone.
    [](QPointer<SettingsScreen> self) -> QCoro::Task<> {
        platform::ui::ConfirmOptions o;
        o.destructive = true;
        const bool yes = co_await platform::ui::confirm(self, QStringLiteral("Đăng xuất?"),
                                                        QStringLiteral("Bạn sẽ cần đăng nhập lại để vào app."),
                                                        QStringLiteral("Đăng xuất"), o);
        // After a yes the logout goes ahead even if the page has been destroyed meanwhile;
        // logout() accepts an empty pointer.
        if (yes) co_await logout(self);
    }(QPointer<SettingsScreen>(this));
}

QCoro::Task<> SettingsScreen::logout(QPointer<SettingsScreen> self) {
    // The service comes first, then the session, then the page change. If the service throws, the
    // steps after it do not run and the session is kept.
    co_await UserAuthService::logout();
    ProviderContainer::instance().notifier(sessionProvider).clear();
    // Tested after the session is cleared, because that must happen with or without a page; just
    // the navigation needs one.
    if (!self) co_return;
    if (auto *nav = platform::ui::Navigator::of(self)) nav->pushReplacementNamed(QStringLiteral("/auth"));
}

void SettingsScreen::checkUpdates() { runUpdateCheck(QPointer<SettingsScreen>(this)); }

QCoro::Task<> SettingsScreen::runUpdateCheck(QPointer<SettingsScreen> self) {
    // A second guarded pointer to the same page, typed as QWidget for the service. The check after
    // the await still uses self, so a page closed during the request gets no message.
    const QPointer<QWidget> context(self.data());
    const UpdateCheckOutcome outcome = co_await UpdateCheckerService::checkForUpdate(context);
    if (!self) co_return;
    // Two outcomes are reported here; with a different kind the page stays silent.
    if (outcome.kind == UpdateCheckOutcome::UpToDate)
        Snack::success(self, QStringLiteral("Bạn đang dùng phiên bản mới nhất"));
    else if (outcome.kind == UpdateCheckOutcome::Failed)
        Snack::error(self, QStringLiteral("Lỗi: ") + outcome.error);
}

// Takes the label instead of the page, since the label is all it writes to, and it may be
// destroyed while the package info is being read.
QCoro::Task<> SettingsScreen::_getVersionString(QPointer<QLabel> label) {
    QString text;
    try {
        const platform::PackageInfo info = co_await platform::PackageInfo::fromPlatform();
        text = versionText(info.version, info.buildNumber);
    } catch (...) {
        // If the package info cannot be read, a fixed text without a build number replaces the
        // placeholder.
        text = QStringLiteral("Phiên bản 1.0.0");
    }
    if (label) label->setText(text);
}

// ------------------------------------------------------------------------------------------ shop-name sheet

EditShopSheet::EditShopSheet(const QString &name, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("editShopSheet"));
    setStyleSheet(QStringLiteral("QFrame#editShopSheet { background: %1; border-top-left-radius: 20px;"
                                 " border-top-right-radius: 20px; }")
                      .arg(AppColors::css(AppColors::white)));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 8, 20, 20);
    v->setSpacing(12);
    v->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    v->addWidget(makeText(QStringLiteral("Thông tin quán"), AppColors::deepNavy, 18, true, this));
    auto *label = makeText(QStringLiteral("Tên quán *"), AppColors::labelBrown, 13, true, this);
    v->addWidget(label);
    m_name = new QLineEdit(name, this);
    m_name->setObjectName(QStringLiteral("shopNameField"));
    v->addWidget(m_name);
    v->addWidget(makeText(QStringLiteral("💡 Tên quán hiển thị trên Dashboard và hoá đơn."), AppColors::mutedGrey, 12, false, this));
    m_error = makeText(QString(), AppColors::red, 13, false, this);
    m_error->setObjectName(QStringLiteral("shopNameError"));
    // While hidden, the label takes no room in the layout; store() shows it when a save fails.
    m_error->hide();
    v->addWidget(m_error);
    m_save = new BusyButton(QString(), QStringLiteral("Lưu thay đổi"), false, this);
    m_save->setObjectName(QStringLiteral("saveShopButton"));
    m_save->setStyleSheet(QStringLiteral("QPushButton { min-height: 48px; }"));
    v->addWidget(m_save);
    // The button and the Enter key share one slot, so the checks in _save() cover both ways in.
    connect(m_save, &QPushButton::clicked, this, &EditShopSheet::_save);
    connect(m_name, &QLineEdit::returnPressed, this, &EditShopSheet::_save);
    // The focus is requested from the event loop, once the constructor and the code that opens the
    // sheet have returned, since the field is not on screen yet. The QPointer covers a field that
    // is gone by then.
    QTimer::singleShot(0, m_name, [field = QPointer<QLineEdit>(m_name)] {
        if (field) field->setFocus();
    });
}

// The busy state and the label change together. The busy state is also the lock that _save()
// tests, so a save must end either with setSaving(false) or with the sheet closed.
void EditShopSheet::setSaving(bool saving) {
    m_save->setBusy(saving);
    m_save->setLabel(saving ? QStringLiteral("Đang lưu...") : QStringLiteral("Lưu thay đổi"));
}

void EditShopSheet::_save() {
    // Enter in the name field still reaches this slot during a save; without this test it would
    // start a second write.
    if (m_save->isBusy()) return;
    // The trimmed name is what gets stored: "  Corner Cafe " is saved as "Corner Cafe". A name of
    // spaces alone becomes empty, and the next line then leaves the sheet as it is, without a
    // message.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) return;
    // Removes the message of an earlier failed try before the new one starts.
    m_error->hide();
    setSaving(true);
    store(QPointer<EditShopSheet>(this), name);
}

// The name is passed by value, so the write has its own copy even if the sheet and its field are
// destroyed while it runs.
QCoro::Task<> EditShopSheet::store(QPointer<EditShopSheet> self, QString name) {
    try {
        co_await saveStoreSetting(QStringLiteral("shop_name"), name);
        // Done before the sheet is tested: the name is saved by now, so the page has to read it
        // again even if the sheet was closed in the meantime.
        ProviderContainer::instance().invalidate(shopNameProvider);
        if (!self) co_return;
        // The window is looked up before closeSheet(), because the sheet may not be usable
        // afterwards. The message is shown on the window, which remains when the sheet is gone.
        QPointer<QWidget> window(self->window());
        platform::ui::closeSheet(self);
        if (window) Snack::success(window, QStringLiteral("✅ Đã lưu tên quán"), 4000);
    } catch (...) {
        // A failure, including a missing store, leaves the sheet open with the typed name, the
        // error text and a button that works again, so the user can retry. If the sheet is already
        // gone, the error is dropped.
        if (!self) co_return;
        self->m_error->setText(QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception()));
        self->m_error->show();
        self->setSaving(false);
    }
}

} // namespace app::settings

#include "moc_SettingsScreen.cpp"
