/*
 * Shows a store's work shifts as cards and lets the user add, edit and delete shifts and assign
 * staff to them. The section renders from a shared shift provider, keyed by shift id, so cards
 * whose shifts are still listed survive a refresh with their staff panels as they were. Opening a
 * card creates a panel that loads the staff list itself and splits it by shift. Each successful
 * change ends by invalidating the provider, which brings the section back to render(). Service
 * calls run in coroutines that hold their widget through a QPointer, because the widget may be
 * destroyed while a call is pending.
 */
#include "modules/staff/ShiftConfigSection.h"

#include "core/services/staff/ShiftConfigService.h"
#include "core/services/staff/StaffService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppTheme.h"
#include "modules/staff/ShiftFormSheet.h"
#include "modules/staff/StaffCells.h"
#include "modules/staff/StaffPickerSheet.h"
#include "modules/staff/StaffRules.h"
#include "platform/errors/AppError.h"
#include "platform/state/State.h"
#include "platform/ui/Snack.h"

#include "shared/widgets/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::staff {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;
using platform::ui::Snack;

namespace {

// A free function that needs no widget, so forms, cards and coroutines can hold it as a callback
// after the section that passed it on is gone.
void refreshShifts() { ProviderContainer::instance().invalidate(_shiftConfigsProvider); }

QPushButton *iconButton(const QString &name, const QString &glyph, const QString &tip, QWidget *parent) {
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(AppEmoji::icon(glyph, 18));
    b->setIconSize(QSize(18, 18));
    b->setFixedSize(34, 34);
    // The 17px radius is half of the fixed 34px side, which makes the button's shape a circle.
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 17px; padding: 0; }"));
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------- members panel

ShiftStaffPanel::ShiftStaffPanel(ShiftConfig shift, QString storeId, QColor color,
                                 std::function<void()> onMembersChanged, QWidget *parent)
    : QWidget(parent), m_shift(std::move(shift)), m_storeId(std::move(storeId)), m_color(std::move(color)),
      m_onMembersChanged(std::move(onMembersChanged)) {
    setObjectName(QStringLiteral("shiftStaffPanel"));
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 4, 0, 0);
    m_col->setSpacing(8);
    _load();
}

// Filters the last loaded list by shift id. Owners are kept here, unlike in _unassigned(), so an
// owner who already has this shift is shown and can be removed.
QList<StaffMember> ShiftStaffPanel::_assigned() const {
    QList<StaffMember> out;
    for (const StaffMember &m : m_members)
        if (m.shiftConfigId == m_shift.id) out.append(m);
    return out;
}

// Candidates for the picker: everyone outside this shift except owners. Staff who belong to
// another shift are included, not just those without one; with shift A open, a member of shift B
// is offered here.
QList<StaffMember> ShiftStaffPanel::_unassigned() const {
    QList<StaffMember> out;
    for (const StaffMember &m : m_members)
        if (m.shiftConfigId != m_shift.id && !m.isOwner) out.append(m);
    return out;
}

// Draws the progress state before the request starts. The task is not awaited: a QCoro coroutine
// starts at once and runs on after its task object is dropped.
void ShiftStaffPanel::_load() {
    m_loading = true;
    render();
    load(QPointer<ShiftStaffPanel>(this), m_storeId);
}

QCoro::Task<> ShiftStaffPanel::load(QPointer<ShiftStaffPanel> self, QString store) {
    QList<StaffMember> members;
    QString error;
    try {
        members = co_await StaffService::getStaffList(store);
    } catch (const std::exception &e) {
        // A failure becomes text for render() and leaves `members` empty, so the previous list is
        // replaced by an empty one.
        error = platform::errorText(e);
    }
    // The panel can be destroyed during the await, so it is checked before any member is touched.
    if (!self) co_return;
    self->m_members = members;
    self->m_error = error;
    self->m_loading = false;
    self->render();
}

