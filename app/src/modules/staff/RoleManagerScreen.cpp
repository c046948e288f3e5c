/*
 * Lets the user list, create, edit and delete a store's roles and choose the modules each may
 * open. The page watches storeRolesProvider and draws from its value. Template chips, cards and
 * the edit sheet write through StoreRoleService and then run a callback that invalidates the
 * provider, so a change reaches the page through a reload, not by patching the list. Updates and
 * deletions are also announced through StaffSyncService. The writing flows are coroutines that
 * hold their widget in a QPointer, because it can be destroyed while a request is running.
 */
#include "modules/staff/RoleManagerScreen.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/LayoutButton.h"
#include "shared/widgets/SheetBody.h"

#include "core/providers/SessionProvider.h"
#include "core/providers/StoreRolesProvider.h"
#include "core/services/staff/StaffSyncService.h"
#include "core/services/staff/StoreRoleService.h"
#include "core/theme/AppColors.h"
#include "core/theme/ColorContrast.h"
#include "core/widgets/ProgressRing.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "platform/errors/AppError.h"
#include "platform/state/State.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "modules/staff/RoleCatalog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace app {

using platform::state::ProviderContainer;

namespace {

QWidget *busyIndicator(QWidget *parent) { return new ProgressRing(32, AppColors::color(AppColors::navy), parent); }

// Role icons and module pictures come from the emoji font.
constexpr int kGlyphBesideText = 18;

QLabel *glyphLabel(const QString &glyph, int size, QWidget *parent) {
    auto *label = new QLabel(glyph, parent);
    label->setFont(AppEmoji::font(size));
    return label;
}

// Each channel is padded to two hex digits: 10, 37, 64 becomes "#0a2540". Without the zero fill
// the 10 would give a single "a" and the text would no longer be a six-digit colour.
QString hexOf(const QColor &c) {
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'));
}

} // namespace

// ---------------------------------------------------------------------------------------------- the page

RoleManagerScreen::RoleManagerScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("roleManagerScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new QFrame(this);
    AppTheme::setRole(bar, AppTheme::Role::AppBar);
    auto *barLayout = new QHBoxLayout(bar);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("roleManagerBack"));
    back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), AppColors::color(AppColors::white)));
    back->setFlat(true);
    back->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 36px; }"));
    back->setFixedWidth(44);
    connect(back, &QPushButton::clicked, this, [this] {
        // The navigator is looked up at the click, not in the constructor, because pushFrom builds
        // the page before handing it to the navigator.
        if (auto *nav = platform::ui::Navigator::of(this)) nav->maybePop();
    });
    barLayout->addWidget(back);
    auto *title = new QLabel(QStringLiteral("Vai trò & Phân quyền"), bar);
    AppTheme::setRole(title, AppTheme::Role::AppBarTitle);
    barLayout->addWidget(title);
    root->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    // The content follows the width and height of the view, which lets long texts wrap and lets
    // the stretches in render() centre the ring and the error text.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(16, 16, 16, 88);
    m_body->setSpacing(10);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    auto *fab = new QPushButton(QStringLiteral("+  Tạo vai trò"), this);
    fab->setObjectName(QStringLiteral("createRoleFab"));
    AppTheme::setRole(fab, AppTheme::Role::Fab);
    fab->setStyleSheet(QStringLiteral("QPushButton { font-size: 16px; font-weight: 700; }"));
    auto *fabRow = new QHBoxLayout;
    fabRow->setContentsMargins(16, 8, 16, 16);
    fabRow->addStretch(1);
    fabRow->addWidget(fab);
    root->addLayout(fabRow);
    connect(fab, &QPushButton::clicked, this, &RoleManagerScreen::openCreateSheet);

    // Registered last, so m_body exists whenever render() runs. The callback ignores its argument
    // because render() reads the provider itself.
    ProviderContainer::instance().watch(this, storeRolesProvider, [this](const auto &) { render(); });
}

// Does nothing when the context widget is gone or has no navigator. The QPointer is only used
// before the wait, so the caller's widget may disappear while the page is open.
QCoro::Task<> RoleManagerScreen::pushFrom(QPointer<QWidget> context) {
    platform::ui::Navigator *nav = context ? platform::ui::Navigator::of(context) : nullptr;
    if (!nav) co_return;
    co_await nav->push(new RoleManagerScreen);
    // Runs once the awaited push has finished, so other users of the provider also get a fresh
    // list after the visit.
    ProviderContainer::instance().invalidate(storeRolesProvider);
}

// Gives an empty string both without a session and for a session without a store. It is read at
// each call, so a new sheet or redraw takes the store of the current session.
QString RoleManagerScreen::storeId() const {
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    return session && session->storeId ? *session->storeId : QString();
}

void RoleManagerScreen::reload() { ProviderContainer::instance().invalidate(storeRolesProvider); }

