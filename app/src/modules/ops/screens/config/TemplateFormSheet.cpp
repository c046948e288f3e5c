/*
 * Builds the form widget by widget around one draft, `m_draft`: text edits, clicks and combo
 * choices write to the draft, and refreshChoices() derives the look of the buttons, chips and
 * photo row back from it. Roles come through a provider subscription and may be filled in again
 * while the form is open; loadLists() fetches shifts and then members once, into sections the
 * constructor has already made. Saving turns the draft into a model, hands it to the caller's
 * action and closes the sheet once that action completes. The coroutines hold the form by
 * QPointer, since it can be destroyed while they wait.
 */
#include "modules/ops/screens/config/TemplateFormSheet.h"

#include "core/providers/SessionProvider.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/services/staff/ShiftConfigService.h"
#include "core/services/staff/StaffService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/ops/providers/OpsProviders.h"
#include "modules/ops/widgets/OpsWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/state/State.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "platform/ui/Tap.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyButton.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/SheetBody.h"
#include "shared/widgets/ToggleSwitch.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace app::ops {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// `value` is what goes into the draft and is compared with it; `emoji` and `label` are only shown
// on the button.
struct PriorityChoice {
    QString value;
    QString emoji;
    QString label;
};

// The list order is the order of the buttons in the row. It is built on the first call and kept
// until the program ends, so the returned reference stays valid.
const QList<PriorityChoice> &priorityChoices() {
    static const QList<PriorityChoice> list{
        {QStringLiteral("critical"), QStringLiteral("🔴"), QStringLiteral("Critical")},
        {QStringLiteral("high"), QStringLiteral("🟠"), QStringLiteral("High")},
        {QStringLiteral("normal"), QStringLiteral("🔵"), QStringLiteral("Normal")},
        {QStringLiteral("low"), QStringLiteral("⚪️"), QStringLiteral("Low")},
    };
    return list;
}

// The position gives the day number used by the draft, index + 1: "T2" is day 1 and "CN" is day 7.
// Reordering the labels would change which day a chip stands for.
const QStringList kDayLabels{QStringLiteral("T2"), QStringLiteral("T3"), QStringLiteral("T4"), QStringLiteral("T5"),
                             QStringLiteral("T6"), QStringLiteral("T7"), QStringLiteral("CN")};

QLabel *inputLabel(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    AppTheme::setRole(l, AppTheme::Role::InputLabel);
    return l;
}

QLabel *hint(const QString &text, QWidget *parent) {
    return textLabel(text, 12, AppColors::color(AppColors::mutedGrey), 400, parent);
}

// A chip's look; `hPad` is its side padding.
QString chipStyle(bool on, int hPad = 4) {
    // The colours are filled in first, so the last arg() finds only the padding's placeholder
    // left: %3 in the selected style, %4 in the other, whose border takes one colour more. With
    // `hPad` 10 both end in "padding: 6px 10px".
    return on ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                               " padding: 6px %3px; font-size: 13px; font-weight: 700; }")
                    .arg(AppColors::css(AppColors::deepNavy), AppColors::css(AppColors::white))
                    .arg(hPad)
              : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px;"
                               " padding: 6px %4px; font-size: 13px; }")
                    .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::ops::subtle),
                         AppColors::css(AppColors::ops::cardLine))
                    .arg(hPad);
}

} // namespace