// Rebuilds the whole panel from m_loading, m_error and m_members, in that order of precedence.
// These fields must therefore be set before the call; an error hides the member list, and an empty
// list is judged once loading has ended without error.
void ShiftStaffPanel::render() {
    clearLayout(m_col);
    if (m_loading) {
        m_col->addWidget(centredProgress(this));
        return;
    }
    m_col->addWidget(AppTheme::makeDivider(this));
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Nhân viên ca này"), this);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 700;").arg(AppColors::css(m_color)));
    head->addWidget(title, 1);
    // After a failed load the members are unknown and the picker would have nobody to offer, so
    // the add button is left out.
    if (m_error.isEmpty()) {
        auto *add = pillButton(QStringLiteral("➕"), QStringLiteral("Thêm"), m_color, this);
        add->setObjectName(QStringLiteral("shiftAddMember"));
        connect(add, &QPushButton::clicked, this, &ShiftStaffPanel::_showAddPicker);
        head->addWidget(add);
    }
    m_col->addLayout(head);
    if (!m_error.isEmpty()) {
        auto *error = mutedLine(QStringLiteral("Lỗi: ") + m_error, this);
        error->setObjectName(QStringLiteral("shiftPanelError"));
        m_col->addWidget(error);
        return;
    }
    const QList<StaffMember> assigned = _assigned();
    if (assigned.isEmpty()) {
        auto *none = mutedLine(QStringLiteral("Chưa có nhân viên nào. Nhấn \"Thêm\" để gán."), this);
        none->setObjectName(QStringLiteral("shiftPanelEmpty"));
        m_col->addWidget(none);
        return;
    }
    for (const StaffMember &m : assigned) {
        auto *chip = new QFrame(this);
        chip->setObjectName(QStringLiteral("assignedChip_") + m.id);
        QColor tint = m_color;
        // Alpha 22 of 255 is about 9% opacity, so the chip gets a pale wash of the shift colour.
        tint.setAlpha(22);
        // The id selector limits the background to the chip itself; a bare declaration would also
        // be inherited by the labels and button inside it.
        chip->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 16px; }")
                                .arg(chip->objectName(), AppColors::css(tint)));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(8);
        row->addWidget(new InitialCircle(initialOf(m.displayName), m_color, 26, chip));
        auto *name = new QLabel(m.displayName, chip);
        name->setStyleSheet(
            QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(AppColors::css(AppColors::ink)));
        row->addWidget(name, 1);
        auto *close = new QPushButton(QStringLiteral("✕"), chip);
        close->setObjectName(QStringLiteral("unassignButton"));
        close->setCursor(Qt::PointingHandCursor);
        close->setFixedSize(26, 26);
        close->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 0;"
                           " font-size: 13px; min-height: 0; }")
                .arg(AppColors::css(AppColors::mutedGrey)));
        // Copied because `m` refers to an element of the local list `assigned`, which is gone by
        // the time the button is clicked.
        const StaffMember member = m;
        connect(close, &QPushButton::clicked, this, [this, member] { _remove(member); });
        row->addWidget(close);
        m_col->addWidget(chip);
    }
}

// deleteLater() leaves the object alive until the event loop gets to it, so a QPointer to it stays
// non-null for a while. m_folded tells assign() in that interval that the panel is closed.
void ShiftStaffPanel::fold() {
    m_folded = true;
    hide();
    deleteLater();
}

// An empty optional as the shift id means no shift, so removal takes the same path as assignment.
void ShiftStaffPanel::_remove(const StaffMember &member) {
    assign(QPointer<ShiftStaffPanel>(this), std::nullopt, m_storeId, member.id);
}

void ShiftStaffPanel::_showAddPicker() {
    QPointer<ShiftStaffPanel> self(this);
    const QString shiftId = m_shift.id;
    const QString store = m_storeId;
    // The candidates are computed once, when the picker opens. The callback holds the panel
    // through a QPointer and does nothing if the panel has been destroyed before a choice is made.
    StaffPickerSheet::open(this, _unassigned(), m_color, m_shift.name, [self, shiftId, store](const StaffMember &m) {
        if (self) assign(self, shiftId, store, m.id);
    });
}

