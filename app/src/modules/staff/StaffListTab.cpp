/*
 * Shows a store's staff as a searchable, filterable list of cards and keeps it up to date. Typing,
 * a chip tap and a change in either watched provider all end in render(), which reads the list and
 * the roles afresh and picks one page of the stacked body. The pull, the retry button, the timer,
 * the shift channel and the callback given to the cards don't touch widgets: they invalidate
 * _staffListProvider, and the watch set up in the constructor brings the result back to render().
 * Card widgets are keyed by member id, so a refresh updates existing cards through setMember()
 * instead of building the list anew.
 */
#include "modules/staff/StaffListTab.h"

#include "core/providers/SessionProvider.h"
#include "core/providers/StoreRolesProvider.h"
#include "core/services/staff/ShiftBroadcast.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "modules/staff/StaffCells.h"
#include "modules/staff/StaffDetailSheet.h"
#include "modules/staff/StaffRules.h"
#include "platform/backend/RealtimeChannel.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace app::staff {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// The values are the page indexes of m_body, so their order must match the addWidget calls in the
// StaffListTab constructor and the names in bodyState().
enum BodyPage { kStaffLoading, kStaffError, kStaffList, kStaffEmpty };

QColor shiftColor(bool onShift) {
    return AppColors::color(onShift ? AppColors::staff::onShift : AppColors::staff::offShift);
}

} // namespace

// ---------------------------------------------------------------------------------------------- card

StaffCard::StaffCard(StaffMember member, RoleBadge badge, bool isManager, std::function<void()> onChanged,
                     QWidget *parent)
    : StripeCard(badge.color, parent), m_member(std::move(member)), m_badge(std::move(badge)), m_isManager(isManager),
      m_onChanged(std::move(onChanged)) {
    // The parameters have been moved from by now, so the body reads m_member and m_badge. The
    // stripe colour could still come from the parameter because the base class is initialised
    // before the members.
    setObjectName(QStringLiteral("staffCard_") + m_member.id);
    setCursor(Qt::PointingHandCursor);
    platform::ui::Tap::on(this, [this] { _openDetail(); });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 12, 14, 12);
    row->setSpacing(12);
    m_initial = new InitialCircle(initialOf(m_member.displayName), m_badge.color, 44, this);
    row->addWidget(m_initial);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new QLabel(this); // the member's name, whole: a long one goes on over more lines
    m_name->setObjectName(QStringLiteral("staffName"));
    m_name->setWordWrap(true);
    m_name->setStyleSheet(
        QStringLiteral("color: %1; font-size: 15px; font-weight: 700;").arg(AppColors::css(AppColors::deepNavy)));
    m_phone = new QLabel(this);
    m_phone->setObjectName(QStringLiteral("staffPhone"));
    m_phone->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::css(AppColors::mutedGrey)));
    auto *shiftRow = new QHBoxLayout;
    shiftRow->setSpacing(6);
    m_dot = new StatusDot(shiftColor(m_member.isOnShift), 8, this);
    m_dot->setObjectName(QStringLiteral("shiftDot"));
    m_shift = new QLabel(this);
    m_shift->setObjectName(QStringLiteral("shiftState"));
    shiftRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    shiftRow->addWidget(m_shift);
    shiftRow->addStretch(1);
    texts->addWidget(m_name);
    texts->addWidget(m_phone);
    texts->addLayout(shiftRow);
    row->addLayout(texts, 1);
    // The role's name whole: a long one wraps between words beside the member's lines.
    m_badgeLabel = new QLabel(this);
    m_badgeLabel->setObjectName(QStringLiteral("badgeLabel"));
    m_badgeLabel->setWordWrap(true);
    m_badgeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A role's name is data, so it is shown literally; by default QLabel would guess the format
    // and could render markup in the name.
    m_badgeLabel->setTextFormat(Qt::PlainText);
    row->addWidget(m_badgeLabel, 0, Qt::AlignVCenter);
    // The labels have no text until this call. The first state is not a change, so the dot takes
    // its colour without animation.
    refresh(false);
}

QString StaffCard::shiftText() const { return m_shift->text(); }

void StaffCard::setMember(const StaffMember &member, const RoleBadge &badge) {
    // The periodic refresh hands over each shown member again, mostly unchanged. Returning here
    // spares the card new style sheets and a pointless dot animation.
    if (member == m_member && badge == m_badge) return;
    m_member = member;
    m_badge = badge;
    refresh(true);
}

