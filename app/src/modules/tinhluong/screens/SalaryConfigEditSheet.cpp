/*
 * Builds the form for a member's salary settings, fills it from a given configuration or with
 * starting values, and writes the result to the repository. The constructor lays out the fields,
 * applies the current mode and starts loadStaff, which fills the member picker once the list
 * arrives. Choices update m_chosen and m_mode; save reads these two together with the text of the
 * fields and hands one finished value to saveFlow. Both repository calls are coroutines that may
 * outlive the sheet, so they hold it through a QPointer and test that after waiting.
 */
#include "modules/tinhluong/screens/SalaryConfigEditSheet.h"

#include "core/models/RoleNames.h"
#include "shared/widgets/SheetBody.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppTheme.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/rules/SalaryForm.h"
#include "modules/tinhluong/rules/SalaryModes.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ThousandsSeparatorInputFormatter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace app::tinhluong {

using platform::state::ProviderContainer;

namespace {

// Runs the whole number through the input formatter as if typed into an empty field, with the
// cursor after the last digit, so a prefilled amount looks like a typed one.
QString grouped(const QString &digits) {
    return ThousandsSeparatorInputFormatter::formatEditUpdate({}, {digits, int(digits.size())}).text;
}

QString modeRowStyle(bool selected) {
    return selected ? QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; background: %1; color: %2;"
                                     " border: 1.5px solid %3; border-radius: 12px; font-size: 14px; min-height: 0; }")
                          .arg(AppColors::css(AppColors::warmOrange, 0.08), AppColors::css(AppColors::ink),
                               AppColors::css(AppColors::warmOrange))
                    : QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; background: %1; color: %2;"
                                     " border: 1px solid %3; border-radius: 12px; font-size: 14px; min-height: 0; }")
                          .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::ink),
                               AppColors::css(AppColors::line));
}

QString optionText(const StaffOption &o) {
    return o.role.isEmpty() ? o.displayName : o.displayName + QStringLiteral("  ·  ") + roleDisplayName(o.role);
}

} // namespace

SalaryConfigEditSheet *SalaryConfigEditSheet::open(QWidget *context, std::optional<StaffSalaryConfig> config) {
    auto *sheet = new SalaryConfigEditSheet(std::move(config));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.heightFactor = 0.9;
    options.minHeightFactor = 0.5;
    options.maxHeightFactor = 0.95;
    platform::ui::showBottomSheet(context, sheet, options);
    return sheet;
}

// The layout reparents the field into the returned box, so hiding the box hides the label and its
// field together; selectMode relies on that for the three rate rows.
QWidget *SalaryConfigEditSheet::labelled(const QString &label, QWidget *field) {
    auto *box = new QWidget(this);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *l = new QLabel(label, box);
    AppTheme::setRole(l, AppTheme::Role::InputLabel);
    col->addWidget(l);
    col->addWidget(field);
    return box;
}

// The starting text is grouped here because it is set before the formatter is installed on the
// field; empty text skips the grouping, so the placeholder can show.
QLineEdit *SalaryConfigEditSheet::moneyField(const QString &name, const QString &text, const QString &placeholder) {
    auto *field = new QLineEdit(text.isEmpty() ? QString() : grouped(text), this);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    ThousandsSeparatorInputFormatter::install(field);
    return field;
}