// `tmpl` only decides the draft's starting point and the heading. The fields take their first text
// from `m_draft`, so the draft has to be complete before the body creates them.
TemplateFormSheet::TemplateFormSheet(std::optional<OpsTaskTemplateModel> tmpl, SaveAction save, QWidget *parent)
    : QWidget(parent), m_draft(tmpl ? OpsTemplateDraft::forEdit(*tmpl) : OpsTemplateDraft::forNew(rows::newId())),
      m_saveAction(std::move(save)) {
    setObjectName(QStringLiteral("templateFormSheet"));
    // A plain QWidget subclass paints no style sheet background without this attribute, and the
    // rounded white sheet would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#templateFormSheet { background: %1; border-top-left-radius: 20px;"
                                 " border-top-right-radius: 20px; }")
                      .arg(AppColors::css(AppColors::white)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 20);
    col->setSpacing(8);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    m_heading = textLabel(tmpl ? QStringLiteral("Sửa công việc") : QStringLiteral("Thêm công việc"), 19,
                          AppColors::color(AppColors::deepNavy), 800, this);
    m_heading->setObjectName(QStringLiteral("formHeading"));
    col->addWidget(m_heading);
    // Under the heading the fields scroll where the window is short; "Lưu công việc" stays in view under them.
    QVBoxLayout *const outer = col;
    // From here `col` is the inner column that takes the fields, while `outer` keeps the heading
    // and later the save button.
    col = addFittingBody(outer, this, 8);

    col->addWidget(inputLabel(QStringLiteral("Tên công việc *"), this));
    m_title = new QLineEdit(m_draft.title, this);
    m_title->setObjectName(QStringLiteral("formTitle"));
    m_title->setPlaceholderText(QStringLiteral("VD: Vệ sinh toilet lần 1"));
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString &t) { m_draft.title = t; });
    col->addWidget(m_title);

    col->addWidget(inputLabel(QStringLiteral("Mô tả / Hướng dẫn"), this));
    m_description = new QPlainTextEdit(m_draft.description, this);
    m_description->setObjectName(QStringLiteral("formDescription"));
    // Tab moves on to the next field; by default a plain text edit would insert a tab character.
    m_description->setTabChangesFocus(true);
    // Two lines high, growing with its text up to five (its scroll bar then has room to show); around the lines the
    // document's margins and the theme's padding (8 px) and border.
    const auto fitDescription = [field = m_description] {
        // The layout of a QPlainTextEdit gives its document height in lines, not pixels, with
        // wrapped lines counted. One line is raised to 2, four stay 4, and nine are cut to 5; only
        // then is `wanted` above `lines`, which lets the scroll bar appear.
        const int wanted = int(field->document()->documentLayout()->documentSize().height());
        const int lines = std::clamp(wanted, 2, 5);
        const Qt::ScrollBarPolicy policy = wanted > lines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
        // Set only on a real change, so that typing within the same line count does not make the
        // edit lay out its viewport again.
        if (field->verticalScrollBarPolicy() != policy) field->setVerticalScrollBarPolicy(policy);
        // With a line spacing of 16 px and a document margin of 4, three lines give 48 + 8 + 16 +
        // 4 = 76 px. A change to the theme's padding or border has to be repeated here, or the
        // last line is cut off.
        field->setFixedHeight(field->fontMetrics().lineSpacing() * lines +
                              int(2 * field->document()->documentMargin()) + 2 * 8 + 4);
    };
    // Called once by hand because the text given to the constructor was laid out before the signal
    // was connected.
    fitDescription();
    connect(m_description->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            fitDescription);
    connect(m_description, &QPlainTextEdit::textChanged, this,
            [this] { m_draft.description = m_description->toPlainText(); });
    col->addWidget(m_description);

    col->addWidget(inputLabel(QStringLiteral("Giờ mục tiêu"), this));
    m_target = new QLineEdit(m_draft.targetTime, this);
    m_target->setObjectName(QStringLiteral("formTargetTime"));
    m_target->setPlaceholderText(QStringLiteral("09:00 hoặc \"Cuối ca\""));
    m_target->addAction(AppIcons::icon(QStringLiteral("timer"), AppColors::color(AppColors::mutedGrey)),
                        QLineEdit::LeadingPosition);
    connect(m_target, &QLineEdit::textChanged, this, [this](const QString &t) { m_draft.targetTime = t; });
    col->addWidget(m_target);

    // A QFrame draws the background and border of its style sheet by itself, so the row needs no
    // extra attribute for the look refreshChoices() gives it.
    m_photoRow = new QFrame(this);
    m_photoRow->setObjectName(QStringLiteral("photoRow"));
    m_photoRow->setCursor(Qt::PointingHandCursor);
    // The handler changes only the draft; refreshChoices() then moves the switch and recolours the
    // row, so the two cannot disagree.
    platform::ui::Tap::on(m_photoRow, [this] {
        m_draft.requiresPhoto = !m_draft.requiresPhoto;
        refreshChoices();
    });
    auto *photo = new QHBoxLayout(m_photoRow);
    photo->setContentsMargins(12, 10, 12, 10);
    photo->addWidget(glyph(QStringLiteral("📷"), 22, m_photoRow));
    auto *photoText = new QVBoxLayout;
    photoText->setSpacing(0);
    photoText->addWidget(textLabel(QStringLiteral("Yêu cầu ảnh bằng chứng"), 14, AppColors::color(AppColors::deepNavy),
                                   700, m_photoRow));
    photoText->addWidget(hint(QStringLiteral("Nhân viên phải chụp ảnh trước khi tick xong"), m_photoRow));
    photo->addLayout(photoText, 1);
    m_photoSwitch = new ToggleSwitch(AppColors::color(AppColors::ops::photo), m_photoRow);
    m_photoSwitch->setCheckable(true);
    // Presses fall through to the row's handler. A switch that took them itself would flip its own
    // state and leave `m_draft.requiresPhoto` as it was.
    m_photoSwitch->setAttribute(Qt::WA_TransparentForMouseEvents); // the whole row is the switch
    photo->addWidget(m_photoSwitch);
    col->addWidget(m_photoRow);

    col->addWidget(inputLabel(QStringLiteral("Mức độ ưu tiên"), this));
    buildPriorities(col);
    col->addWidget(inputLabel(QStringLiteral("Chỉ hiện vào ngày"), this));
    col->addWidget(hint(QStringLiteral("(bỏ trống = hiện mọi ngày)"), this));
    buildDays(col);

    m_roleSection = new QWidget(this);
    auto *roleCol = new QVBoxLayout(m_roleSection);
    roleCol->setContentsMargins(0, 0, 0, 0);
    roleCol->addWidget(inputLabel(QStringLiteral("Vai trò"), m_roleSection));
    roleCol->addWidget(hint(QStringLiteral("Để trống = tất cả"), m_roleSection));
    m_roles = new QComboBox(m_roleSection);
    m_roles->setObjectName(QStringLiteral("formRoles"));
    // As wide as the form gives it, not as its longest role's name.
    m_roles->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Under this size policy the width hint comes from this number of characters instead of from
    // the items.
    m_roles->setMinimumContentsLength(12);
    // Row 0 is "all roles" and holds no role, so row i belongs to `m_roleItems[i - 1]`: row 2
    // picks the item at index 1. An index of -1 means that nothing is selected and must not touch
    // the draft.
    connect(m_roles, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0) return;
        m_draft.role = i == 0 ? std::optional<OpsRoleModel>() : std::optional<OpsRoleModel>(m_roleItems.value(i - 1));
    });
    roleCol->addWidget(m_roles);
    // Stays hidden until showRoles() gets a first value, so no empty combo box is seen while the
    // roles load or after they fail.
    m_roleSection->hide();
    col->addWidget(m_roleSection);

    m_shiftSection = new QWidget(this);
    auto *shiftCol = new QVBoxLayout(m_shiftSection);
    shiftCol->setContentsMargins(0, 0, 0, 0);
    shiftCol->addWidget(inputLabel(QStringLiteral("Ca làm việc"), m_shiftSection));
    shiftCol->addWidget(hint(QStringLiteral("Để trống = hiện tất cả ca"), m_shiftSection));
    m_shifts = new QComboBox(m_shiftSection);
    m_shifts->setObjectName(QStringLiteral("formShifts"));
    // Same row offset as for the roles, but the draft takes only the shift's id, not the whole
    // item.
    connect(m_shifts, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0) return;
        m_draft.shiftId = i == 0 ? std::optional<QString>() : std::optional<QString>(m_shiftItems.value(i - 1).id);
    });
    shiftCol->addWidget(m_shifts);
    m_shiftSection->hide();
    col->addWidget(m_shiftSection);

    m_staffSection = new QWidget(this);
    m_staffSection->hide();
    col->addWidget(m_staffSection);

    m_save = new BusyButton(QString(), QStringLiteral("Lưu công việc"), true, this);
    m_save->setObjectName(QStringLiteral("formSave"));
    m_save->setMinimumHeight(48);
    connect(m_save, &QPushButton::clicked, this, &TemplateFormSheet::_save);
    // These go to `outer`, not `col`; in the scrolling column the button could move out of view.
    outer->addSpacing(6);
    outer->addWidget(m_save);

    // Needs the photo row and switch, the priority buttons and the day chips to exist. The staff
    // chips are still missing, and their loop simply runs over an empty list.
    refreshChoices();
    // Subscribed only after the role combo box is built, since the callback fills it. A loading or
    // failed state without a value leaves the last shown roles in place.
    ProviderContainer::instance().watch(this, opsStoreRolesProvider,
                                        [this](const AsyncValue<QList<OpsRoleModel>> &roles) {
                                            if (roles.hasValue()) showRoles(roles.value());
                                        });
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    // Has to stay last. A QCoro task runs at once up to its first suspension, and with an empty
    // store id it never suspends, so showShifts() and showStaff() then run to their end inside
    // this constructor. A missing session or store becomes that empty id.
    loadLists(QPointer<TemplateFormSheet>(this), session ? session->storeId.value_or(QString()) : QString());
}