void RoleManagerScreen::openCreateSheet() {
    // The sheet runs this callback after a network request, when the page may already be gone,
    // hence the guarded pointer. Passing nullopt as the role makes the sheet create a role instead
    // of editing one.
    QPointer<RoleManagerScreen> self(this);
    auto *sheet = new RoleEditSheet(storeId(), std::nullopt, [self] {
        if (self) self->reload();
    });
    platform::ui::showBottomSheet(this, sheet, {.scrollControlled = true, .heightFactor = 0.9});
}

// Picks one of four views in a fixed order: loading, error, no roles, role list. The list is read
// only after the first two are ruled out, and an error takes the whole body even if cards were
// showing.
void RoleManagerScreen::render() {
    const platform::state::AsyncValue<QList<StoreRole>> value = ProviderContainer::instance().read(storeRolesProvider);
    const QString store = storeId();
    QPointer<RoleManagerScreen> self(this);
    const auto reloadFn = [self] {
        if (self) self->reload();
    };

    // A load that still carries an older value falls through and draws that value. Without a
    // value, live cards stay as they are; cards marked as discarded are not counted, since they
    // wait for deletion and would otherwise keep the ring from appearing.
    if (value.isLoading() && !value.hasValue()) {
        // A reload keeps the cards on screen until the new list arrives.
        for (RoleCard *card : findChildren<RoleCard *>())
            if (!card->property("discarded").toBool()) return;
        clearLayout(m_body);
        auto *progress = busyIndicator(this);
        progress->setObjectName(QStringLiteral("rolesLoading"));
        m_body->addStretch(1);
        m_body->addWidget(progress, 0, Qt::AlignHCenter);
        m_body->addStretch(1);
        return;
    }
    if (value.hasError()) {
        clearLayout(m_body);
        auto *error = new QLabel(QStringLiteral("Lỗi: ") + platform::errorText(value.error()), this);
        error->setObjectName(QStringLiteral("rolesError"));
        error->setWordWrap(true);
        error->setAlignment(Qt::AlignCenter);
        m_body->addStretch(1);
        m_body->addWidget(error);
        m_body->addStretch(1);
        return;
    }
    const QList<StoreRole> &roles = value.value();
    if (roles.isEmpty()) {
        clearLayout(m_body);
        auto *heading = new QLabel(QStringLiteral("Gợi ý nhanh"), this);
        heading->setObjectName(QStringLiteral("templatesHeading"));
        QFont f = heading->font();
        f.setBold(true);
        f.setPixelSize(16);
        heading->setFont(f);
        auto *hint = new QLabel(QStringLiteral("Chọn 1 chạm để tạo từ template, hoặc nhấn + để tùy chỉnh."), this);
        hint->setWordWrap(true);
        m_body->addWidget(heading);
        m_body->addWidget(hint);
        auto *chips = new QWidget(this);
        auto *grid = new QGridLayout(chips);
        grid->setContentsMargins(0, 0, 0, 0);
        int i = 0;
        for (const roles::RoleTemplate &tpl : roles::templates()) {
            // Two columns, filled row by row: the fourth template, i = 3, goes to row 1, column 1.
            grid->addWidget(new RoleTemplateChip(tpl, store, reloadFn, chips), i / 2, i % 2);
            ++i;
        }
        m_body->addWidget(chips);
        m_body->addStretch(1);
        return;
    }

    // Keep the cards (and their expanded state) of roles that are still there.
    QHash<QString, RoleCard *> existing;
    // deleteLater leaves a dropped card among the children until the event loop gets to it.
    // Skipping marked cards keeps one that is about to be deleted from being put back on the page.
    for (RoleCard *card : findChildren<RoleCard *>()) {
        if (card->property("discarded").toBool()) continue;
        // Taken out of the layout first, so that clearLayout below does not reach the cards being
        // kept.
        m_body->removeWidget(card);
        // Keyed by id, not by name, so a renamed role keeps its card.
        existing.insert(card->role().id, card);
    }
    clearLayout(m_body);
    auto *heading = new QLabel(QStringLiteral("Vai trò trong quán"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPixelSize(16);
    heading->setFont(f);
    m_body->addWidget(heading);
    for (const StoreRole &role : roles) {
        // take() also removes the entry, so after the loop the map holds just the cards whose role
        // has left the list. For a new role it returns a null pointer.
        RoleCard *card = existing.take(role.id);
        if (card) {
            card->setRole(role);
        } else {
            // Created without a parent; adding it to the layout gives it to the scrolled content,
            // where findChildren finds it on the next redraw.
            card = new RoleCard(role, store, reloadFn);
        }
        m_body->addWidget(card);
    }
    // A redraw may be started from a card's own callback, so the card is not deleted on the spot:
    // code still running in it can finish first. The mark tells later redraws to pass it over.
    for (RoleCard *gone : existing) {
        gone->setProperty("discarded", true);
        gone->deleteLater();
    }
    m_body->addStretch(1);
}

// ---------------------------------------------------------------------------------------------- template chip

RoleTemplateChip::RoleTemplateChip(const roles::RoleTemplate &tpl, QString storeId, std::function<void()> onCreated,
                                   QWidget *parent)
    : QPushButton(parent), m_name(tpl.name), m_icon(tpl.icon), m_color(tpl.color), m_modules(tpl.modules),
      m_storeId(std::move(storeId)), m_onCreated(std::move(onCreated)) {
    setObjectName(QStringLiteral("templateChip_") + m_name);
    AppTheme::setRole(this, AppTheme::Role::OutlinedButton);
    setStyleSheet(QStringLiteral("color: %1;").arg(m_color));
    // The button was built without text or icon; this first call fills them in.
    setBusy(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_busy) return;
        // Values are handed over as copies, so the request does not depend on the chip staying
        // alive. The returned task is dropped: a QCoro task starts at once and keeps running
        // without its handle.
        create(QPointer<RoleTemplateChip>(this), m_color, m_icon, m_modules, m_name, m_storeId);
    });
}

