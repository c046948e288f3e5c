/*
 * Shows one member's header, profile and role in a bottom sheet and, with canEdit(), lets the
 * viewer edit the profile, save another role or remove the member. The constructor lays out the
 * fixed widgets and watches storeRolesProvider, whose callback runs render() to fill the badge,
 * profile area and role choice. m_member is the sheet's copy of the saved data, m_role the role
 * chosen so far, and m_saving the lock shared by both saves. Writes run in static coroutines that
 * hold the sheet through a QPointer and test it after waiting, since it can be closed meanwhile.
 */
#include "modules/staff/StaffDetailSheet.h"

#include "core/providers/SessionProvider.h"
#include "shared/widgets/SheetBody.h"
#include "core/providers/StoreRolesProvider.h"
#include "core/services/staff/StaffService.h"
#include "core/utils/NameText.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppTheme.h"
#include "modules/staff/StaffRules.h"
#include "modules/staff/StaffWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/state/State.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Snack.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/ElidedComboBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

namespace app::staff {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;
using platform::ui::Snack;

namespace {

// Fetched at each use rather than kept in the sheet, so an action works with the session of that
// moment.
std::optional<SessionData> currentSession() { return ProviderContainer::instance().read(sessionProvider); }

// Empty both without a session and for a session without a store; the save and removal paths
// answer an empty result with kNoStore.
QString sessionStore() {
    const std::optional<SessionData> s = currentSession();
    return s && s->storeId ? *s->storeId : QString();
}

const QString kNoStore = QStringLiteral("Không tìm thấy thông tin quán. Vui lòng đăng nhập lại.");

QLabel *fieldLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    AppTheme::setRole(label, AppTheme::Role::InputLabel);
    return label;
}

// Starts hidden; _saveProfile() sets the text and shows the label when its field is refused.
QLabel *fieldError(const QString &name, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::css(AppColors::red)));
    label->hide();
    return label;
}

// A small label over its value (the read-only amounts).
QWidget *infoChip(const QString &name, const QString &label, const QString &value, QWidget *parent) {
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    // The "#name" selector ties the background and radius to this frame, so the two labels inside
    // do not take the rule over. The name therefore has to work as a style sheet id, as
    // "baseSalaryInfo" does.
    box->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-radius: 12px; }").arg(name, AppColors::css(AppColors::cream)));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(2);
    auto *top = new QLabel(label, box);
    top->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::css(AppColors::mutedGrey)));
    auto *bottom = new QLabel(value, box);
    bottom->setObjectName(QStringLiteral("value"));
    bottom->setStyleSheet(
        QStringLiteral("color: %1; font-size: 15px; font-weight: 700;").arg(AppColors::css(AppColors::deepNavy)));
    col->addWidget(top);
    col->addWidget(bottom);
    return box;
}

} // namespace

StaffDetailSheet *StaffDetailSheet::open(QWidget *context, StaffMember member, bool isManager,
                                         std::function<void()> onChanged) {
    auto *sheet = new StaffDetailSheet(std::move(member), isManager, std::move(onChanged));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.heightFactor = 0.75;
    options.minHeightFactor = 0.4;
    options.maxHeightFactor = 0.95;
    platform::ui::showBottomSheet(context, sheet, options);
    return sheet;
}