SalaryConfigEditSheet::SalaryConfigEditSheet(std::optional<StaffSalaryConfig> config, QWidget *parent)
    : QWidget(parent), m_config(std::move(config)) {
    setObjectName(QStringLiteral("salaryConfigEditSheet"));
    const SalaryFormText initial = initialSalaryForm(m_config);
    if (m_config) {
        // The member is taken from the configuration itself, so an edit can be saved before the
        // staff list has arrived or when reading it fails.
        m_chosen = StaffOption{m_config->userId, m_config->staffName, m_config->role};
        m_mode = m_config->salaryMode;
    }

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 0, 20, 24);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(this));
    auto *title = payrollHeading(
        m_config ? QStringLiteral("Chỉnh cấu hình lương") : QStringLiteral("Thêm cấu hình lương"), 19, this);
    title->setObjectName(QStringLiteral("salaryConfigSheetTitle"));
    col->addWidget(title);
    // The form scrolls; "Lưu cấu hình" stays in view under it.
    QVBoxLayout *const outer = col;
    col = addScrollingBody(outer, this, 12);

    // Nhân viên
    col->addWidget(payrollHeading(QStringLiteral("Nhân viên"), 15, this));
    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("salaryStaffPicker"));
    m_picker->setPlaceholderText(QStringLiteral("Chọn nhân viên từ danh sách"));
    m_picker->hide();
    // activated is sent for a choice by the user and not for setCurrentIndex, so fillPicker and
    // chooseMember can set the index without calling chooseMember again.
    connect(m_picker, &QComboBox::activated, this, &SalaryConfigEditSheet::chooseMember);
    m_pickerRing = new BusyRing(AppColors::color(AppColors::orange), 20, this);
    m_pickerRing->setObjectName(QStringLiteral("salaryStaffLoading"));
    auto *pickerBox = new QWidget(this);
    auto *pickerRow = new QHBoxLayout(pickerBox);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->addWidget(m_picker, 1);
    pickerRow->addWidget(m_pickerRing, 0, Qt::AlignLeft);
    col->addWidget(labelled(QStringLiteral("Chọn nhân viên"), pickerBox));
    m_role = new QLineEdit(m_config ? roleDisplayName(m_config->role) : QString(), this);
    m_role->setObjectName(QStringLiteral("salaryRoleField"));
    m_role->setPlaceholderText(QStringLiteral("VD: Thu ngân, Barista, Phục vụ..."));
    col->addWidget(labelled(QStringLiteral("Vai trò / Chức danh"), m_role));

    // Chế độ lương
    col->addWidget(payrollHeading(QStringLiteral("Chế độ lương"), 15, this));
    for (const QString &mode : salaryModes()) {
        auto *row = platform::ui::writtenButton(
            QStringLiteral("[%1] %2\n%3").arg(mode, salaryModeLabel(mode), salaryModeDescription(mode)), this);
        row->setObjectName(QStringLiteral("salaryMode_") + mode);
        row->setCursor(Qt::PointingHandCursor);
        row->setProperty("mode", mode);
        connect(row, &QPushButton::clicked, this, [this, mode] { selectMode(mode); });
        col->addWidget(row);
        m_modeRows << row;
    }

    // Mức lương
    col->addWidget(payrollHeading(QStringLiteral("Mức lương"), 15, this));
    m_hourly = moneyField(QStringLiteral("salaryHourlyField"), initial.hourlyRate, QString());
    m_hourlyRow = labelled(QStringLiteral("Đơn giá giờ thường (đ/giờ)"), m_hourly);
    m_base = moneyField(QStringLiteral("salaryBaseField"), initial.baseSalary, QString());
    m_baseRow = labelled(QStringLiteral("Lương cơ bản (đ/tháng)"), m_base);
    m_daily = moneyField(QStringLiteral("salaryDailyField"), initial.dailyRate, QString());
    m_dailyRow = labelled(QStringLiteral("Đơn giá ngày (đ/ngày)"), m_daily);
    col->addWidget(m_hourlyRow);
    col->addWidget(m_baseRow);
    col->addWidget(m_dailyRow);
    m_days = new QLineEdit(initial.expectedDays, this);
    m_days->setObjectName(QStringLiteral("salaryDaysField"));
    m_days->setPlaceholderText(QStringLiteral("26"));
    m_days->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_days));
    col->addWidget(labelled(QStringLiteral("Số ngày làm chuẩn trong kỳ"), m_days));

    // Khấu trừ & OT
    col->addWidget(payrollHeading(QStringLiteral("Khấu trừ & OT"), 15, this));
    m_late = moneyField(QStringLiteral("salaryLateField"), initial.deductionPerLate, QStringLiteral("50000"));
    col->addWidget(labelled(QStringLiteral("Phạt đi trễ (đ/lần)"), m_late));
    const auto decimalField = [this](const QString &name, const QString &text, const QString &hint) {
        auto *field = new QLineEdit(text, this);
        field->setObjectName(name);
        field->setPlaceholderText(hint);
        // Admits both comma and point and sets no limit on their number: 1,5 and 1.5 can be typed,
        // but so can 1.2.3, so the text still has to pass parseSalaryForm.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), field));
        return field;
    };
    m_threshold = decimalField(QStringLiteral("salaryThresholdField"), initial.otThreshold, QStringLiteral("8.0"));
    m_multiplier = decimalField(QStringLiteral("salaryMultiplierField"), initial.otMultiplier, QStringLiteral("1.5"));
    auto *otRow = new QHBoxLayout;
    otRow->addWidget(labelled(QStringLiteral("Ngưỡng OT (giờ/ca)"), m_threshold));
    otRow->addWidget(labelled(QStringLiteral("Hệ số OT (x lương)"), m_multiplier));
    col->addLayout(otRow);
    col->addWidget(payrollMuted(QStringLiteral("• Ngày thường: 1.5x • Cuối tuần: 2.0x • Ngày lễ: 3.0x"), 12, this));

    m_save = new QPushButton(QStringLiteral("Lưu cấu hình"), this);
    m_save->setObjectName(QStringLiteral("salarySave"));
    m_save->setCursor(Qt::PointingHandCursor);
    auto *saveRow = new QHBoxLayout(m_save);
    m_saveRing = new BusyRing(AppColors::color(AppColors::white), 18, m_save);
    m_saveRing->hide();
    saveRow->addWidget(m_saveRing, 0, Qt::AlignCenter);
    connect(m_save, &QPushButton::clicked, this, &SalaryConfigEditSheet::save);
    outer->addWidget(m_save);

    // Must follow the creation of the mode rows and the three rate rows, which selectMode uses
    // without a null check. For a new configuration it applies the default M1.
    selectMode(m_mode);
    // The returned task is dropped and the coroutine runs on by itself. It stands last because it
    // may finish without waiting, and then touches the picker and the ring at once.
    loadStaff(this);
}

