/*
 * Builds the form for a new discount voucher, checks what was typed and stores it through the POS
 * repository. save() takes the raw texts with entries(), passes them to couponEntriesError, and
 * lets couponFromEntries make the model once no error comes back. Writing and date picking are
 * coroutines that hold the sheet through a QPointer, since it can be closed while they wait.
 * m_saving blocks a second save until runSave resets it, and m_end carries the chosen end date
 * from the picker to the save.
 */
#include "modules/pos/screens/CouponFormSheet.h"

#include "core/providers/SessionProvider.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/utils/DecimalText.h"
#include "core/utils/TypedNumber.h"
#include "modules/pos/providers/PosProviders.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/SheetBody.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>

namespace app::pos {

using platform::state::ProviderContainer;

namespace {

// Puts a label above a new input in the given column. A caller whose label changes later passes
// `title` to get the label back, as the value field does for renderType.
QLineEdit *field(const QString &label, QVBoxLayout *col, QWidget *parent, QLabel **title = nullptr) {
    auto *box = new QVBoxLayout;
    box->setSpacing(4);
    auto *l = new QLabel(label, parent);
    AppTheme::setRole(l, AppTheme::Role::InputLabel);
    box->addWidget(l);
    auto *edit = new QLineEdit(parent);
    edit->setAccessibleName(label);
    box->addWidget(edit);
    col->addLayout(box);
    if (title) *title = l;
    return edit;
}

std::optional<double> percentOf(const QString &text) {
    // At most 4 decimals (the back end keeps percents so).
    const std::optional<double> v = parseTypedQuantity(text);
    // Scaled by 10000, a value with up to 4 decimals is a whole number: 12.5 gives 125000 and
    // passes, while 0.12345 gives 1234.5, is 0.5 away from a whole number and is refused. The 1e-6
    // margin absorbs the rounding error of binary fractions.
    if (!v || std::fabs(std::round(*v * 10000) - *v * 10000) > 1e-6) return std::nullopt;
    return roundHalfAway(*v, 4);
}

// Takes the coupon by value so that it lives in the coroutine while the repository call is
// pending. Errors are caught here because save() does not wait for the result.
QCoro::Task<> runSave(QPointer<CouponFormSheet> sheet, CouponModel coupon) {
    const std::shared_ptr<PosRepository> repo = ProviderContainer::instance().read(posRepositoryProvider);
    QString failure;
    try {
        co_await repo->upsertCoupon(coupon);
    } catch (...) {
        failure = platform::errorText(std::current_exception());
    }
    // The sheet may have been destroyed during the wait; then there is no button to reset and no
    // place for a message, and onSaved does not run either.
    if (!sheet) co_return;
    // Comes before the failure check so that a failed save leaves the button usable for a retry
    // with the entries still in place.
    sheet->setSaving(false);
    if (!failure.isEmpty()) {
        platform::ui::Snack::error(sheet, QStringLiteral("Lỗi: ") + failure);
        co_return;
    }
    // Copied out first, so that the callback can still run if closing destroys the sheet that owns
    // it.
    const std::function<void()> saved = sheet->onSaved;
    platform::ui::closeSheet(sheet);
    if (saved) saved();
}

// Asks for the day, then the time. Cancelling either picker leaves the earlier end date untouched,
// because setEndDate is reached only with both answers.
QCoro::Task<> runPick(QPointer<CouponFormSheet> sheet) {
    platform::ui::DatePickerOptions dates;
    dates.initialDate = QDate::currentDate();
    dates.firstDate = QDate::currentDate();
    // 31536000 seconds are 365 days of 86400 seconds, so the last day offered is about a year
    // ahead.
    dates.lastDate = QDateTime::currentDateTime().addSecs(31536000).date();
    const std::optional<QDate> day = co_await platform::ui::showDatePicker(sheet, dates);
    if (!day || !sheet) co_return;
    platform::ui::TimePickerOptions times;
    times.initialTime = QTime::currentTime();
    const std::optional<QTime> time = co_await platform::ui::showTimePicker(sheet, times);
    if (!time || !sheet) co_return;
    // Rebuilt from hour and minute so that the seconds are zero, matching the minute precision
    // that the label shows.
    sheet->setEndDate(QDateTime(*day, QTime(time->hour(), time->minute())));
}

} // namespace

// Returns the message of the first failing check, so the order decides what the user reads:
// missing entries, code, value, minimum order, then cap. It trims and parses as couponFromEntries
// does; keep the two in step, or an accepted entry could be stored as something else.
QString couponEntriesError(const CouponEntries &e) {
    const QString code = e.code.trimmed().toUpper();
    const bool percent = e.type == QLatin1String("percent");
    const QString value = e.value.trimmed();
    if (code.isEmpty() || value.isEmpty()) return QStringLiteral("Vui lòng nhập đầy đủ thông tin");
    // Tested after toUpper, so "sale-10" passes as "SALE-10", while a space inside the code or an
    // accented letter fails.
    if (!QRegularExpression(QStringLiteral("^[A-Z0-9_-]{1,64}$")).match(code).hasMatch())
        return QStringLiteral("Mã voucher chỉ gồm chữ A–Z, số 0–9, dấu - và _ (viết liền, không dấu)");
    if (percent) {
        const std::optional<double> v = percentOf(value);
        if (!v) return QStringLiteral("Mức giảm không hợp lệ");
        // Zero gets the same message as an empty field; 100 is still accepted and 100.5 falls to
        // the next check.
        if (*v <= 0) return QStringLiteral("Vui lòng nhập đầy đủ thông tin");
        if (*v > 100) return QStringLiteral("Mức giảm phần trăm phải lớn hơn 0 và không quá 100");
    } else {
        const std::optional<qint64> v = parseTypedMoney(value);
        if (!v) return QStringLiteral("Mức giảm không hợp lệ");
        if (*v <= 0) return QStringLiteral("Vui lòng nhập đầy đủ thông tin");
    }
    const QString minimum = e.minimum.trimmed();
    if (!minimum.isEmpty() && !parseTypedMoney(minimum)) return QStringLiteral("Đơn tối thiểu không hợp lệ");
    // The cap counts for percent vouchers only. Text left in the hidden cap field after a switch
    // to a fixed amount must not block the save.
    if (percent && !e.cap.trimmed().isEmpty()) {
        const std::optional<qint64> cap = parseTypedMoney(e.cap.trimmed());
        if (!cap || *cap <= 0) return QStringLiteral("Mức giảm tối đa phải lớn hơn 0 hoặc để trống");
    }
    return {};
}

// Expects entries that couponEntriesError has accepted. The value_or(0) fallbacks would otherwise
// turn unreadable text into 0 without a word; for the minimum order, 0 is also the regular result
// of an empty field.
CouponModel couponFromEntries(const CouponEntries &e, const QString &storeId) {
    CouponModel c;
    c.id = rows::newId();
    c.storeId = storeId;
    c.code = e.code.trimmed().toUpper();
    const QString description = e.description.trimmed();
    if (!description.isEmpty()) c.description = description;
    c.discountType = e.type;
    const bool percent = e.type == QLatin1String("percent");
    c.value =
        percent ? percentOf(e.value.trimmed()).value_or(0) : double(parseTypedMoney(e.value.trimmed()).value_or(0));
    c.minOrderAmount = double(parseTypedMoney(e.minimum.trimmed()).value_or(0));
    if (percent && !e.cap.trimmed().isEmpty())
        c.maxDiscountAmount = double(parseTypedMoney(e.cap.trimmed()).value_or(0));
    c.isActive = true;
    // The form works in local time and the model gets UTC: 18:00 at UTC+7 becomes 11:00. No chosen
    // date stays an invalid QDateTime, meaning no end.
    c.endDate = e.endDate.isValid() ? e.endDate.toUTC() : QDateTime();
    c.createdAt = QDateTime::currentDateTimeUtc();
    return c;
}

CouponFormSheet::CouponFormSheet(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("couponForm"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 20);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Thêm mã giảm giá mới"), this);
    title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 18px; font-weight: 800;").arg(AppColors::css(AppColors::deepNavy)));
    col->addWidget(title);
    // The fields scroll above "Lưu Voucher" where the window is low; the button stays in view.
    QVBoxLayout *outer = col;
    // From here `col` is the body that holds the fields, while `outer` remains the sheet's own
    // column, which later takes the save button.
    col = addFittingBody(outer, this, 12);
    m_code = field(QStringLiteral("Mã Voucher (Viết liền không dấu)"), col, this);
    m_code->setObjectName(QStringLiteral("couponCode"));
    m_code->setInputMethodHints(Qt::ImhUppercaseOnly);
    // textEdited fires for user input but not for setText, so this handler does not call itself.
    // setText moves the cursor to the end, hence the saved position: without it, a letter typed in
    // the middle would throw the cursor out of place.
    connect(m_code, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int at = m_code->cursorPosition();
        m_code->setText(t.toUpper());
        m_code->setCursorPosition(at);
    });
    m_description = field(QStringLiteral("Mô tả ngắn gọn"), col, this);
    m_description->setObjectName(QStringLiteral("couponDescription"));

