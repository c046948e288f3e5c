/*
 * Lets the user pick one store role, switch its sensitive-action keys on or off and write them
 * back. The watch on storeRolesProvider draws the role chips and, at the first non-empty list,
 * selects the first role; a selection clears the old keys and starts load(), whose answer fills
 * m_granted. toggle() edits m_granted in memory, and _save() hands a list made from it to save().
 * renderBody() draws from m_loading, m_selected, m_loadError, m_granted and m_saving, so these
 * must be set before it is called. Both coroutines hold the widget by QPointer and test it after
 * their wait.
 */
#include "modules/staff/ActionPermsSection.h"

#include "core/models/StoreRole.h"
#include "core/providers/SessionProvider.h"
#include "core/providers/StoreRolesProvider.h"
#include "core/services/staff/StaffService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppTheme.h"
#include "modules/staff/PermissionTables.h"
#include "modules/staff/StaffWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/state/State.h"
#include "platform/ui/Snack.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/ScrollAnchor.h"
#include "shared/widgets/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace app::staff {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;
using platform::ui::Snack;

namespace {

// haveValue tells a list that is really empty from one that has no value: both come back as an
// empty list, but only the first sets it to true. renderChips needs the difference to decide
// whether to say that there are no roles.
QList<StoreRole> rolesNow(bool *haveValue = nullptr) {
    const AsyncValue<QList<StoreRole>> roles = ProviderContainer::instance().read(storeRolesProvider);
    if (haveValue) *haveValue = roles.hasValue();
    return roles.hasValue() ? roles.value() : QList<StoreRole>{};
}

// One key: label and description, and its switch; a tap anywhere on the row flips it.
class PermissionRow : public QFrame {
public:
    // The row never changes its own switch. A tap calls onToggle, which leads to the section's
    // toggle() and renderBody(), and a new row is built with the new value of on. A locked row
    // ignores the tap.
    PermissionRow(const ActionPermission &p, bool on, bool locked, std::function<void()> onToggle, QWidget *parent)
        : QFrame(parent), m_onToggle(std::move(onToggle)), m_locked(locked) {
        setObjectName(QStringLiteral("permRow_") + p.key);
        setCursor(locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
        platform::ui::Tap::on(this, [this] {
            if (!m_locked && m_onToggle) m_onToggle();
        });
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *label = new QLabel(p.label, this);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 700;")
                                 .arg(AppColors::css(on ? AppColors::deepNavy : AppColors::mutedGrey)));
        texts->addWidget(label);
        texts->addWidget(mutedLine(p.description, this));
        row->addLayout(texts, 1);
        m_switch = new ToggleSwitch(AppColors::color(AppColors::deepNavy), this);
        m_switch->setObjectName(QStringLiteral("permSwitch"));
        {
            const QSignalBlocker quiet(m_switch); // drawn in place, not sliding in
            // Each toggle builds the rows anew, so the end position is set by hand: 1.0 for on,
            // 0.0 for off.
            m_switch->setChecked(on);
            m_switch->setPosition(on ? 1.0 : 0.0);
        }
        m_switch->setEnabled(!locked);
        // The row decides; the switch only shows it.
        m_switch->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_switch, 0, Qt::AlignVCenter);
    }

private:
    std::function<void()> m_onToggle;
    bool m_locked;
    ToggleSwitch *m_switch = nullptr;
};

} // namespace

ActionPermsSection::ActionPermsSection(QString storeId, QWidget *parent)
    : QWidget(parent), m_storeId(std::move(storeId)) {
    setObjectName(QStringLiteral("actionPermsSection"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);

    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("actionPermsBand"));
    // The id selector limits the background and rounding to the band itself; a bare rule would
    // also reach the labels inside it.
    band->setStyleSheet(QStringLiteral("#actionPermsBand { background: %1; border-radius: 14px; }")
                            .arg(AppColors::css(AppColors::deepNavy)));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(14, 12, 14, 12);
    bandRow->addWidget(glyphLabel(QStringLiteral("🔒"), 20, band));
    auto *bandTexts = new QVBoxLayout;
    bandTexts->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Hành động nhạy cảm"), band);
    title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 15px; font-weight: 800;").arg(AppColors::css(AppColors::white)));
    auto *subtitle = new QLabel(QStringLiteral("Kiểm soát điều nhân viên được làm"), band);
    subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::css(AppColors::white, 0.7)));
    bandTexts->addWidget(title);
    bandTexts->addWidget(subtitle);
    bandRow->addLayout(bandTexts, 1);
    col->addWidget(band);

    col->addWidget(heading(QStringLiteral("Chọn vai trò"), 13, this));
    m_chipStrip = chipStrip(QStringLiteral("permRoleChips"), 46, m_chips, this);
    col->addWidget(m_chipStrip);
    m_noRoles = mutedLine(QStringLiteral("ℹ️ Chưa có vai trò nào. Tạo vai trò trước."), this);
    m_noRoles->setObjectName(QStringLiteral("permNoRoles"));
    col->addWidget(m_noRoles);

    // A layout of its own, so that renderBody can empty and refill it without touching the chips
    // above or the save button below.
    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    col->addLayout(m_body);

    m_save = new BusyButton(QStringLiteral("💾"), QString(), false, this);
    m_save->setObjectName(QStringLiteral("savePermsButton"));
    connect(m_save, &QPushButton::clicked, this, &ActionPermsSection::_save);
    col->addWidget(m_save);

    // Registered after the strip, the note, the body and the button are made, because the callback
    // reaches them directly or through _onRoleChanged.
    ProviderContainer::instance().watch(this, storeRolesProvider, [this](const auto &) {
        renderChips();
        const QList<StoreRole> roles = rolesNow();
        if (!m_autoChosen && !roles.isEmpty()) {
            // Set at the first non-empty list, so later changes of the list do not choose again.
            // An empty list leaves it false, and the first role created afterwards is still
            // chosen.
            m_autoChosen = true;
            const QString first = roles.front().name;
            QPointer<ActionPermsSection> self(this);
            // The zero delay puts the selection off until control is back in the event loop,
            // outside this provider callback. The name is copied because the local list is gone by
            // then.
            QTimer::singleShot(0, this, [self, first] {
                if (self) self->_onRoleChanged(first);
            });
        }
    });
    renderBody();
}