// m_role is initialised from the field m_member, not from the parameter, which has been moved from
// by then; this needs m_member to be declared before m_role in the class. The editing widgets are
// made only with canEdit(), so methods that use them test the pointer or canEdit() first.
StaffDetailSheet::StaffDetailSheet(StaffMember member, bool isManager, std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent), m_member(std::move(member)), m_isManager(isManager), m_onChanged(std::move(onChanged)),
      m_role(m_member.role) {
    setObjectName(QStringLiteral("staffDetailSheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 0, 20, 24);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(this));

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    // The navy is a starting colour; render() replaces it with the badge's colour.
    m_initial = new InitialCircle(initialOf(m_member.displayName), AppColors::color(AppColors::deepNavy), 56, this);
    header->addWidget(m_initial);
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    auto *name = heading(m_member.displayName, 18, this);
    name->setObjectName(QStringLiteral("detailName"));
    auto *phone = mutedLine(m_member.phone, this);
    phone->setObjectName(QStringLiteral("detailPhone"));
    m_badgeLine = new QLabel(this);
    m_badgeLine->setObjectName(QStringLiteral("detailBadge"));
    // A long name, role or store name takes another line in a narrow window.
    name->setWordWrap(true);
    m_badgeLine->setWordWrap(true);
    who->addWidget(name);
    who->addWidget(phone);
    who->addWidget(m_badgeLine);
    header->addLayout(who, 1);
    auto *state = new QVBoxLayout;
    state->setSpacing(6);
    auto *shiftRow = new QHBoxLayout;
    shiftRow->setSpacing(6);
    const QColor shift = AppColors::color(m_member.isOnShift ? AppColors::staff::onShift : AppColors::staff::offShift);
    shiftRow->addWidget(new StatusDot(shift, 8, this), 0, Qt::AlignVCenter);
    auto *shiftText = new QLabel(m_member.isOnShift ? QStringLiteral("Đang làm") : QStringLiteral("Nghỉ"), this);
    shiftText->setObjectName(QStringLiteral("detailShift"));
    shiftText->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(AppColors::css(shift)));
    shiftRow->addWidget(shiftText);
    state->addLayout(shiftRow);
    if (canEdit()) {
        m_editSwitch = new QPushButton(this);
        m_editSwitch->setObjectName(QStringLiteral("editSwitch"));
        AppTheme::setRole(m_editSwitch, AppTheme::Role::TextButton);
        connect(m_editSwitch, &QPushButton::clicked, this, [this] { setEditing(!m_editing); });
        state->addWidget(m_editSwitch, 0, Qt::AlignRight);
    }
    header->addLayout(state);
    col->addLayout(header);
    // Under the header the sections scroll; "Lưu hồ sơ" stays in view under them while the profile is edited.
    QVBoxLayout *const outer = col;
    // From here col is the layout inside the scrolling body, so the sections added below scroll,
    // while outer still addresses the sheet's own layout for the save button at the end.
    col = addScrollingBody(outer, this, 12);

    // Profile.
    col->addWidget(heading(QStringLiteral("Hồ sơ nhân viên"), 15, this));
    m_profileHost = new QVBoxLayout;
    col->addLayout(m_profileHost);
    // The form is built once and then only shown or hidden, unlike the read-only box, which is
    // rebuilt. Text typed into the form therefore survives a switch to the read-only view and
    // back.
    if (canEdit()) m_profileHost->addWidget(buildForm());

    // Role and removal.
    if (canEdit()) {
        col->addWidget(heading(QStringLiteral("Vai trò & Quyền hạn"), 15, this));
        m_roleHost = new QVBoxLayout;
        col->addLayout(m_roleHost);
        auto *actions = new QHBoxLayout;
        actions->setSpacing(10);
        m_saveRole = new BusyButton(QStringLiteral("✅"), QStringLiteral("Lưu vai trò"), false, this);
        m_saveRole->setObjectName(QStringLiteral("saveRoleButton"));
        connect(m_saveRole, &QPushButton::clicked, this, &StaffDetailSheet::_saveRole);
        m_remove = new QPushButton(QStringLiteral("Xóa"), this);
        m_remove->setObjectName(QStringLiteral("removeStaffButton"));
        AppTheme::setRole(m_remove, AppTheme::Role::OutlinedButton);
        m_remove->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(AppColors::css(AppColors::red)));
        connect(m_remove, &QPushButton::clicked, this, &StaffDetailSheet::_confirmRemove);
        actions->addWidget(m_saveRole, 1);
        actions->addWidget(m_remove);
        col->addLayout(actions);
    }
    col->addStretch(1);
    // buildForm() made this button a child of the form. Adding it to the outer layout makes the
    // sheet its parent, so the form's visibility no longer governs it and renderProfile() has to
    // switch both.
    if (m_saveProfile) outer->addWidget(m_saveProfile);

    // Set up last, because render() uses m_initial, m_badgeLine, m_profileHost and m_roleHost. The
    // badge line, the read-only profile and the role choice get their content through this
    // callback.
    ProviderContainer::instance().watch(this, storeRolesProvider, [this](const auto &) { render(); });
}