// Writes all member-dependent parts of the card from m_member and m_badge, so both must be
// assigned first. With animate set the dot fades over kDotMs (300 ms); otherwise the duration is
// 0.
void StaffCard::refresh(bool animate) {
    setStripe(m_badge.color);
    m_initial->setAccent(initialOf(m_member.displayName), m_badge.color);
    m_name->setText(m_member.displayName);
    m_phone->setText(m_member.phone);
    const QColor dot = shiftColor(m_member.isOnShift);
    m_dot->animateTo(dot, animate ? kDotMs : 0);
    m_shift->setText(m_member.isOnShift ? QStringLiteral("Đang làm ca") : QStringLiteral("Chưa vào ca"));
    m_shift->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(AppColors::css(dot)));
    m_badgeLabel->setText(m_badge.label);
    m_badgeLabel->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px; font-weight: 700;").arg(AppColors::css(m_badge.color)));
}

// The sheet takes the member by value, as it stood at the tap. A later setMember() on this card
// does not alter that copy.
void StaffCard::_openDetail() { StaffDetailSheet::open(this, m_member, m_isManager, m_onChanged); }

// ---------------------------------------------------------------------------------------------- tab

int &StaffListTab::refreshIntervalMs() {
    // Returned by reference so that callers can change it. start() reads it once, so a new value
    // affects tabs started afterwards, not a timer that is already running.
    static int ms = 30000;
    return ms;
}