QString TemplateFormSheet::heading() const { return m_heading->text(); }

// Makes one button per choice, all equally wide. The value is kept as a property, by which
// refreshChoices() and priorityButton() recognise the button later; its colours come from
// refreshChoices(), not from here.
void TemplateFormSheet::buildPriorities(QVBoxLayout *col) {
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    for (const PriorityChoice &p : priorityChoices()) {
        auto *b = platform::ui::writtenButton(p.emoji + QLatin1Char('\n') + p.label, this);
        b->setObjectName(QStringLiteral("priority_") + p.value);
        b->setProperty("priority", p.value);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(54);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QPushButton::clicked, this, [this, value = p.value] {
            m_draft.priority = value;
            refreshChoices();
        });
        m_priorities << b;
        row->addWidget(b, 1);
    }
    col->addLayout(row);
}

// Chips are appended in day order, so the position in `m_days` plus one is the day.
// refreshChoices() and dayChip() both rely on that.
void TemplateFormSheet::buildDays(QVBoxLayout *col) {
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    for (int i = 0; i < kDayLabels.size(); ++i) {
        auto *b = platform::ui::writtenButton(kDayLabels.at(i), this);
        b->setObjectName(QStringLiteral("day_%1").arg(i + 1));
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The day is captured by value, because `i` is gone when the click comes. A click toggles,
        // so several days can be on together, unlike the priority, where a new choice replaces the
        // old one.
        connect(b, &QPushButton::clicked, this, [this, day = i + 1] {
            m_draft.toggleDay(day);
            refreshChoices();
        });
        m_days << b;
        row->addWidget(b, 1);
    }
    col->addLayout(row);
}