// Fills the inputs from m_member and keeps pointers to them in the sheet, where _saveProfile()
// reads them. Form and save button start hidden until renderProfile() shows them in edit mode.
QWidget *StaffDetailSheet::buildForm() {
    auto *form = new QWidget(this);
    form->setObjectName(QStringLiteral("profileForm"));
    auto *col = new QVBoxLayout(form);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(fieldLabel(QStringLiteral("Mô tả công việc"), form));
    m_jobDesc = new QPlainTextEdit(m_member.jobDesc, form);
    m_jobDesc->setObjectName(QStringLiteral("jobDescField"));
    m_jobDesc->setPlaceholderText(QStringLiteral("Nhập mô tả..."));
    // Three lines of text plus 24 pixels: with a line spacing of 18 the height is 18 * 3 + 24 =
    // 78. Longer text scrolls inside the field.
    m_jobDesc->setFixedHeight(m_jobDesc->fontMetrics().lineSpacing() * 3 + 24);
    col->addWidget(m_jobDesc);

    auto *amounts = new QHBoxLayout;
    amounts->setSpacing(10);
    // field and error are references to the sheet's own pointers, so one call builds a column and
    // also sets, for example, m_baseSalary and m_baseSalaryError. The label's object name is
    // derived from the field's: "baseSalaryField" gives "baseSalaryFieldError".
    const auto amountField = [&](const QString &label, const QString &name, double amount, QLineEdit *&field,
                                 QLabel *&error) {
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(fieldLabel(label, form));
        field = new QLineEdit(amountFieldText(amount), form);
        field->setObjectName(name);
        field->setPlaceholderText(QStringLiteral("0"));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        box->addWidget(field);
        error = fieldError(name + QStringLiteral("Error"), form);
        box->addWidget(error);
        // Keeps the field at the top of its column when the other column grows by an error line.
        box->addStretch(1);
        amounts->addLayout(box, 1);
    };
    amountField(QStringLiteral("Lương cơ bản (đ/tháng)"), QStringLiteral("baseSalaryField"), m_member.baseSalary,
                m_baseSalary, m_baseSalaryError);
    amountField(QStringLiteral("Lương/giờ (đ)"), QStringLiteral("hourlyRateField"), m_member.hourlyRate, m_hourlyRate,
                m_hourlyRateError);
    col->addLayout(amounts);

    col->addWidget(fieldLabel(QStringLiteral("Ngày bắt đầu"), form));
    // Holds the date as the text that will be saved, with an empty text for no date. Typing is
    // blocked, so the user changes it through the date picker that a tap opens.
    m_startDate = new QLineEdit(m_member.startDate.value_or(QString()), form);
    m_startDate->setObjectName(QStringLiteral("startDateField"));
    m_startDate->setPlaceholderText(QStringLiteral("Chọn ngày"));
    m_startDate->setReadOnly(true);
    m_startDate->setCursor(Qt::PointingHandCursor);
    platform::ui::Tap::on(m_startDate, [this] { pickStartDate(); });
    col->addWidget(m_startDate);

    m_saveProfile = new BusyButton(QStringLiteral("💾"), QStringLiteral("Lưu hồ sơ"), false, form);
    m_saveProfile->setObjectName(QStringLiteral("saveProfileButton"));
    connect(m_saveProfile, &QPushButton::clicked, this, &StaffDetailSheet::_saveProfile);
    m_saveProfile->hide(); // shown with the form, under the sheet's sections (the constructor places it)
    form->hide();
    return form;
}