// An idle button with no ring gets its name and icon here. Switching the ring on, and taking it
// off again, both go through setButtonBusy below.
void RoleTemplateChip::setBusy(bool busy) {
    m_busy = busy;
    if (!busy && !isButtonBusy(this)) {
        setText(m_name);
        setIcon(AppEmoji::icon(roles::iconGlyph(m_icon), kGlyphBesideText));
        setIconSize(QSize(kGlyphBesideText, kGlyphBesideText));
        return;
    }
    // A progress ring in the template's colour in place of its icon and name.
    setButtonBusy(this, busy, QColor(m_color), 18);
}

// The arguments are taken by value because a coroutine outlives the call that started it;
// references could point to a destroyed chip after the wait. The chip itself must exist on entry,
// as it is used before the first wait.
QCoro::Task<> RoleTemplateChip::create(QPointer<RoleTemplateChip> self, QString color, QString icon,
                                       QStringList modules, QString name, QString storeId) {
    self->setBusy(true);
    // Kept apart from the chip, so a failure can still be reported in the window when the chip has
    // gone in the meantime.
    QPointer<QWidget> window(self->window());
    try {
        co_await StoreRoleService::createRole(color, icon, modules, name, storeId);
        if (self && self->m_onCreated) {
            // The callback reloads the roles, which can replace the chips and with them
            // m_onCreated. Running a local copy, after the last use of the chip, keeps the
            // function alive until it returns.
            const std::function<void()> onCreated = self->m_onCreated;
            self->setBusy(false);
            onCreated();
        }
        co_return;
    } catch (const std::exception &e) {
        if (window) platform::ui::Snack::error(window, platform::errorText(e));
    }
    // Only a failed request gets here, as the successful path returns inside the try block. The
    // chip becomes usable again for another attempt.
    if (self) self->setBusy(false);
}

// ---------------------------------------------------------------------------------------------- role card

