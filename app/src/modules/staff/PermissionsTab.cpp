/*
 * Shows the store's roles as cards, with the action permissions and shift sections below them, in
 * a stack of four pages: loading, error, empty and list. Both watched providers, roles and
 * session, lead to render(), which reads their current values and picks the page. Cards are thrown
 * away and rebuilt on each drawn list, while the two sections hold state of their own and are kept
 * until the store changes or the list gives way to another page. The list page's scroll position
 * is passed on through the page's scrolled signal.
 */
#include "modules/staff/PermissionsTab.h"

#include "core/providers/SessionProvider.h"
#include "core/providers/StoreRolesProvider.h"
#include "core/theme/AppColors.h"
#include "modules/staff/ActionPermsSection.h"
#include "modules/staff/PermissionTables.h"
#include "modules/staff/RoleBadge.h"
#include "modules/staff/RoleManagerScreen.h"
#include "modules/staff/ShiftConfigSection.h"
#include "platform/state/State.h"
#include "platform/ui/Tap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app::staff {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// The values are indexes into m_stack, so they must match the order of the addWidget calls in the
// constructor and the names in state().
enum Page { kRolesLoading, kRolesError, kRolesEmpty, kRolesList };

QLabel *moduleChip(const QString &text, const QColor &color, QWidget *parent) {
    auto *chip = new QLabel(text, parent);
    chip->setObjectName(QStringLiteral("moduleChip"));
    QColor tint = color;
    // An alpha of 26 out of 255 gives a background of about a tenth of the text colour's strength.
    tint.setAlpha(26);
    chip->setStyleSheet(QStringLiteral("#moduleChip { background: %1; color: %2; border-radius: 9px; padding: 2px 8px;"
                                       " font-size: 11px; font-weight: 600; }")
                            .arg(AppColors::css(tint), AppColors::css(color)));
    return chip;
}

} // namespace

// ---------------------------------------------------------------------------------------------- role card

RoleSummaryCard::RoleSummaryCard(const StoreRole &role, QWidget *parent) : StripeCard(role.colorValue(), parent) {
    setObjectName(QStringLiteral("roleSummary_") + role.name);
    setCursor(Qt::PointingHandCursor);
    platform::ui::Tap::on(this, [this] { RoleManagerScreen::pushFrom(QPointer<QWidget>(this)); });
    const QColor color = role.colorValue();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 12, 14, 12);
    col->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_icon = glyphLabel(roleIconGlyph(role.icon), 22, this);
    m_icon->setObjectName(QStringLiteral("roleSummaryIcon"));
    row->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(role.name, this);
    name->setWordWrap(true); // a long role's name goes on over lines beside "Chỉnh"
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 700;").arg(AppColors::css(color)));
    m_count = mutedLine(moduleCountText(role.modules), this);
    m_count->setObjectName(QStringLiteral("roleModuleCount"));
    texts->addWidget(name);
    texts->addWidget(m_count);
    row->addLayout(texts, 1);
    auto *tune = pillButton(QStringLiteral("🎛️"), QStringLiteral("Chỉnh"), color, this);
    // Lets clicks on the pill fall through to the card, so the card's one tap handler serves its
    // whole area.
    tune->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(tune);
    col->addLayout(row);
    // A role without modules gets no chip row at all; its count line then reads "0/12 module".
    if (!role.modules.isEmpty()) {
        const ModuleChips chips = moduleChips(role.modules);
        auto *chipRow = new QHBoxLayout;
        chipRow->setSpacing(6);
        for (const QString &label : chips.labels) {
            chipRow->addWidget(moduleChip(label, color, this));
            m_chips.append(label);
        }
        // The overflow chip is grey to set it apart from the role-coloured module chips, and comes
        // last in m_chips too. With seven modules the row holds five labels and "+2".
        if (!chips.more.isEmpty()) {
            chipRow->addWidget(moduleChip(chips.more, AppColors::color(AppColors::mutedGrey), this));
            m_chips.append(chips.more);
        }
        chipRow->addStretch(1);
        col->addLayout(chipRow);
    }
}

QString RoleSummaryCard::countText() const { return m_count->text(); }
QStringList RoleSummaryCard::chipTexts() const { return m_chips; }
QString RoleSummaryCard::iconGlyph() const { return m_icon->text(); }

// ---------------------------------------------------------------------------------------------- tab