// Builds a new box from m_member on each call, so m_member has to be updated before
// renderProfile() for a saved change to appear.
QWidget *StaffDetailSheet::buildReadOnly() {
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("profileReadOnly"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    if (!m_member.jobDesc.isEmpty()) {
        auto *desc = new QLabel(m_member.jobDesc, box);
        desc->setObjectName(QStringLiteral("jobDescText"));
        desc->setWordWrap(true);
        desc->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppColors::css(AppColors::ink)));
        col->addWidget(desc);
    } else {
        // With canEdit() the hint points to the "Sửa" switch, which other viewers do not have. It
        // shares the object name of a real description, so a lookup finds whichever is shown.
        auto *notice = mutedLine(
            canEdit() ? QStringLiteral("Nhấn \"Sửa\" để thêm mô tả") : QStringLiteral("Chưa có mô tả công việc"), box);
        notice->setObjectName(QStringLiteral("jobDescText"));
        col->addWidget(notice);
    }
    auto *amounts = new QHBoxLayout;
    amounts->setSpacing(10);
    amounts->addWidget(infoChip(QStringLiteral("baseSalaryInfo"), QStringLiteral("Lương cơ bản"),
                                amountDisplayText(m_member.baseSalary), box),
                       1);
    amounts->addWidget(infoChip(QStringLiteral("hourlyRateInfo"), QStringLiteral("Lương/giờ"),
                                amountDisplayText(m_member.hourlyRate), box),
                       1);
    col->addLayout(amounts);
    if (m_member.startDate) {
        auto *start = mutedLine(QStringLiteral("Bắt đầu: ") + _fmtDate(*m_member.startDate), box);
        start->setObjectName(QStringLiteral("startDateText"));
        col->addWidget(start);
    }
    return box;
}

// The badge is worked out first, because renderRoleChoice() takes the label and colour of the
// current role's entry from m_badge. While the roles have no value, memberBadge() gets an empty
// list and has only the role name and the owner flag to go by.
void StaffDetailSheet::render() {
    const AsyncValue<QList<StoreRole>> roles = ProviderContainer::instance().read(storeRolesProvider);
    m_badge = memberBadge(m_member.role, m_member.isOwner, roles.hasValue() ? roles.value() : QList<StoreRole>{});
    m_initial->setAccent(initialOf(m_member.displayName), m_badge.color);
    const std::optional<SessionData> session = currentSession();
    m_badgeLine->setText(m_badge.label + QStringLiteral(" · ") +
                         (session ? session->storeName.value_or(QString()) : QString()));
    m_badgeLine->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px; font-weight: 700;").arg(AppColors::css(m_badge.color)));
    renderProfile();
    renderRoleChoice();
}

// Shows either the form or a new read-only box. The old box is hidden at once because
// deleteLater() removes it only when control is back in the event loop; until then it would stand
// beside its replacement.
void StaffDetailSheet::renderProfile() {
    if (m_editSwitch) m_editSwitch->setText(m_editing ? QStringLiteral("Xong") : QStringLiteral("Sửa"));
    if (m_profile) {
        m_profile->hide();
        m_profile->deleteLater();
        m_profile = nullptr;
    }
    // Found by object name, so the name must match the one set in buildForm(). Without canEdit()
    // there is no form and findChild() returns null.
    if (QWidget *form = findChild<QWidget *>(QStringLiteral("profileForm"))) form->setVisible(canEdit() && m_editing);
    if (m_saveProfile) m_saveProfile->setVisible(canEdit() && m_editing);
    if (canEdit() && m_editing) return;
    m_profile = buildReadOnly();
    m_profileHost->addWidget(m_profile);
}