// Saves the assignment, reloads the panel's staff and then tells the owner of the callback. `self`
// must be alive on entry, since it is dereferenced before the first await.
QCoro::Task<> ShiftStaffPanel::assign(QPointer<ShiftStaffPanel> self, std::optional<QString> shiftId, QString store,
                                      QString userId) {
    // The window is taken before the await so that an error can still be shown when the panel
    // itself has gone in the meantime.
    QPointer<QWidget> window = self->window();
    try {
        co_await ShiftConfigService::assignShiftToStaff(shiftId, store, userId);
    } catch (const std::exception &e) {
        if (window) Snack::error(window, QStringLiteral("Lỗi: ") + platform::errorText(e));
        co_return;
    }
    // A panel folded meanwhile reads nothing again.
    if (!self || self->m_folded) co_return;
    self->m_loading = true;
    self->render();
    co_await load(self, store);
    // Checked again because the reload is a second await, during which the panel may have been
    // folded or destroyed.
    if (!self || self->m_folded) co_return;
    // Called through a local copy, so the function object outlives the panel if the callback leads
    // to the panel's destruction.
    const std::function<void()> changed = self->m_onMembersChanged;
    if (changed) changed();
}

// ---------------------------------------------------------------------------------------------- card

ShiftConfigCard::ShiftConfigCard(ShiftConfig shift, QString storeId, Action onEdit, Action onDelete,
                                 std::function<void()> onMembersChanged, QWidget *parent)
    : StripeCard(shift.colorValue(), parent), m_shift(std::move(shift)), m_storeId(std::move(storeId)),
      m_onMembersChanged(std::move(onMembersChanged)) {
    // Reads m_shift and not `shift`, which has been moved from by now. The base class took its
    // colour from `shift` earlier, as bases are initialised before members.
    setObjectName(QStringLiteral("shiftCard_") + m_shift.id);
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(16, 10, 10, 10);
    m_col->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_clock = glyphLabel(QStringLiteral("🕐"), 20, this);
    row->addWidget(m_clock);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new ElidedLabel(this); // a long shift name ends with "…"; the buttons keep their room
    m_name->setObjectName(QStringLiteral("shiftName"));
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("shiftTime"));
    m_time->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::css(AppColors::mutedGrey)));
    texts->addWidget(m_name);
    texts->addWidget(m_time);
    row->addLayout(texts, 1);
    m_pill = new QPushButton(this);
    m_pill->setObjectName(QStringLiteral("shiftMembersPill"));
    m_pill->setCursor(Qt::PointingHandCursor);
    connect(m_pill, &QPushButton::clicked, this, [this] { setOpen(!isOpen()); });
    row->addWidget(m_pill);
    auto *edit = iconButton(QStringLiteral("editShiftButton"), QStringLiteral("✏️"), QStringLiteral("Sửa"), this);
    // m_shift is read at the click, so the form opens with the values of the latest setShift() and
    // not those the card was built with.
    connect(edit, &QPushButton::clicked, this, [this, onEdit = std::move(onEdit)] { onEdit(m_shift); });
    row->addWidget(edit);
    auto *remove =
        iconButton(QStringLiteral("deleteShiftButton"), QStringLiteral("🗑️"), QStringLiteral("Xoá"), this);
    connect(remove, &QPushButton::clicked, this, [this, onDelete = std::move(onDelete)] { onDelete(m_shift); });
    row->addWidget(remove);
    m_col->addLayout(row);
    refresh();
}

// Updates the card in place, which keeps an open panel and its loaded staff.
void ShiftConfigCard::setShift(const ShiftConfig &shift) {
    m_shift = shift;
    refresh();
}