RoleCard::RoleCard(StoreRole role, QString storeId, std::function<void()> onChanged, QWidget *parent)
    : QFrame(parent), m_role(std::move(role)), m_storeId(std::move(storeId)), m_onChanged(std::move(onChanged)),
      m_modules(m_role.modules) {
    // From here on m_modules is the working set that the tiles change, while m_role keeps the role
    // as last loaded. The initialiser reads m_role.modules, not the parameter, because the
    // parameter has already been moved from.
    setObjectName(QStringLiteral("roleCard_") + m_role.name);
    AppTheme::setRole(this, AppTheme::Role::Card);
    auto *layout = new QVBoxLayout(this);

    // The header is a press area on the white card, not a filled button: the role's colours and both actions
    // read on the card's face.
    auto *header = new LayoutButton(this);
    header->setObjectName(QStringLiteral("roleHeader"));
    header->setFlat(true);
    // The rules name the header by its object name, so they do not spill over to the edit and
    // delete buttons, which are push buttons inside it.
    header->setStyleSheet(QStringLiteral("QPushButton#roleHeader { background: transparent; border: none; padding: 0px;"
                                         " border-radius: 12px; font-size: 15px; font-weight: 400; }"
                                         " QPushButton#roleHeader:pressed { background: %1; }")
                              .arg(AppColors::css(AppColors::navy, 0.08)));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(4, 4, 4, 4);
    auto *icon = glyphLabel(roles::iconGlyph(m_role.icon), 22, header);
    icon->setObjectName(QStringLiteral("roleIcon"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(m_role.name, header);
    name->setObjectName(QStringLiteral("roleName"));
    name->setWordWrap(true); // a long role's name goes on to a second line; the header grows for it
    m_subtitle = new QLabel(header);
    m_subtitle->setObjectName(QStringLiteral("roleSubtitle"));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::css(AppColors::labelBrown)));
    texts->addWidget(name);
    texts->addWidget(m_subtitle);
    // Builds a small icon button inside the header. A 40 px square with a 20 px radius gives a
    // round pressed face, tinted with the icon's own colour. The button takes its own clicks, so
    // using it does not also fold or unfold the card.
    const auto action = [header](const QString &name, const QString &picture, QRgb color, const QString &tip) {
        auto *button = new QPushButton(AppIcons::icon(picture, AppColors::color(color)), QString(), header);
        button->setObjectName(name);
        button->setToolTip(tip);
        button->setIconSize(QSize(22, 22));
        button->setFixedSize(40, 40);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 0px;"
                                             " border-radius: 20px; min-width: 0px; min-height: 0px; }"
                                             " QPushButton:pressed { background: %1; }")
                                  .arg(AppColors::css(color, 0.12)));
        return button;
    };
    auto *edit =
        action(QStringLiteral("editRoleButton"), QStringLiteral("edit"), AppColors::navy, QStringLiteral("Chỉnh sửa"));
    auto *remove =
        action(QStringLiteral("deleteRoleButton"), QStringLiteral("delete"), AppColors::red, QStringLiteral("Xoá"));
    headerLayout->addWidget(icon);
    headerLayout->addLayout(texts, 1);
    headerLayout->addWidget(edit);
    headerLayout->addWidget(remove);
    header->setMinimumHeight(56);
    layout->addWidget(header);
    connect(header, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
    connect(edit, &QPushButton::clicked, this, [this] {
        QPointer<RoleCard> self(this);
        // The sheet starts from m_role, the role as last loaded; tiles switched on the card but
        // not yet saved are not carried over.
        auto *sheet = new RoleEditSheet(m_storeId, m_role, [self] {
            if (self && self->m_onChanged) {
                // Copied before the call, because the reload it starts may end with this card
                // being removed.
                const std::function<void()> changed = self->m_onChanged;
                changed();
            }
        });
        platform::ui::showBottomSheet(this, sheet, {.scrollControlled = true, .heightFactor = 0.9});
    });
    connect(remove, &QPushButton::clicked, this, &RoleCard::askDelete);

    m_details = new QWidget(this);
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("Module được phép truy cập"), m_details), 1);
    m_countLabel = new QLabel(m_details);
    m_countLabel->setObjectName(QStringLiteral("moduleCount"));
    line->addWidget(m_countLabel);
    details->addLayout(line);
    auto *grid = new QGridLayout;
    int i = 0;
    // Tiles are made and stored in catalogue order. refresh() depends on this, as it pairs tile i
    // with catalogue entry i.
    for (const roles::ModuleEntry &m : roles::moduleCatalogue()) {
        auto *tile = new QPushButton(m_details);
        tile->setObjectName(QStringLiteral("moduleTile_") + m.key);
        tile->setProperty("moduleKey", m.key);
        tile->setMinimumHeight(64);
        auto *tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(4, 6, 4, 6);
        tileLayout->setSpacing(2);
        for (QLabel *part : {glyphLabel(m.glyph, kGlyphBesideText, tile), new QLabel(tile)}) {
            part->setAlignment(Qt::AlignCenter);
            // Without this the labels covering the tile would receive the mouse events in place of
            // the button.
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
            tileLayout->addWidget(part);
        }
        // Item 0 is the picture and item 1 the text. The name given here is how refresh() finds
        // the label to rewrite, so the order in the loop above must stay.
        tileLayout->itemAt(1)->widget()->setObjectName(QStringLiteral("moduleLabel"));
        const QString key = m.key;
        connect(tile, &QPushButton::clicked, this, [this, key] { toggleModule(key); });
        // Three columns, so the twelve modules fill four rows; i = 7 goes to row 2, column 1.
        grid->addWidget(tile, i / 3, i % 3);
        m_tiles.append(tile);
        ++i;
    }
    details->addLayout(grid);
    m_saveButton = new QPushButton(QStringLiteral("Lưu quyền"), m_details);
    m_saveButton->setObjectName(QStringLiteral("savePermsButton"));
    details->addWidget(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, &RoleCard::save);
    layout->addWidget(m_details);
    m_details->setVisible(false);

    // Comes last because it styles the save button and ends in refresh(), which needs the
    // subtitle, the count label and the tiles to exist.
    applyColor();
}

// The role's colour as the card shows it: the name in a shade that reads on the white card, faces filled with
// the colour itself and their text in white or ink, whichever reads.
void RoleCard::applyColor() {
    const QColor c = m_role.colorValue();
    const QString shade = readableOn(c, AppColors::color(AppColors::white)).name();
    if (auto *icon = findChild<QLabel *>(QStringLiteral("roleIcon"))) {
        icon->setText(roles::iconGlyph(m_role.icon));
        icon->setStyleSheet(QStringLiteral("color: %1;").arg(shade));
    }
    if (auto *name = findChild<QLabel *>(QStringLiteral("roleName"))) {
        name->setText(m_role.name);
        name->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: bold;").arg(shade));
    }
    m_saveButton->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(c.name(), textOn(c).name()));
    // The allowed tiles are filled with the role's colour, so they have to be redrawn along with
    // it.
    refresh();
}