// Leaves the role area in one of four states: a progress bar, nothing, the notice for a store
// without roles, or the drop-down. m_roleHost is created only with canEdit(), so other viewers
// stop at the first line.
void StaffDetailSheet::renderRoleChoice() {
    if (!m_roleHost) return;
    const AsyncValue<QList<StoreRole>> roles = ProviderContainer::instance().read(storeRolesProvider);
    QStringList names;
    // The comparison ignores letter case, so "Owner" and "OWNER" are left out of the choice as
    // well.
    if (roles.hasValue())
        for (const StoreRole &r : roles.value())
            if (r.name.toLower() != QLatin1String("owner")) names.append(r.name);
    // When the same names come back in the same order the existing combo stays, so a reload
    // without changes does not replace a drop-down that is in use. m_comboRoles has to be updated
    // with each rebuild for this test to hold.
    const bool keepCombo = m_roleCombo && roles.hasValue() && !names.isEmpty() && names == m_comboRoles;
    if (keepCombo) return;
    clearLayout(m_roleHost);
    m_roleCombo = nullptr;
    m_comboRoles.clear();
    // Only for a load with no earlier value; a reload that still has one goes on to the drop-down.
    // The range 0 to 0 makes QProgressBar show a busy indicator instead of a percentage.
    if (roles.isLoading() && !roles.hasValue()) {
        auto *bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("rolesLoading"));
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        m_roleHost->addWidget(bar);
        return;
    }
    if (!roles.hasValue()) return; // a failed read shows nothing
    if (roles.value().isEmpty()) {
        m_roleHost->addWidget(noRolesNotice(this));
        return;
    }
    m_roleCombo = new ElidedComboBox(this); // a long role name elides
    m_roleCombo->setObjectName(QStringLiteral("roleCombo"));
    // A role that is not one of the store's (a joined member's "waiter") stays first and chosen, so the sheet
    // never changes it unasked and it can be chosen back.
    const QString current = m_member.role;
    if (!current.isEmpty() && !containsName(names, current) && current.toLower() != QLatin1String("owner")) {
        // "cashier" reads "Thu ngân" like a store role may: the entry says it is the current one.
        const QString label =
            containsName(names, m_badge.label) ? m_badge.label + QStringLiteral(" (hiện tại)") : m_badge.label;
        // The third argument is the item data, the role name as stored, and the choice is read
        // from it and not from the label. For a member with "waiter" the entry shows the badge's
        // text, but "waiter" is what reaches m_role.
        m_roleCombo->addItem(dotIcon(m_badge.color), label, current);
    }
    for (const StoreRole &r : roles.value())
        if (r.name.toLower() != QLatin1String("owner")) m_roleCombo->addItem(dotIcon(r.colorValue()), r.name, r.name);
    m_comboRoles = names;
    // What the drop-down shows is what "Lưu vai trò" saves.
    // The member's role is the store role of the same name, however the accents of either were typed.
    int index = 0;
    // Searches for m_role and not m_member.role, so a choice not yet saved survives a rebuild.
    // With the entries "waiter", "Pha chế", "Thu ngân" and m_role "Thu ngân" the loop stops at i =
    // 2; without a match index stays 0, the first entry.
    for (int i = 0; i < m_roleCombo->count(); ++i)
        if (sameName(m_roleCombo->itemData(i).toString(), m_role)) {
            index = i;
            break;
        }
    // m_role takes the entry's spelling, which can differ from m_member.role. _saveRole() compares
    // the two exactly, so such a difference counts as a change there.
    m_role = m_roleCombo->itemData(index).toString();
    m_roleCombo->setCurrentIndex(index);
    // Connected after setCurrentIndex(), so the selection made here does not pass through the
    // handler. A combo box reports -1 when nothing is selected; m_role then keeps its last value.
    connect(m_roleCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) m_role = m_roleCombo->itemData(i).toString();
    });
    m_roleHost->addWidget(m_roleCombo);
}

// Switches the view only. Leaving edit mode neither saves nor resets the form, and the read-only
// box goes on showing m_member.
void StaffDetailSheet::setEditing(bool editing) {
    m_editing = editing;
    renderProfile();
}

// Moving the index sets m_role through the combo's handler. The last line also covers a sheet
// without a combo and a name that is not among its entries.
void StaffDetailSheet::chooseRole(const QString &name) {
    if (m_roleCombo) {
        const int i = m_roleCombo->findData(name);
        if (i >= 0) m_roleCombo->setCurrentIndex(i);
    }
    m_role = name;
}