// Highlights the row of the mode and shows the rates it uses: M3, for instance, shows the hourly
// and base rows and hides the daily one. A hidden field keeps its text, which save still passes to
// parseSalaryForm. A mode outside M1 to M4 hides the three rate rows.
void SalaryConfigEditSheet::selectMode(const QString &mode) {
    m_mode = mode;
    for (QPushButton *row : m_modeRows) row->setStyleSheet(modeRowStyle(row->property("mode").toString() == mode));
    const bool m1 = mode == QLatin1String("M1"), m2 = mode == QLatin1String("M2"), m3 = mode == QLatin1String("M3"),
               m4 = mode == QLatin1String("M4");
    m_hourlyRow->setVisible(m1 || m3);
    m_baseRow->setVisible(m2 || m3);
    m_dailyRow->setVisible(m4);
}

// Static with a QPointer instead of this, since the sheet can be closed while the list is being
// read. The local shared_ptr keeps the repository alive across the wait.
QCoro::Task<> SalaryConfigEditSheet::loadStaff(QPointer<SalaryConfigEditSheet> self) {
    const std::shared_ptr<StaffSalaryConfigRepo> repo =
        ProviderContainer::instance().read(staffSalaryConfigRepoProvider);
    QList<StaffOption> options;
    try {
        options = co_await repo->_loadStaffList();
    } catch (...) {
        // Printed by the repository; the picker stays empty and an edited configuration keeps its member.
    }
    if (!self) co_return;
    self->m_options = options;
    self->m_loadingStaff = false;
    self->m_pickerRing->hide();
    self->m_picker->show();
    self->fillPicker();
}