void RoleCard::setRole(StoreRole role) {
    // Unsaved switches survive a reload as long as the stored list is the same. With "pos" stored
    // and "kho" switched on but not saved, a reload that brings "pos" again keeps both; one that
    // brings "pos" and "ban" replaces the working set with those two. The lists are compared in
    // order.
    if (role.modules != m_role.modules) m_modules = role.modules;
    // Worked out before the move below, which overwrites the old values it compares with.
    const bool renamed = role.name != m_role.name || role.icon != m_role.icon || role.color != m_role.color;
    m_role = std::move(role);
    if (renamed) {
        setObjectName(QStringLiteral("roleCard_") + m_role.name);
        applyColor();
        // applyColor() has already ended in refresh(), so a second one is not needed.
        return;
    }
    refresh();
}

void RoleCard::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_details->setVisible(expanded);
}

// Changes the working set in memory only; nothing is sent before save(). Switching a module off
// and on again moves its key to the end: "pos", "ban" becomes "ban", "pos" after two presses on
// "pos".
void RoleCard::toggleModule(const QString &key) {
    if (m_modules.contains(key))
        m_modules.removeAll(key);
    else
        m_modules.append(key);
    refresh();
}

// Redraws the parts that depend on the working set, the colour or the saving state. With two
// modules allowed, the subtitle reads "2/12 modules" and the label in the details "2/12". The
// count is the size of the set itself, so a stored key that the catalogue lacks is counted
// although it has no tile.
void RoleCard::refresh() {
    const QString count =
        QString::number(m_modules.size()) + QStringLiteral("/") + QString::number(roles::moduleCatalogue().size());
    m_subtitle->setText(count + QStringLiteral(" modules"));
    m_countLabel->setText(count);
    const QColor fill = m_role.colorValue();
    const QString color = fill.name();
    for (int i = 0; i < m_tiles.size(); ++i) {
        // Relies on the tiles having been created in catalogue order.
        const roles::ModuleEntry &m = roles::moduleCatalogue().at(i);
        const bool on = m_modules.contains(m.key);
        m_tiles[i]->setProperty("allowed", on);
        m_tiles[i]
            ->findChild<QLabel *>(QStringLiteral("moduleLabel"))
            ->setText(m.label + (on ? QStringLiteral("  ✓") : QStringLiteral("  −")));
        const QString background = on ? color : AppColors::css(AppColors::cream);
        const QString text = on ? textOn(fill).name() : AppColors::css(AppColors::mutedGrey);
        m_tiles[i]->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 10px; }"
                                                 " QLabel { color: %2; background: transparent; }")
                                      .arg(background, text));
    }
    // The ring follows m_saving on every redraw, so switching a tile during a save does not bring
    // the plain button back early.
    setButtonBusy(m_saveButton, m_saving, textOn(fill));
}

void RoleCard::save() {
    if (m_saving) return;
    // The request gets a copy of the set as it is now; tiles switched while it runs are not part
    // of this save.
    saveModules(QPointer<RoleCard>(this), m_modules, m_role.id, m_role.name);
}

QCoro::Task<> RoleCard::saveModules(QPointer<RoleCard> self, QStringList modules, QString roleId, QString name) {
    self->m_saving = true;
    // Called right after the flag is set, since refresh() is what puts the ring on the button.
    self->refresh();
    QPointer<QWidget> window(self->window());
    try {
        co_await StoreRoleService::updateRole(modules, roleId);
        const QString storeId = self ? self->m_storeId : QString();
        // Sent only after the update has succeeded, because a failed update throws and jumps to
        // the handler below. The card may have been destroyed during either wait, hence the tests
        // of self around them.
        co_await StaffSyncService::broadcastPermsChanged(name, storeId);
        if (!self) co_return;
        // Cleared before the callback, so that a redraw started by it shows the button ready
        // again.
        self->m_saving = false;
        self->refresh();
        const std::function<void()> changed = self->m_onChanged;
        if (window) platform::ui::Snack::success(window, QStringLiteral("✅ Đã lưu quyền cho ") + name);
        if (changed) changed();
    } catch (const std::exception &e) {
        // The working set is left as the user made it, so pressing the button again repeats the
        // same save.
        if (self) {
            self->m_saving = false;
            self->refresh();
        }
        if (window) platform::ui::Snack::error(window, QStringLiteral("Lỗi: ") + platform::errorText(e));
    }
}

void RoleCard::askDelete() { deleteFlow(QPointer<RoleCard>(this), m_role.id, m_role.name, m_storeId); }