// One flag covers both saves, so a role save and a profile save cannot overlap, and both buttons
// show as busy together.
void StaffDetailSheet::setSaving(bool saving) {
    m_saving = saving;
    if (m_saveRole) m_saveRole->setBusy(saving);
    if (m_saveProfile) m_saveProfile->setBusy(saving);
}

// ---------------------------------------------------------------------------------------------- role

void StaffDetailSheet::_saveRole() {
    if (m_saving || !canEdit()) return;
    if (m_role == m_member.role) return;
    if (m_role.toLower() == QLatin1String("owner")) {
        Snack::error(this, QStringLiteral("Không thể gán vai trò Chủ quán"));
        return;
    }
    const std::optional<SessionData> session = currentSession();
    if (!session || sessionStore().isEmpty()) {
        Snack::error(this, QStringLiteral("Lỗi: ") + kNoStore);
        return;
    }
    setSaving(true);
    saveRole(QPointer<StaffDetailSheet>(this), session->userId, sessionStore(), m_role);
}

// Shared ending of both saves: waits for the task and, on an exception, unlocks the sheet and
// shows the error. true means that the write succeeded and the sheet still exists; after false the
// caller must not touch self, which may be null. On success the lock stays set, so the caller has
// to release it with setSaving(false).
QCoro::Task<bool> StaffDetailSheet::finishSave(QPointer<StaffDetailSheet> self, QCoro::Task<> save) {
    try {
        co_await save;
    } catch (const std::exception &e) {
        if (self) {
            self->setSaving(false);
            Snack::error(self, QStringLiteral("Lỗi: ") + platform::errorText(e));
        }
        co_return false;
    }
    co_return bool(self);
}

QCoro::Task<> StaffDetailSheet::saveRole(QPointer<StaffDetailSheet> self, QString viewer, QString store, QString role) {
    const StaffMember member = self->m_member;
    // Remembered now because the success message comes after the sheet has closed and needs
    // another widget to appear on. The window can be destroyed during the write too, hence the
    // QPointer.
    QPointer<QWidget> window = self->window();
    // The new role goes before the old one. Both are strings, so the compiler would not notice a
    // swap.
    QCoro::Task<> save = StaffService::updateRole(viewer, role, member.role, store, member.id);
    const bool saved = co_await finishSave(self, std::move(save));
    if (!saved) co_return;
    self->setSaving(false);
    // Copied to a local because closeSheet() may end the sheet's life, after which m_onChanged
    // could not be read.
    const std::function<void()> changed = self->m_onChanged;
    platform::ui::closeSheet(self);
    if (changed) changed();
    if (window) Snack::success(window, QStringLiteral("✅ Đã cập nhật vai trò"));
}

// ---------------------------------------------------------------------------------------------- profile

void StaffDetailSheet::_saveProfile() {
    if (m_saving || !canEdit() || !m_jobDesc) return;
    const std::optional<double> base = parseSalaryText(m_baseSalary->text());
    const std::optional<double> hourly = parseSalaryText(m_hourlyRate->text());
    for (auto [value, field, error] :
         {std::tuple{base, m_baseSalary, m_baseSalaryError}, std::tuple{hourly, m_hourlyRate, m_hourlyRateError}}) {
        // !value asks whether the optional is empty, not whether the amount is zero, so a parsed 0
        // is accepted. A valid field loses its earlier error in the same pass: with a good base
        // salary and a refused hourly rate, only the second label is visible and no write starts.
        error->setText(value ? QString() : salaryRefusedMessage());
        error->setVisible(!value);
        AppTheme::setError(field, !value);
    }
    if (!base || !hourly) return;
    const QString store = sessionStore();
    if (store.isEmpty()) {
        Snack::error(this, QStringLiteral("Lỗi: ") + kNoStore);
        return;
    }
    const QString date = m_startDate->text();
    setSaving(true);
    // An empty date field is passed on as nullopt, not as an empty string.
    saveProfile(QPointer<StaffDetailSheet>(this), store, m_jobDesc->toPlainText().trimmed(),
                date.isEmpty() ? std::nullopt : std::optional<QString>(date), *base, *hourly);
}