StaffListTab::StaffListTab(bool isManager, QWidget *parent) : StaffPage(parent), m_isManager(isManager) {
    setObjectName(QStringLiteral("staffListTab"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    m_top = new QWidget(this);
    auto *topCol = new QVBoxLayout(m_top);
    topCol->setContentsMargins(16, 12, 16, 4);
    topCol->setSpacing(10);
    m_search = new QLineEdit(m_top);
    m_search->setObjectName(QStringLiteral("staffSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm theo tên hoặc SĐT..."));
    m_search->addAction(AppEmoji::icon(QStringLiteral("🔍"), 18), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    // Also fires when the clear button empties the field. The filter runs again over the list
    // already held by the provider; nothing is invalidated, so typing does not request a reload.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text;
        render();
    });
    topCol->addWidget(m_search);
    topCol->addWidget(chipStrip(QStringLiteral("roleChips"), 48, m_chips, m_top));
    col->addWidget(m_top);

    m_body = new QStackedWidget(this);
    // Pages are added in BodyPage order. The first one added becomes current, so progress shows
    // until render() chooses another page.
    m_body->addWidget(centredProgress(m_body));
    auto *errorPage = new QWidget(m_body);
    auto *errorCol = new QVBoxLayout(errorPage);
    errorCol->addStretch(1);
    m_error = new QLabel(errorPage);
    m_error->setObjectName(QStringLiteral("staffListError"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    errorCol->addWidget(m_error);
    auto *retry = new QPushButton(QStringLiteral("Thử lại"), errorPage);
    retry->setObjectName(QStringLiteral("staffListRetry"));
    connect(retry, &QPushButton::clicked, this, [] { ProviderContainer::instance().invalidate(_staffListProvider); });
    errorCol->addWidget(retry, 0, Qt::AlignCenter);
    errorCol->addStretch(1);
    m_body->addWidget(errorPage);

    m_scroll = pageScroll(m_cardsLayout, m_body);
    m_cardsLayout->setContentsMargins(16, 8, 16, 16); // the screen's floating button adds its room below
    m_cardsLayout->setSpacing(10);
    m_cardsLayout->addStretch(1);
    m_cards = std::make_unique<KeyedRows>(m_cardsLayout);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &StaffListTab::scrolled);
    m_pull = new platform::ui::PullToRefresh(m_scroll, [] { return reload(); });
    m_body->addWidget(m_scroll);

    auto *emptyPage = new QWidget(m_body);
    auto *emptyCol = new QVBoxLayout(emptyPage);
    emptyCol->addStretch(1);
    auto *emptyGlyph = glyphLabel(QStringLiteral("🔍"), 40, emptyPage);
    emptyGlyph->setEnabled(false);
    emptyCol->addWidget(emptyGlyph, 0, Qt::AlignCenter);
    m_emptyTitle = new QLabel(emptyPage);
    m_emptyTitle->setObjectName(QStringLiteral("staffEmptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setStyleSheet(
        QStringLiteral("color: %1; font-size: 15px; font-weight: 600;").arg(AppColors::css(AppColors::mutedGrey)));
    m_emptyHint = mutedLine(QString(), emptyPage);
    m_emptyHint->setObjectName(QStringLiteral("staffEmptyHint"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(m_emptyTitle);
    emptyCol->addWidget(m_emptyHint);
    emptyCol->addStretch(2);
    m_body->addWidget(emptyPage);
    col->addWidget(m_body, 1);

    // The watches come after all widgets exist, because render() uses them. Both callbacks ignore
    // the value passed in and let render() read both providers, so it doesn't matter whether the
    // members or the roles arrive first.
    auto &container = ProviderContainer::instance();
    container.watch(this, _staffListProvider, [this](const auto &) { render(); });
    container.watch(this, storeRolesProvider, [this](const auto &) { render(); });
    // The subscription and the timer start once the tab is on its way to the screen.
    QTimer::singleShot(0, this, &StaffListTab::start);
}

StaffListTab::~StaffListTab() {
    // The channel is null if the tab is destroyed before the deferred start() has run.
    if (m_shiftChannel) m_shiftChannel->unsubscribe();
}

void StaffListTab::start() {
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    const QString store = session && session->storeId ? *session->storeId : QString();
    // The channel callback is not tied to this object's lifetime the way a Qt connection is, so it
    // goes through a QPointer and does nothing once the tab is gone.
    QPointer<StaffListTab> self(this);
    m_shiftChannel = ShiftBroadcast::listen(store, [self](const Json &) {
        if (self) ProviderContainer::instance().invalidate(_staffListProvider);
    });
    // The timer is a child of the tab and stops with it.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(refreshIntervalMs());
    connect(m_refreshTimer, &QTimer::timeout, this,
            [] { ProviderContainer::instance().invalidate(_staffListProvider); });
    m_refreshTimer->start();
}

bool StaffListTab::isListening() const { return m_shiftChannel && m_shiftChannel->isJoined(); }

// Static, so a pull still in progress when the tab is destroyed holds no pointer to it.
// Invalidating comes before taking the future, so that the wait is for the new load and not for
// the value already held.
QCoro::Task<> StaffListTab::reload() {
    auto &container = ProviderContainer::instance();
    container.invalidate(_staffListProvider);
    co_await container.future(_staffListProvider);
}

// Roles that are still loading or have failed count as an empty list, so members can be shown
// without waiting for them.
QList<StoreRole> StaffListTab::currentRoles() const {
    const AsyncValue<QList<StoreRole>> roles = ProviderContainer::instance().read(storeRolesProvider);
    return roles.hasValue() ? roles.value() : QList<StoreRole>{};
}

// The key is "all" or a role's name, the same strings the chips carry in their filterKey property.
void StaffListTab::setRoleFilter(const QString &key) {
    m_roleFilter = key;
    render();
}

// A value is checked before an error: as long as the provider holds a list, the list stays on
// screen even if an error is present too. Without a value the search field and chips are hidden,
// since there is nothing to filter.
void StaffListTab::render() {
    const AsyncValue<QList<StaffMember>> list = ProviderContainer::instance().read(_staffListProvider);
    if (list.hasValue()) {
        m_top->show();
        const AsyncValue<QList<StoreRole>> roles = ProviderContainer::instance().read(storeRolesProvider);
        renderChips(roles.hasValue() ? roles.value() : QList<StoreRole>{}, roles.hasValue());
        renderList(list.value());
        return;
    }
    m_top->hide();
    if (list.hasError()) {
        m_error->setText(QStringLiteral("Lỗi: ") + list.errorText());
        m_body->setCurrentIndex(kStaffError);
    } else {
        m_body->setCurrentIndex(kStaffLoading);
    }
}

void StaffListTab::renderChips(const QList<StoreRole> &roles, bool haveRoles) {
    // The keys are a signature of the strip: a role "A" with icon "b" and colour "c" gives "A",
    // "b" and "c" joined by the 0x1f separator, which keeps neighbouring fields from running
    // together. A changed icon or colour therefore rebuilds the chips, while an unchanged refresh
    // keeps the buttons. On the first call m_chipKeys is empty and differs from {"all"}, so the
    // "Tất cả" chip is built even before the roles arrive.
    QStringList keys{QStringLiteral("all")};
    if (haveRoles)
        for (const StoreRole &r : roles)
            keys.append(r.name + QLatin1Char('\x1f') + r.icon + QLatin1Char('\x1f') + r.color);
    if (keys != m_chipKeys) {
        m_chipKeys = keys;
        clearLayout(m_chips);
        // These are plain pointers to the chips just cleared from the layout, and the selection
        // loop below walks them, so the two must be emptied together.
        m_chipButtons.clear();
        const auto addChip = [this](const QString &key, const QString &glyph, const QString &label, QColor color) {
            auto *chip = new ChipButton(glyph, label, color);
            chip->setObjectName(QStringLiteral("roleChip_") + key);
            chip->setProperty("filterKey", key);
            connect(chip, &QPushButton::clicked, this, [this, key] { setRoleFilter(key); });
            m_chips->addWidget(chip);
            m_chipButtons.append(chip);
        };
        addChip(QStringLiteral("all"), allStaffGlyph(), QStringLiteral("Tất cả"),
                AppColors::color(AppColors::deepNavy));
        if (haveRoles)
            for (const StoreRole &r : roles) addChip(r.name, chipIconGlyph(r.icon), r.name, r.colorValue());
        m_chips->addStretch(1);
    }
    // Runs outside the rebuild because choosing a filter changes the selection but not the keys.
    for (ChipButton *chip : m_chipButtons) chip->setSelected(chip->property("filterKey").toString() == m_roleFilter);
}

void StaffListTab::renderList(const QList<StaffMember> &members) {
    const QList<StoreRole> roles = currentRoles();
    QStringList roleNames;
    for (const StoreRole &r : roles) roleNames << r.name;
    const QList<StaffMember> shown = filterStaff(members, m_roleFilter, m_query, roleNames);
    if (shown.isEmpty()) {
        // Tells the two empty cases apart: with 5 members and a query that matches none this
        // passes false, with no members at all it passes true.
        showEmpty(members.isEmpty());
        return;
    }
    // Created before the rows change and alive until the function returns, so it spans the whole
    // update and can hold the scroll position across it.
    ScrollAnchor keep(m_scroll);
    QStringList ids;
    for (const StaffMember &m : shown) ids << m.id;
    // ids and shown have the same order, so i indexes both. The two callbacks capture locals by
    // reference and are valid only during this call; the first builds a card for a new id, the
    // second updates an existing one.
    m_cards->setRows(
        ids,
        [&](int i) -> QWidget * {
            const StaffMember &m = shown[i];
            return new StaffCard(m, memberBadge(m.role, m.isOwner, roles), m_isManager,
                                 [] { ProviderContainer::instance().invalidate(_staffListProvider); });
        },
        [&](QWidget *card, int i) {
            const StaffMember &m = shown[i];
            static_cast<StaffCard *>(card)->setMember(m, memberBadge(m.role, m.isOwner, roles));
            return true;
        });
    m_body->setCurrentIndex(kStaffList);
}

void StaffListTab::showEmpty(bool storeEmpty) {
    // Drops the cards of the previous result; with no ids there is nothing to build, so the empty
    // callback is enough.
    m_cards->setRows({}, {});
    m_emptyTitle->setText(storeEmpty ? QStringLiteral("Chưa có nhân viên nào")
                                     : QStringLiteral("Không tìm thấy kết quả"));
    // The hint on adding staff appears just for a manager of a store without members. In the other
    // cases the text is empty and the label is hidden, so it takes no room in the layout.
    m_emptyHint->setText(storeEmpty && m_isManager ? QStringLiteral("Nhấn + Thêm nhân viên để bắt đầu") : QString());
    m_emptyHint->setVisible(!m_emptyHint->text().isEmpty());
    m_body->setCurrentIndex(kStaffEmpty);
}

QList<StaffCard *> StaffListTab::cards() const {
    QList<StaffCard *> out;
    // Cards from an earlier list may still exist while the loading or error page is up; they are
    // not on screen, so they are not reported.
    if (m_body->currentIndex() != kStaffList) return out;
    // The downcast holds because renderList() puts nothing but StaffCard objects into m_cards.
    for (QWidget *card : m_cards->rows()) out.append(static_cast<StaffCard *>(card));
    return out;
}

StaffCard *StaffListTab::cardFor(const QString &memberId) const {
    return static_cast<StaffCard *>(m_cards->row(memberId));
}

QString StaffListTab::bodyState() const {
    static const QStringList names = {QStringLiteral("loading"), QStringLiteral("error"), QStringLiteral("list"),
                                      QStringLiteral("empty")};
    // value() yields an empty string for an index outside the list instead of asserting.
    return names.value(m_body->currentIndex());
}

QString StaffListTab::emptyText() const {
    // Decided by the hint's text and not its visibility, as isVisible() would also be false
    // whenever the tab itself is not shown.
    return m_emptyHint->text().isEmpty() ? m_emptyTitle->text()
                                         : m_emptyTitle->text() + QLatin1Char('\n') + m_emptyHint->text();
}

QString StaffListTab::errorText() const { return m_error->text(); }

} // namespace app::staff

#include "moc_StaffListTab.cpp"