PermissionsTab::PermissionsTab(QWidget *parent) : StaffPage(parent) {
    setObjectName(QStringLiteral("permissionsTab"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    root->addWidget(m_stack);
    m_stack->addWidget(centredProgress(m_stack));
    m_error = new QLabel(m_stack);
    m_error->setObjectName(QStringLiteral("permissionsError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_stack->addWidget(m_error);

    auto *empty = new QWidget(m_stack);
    auto *emptyCol = new QVBoxLayout(empty);
    emptyCol->addStretch(1);
    emptyCol->addWidget(glyphLabel(QStringLiteral("🛡️"), 44, empty), 0, Qt::AlignCenter);
    auto *emptyTitle = heading(QStringLiteral("Chưa có vai trò nào"), 16, empty);
    emptyTitle->setObjectName(QStringLiteral("permissionsEmpty"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(emptyTitle);
    auto *emptyHint = mutedLine(QStringLiteral("Nhấn \"Quản lý vai trò\" để tạo mới"), empty);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(emptyHint);
    emptyCol->addStretch(2);
    m_stack->addWidget(empty);

    QVBoxLayout *col = nullptr;
    // pageScroll also sets `col` to the content's column, which is null until then and is filled
    // below.
    QScrollArea *scroll = pageScroll(col, m_stack);
    QWidget *content = scroll->widget();
    col->setContentsMargins(16, 14, 16, 16); // the screen's floating button adds its room below
    col->setSpacing(12);
    auto *banner = new QFrame(content);
    banner->setObjectName(QStringLiteral("rolesBanner"));
    banner->setStyleSheet(QStringLiteral("#rolesBanner { background: %1; border-radius: 14px; }")
                              .arg(AppColors::css(AppColors::translucent(AppColors::deepNavy, 20))));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(14, 12, 14, 12);
    bannerRow->addWidget(glyphLabel(QStringLiteral("🛡️"), 22, banner));
    auto *bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(2);
    m_banner = heading(QString(), 14, banner);
    m_banner->setObjectName(QStringLiteral("rolesBannerText"));
    bannerTexts->addWidget(m_banner);
    bannerTexts->addWidget(mutedLine(QStringLiteral("Nhấn vào vai trò để chỉnh module"), banner));
    bannerRow->addLayout(bannerTexts, 1);
    col->addWidget(banner);
    // Cards and sections have separate layouts, so render() can clear the cards without touching
    // the sections.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(10);
    col->addLayout(m_cards);
    m_sections = new QVBoxLayout;
    m_sections->setSpacing(20);
    col->addSpacing(8);
    col->addLayout(m_sections);
    col->addStretch(1);
    // Passes the scroll bar's value on signal to signal; NhanVienScreen shrinks its header by it.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &PermissionsTab::scrolled);
    m_stack->addWidget(scroll);

    auto &container = ProviderContainer::instance();
    // The roles decide the page and the cards. The session is watched as well because its store id
    // decides whether the sections can stay.
    container.watch(this, storeRolesProvider, [this](const auto &) { render(); });
    container.watch(this, sessionProvider, [this](const auto &) { render(); });
}

// Can run at any time and any number of times: it works from the providers' current values and not
// from what changed. The early returns cover a reload, missing roles and an empty list; what
// follows them draws the list page.
void PermissionsTab::render() {
    auto &container = ProviderContainer::instance();
    const AsyncValue<QList<StoreRole>> roles = container.read(storeRolesProvider);
    const std::optional<SessionData> session = container.read(sessionProvider);
    // Without a session or a store id the name is empty, which the comparison with m_sectionsStore
    // treats like any other store.
    const QString store = session && session->storeId ? *session->storeId : QString();
    const auto dropSections = [this] {
        clearLayout(m_sections);
        // Reset by hand, because a QPointer turns null only when its object is really destroyed,
        // and the check further down must see at once that the sections are gone.
        m_actions = nullptr;
        m_shifts = nullptr;
    };
    // A reload keeps the list (and the sections' state) on screen until the new roles arrive.
    if (roles.isLoading() && !roles.hasValue() && m_stack->currentIndex() == kRolesList) return;
    // No roles to draw: a failure shows its text, anything else the progress page. The sections go
    // too, so state held in them does not survive a failed reload that leaves no value.
    if (!roles.hasValue()) {
        dropSections();
        if (roles.hasError()) {
            m_error->setText(QStringLiteral("Lỗi: ") + roles.errorText());
            m_stack->setCurrentIndex(kRolesError);
        } else {
            m_stack->setCurrentIndex(kRolesLoading);
        }
        return;
    }
    if (roles.value().isEmpty()) {
        dropSections();
        m_stack->setCurrentIndex(kRolesEmpty);
        return;
    }
    m_banner->setText(QStringLiteral("%1 vai trò đang hoạt động").arg(roles.value().size()));
    // All cards are rebuilt even if one role changed or just the session did, so pointers from an
    // earlier roleCards() call must not be kept across a render.
    clearLayout(m_cards);
    for (const StoreRole &role : roles.value()) m_cards->addWidget(new RoleSummaryCard(role));
    // The sections keep their state across redraws of the role list.
    if (!m_actions || !m_shifts || m_sectionsStore != store) {
        // Reached on the first list, after the sections were dropped, or for another store. The
        // sections get their store on construction, so a new store needs new ones, and the old
        // pair has to leave the layout first.
        dropSections();
        m_sectionsStore = store;
        m_actions = new ActionPermsSection(store);
        m_shifts = new ShiftConfigSection(store);
        m_sections->addWidget(m_actions);
        m_sections->addWidget(m_shifts);
    }
    // Switched to last, when the content is complete. This index is also what lets the next reload
    // leave the list on screen.
    m_stack->setCurrentIndex(kRolesList);
}

QString PermissionsTab::state() const {
    static const QStringList names = {QStringLiteral("loading"), QStringLiteral("error"), QStringLiteral("empty"),
                                      QStringLiteral("list")};
    // value() gives an empty string for an index outside the list, such as the -1 of a stack
    // without pages.
    return names.value(m_stack->currentIndex());
}

// Null until a role list has been drawn, and again after an error, an empty list or a loading page
// has replaced it; callers must check. The same holds for shiftSection().
ActionPermsSection *PermissionsTab::actionSection() const { return m_actions; }
ShiftConfigSection *PermissionsTab::shiftSection() const { return m_shifts; }

QString PermissionsTab::bannerText() const { return m_banner->text(); }

// Returns the cards in display order. The cast gives null for an item that is not a role card or
// holds no widget, and such items are skipped.
QList<RoleSummaryCard *> PermissionsTab::roleCards() const {
    QList<RoleSummaryCard *> out;
    for (int i = 0; i < m_cards->count(); ++i)
        if (auto *card = qobject_cast<RoleSummaryCard *>(m_cards->itemAt(i)->widget())) out.append(card);
    return out;
}

} // namespace app::staff

#include "moc_PermissionsTab.cpp"