QCoro::Task<> StaffDetailSheet::saveProfile(QPointer<StaffDetailSheet> self, QString store, QString jobDesc,
                                            std::optional<QString> startDate, double baseSalary, double hourlyRate) {
    QCoro::Task<> save =
        StaffService::updateProfile(self->m_member.id, store, jobDesc, startDate, baseSalary, hourlyRate);
    const bool saved = co_await finishSave(self, std::move(save));
    if (!saved) co_return;
    // The written values are copied into m_member, so the box that renderProfile() builds shows
    // them without another read. Without a startDate the earlier date stays in place.
    self->m_member.jobDesc = jobDesc;
    self->m_member.baseSalary = baseSalary;
    self->m_member.hourlyRate = hourlyRate;
    if (startDate) self->m_member.startDate = startDate;
    self->setSaving(false);
    self->m_editing = false;
    self->renderProfile();
    const std::function<void()> changed = self->m_onChanged;
    if (changed) changed();
    // The sheet stays open after a profile save, but the callback may have closed it, so self is
    // tested again.
    if (self) Snack::success(self, QStringLiteral("✅ Đã cập nhật hồ sơ"));
}

void StaffDetailSheet::pickStartDate() { pickDate(QPointer<StaffDetailSheet>(this)); }

QCoro::Task<> StaffDetailSheet::pickDate(QPointer<StaffDetailSheet> self) {
    if (!self || !self->m_startDate) co_return;
    // A text such as "2024-03-05" opens the picker on that day. An empty or unreadable one gives
    // an invalid QDate, and the picker starts at today.
    const QDate typed = QDate::fromString(self->m_startDate->text(), Qt::ISODate);
    platform::ui::DatePickerOptions options;
    options.initialDate = typed.isValid() ? typed : QDate::currentDate();
    options.firstDate = QDate(2020, 1, 1);
    options.lastDate = QDate::currentDate();
    const std::optional<QDate> chosen = co_await platform::ui::showDatePicker(self, options);
    // Written in the same form that fromString() reads above, so the next opening starts on the
    // chosen day. Only the field changes; m_member keeps its date until the profile is saved.
    if (chosen && self && self->m_startDate) self->m_startDate->setText(chosen->toString(QStringLiteral("yyyy-MM-dd")));
}

// ---------------------------------------------------------------------------------------------- removal

void StaffDetailSheet::_confirmRemove() {
    if (!canEdit()) return;
    confirmRemove(QPointer<StaffDetailSheet>(this));
}

// The member is copied before the question, so the name asked about and the id removed belong
// together. Session and store are read only after the answer, because the dialog can stay open for
// a long time.
QCoro::Task<> StaffDetailSheet::confirmRemove(QPointer<StaffDetailSheet> self) {
    const StaffMember member = self->m_member;
    platform::ui::ConfirmOptions options;
    options.destructive = true;
    options.cancelLabel = QStringLiteral("Huỷ");
    const bool yes = co_await platform::ui::confirm(
        self, QStringLiteral("Xoá ") + member.displayName + QStringLiteral("?"),
        QStringLiteral("Nhân viên sẽ không còn truy cập quán này."), QStringLiteral("Xoá"), options);
    if (!yes || !self) co_return;
    const std::optional<SessionData> session = currentSession();
    const QString store = sessionStore();
    if (!session || store.isEmpty()) {
        Snack::error(self, QStringLiteral("Lỗi: ") + kNoStore);
        co_return;
    }
    // A failed removal shows the error and leaves the sheet open, without calling m_onChanged.
    try {
        co_await StaffService::removeStaff(session->userId, member.displayName, store, member.id);
    } catch (const std::exception &e) {
        if (self) Snack::error(self, QStringLiteral("Lỗi: ") + platform::errorText(e));
        co_return;
    }
    if (!self) co_return;
    const std::function<void()> changed = self->m_onChanged;
    platform::ui::closeSheet(self);
    if (changed) changed();
}

} // namespace app::staff

#include "moc_StaffDetailSheet.cpp"