    auto *typeLabel = new QLabel(QStringLiteral("Loại giảm giá"), this);
    AppTheme::setRole(typeLabel, AppTheme::Role::InputLabel);
    col->addWidget(typeLabel);
    auto *types = new QHBoxLayout;
    m_percent = new QRadioButton(QStringLiteral("Phần trăm (%)"), this);
    m_fixed = new QRadioButton(QStringLiteral("Tiền mặt (đ)"), this);
    m_fixed->setObjectName(QStringLiteral("fixedType"));
    m_percent->setChecked(true);
    auto *group = new QButtonGroup(this);
    group->addButton(m_percent);
    group->addButton(m_fixed);
    // The two choices exclude each other, so this one signal covers both directions. It is
    // connected after the initial setChecked, because renderType needs the value label and cap box
    // created further down.
    connect(m_percent, &QRadioButton::toggled, this, [this] { renderType(); });
    types->addWidget(m_percent);
    types->addWidget(m_fixed);
    col->addLayout(types);

    auto *values = new QHBoxLayout;
    values->setSpacing(12);
    auto *valueCol = new QVBoxLayout;
    m_value = field(QString(), valueCol, this, &m_valueLabel);
    m_value->setObjectName(QStringLiteral("couponValue"));
    values->addLayout(valueCol, 1);
    auto *minCol = new QVBoxLayout;
    m_minimum = field(QStringLiteral("Đơn tối thiểu (đ)"), minCol, this);
    m_minimum->setObjectName(QStringLiteral("couponMinimum"));
    m_minimum->setText(QStringLiteral("0"));
    values->addLayout(minCol, 1);
    col->addLayout(values);
    // Label and field share this box, so that renderType can hide both at once.
    m_capBox = new QWidget(this);
    auto *capCol = new QVBoxLayout(m_capBox);
    capCol->setContentsMargins(0, 0, 0, 0);
    m_cap = field(QStringLiteral("Mức giảm tối đa (đ) - Để trống nếu không giới hạn"), capCol, m_capBox);
    m_cap->setObjectName(QStringLiteral("couponCap"));
    col->addWidget(m_capBox);
    // A hint for on-screen keyboards, not a check; the parsing in couponEntriesError decides what
    // is accepted.
    for (QLineEdit *money : {m_value, m_minimum, m_cap}) money->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    auto *dateRow = new QHBoxLayout;
    m_endDate = new QLabel(this);
    m_endDate->setObjectName(QStringLiteral("couponEndDate"));
    m_endDate->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::css(AppColors::labelBrown)));
    dateRow->addWidget(m_endDate, 1);
    auto *pick = new QPushButton(QStringLiteral("Chọn ngày"), this);
    pick->setObjectName(QStringLiteral("pickEndDate"));
    pick->setIcon(AppIcons::icon(QStringLiteral("calendar"), AppColors::color(AppColors::pos::accent)));
    AppTheme::setRole(pick, AppTheme::Role::TextButton);
    connect(pick, &QPushButton::clicked, this, &CouponFormSheet::pickEndDate);
    dateRow->addWidget(pick);
    col->addLayout(dateRow);

    m_save = new QPushButton(QStringLiteral("Lưu Voucher"), this);
    m_save->setObjectName(QStringLiteral("saveCoupon"));
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                                         " min-height: 50px; font-size: 16px; font-weight: 800; }"
                                         " QPushButton:disabled { background: %3; }")
                              .arg(AppColors::css(AppColors::pos::accent), AppColors::css(AppColors::white),
                                   AppColors::css(AppColors::pos::disabledText)));
    connect(m_save, &QPushButton::clicked, this, &CouponFormSheet::save);
    outer->addWidget(m_save);
    // Fills the value label that was created empty and sets the cap box for the preselected
    // percent type.
    renderType();
    setEndDate(QDateTime());
}