QCoro::Task<> RoleCard::deleteFlow(QPointer<RoleCard> self, QString roleId, QString name, QString storeId) {
    QPointer<QWidget> window(self->window());
    const QString message =
        QStringLiteral("Nhân viên đang có vai trò \"") + name + QStringLiteral("\" sẽ được chuyển sang vai trò khác.");
    const bool yes = co_await platform::ui::confirm(self, QStringLiteral("Xoá vai trò?"), message,
                                                    QStringLiteral("Xoá"), {.destructive = true});
    // The card can vanish while the question is open; in that case nothing is deleted, even after
    // a yes.
    if (!yes || !self) co_return;
    // Copied before the requests, so the page is still told to reload if the card is destroyed
    // while they run. From here on the flow no longer touches the card.
    const std::function<void()> changed = self->m_onChanged;
    try {
        co_await StoreRoleService::deleteRole(roleId, name, storeId);
        co_await StaffSyncService::broadcastPermsChanged(name, storeId);
        if (changed) changed();
    } catch (const std::exception &e) {
        if (window) platform::ui::Snack::error(window, QStringLiteral("Lỗi: ") + platform::errorText(e));
    }
}

// ---------------------------------------------------------------------------------------------- role sheet

RoleEditSheet::RoleEditSheet(QString storeId, std::optional<StoreRole> role, std::function<void()> onSaved,
                             QWidget *parent)
    : QWidget(parent), m_storeId(std::move(storeId)), m_role(std::move(role)), m_onSaved(std::move(onSaved)) {
    setObjectName(QStringLiteral("roleEditSheet"));
    // Without a role the sheet starts with the badge icon, no modules and navy. A stored icon key
    // outside the picker's set is kept: the preview shows the badge, no choice is framed, and
    // saving sends the old key back unless another is picked.
    m_icon = m_role ? m_role->icon : QStringLiteral("badge");
    m_modules = m_role ? m_role->modules : QStringList();
    const QColor start = m_role ? m_role->colorValue() : AppColors::color(AppColors::deepNavy);
    // Qt reports a hue of -1 for greys, which have none; the lower bound turns that into 0. Other
    // hues run from 0 to 1 and become degrees, so 0.5 gives 180.
    m_hue = std::max<qreal>(0, start.hslHueF()) * 360.0;
    m_saturation = start.hslSaturationF();
    m_lightness = start.lightnessF();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 8, 20, 20);
    outer->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *title = new QLabel(m_role ? QStringLiteral("Chỉnh sửa vai trò") : QStringLiteral("Tạo vai trò mới"), this);
    title->setObjectName(QStringLiteral("roleSheetTitle"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPixelSize(18);
    title->setFont(tf);
    outer->addWidget(title);
    // The form scrolls; the save button stays in view under it.
    QVBoxLayout *const layout = addScrollingBody(outer, this, outer->spacing());

    // Adds a heading to the scrolling form. Headings and fields share one layout, so the order of
    // these calls is the order on screen.
    const auto section = [this, layout](const QString &text) {
        auto *label = new QLabel(text, this);
        AppTheme::setRole(label, AppTheme::Role::InputLabel);
        layout->addWidget(label);
    };
    section(QStringLiteral("Tên vai trò"));
    m_name = new QLineEdit(m_role ? m_role->name : QString(), this);
    m_name->setObjectName(QStringLiteral("roleNameField"));
    m_name->setPlaceholderText(QStringLiteral("VD: Barista, Lễ tân, Kế toán..."));
    layout->addWidget(m_name);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("roleSheetError"));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::red)));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    section(QStringLiteral("Biểu tượng"));
    auto *icons = new QGridLayout;
    int i = 0;
    for (const QString &key : roles::iconKeys()) {
        auto *b = new QPushButton(roles::iconGlyph(key), this);
        b->setObjectName(QStringLiteral("iconChoice_") + key);
        b->setFont(AppEmoji::font(kGlyphBesideText));
        b->setFixedSize(40, 40);
        // Each button keeps its own copy of the key. refreshColor() also redraws the picture and
        // the frames of the choices, so it is called although the colour is unchanged.
        connect(b, &QPushButton::clicked, this, [this, key] {
            m_icon = key;
            refreshColor();
        });
        // Eight to a row, so the 48 icons fill six rows.
        icons->addWidget(b, i / 8, i % 8);
        m_iconButtons.append(b);
        ++i;
    }
    layout->addLayout(icons);

    section(QStringLiteral("Màu vai trò"));
    m_preview = glyphLabel(QString(), 26, this);
    m_preview->setObjectName(QStringLiteral("colorPreview"));
    m_preview->setFixedSize(52, 52);
    m_preview->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_preview);
    const auto slider = [this, layout](const QString &label, int min, int max, int value, QSlider **out,
                                       std::function<void(int)> onMove) {
        auto *row = new QHBoxLayout;
        auto *text = new QLabel(label, this);
        text->setMinimumWidth(120);
        auto *s = new QSlider(Qt::Horizontal, this);
        s->setRange(min, max);
        s->setValue(std::clamp(value, min, max));
        // Connected only after the starting value is set. Otherwise setValue would write the
        // rounded value back into the colour and call refreshColor() while the save button and
        // some of the sliders do not exist yet.
        connect(s, &QSlider::valueChanged, this, std::move(onMove));
        row->addWidget(text);
        row->addWidget(s, 1);
        layout->addLayout(row);
        *out = s;
    };
    slider(QStringLiteral("Màu sắc (H)"), 0, 360, int(std::lround(m_hue)), &m_hueSlider, [this](int v) {
        m_hue = v;
        refreshColor();
    });
    // The slider works in whole percent, the field in fractions. A stored saturation of 0.456 puts
    // the handle at 46, but the field keeps 0.456 until the user moves it, so saving without
    // touching the slider does not shift the colour.
    slider(QStringLiteral("Độ bão hoà (S)"), 0, 100, int(std::lround(m_saturation * 100)), &m_satSlider, [this](int v) {
        m_saturation = v / 100.0;
        refreshColor();
    });
    // A stored lightness outside 0.1–0.9 shows at the nearest end and is kept until the slider moves.
    slider(QStringLiteral("Độ sáng (L)"), 10, 90, int(std::lround(m_lightness * 100)), &m_lightSlider, [this](int v) {
        m_lightness = v / 100.0;
        refreshColor();
    });
    m_hueSlider->setObjectName(QStringLiteral("hueSlider"));
    m_satSlider->setObjectName(QStringLiteral("saturationSlider"));
    m_lightSlider->setObjectName(QStringLiteral("lightnessSlider"));

    section(QStringLiteral("Quyền truy cập module"));
    for (const roles::ModuleEntry &m : roles::moduleCatalogue()) {
        auto *check = platform::ui::writtenButton<QCheckBox>(m.label, this);
        check->setIcon(AppEmoji::icon(m.glyph, kGlyphBesideText));
        check->setIconSize(QSize(kGlyphBesideText, kGlyphBesideText));
        check->setObjectName(QStringLiteral("moduleCheck_") + m.key);
        // Set before the handler is connected, so filling in the form does not reorder m_modules.
        check->setChecked(m_modules.contains(m.key));
        const QString key = m.key;
        connect(check, &QCheckBox::toggled, this, [this, key](bool on) {
            // Removing first means a key is never added twice. Keys that have no check box here
            // stay in the list and are saved back with it.
            m_modules.removeAll(key);
            if (on) m_modules.append(key);
        });
        layout->addWidget(check);
    }

    m_saveButton = new QPushButton(m_role ? QStringLiteral("Lưu thay đổi") : QStringLiteral("Tạo vai trò"), this);
    m_saveButton->setObjectName(QStringLiteral("roleSheetSave"));
    m_saveButton->setMinimumHeight(48);
    outer->addWidget(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, &RoleEditSheet::save);
    // Has to stay at the end: it writes to the preview, the icon buttons, the save button and the
    // three sliders.
    refreshColor();
}