// An empty selection never counts as locked, so the hint is shown for it and not the locked note.
bool ActionPermsSection::isLocked() const { return !m_selected.isEmpty() && holdsAllActions(m_selected); }

// Does not look at m_saving: a running save is tested apart in _save(), and the button stays
// visible, but busy, during it.
bool ActionPermsSection::canSave() const {
    return !m_selected.isEmpty() && !m_loading && m_loadError.isEmpty() && !isLocked();
}

// Works in two steps: the chips are made again only when the list changed, while their selected
// look is refreshed on every call. A click on a chip leads back here through _onRoleChanged, and
// with an unchanged list the clicked chip survives its own handler.
void ActionPermsSection::renderChips() {
    bool have = false;
    const QList<StoreRole> roles = rolesNow(&have);
    QStringList keys;
    // The separator keeps name and colour apart, so "ab" with "c" and "a" with "bc" give different
    // keys. A new name, colour or order therefore rebuilds the chips.
    for (const StoreRole &r : roles) keys.append(r.name + QLatin1Char('\x1f') + r.color);
    if (keys != m_chipKeys || m_chipButtons.isEmpty()) {
        m_chipKeys = keys;
        clearLayout(m_chips);
        m_chipButtons.clear();
        for (const StoreRole &r : roles) {
            auto *chip = new ChipButton(QString(), r.name, r.colorValue());
            chip->setObjectName(QStringLiteral("permRoleChip_") + r.name);
            chip->setProperty("roleName", r.name);
            const QString name = r.name;
            connect(chip, &QPushButton::clicked, this, [this, name] { _onRoleChanged(name); });
            m_chips->addWidget(chip);
            m_chipButtons.append(chip);
        }
        m_chips->addStretch(1);
    }
    for (ChipButton *chip : m_chipButtons) {
        const bool selected = chip->property("roleName").toString() == m_selected;
        chip->setSelected(selected);
        chip->setIcon(dotIcon(selected ? chip->accent() : AppColors::color(AppColors::lightGrey)));
    }
    // Without a value both the strip and the note stay hidden; with one, exactly one of them is
    // shown.
    m_chipStrip->setVisible(have && !roles.isEmpty());
    m_noRoles->setVisible(have && roles.isEmpty());
}