// Applies all that depends on the shift or on the open state, so both setShift() and setOpen() end
// here.
void ShiftConfigCard::refresh() {
    const QColor color = m_shift.colorValue();
    setStripe(color);
    m_name->setText(m_shift.name);
    m_name->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 700;").arg(AppColors::css(color)));
    m_time->setText(m_shift.timeLabel());
    const bool open = isOpen();
    // The pill takes the shift's colour while the panel is open and grey while it is closed; its
    // background is the same colour at alpha 28 of 255, about 11%.
    const QColor pill = open ? color : AppColors::color(AppColors::mutedGrey);
    QColor tint = pill;
    tint.setAlpha(28);
    m_pill->setText(QStringLiteral("👥 Nhân viên ") + (open ? QStringLiteral("▴") : QStringLiteral("▾")));
    m_pill->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                         " padding: 4px 10px; font-size: 12px; font-weight: 700; min-height: 16px; }")
                              .arg(AppColors::css(tint), AppColors::css(pill)));
}

// Creates the panel on opening and discards it on closing, so each opening loads the staff afresh.
// The early return prevents a second panel on a repeated open and a call through a null pointer on
// a repeated close.
void ShiftConfigCard::setOpen(bool open) {
    if (open == isOpen()) return;
    if (open) {
        m_panel = new ShiftStaffPanel(m_shift, m_storeId, m_shift.colorValue(), m_onMembersChanged, this);
        m_col->addWidget(m_panel);
    } else {
        m_panel->fold();
        // Cleared at once, because the folded panel is deleted later and must no longer count as
        // the card's panel.
        m_panel = nullptr;
    }
    // Runs after m_panel has changed, since the arrow and the pill colour follow isOpen().
    refresh();
}

// ---------------------------------------------------------------------------------------------- section