// Adds the entries in the order of m_options, so a picker index is also an index into that list,
// as chooseMember expects. If no option equals m_chosen, the index stays -1 and the placeholder
// shows, while m_chosen is kept and a save still goes to that member.
void SalaryConfigEditSheet::fillPicker() {
    m_picker->clear();
    for (const StaffOption &o : m_options) m_picker->addItem(optionText(o));
    int index = -1;
    if (m_chosen)
        for (int i = 0; i < m_options.size(); ++i)
            if (m_options[i] == *m_chosen) index = i;
    m_picker->setCurrentIndex(index);
}

// An index outside the loaded list is ignored, which covers calls made before the list has
// arrived.
void SalaryConfigEditSheet::chooseMember(int index) {
    if (index < 0 || index >= m_options.size()) return;
    m_chosen = m_options[index];
    if (m_picker->currentIndex() != index) m_picker->setCurrentIndex(index);
    // Fills the job title just when the field is blank, so a title already there survives a change
    // of member.
    if (m_role->text().trimmed().isEmpty()) m_role->setText(roleDisplayName(m_chosen->role));
}

void SalaryConfigEditSheet::setBusy(bool busy) {
    m_busy = busy;
    m_save->setEnabled(!busy);
    m_save->setText(busy ? QString() : QStringLiteral("Lưu cấu hình"));
    m_saveRing->setVisible(busy);
}

void SalaryConfigEditSheet::save() {
    // save is public, so the disabled button alone would not stop a second call while the first is
    // running.
    if (m_busy) return;
    if (!m_chosen) {
        platform::ui::Snack::show(this, QStringLiteral("Vui lòng chọn nhân viên"));
        return;
    }
    StaffSalaryConfig v;
    try {
        // parseSalaryForm throws on text it cannot read; since this comes before setBusy, the user
        // can correct the field and save again.
        v = parseSalaryForm(SalaryFormText{m_hourly->text(), m_base->text(), m_daily->text(), m_days->text(),
                                           m_late->text(), m_threshold->text(), m_multiplier->text()});
    } catch (const std::exception &e) {
        platform::ui::Snack::error(this, platform::errorText(e));
        return;
    }
    v.userId = m_chosen->userId;
    v.staffName = m_chosen->displayName;
    const QString typedRole = m_role->text().trimmed();
    // The title is stored as typed; a blank field falls back to the display name of the chosen
    // member's role.
    v.role = typedRole.isEmpty() ? roleDisplayName(m_chosen->role) : typedRole;
    v.salaryMode = m_mode;
    // Set before saveFlow starts, because the coroutine may fail without waiting; its
    // setBusy(false) would then come first and the sheet would stay busy.
    setBusy(true);
    saveFlow(this, v);
}

// The values are passed by value, so the coroutine keeps its own copy after save has returned.
QCoro::Task<> SalaryConfigEditSheet::saveFlow(QPointer<SalaryConfigEditSheet> self, StaffSalaryConfig values) {
    const std::shared_ptr<StaffSalaryConfigRepo> repo =
        ProviderContainer::instance().read(staffSalaryConfigRepoProvider);
    try {
        co_await repo->upsert(values);
    } catch (...) {
        const QString text = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        if (!self) co_return;
        self->setBusy(false);
        platform::ui::Snack::error(self, text);
        co_return;
    }
    // Comes before the test of self, so the cached configurations are dropped even if the sheet
    // was closed during the write.
    ProviderContainer::instance().invalidate(staffSalaryConfigsProvider);
    if (!self) co_return;
    // Fetched before closing, since self may be gone afterwards and the success message needs a
    // widget that stays. Busy is not cleared on this path, so a second save is refused while the
    // sheet closes.
    QPointer<QWidget> window = self->window();
    platform::ui::closeSheet(self);
    if (window) platform::ui::Snack::success(window, QStringLiteral("Đã lưu cấu hình lương ✅"));
}

} // namespace app::tinhluong

#include "moc_SalaryConfigEditSheet.cpp"