void ActionPermsSection::renderBody() {
    // The page the section lies in keeps its place while the rows are made again (a save does not scroll it).
    ScrollAnchor keep(ScrollAnchor::areaOf(this));
    // The anchor above lives until the function returns, so it spans both the clearing and the
    // refilling.
    clearLayout(m_body);
    if (m_loading) {
        m_body->addWidget(centredProgress(this));
    } else if (m_selected.isEmpty()) {
        m_body->addWidget(
            centredText(QStringLiteral("permHint"), QStringLiteral("Chọn một vai trò để cấu hình quyền."), this));
    } else if (!m_loadError.isEmpty()) {
        m_body->addWidget(centredText(QStringLiteral("permLoadError"), QStringLiteral("Lỗi: ") + m_loadError, this));
    } else {
        const bool locked = isLocked();
        if (locked) {
            auto *note = mutedLine(QStringLiteral("🔐 Vai trò chủ quán / quản lý luôn có đủ mọi quyền."), this);
            note->setObjectName(QStringLiteral("permLockedNote"));
            m_body->addWidget(note);
        }
        for (const ActionPermissionGroup &group : actionPermissionGroups()) {
            m_body->addWidget(heading(group.name, 13, this));
            auto *box = new QFrame(this);
            box->setObjectName(QStringLiteral("permGroup"));
            box->setStyleSheet(
                QStringLiteral("#permGroup { background: %1; border: 1px solid %2; border-radius: 12px; }")
                    .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
            auto *rows = new QVBoxLayout(box);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            for (int i = 0; i < group.permissions.size(); ++i) {
                const ActionPermission &p = group.permissions.at(i);
                const QString key = p.key;
                rows->addWidget(new PermissionRow(
                    p, m_granted.contains(key), locked, [this, key] { toggle(key); }, box));
                // Dividers go between rows only: three permissions get two, after i = 0 and i = 1.
                if (i + 1 < group.permissions.size()) rows->addWidget(AppTheme::makeDivider(box));
            }
            m_body->addWidget(box);
        }
    }
    // canSave() turns false while another role's keys are loading, so the second test keeps the
    // busy button in view until a running save ends.
    m_save->setVisible(canSave() || (m_saving && !m_selected.isEmpty()));
    m_save->setLabel(m_saving ? QStringLiteral("Đang lưu...")
                              : QStringLiteral("Lưu quyền cho \"") + m_selected + QStringLiteral("\""));
    m_save->setBusy(m_saving);
}

// The old role's keys and error are dropped before anything is drawn, so they do not appear under
// the new name. Choosing the selected role again returns at once and keeps unsaved switches.
void ActionPermsSection::_onRoleChanged(const QString &roleName) {
    if (roleName == m_selected) return;
    m_selected = roleName;
    m_granted.clear();
    m_loadError.clear();
    renderChips();
    renderBody();
    _loadPermissions(roleName);
}

void ActionPermsSection::_loadPermissions(const QString &roleName) {
    if (m_storeId.isEmpty() || roleName.isEmpty()) return;
    // Set before renderBody so that the progress sign replaces the rows, and toggle() and
    // canSave() refuse until the answer is in.
    m_loading = true;
    renderBody();
    // The number tells apart two requests for the same role. Choosing A, B and A again sends
    // requests 1, 2 and 3; a late answer to 1 matches the selected role, but 1 is not 3, so it is
    // dropped.
    load(QPointer<ActionPermsSection>(this), ++m_request, m_storeId, roleName);
}

// Static, with its arguments taken by value, so the coroutine does not depend on the widget or the
// caller's strings while it waits.
QCoro::Task<> ActionPermsSection::load(QPointer<ActionPermsSection> self, quint64 request, QString store,
                                       QString role) {
    QSet<QString> keys;
    QString error;
    try {
        const QStringList list = co_await StaffService::getActionPermissions(store, role);
        keys = QSet<QString>(list.begin(), list.end());
    } catch (const std::exception &e) {
        error = platform::errorText(e);
    }
    // Only the answer of the last request, for the role still selected.
    if (!self || self->m_request != request || self->m_selected != role) co_return;
    // After a failed read keys is empty; the text in m_loadError is what makes renderBody show the
    // error in place of switches that all look off.
    self->m_granted = keys;
    self->m_loadError = error;
    self->m_loading = false;
    self->renderBody();
}

// Changes only m_granted; nothing is stored until _save(). The guards match the states in which no
// row may be changed.
void ActionPermsSection::toggle(const QString &key) {
    if (m_loading || isLocked() || !m_loadError.isEmpty() || m_selected.isEmpty()) return;
    if (m_granted.contains(key))
        m_granted.remove(key);
    else
        m_granted.insert(key);
    renderBody();
}

void ActionPermsSection::_save() {
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    if (!session || !canSave() || m_saving) return;
    // Built by walking the permission table, so the list has the table's order, which a QSet would
    // not give, and granted keys that the table does not know are left out. With table a, b, c and
    // granted c, a the result is a, c.
    QStringList keys;
    for (const ActionPermission &p : actionPermissionTable())
        if (m_granted.contains(p.key)) keys.append(p.key);
    m_saving = true;
    renderBody();
    save(QPointer<ActionPermsSection>(this), keys, m_selected, m_storeId, session->userId);
}

// keys and role are copies from the moment of the click, so the message names the role that was
// saved even if another is selected by now. A failure leaves m_granted as it is, and the user can
// try again.
QCoro::Task<> ActionPermsSection::save(QPointer<ActionPermsSection> self, QStringList keys, QString role, QString store,
                                       QString userId) {
    try {
        co_await StaffService::setActionPermissions(keys, role, store, userId);
        if (!self) co_return;
        platform::ui::SnackOptions options;
        options.durationMs = platform::ui::SnackDuration::Short;
        options.icon = AppEmoji::icon(QStringLiteral("✅"), 20);
        Snack::show(self, QStringLiteral("Đã lưu quyền cho \"") + role + QStringLiteral("\""), options);
    } catch (const std::exception &e) {
        if (!self) co_return;
        Snack::error(self, QStringLiteral("Lỗi lưu: ") + platform::errorText(e));
    }
    if (!self) co_return;
    // Reached after success and failure alike; without it the button would stay busy and _save()
    // would refuse every later click.
    self->m_saving = false;
    self->renderBody();
}

} // namespace app::staff

#include "moc_ActionPermsSection.cpp"