// The remainder makes 360 the same as 0, so both ends of the hue slider give the same colour: with
// full saturation and lightness 0.5, each gives "#ff0000".
QString RoleEditSheet::colorText() const {
    return hexOf(QColor::fromHslF(float(std::fmod(m_hue, 360.0) / 360.0), float(m_saturation), float(m_lightness)));
}

void RoleEditSheet::setHsl(double hue, double saturation, double lightness) {
    m_hue = hue;
    m_saturation = saturation;
    m_lightness = lightness;
    // The blockers last until the end of the method. Without them each setValue would run its
    // slider's handler and replace the exact number with a rounded one, a hue of 210.4 becoming
    // 210. A lightness of 0.95 leaves the handle at its end, 90, while the field keeps 0.95.
    const QSignalBlocker h(m_hueSlider), sat(m_satSlider), l(m_lightSlider);
    m_hueSlider->setValue(int(std::lround(hue)));
    m_satSlider->setValue(int(std::lround(saturation * 100)));
    m_lightSlider->setValue(int(std::lround(lightness * 100)));
    refreshColor();
}

// isVisible() also depends on the parents, so a message set on a sheet that is not on screen comes
// back as an empty string.
QString RoleEditSheet::errorText() const { return m_error->isVisible() ? m_error->text() : QString(); }

// Brings what depends on the chosen colour or icon up to date: preview, icon frames, save button
// and slider tracks. Code that changes one of those fields has to call it afterwards.
void RoleEditSheet::refreshColor() {
    const QString color = colorText();
    m_preview->setText(roles::iconGlyph(m_icon));
    m_preview->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 12px;").arg(color));
    for (QPushButton *b : m_iconButtons) {
        // The chosen button is recognised by its object name, so the prefix must match the one
        // used when the buttons were made.
        const bool selected = b->objectName() == QStringLiteral("iconChoice_") + m_icon;
        b->setProperty("selected", selected);
        // 40 × 40 either way: the thicker frame of the selected one takes the place of its padding.
        b->setStyleSheet(QStringLiteral("QPushButton { background: %3; border: %1px solid %2; border-radius: 8px;"
                                        " padding: %4px; min-width: 36px; max-width: 36px; min-height: 36px;"
                                        " max-height: 36px; }")
                             .arg(selected ? 2 : 1)
                             .arg(selected ? color : AppColors::css(AppColors::line), AppColors::css(AppColors::white))
                             .arg(selected ? 0 : 1));
    }
    m_saveButton->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(color, textOn(QColor(color)).name()));
    refreshSliderTracks();
}