// Gives null for a value that has no button.
QPushButton *TemplateFormSheet::priorityButton(const QString &priority) const {
    for (QPushButton *b : m_priorities)
        if (b->property("priority").toString() == priority) return b;
    return nullptr;
}

// value() returns null outside the list, so day 0 (index -1) and day 8 (index 7) give no chip
// instead of an invalid access.
QPushButton *TemplateFormSheet::dayChip(int day) const { return m_days.value(day - 1); }

// Finds nothing until showStaff() has made the chips, and returns null for a member who is not in
// the list.
QPushButton *TemplateFormSheet::staffChip(const QString &userId) const {
    for (QPushButton *b : m_staffChips)
        if (b->property("userId").toString() == userId) return b;
    return nullptr;
}

// The one place where the draft becomes visible as selection. It restyles everything on each call
// instead of tracking what changed, so any handler may change the draft and then call it. Text
// fields and combo boxes are left alone; they already show what the user entered.
void TemplateFormSheet::refreshChoices() {
    for (QPushButton *b : m_priorities) {
        const QString value = b->property("priority").toString();
        const QColor c = priorityColor(value);
        const bool on = value == m_draft.priority;
        b->setProperty("selected", on);
        b->setStyleSheet(on ? QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid %2;"
                                             " border-radius: 12px; padding: 4px 2px; font-size: 12px;"
                                             " font-weight: 700; }")
                                  .arg(AppColors::css(AppColors::translucent(c.rgb(), 31)), AppColors::css(c))
                            : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %1;"
                                             " border-radius: 12px; padding: 4px 2px; font-size: 12px; }")
                                  .arg(AppColors::css(AppColors::ops::page), AppColors::css(AppColors::mutedGrey)));
    }
    for (int i = 0; i < m_days.size(); ++i) {
        const bool on = m_draft.activeDays.contains(i + 1);
        m_days[i]->setProperty("selected", on);
        m_days[i]->setStyleSheet(chipStyle(on));
    }
    for (QPushButton *b : m_staffChips) {
        const bool on = m_draft.assigned.contains(b->property("userId").toString());
        b->setProperty("selected", on);
        // The text is built from the stored name, not from the current label, which may already
        // carry the tick; otherwise repeated refreshes would add one "✓ " after another.
        platform::ui::setWritten(b, (on ? QStringLiteral("✓ ") : QString()) + b->property("name").toString());
        b->setStyleSheet(
            on ? QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid %2;"
                                " border-radius: 14px; padding: 6px 10px; font-size: 13px; font-weight: 800; }")
                     .arg(AppColors::css(AppColors::translucent(AppColors::deepNavy, 20)),
                          AppColors::css(AppColors::deepNavy))
               : chipStyle(false, 10));
    }
    m_photoSwitch->setChecked(m_draft.requiresPhoto);
    m_photoRow->setStyleSheet(
        m_draft.requiresPhoto
            ? QStringLiteral("#photoRow { background: %1; border: 2px solid %2; border-radius: 12px; }")
                  .arg(AppColors::css(AppColors::translucent(AppColors::ops::photo, 20)),
                       AppColors::css(AppColors::ops::photo))
            : QStringLiteral("#photoRow { background: %1; border: 1px solid %2; border-radius: 12px; }")
                  .arg(AppColors::css(AppColors::ops::page), AppColors::css(AppColors::ops::cardLine)));
}