ShiftConfigSection::ShiftConfigSection(QString storeId, QWidget *parent)
    : QWidget(parent), m_storeId(std::move(storeId)) {
    setObjectName(QStringLiteral("shiftConfigSection"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(glyphLabel(QStringLiteral("🕐"), 20, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(heading(QStringLiteral("Ca làm việc"), 15, this));
    texts->addWidget(mutedLine(QStringLiteral("Nhân viên ca nào thấy việc ca đó"), this));
    head->addLayout(texts, 1);
    auto *add = new QPushButton(QStringLiteral("Thêm ca"), this);
    add->setObjectName(QStringLiteral("addShiftButton"));
    add->setIcon(AppEmoji::icon(QStringLiteral("➕"), 16));
    AppTheme::setRole(add, AppTheme::Role::TextButton);
    connect(add, &QPushButton::clicked, this, &ShiftConfigSection::openNewShiftForm);
    head->addWidget(add);
    col->addLayout(head);
    m_list = new QVBoxLayout;
    m_list->setSpacing(10);
    col->addLayout(m_list);
    // The callback ignores the value it is given; render() reads the provider itself, so it has a
    // single source for its state.
    ProviderContainer::instance().watch(this, _shiftConfigsProvider, [this](const auto &) { render(); });
}

void ShiftConfigSection::openNewShiftForm() { ShiftFormSheet::open(this, m_storeId, std::nullopt, &refreshShifts); }

// Passes the id by value into the coroutine, as `shift` may refer to the m_shift of a card that is
// destroyed before the call ends.
void ShiftConfigSection::deleteShift(const ShiftConfig &shift) { remove(QPointer<ShiftConfigSection>(this), shift.id); }

QCoro::Task<> ShiftConfigSection::remove(QPointer<ShiftConfigSection> self, QString id) {
    QPointer<QWidget> window = self->window();
    try {
        co_await ShiftConfigService::deleteShift(id);
    } catch (const std::exception &e) {
        if (window) Snack::error(window, QStringLiteral("Lỗi: ") + platform::errorText(e));
        co_return;
    }
    // Needs no check of `self`: the provider is shared, so the list is invalidated even if this
    // section has been closed.
    refreshShifts();
}

// Shows one of four states: error, loading, empty or the list. The first three drop all cards, and
// open panels go with them; the list state reuses cards by shift id.
void ShiftConfigSection::render() {
    const AsyncValue<QList<ShiftConfig>> shifts = ProviderContainer::instance().read(_shiftConfigsProvider);
    const auto dropCards = [this] {
        discardCards(m_cards);
        m_order.clear();
    };
    if (!shifts.hasValue()) {
        dropCards();
        clearLayout(m_list);
        if (shifts.hasError()) {
            m_state = QStringLiteral("error");
            m_list->addWidget(
                centredText(QStringLiteral("shiftsError"), QStringLiteral("Lỗi: ") + shifts.errorText(), this));
        } else {
            m_state = QStringLiteral("loading");
            m_list->addWidget(centredProgress(this));
        }
        return;
    }
    if (shifts.value().isEmpty()) {
        dropCards();
        clearLayout(m_list);
        m_state = QStringLiteral("empty");
        auto *box = new QLabel(QStringLiteral("Chưa có ca nào. Nhấn \"Thêm ca\" để tạo."), this);
        box->setObjectName(QStringLiteral("shiftsEmpty"));
        box->setAlignment(Qt::AlignCenter);
        box->setWordWrap(true);
        box->setStyleSheet(
            QStringLiteral("#shiftsEmpty { color: %1; border: 1px solid %2; border-radius: 12px; padding: 18px; }")
                .arg(AppColors::css(AppColors::mutedGrey), AppColors::css(AppColors::line)));
        m_list->addWidget(box);
        return;
    }
    m_state = QStringLiteral("list");
    // Cards of shifts still listed are kept, with their panels open or closed.
    QHash<QString, QPointer<ShiftConfigCard>> kept;
    // Kept cards are taken out of the layout first, so that clearLayout() clears what else is
    // there, such as a progress or empty notice, without touching them.
    for (auto it = m_cards.begin(); it != m_cards.end(); ++it)
        if (it.value()) m_list->removeWidget(it.value());
    clearLayout(m_list);
    for (const ShiftConfig &shift : shifts.value()) {
        // take() removes the card from m_cards, so after the loop the map holds just the cards
        // that were not matched. With cards A and B and a new list B, C: B is reused, C is created
        // and A is left over.
        QPointer<ShiftConfigCard> card = m_cards.take(shift.id);
        if (card) {
            card->setShift(shift);
        } else {
            QPointer<ShiftConfigSection> self(this);
            // The callbacks hold the section through a QPointer and receive the card's current
            // shift as an argument, so nothing from this loop pass is captured.
            card = new ShiftConfigCard(
                shift, m_storeId,
                [self](const ShiftConfig &current) {
                    if (self) ShiftFormSheet::open(self, current.storeId, current, &refreshShifts);
                },
                [self](const ShiftConfig &current) {
                    if (self) self->deleteShift(current);
                },
                &refreshShifts, this);
        }
        // Added in the order of the provider's list, so a reused card moves to its new place.
        m_list->addWidget(card);
        kept.insert(shift.id, card);
    }
    // Must run before the next two lines: it also empties m_order, which is then rebuilt in list
    // order because the map is looked up by id and does not serve as the display order.
    dropCards(); // what is left are shifts no longer listed
    m_cards = kept;
    for (const ShiftConfig &shift : shifts.value()) m_order.append(m_cards.value(shift.id));
}

// Returns the cards in display order and skips those already destroyed, whose QPointer has become
// null.
QList<ShiftConfigCard *> ShiftConfigSection::cards() const {
    QList<ShiftConfigCard *> out;
    for (const QPointer<ShiftConfigCard> &c : m_order)
        if (c) out.append(c);
    return out;
}

// Names are compared exactly. If several shifts share a name, the first in display order is
// returned; without a match the result is null.
ShiftConfigCard *ShiftConfigSection::cardNamed(const QString &name) const {
    for (ShiftConfigCard *c : cards())
        if (c->shift().name == name) return c;
    return nullptr;
}

} // namespace app::staff

#include "moc_ShiftConfigSection.cpp"