// Hiding the cap box keeps its text, so switching to a fixed amount and back brings the typed cap
// back.
void CouponFormSheet::renderType() {
    const bool percent = m_percent->isChecked();
    m_valueLabel->setText(percent ? QStringLiteral("Mức giảm (%)") : QStringLiteral("Mức giảm (đ)"));
    m_value->setAccessibleName(m_valueLabel->text());
    m_capBox->setVisible(percent);
}

QString CouponFormSheet::endDateText() const { return m_endDate->text(); }

// Keeps the date and its label in step; an invalid QDateTime clears the choice.
void CouponFormSheet::setEndDate(const QDateTime &local) {
    m_end = local;
    m_endDate->setText(local.isValid()
                           ? QStringLiteral("Hạn dùng: ") + local.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                           : QStringLiteral("Chưa chọn ngày hết hạn"));
}

// Texts are handed over as typed, including a hidden cap; trimming and the choice by type happen
// in couponEntriesError and couponFromEntries.
CouponEntries CouponFormSheet::entries() const {
    CouponEntries e;
    e.code = m_code->text();
    e.description = m_description->text();
    e.type = m_percent->isChecked() ? QStringLiteral("percent") : QStringLiteral("fixed");
    e.value = m_value->text();
    e.minimum = m_minimum->text();
    e.cap = m_cap->text();
    e.endDate = m_end;
    return e;
}

void CouponFormSheet::setSaving(bool saving) {
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Đang lưu...") : QStringLiteral("Lưu Voucher"));
}

// Bad entries show a message and leave the form open. Without a signed-in session that has a
// store, nothing is written and the form stays as it was.
void CouponFormSheet::save() {
    if (m_saving) return;
    const CouponEntries e = entries();
    if (const QString error = couponEntriesError(e); !error.isEmpty()) {
        platform::ui::Snack::error(this, error);
        return;
    }
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    if (!session || !session->storeId || session->storeId->isEmpty()) return;
    // Must precede runSave: a QCoro task starts running at the call, and if it finished at once, a
    // later setSaving(true) would leave the button locked.
    setSaving(true);
    CouponModel coupon = couponFromEntries(e, *session->storeId);
    // One id per open sheet: a retry after a lost answer writes (upserts) the same coupon.
    coupon.id = m_couponId;
    runSave(QPointer<CouponFormSheet>(this), std::move(coupon));
}

void CouponFormSheet::pickEndDate() { runPick(QPointer<CouponFormSheet>(this)); }

} // namespace app::pos

#include "moc_CouponFormSheet.cpp"