// Runs for each value the provider delivers, so it must be repeatable: it empties and refills the
// combo box, then selects the draft's role again. The section is shown even for an empty list,
// with "all roles" as its only row.
void TemplateFormSheet::showRoles(const QList<OpsRoleModel> &roles) {
    // Adding the first item to an empty combo box selects row 0 and signals it. Unblocked, that
    // would reach the handler and write "no role" into a draft the user never touched.
    const QSignalBlocker block(m_roles);
    m_roleItems = roles;
    m_roles->clear();
    m_roles->addItem(QStringLiteral("Tất cả vai trò"));
    for (const OpsRoleModel &role : roles) m_roles->addItem(role.name);
    // Row 0 holds unless the draft's role is found. With three roles and the id at index 1,
    // `shown` becomes 2, one further because of the "all roles" row. An id that is not in the list
    // shows row 0 without changing the draft.
    int shown = 0;
    if (const std::optional<QString> id = m_draft.shownRoleId())
        for (int i = 0; i < roles.size(); ++i)
            if (roles.at(i).id == *id) {
                shown = i + 1;
                break;
            }
    m_roles->setCurrentIndex(shown);
    m_roleSection->show();
}

// An empty list, whether the store has no shifts or the read failed, keeps the section hidden and
// leaves the draft's shift untouched. Otherwise the rows are filled as in showRoles(), with
// signals blocked for the same reason.
void TemplateFormSheet::showShifts(const QList<ShiftConfig> &shifts) {
    // Stored before the combo box is filled, so that row i always has its shift at index i - 1
    // when the user picks one.
    m_shiftItems = shifts;
    m_shiftSection->setVisible(!shifts.isEmpty());
    if (shifts.isEmpty()) return;
    const QSignalBlocker block(m_shifts);
    m_shifts->clear();
    m_shifts->addItem(QStringLiteral("Tất cả ca"));
    for (const ShiftConfig &shift : shifts)
        m_shifts->addItem(shift.name + QStringLiteral(" (") + shift.timeLabel() + QLatin1Char(')'));
    int shown = 0;
    if (const std::optional<QString> id = m_draft.shownShiftId())
        for (int i = 0; i < shifts.size(); ++i)
            if (shifts.at(i).id == *id) {
                shown = i + 1;
                break;
            }
    m_shifts->setCurrentIndex(shown);
}