namespace {

// Wraps the hue as colorText() does, so the last stop of the hue track equals the first.
QString hsl(double hue, double saturation, double lightness) {
    return QColor::fromHslF(float(std::fmod(hue, 360.0) / 360.0), float(saturation), float(lightness)).name();
}

// A slider whose groove shows the colours its values give (stops at 0…1 along the track).
QString trackStyle(const QList<QPair<double, QString>> &stops) {
    QString gradient = QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0");
    // Adds one stop for each pair; for 60 degrees the position is 60 / 360 and is written as
    // 0.166667.
    for (const auto &stop : stops) gradient += QStringLiteral(", stop:%1 %2").arg(stop.first).arg(stop.second);
    gradient += QLatin1Char(')');
    return QStringLiteral("QSlider::groove:horizontal { height: 10px; border-radius: 5px; background: %1; }"
                          "QSlider::handle:horizontal { width: 18px; margin: -5px 0; border-radius: 9px;"
                          " background: white; border: 1px solid %2; }")
        .arg(gradient, AppColors::css(AppColors::neutralGrey));
}

} // namespace

void RoleEditSheet::refreshSliderTracks() {
    QList<QPair<double, QString>> hues;
    // Seven stops, 60 degrees apart, at a fixed saturation and lightness. The hue track therefore
    // stays colourful even when the chosen colour is nearly grey or black.
    for (int h = 0; h <= 360; h += 60) hues.append({h / 360.0, hsl(h, 0.8, 0.5)});
    m_hueSlider->setStyleSheet(trackStyle(hues));
    m_satSlider->setStyleSheet(trackStyle({{0.0, hsl(m_hue, 0.0, m_lightness)}, {1.0, hsl(m_hue, 1.0, m_lightness)}}));
    // The middle stop is needed because both ends have no hue: lightness 0 is black and 1 is
    // white, and a blend of just those two would show greys instead of the chosen colour.
    m_lightSlider->setStyleSheet(trackStyle({{0.0, hsl(m_hue, m_saturation, 0.0)},
                                             {0.5, hsl(m_hue, m_saturation, 0.5)},
                                             {1.0, hsl(m_hue, m_saturation, 1.0)}}));
}

void RoleEditSheet::save() {
    if (m_saving) return;
    // A name of spaces alone counts as empty. The message appears in the sheet and no request is
    // started.
    if (m_name->text().trimmed().isEmpty()) {
        m_error->setText(QStringLiteral("Nhập tên vai trò"));
        m_error->show();
        return;
    }
    saveFlow(QPointer<RoleEditSheet>(this));
}

QCoro::Task<> RoleEditSheet::saveFlow(QPointer<RoleEditSheet> self) {
    self->m_saving = true;
    self->m_error->hide();
    setButtonBusy(self->m_saveButton, true, textOn(QColor(self->colorText())));
    // The form is copied before the first wait, so the request neither depends on the sheet
    // staying open nor picks up edits made while it runs.
    const QString name = self->m_name->text().trimmed();
    const QString color = self->colorText();
    const QString icon = self->m_icon;
    const QStringList modules = self->m_modules;
    const QString storeId = self->m_storeId;
    const std::optional<StoreRole> role = self->m_role;
    try {
        // The copied role decides between creating and updating. Only an update is announced to
        // the staff side from here.
        if (!role) {
            co_await StoreRoleService::createRole(color, icon, modules, name, storeId);
        } else {
            co_await StoreRoleService::updateRole(modules, role->id, name, icon, color);
            co_await StaffSyncService::broadcastPermsChanged(name, storeId);
            // After a rename the change is announced under the old name as well, so that both
            // names are covered. With an unchanged name one announcement is enough.
            if (name != role->name) co_await StaffSyncService::broadcastPermsChanged(role->name, storeId);
        }
        if (!self) co_return;
        // Taken out before the sheet is closed, since closing may destroy the sheet together with
        // m_onSaved. After that line only local values are used.
        const std::function<void()> saved = self->m_onSaved;
        platform::ui::closeSheet(self);
        if (saved) saved();
    } catch (const std::exception &e) {
        if (!self) co_return;
        // On failure the sheet stays open with its entries, the button is released and the reason
        // is shown under the name field, so the user can try again.
        self->m_saving = false;
        setButtonBusy(self->m_saveButton, false);
        self->m_error->setText(platform::errorText(e));
        self->m_error->show();
    }
}

} // namespace app

#include "moc_RoleManagerScreen.cpp"