// To be called once per form: it installs a layout on the section and appends to `m_staffChips`,
// and a widget accepts no second layout. loadLists() keeps to this.
void TemplateFormSheet::showStaff(const QList<StaffMember> &staff) {
    m_staffSection->setVisible(!staff.isEmpty());
    if (staff.isEmpty()) return;
    auto *col = new QVBoxLayout(m_staffSection);
    col->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout;
    head->addWidget(inputLabel(QStringLiteral("Assign nhân viên cụ thể"), m_staffSection));
    head->addWidget(hint(QStringLiteral("(để trống = theo vai trò)"), m_staffSection), 1);
    col->addLayout(head);
    auto *chips = new QWidget(m_staffSection);
    auto *flow = new FlowLayout(chips, 6, 6);
    for (const StaffMember &member : staff) {
        auto *b = platform::ui::writtenButton(member.displayName, chips);
        b->setObjectName(QStringLiteral("staffChip"));
        b->setProperty("userId", member.id);
        // The plain name is stored beside the id because refreshChoices() rewrites the visible
        // text.
        b->setProperty("name", member.displayName);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this, id = member.id] {
            m_draft.toggleStaff(id);
            refreshChoices();
        });
        m_staffChips << b;
        flow->addWidget(b);
    }
    col->addWidget(chips);
    // Gives the new chips their style and ticks the members already assigned in the draft; the
    // constructor's refresh ran without them.
    refreshChoices();
}

// The arguments are taken by value so that they live in the coroutine's frame; a reference could
// dangle after the first wait. Shifts and members are read one after the other, each with its own
// try block, so a failure of the first does not stop the second.
QCoro::Task<> TemplateFormSheet::loadLists(QPointer<TemplateFormSheet> self, QString storeId) {
    // A failed read only hides its section (the template can still be saved); without a store nothing is read.
    QList<ShiftConfig> shifts;
    try {
        if (!storeId.isEmpty()) shifts = co_await ShiftConfigService::getShifts(storeId);
    } catch (...) {
        shifts.clear();
    }
    // The form may have been closed during the wait. This check has to follow each co_await before
    // any member is used.
    if (!self) co_return;
    // Set after a failure too: the flag tells that the attempt is over, not that there are shifts.
    self->m_shiftsLoaded = true;
    self->showShifts(shifts);
    QList<StaffMember> staff;
    try {
        if (!storeId.isEmpty()) staff = co_await StaffService::getStaffList(storeId);
    } catch (...) {
        staff.clear();
    }
    if (!self) co_return;
    self->m_staffLoaded = true;
    self->showStaff(staff);
}

// Turns the draft into a model and starts the write without waiting for it. While one write runs,
// further clicks are dropped by the busy check.
void TemplateFormSheet::_save() {
    if (m_save->isBusy()) return;
    const std::optional<OpsTaskTemplateModel> model = m_draft.build();
    if (!model) return; // a blank title saves nothing
    // Must come before runSave(), which starts running at once. If the action failed without ever
    // waiting, runSave() would already have cleared the busy state, and setting it afterwards
    // would leave the button locked.
    m_save->setBusy(true);
    runSave(QPointer<TemplateFormSheet>(this), m_saveAction, *model);
}

// Holds its own copies of the action and the model, so the write can finish after the form is
// gone; an action that is itself a coroutine lambda also keeps its captures alive through that
// copy.
QCoro::Task<> TemplateFormSheet::runSave(QPointer<TemplateFormSheet> self, SaveAction save,
                                         OpsTaskTemplateModel model) {
    try {
        co_await save(model);
    } catch (...) {
        // With the form gone there is no button to release and no place for the message. Otherwise
        // the button is freed first, so the user can try again with the same draft.
        if (!self) co_return;
        self->m_save->setBusy(false);
        platform::ui::Snack::error(self, QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception()));
        co_return;
    }
    // The busy state is not cleared on success, so no second save can start while the sheet
    // closes.
    if (self) platform::ui::closeSheet(self);
}

} // namespace app::ops

#include "moc_TemplateFormSheet.cpp"
