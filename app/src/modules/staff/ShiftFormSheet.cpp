/*
 * Collects a shift's name, start, end and colour in a bottom sheet and writes them through
 * ShiftConfigService, as an update when the form was opened with a shift and as a new one
 * otherwise. Times and colour live in m_start, m_end and m_color, the name in the line edit; a
 * change to them leads to refresh(), which redraws chips, time boxes and swatches. The time picker
 * and the save are static coroutines that hold the sheet through a QPointer, because it can be
 * destroyed while they wait. After a successful write a sheet that still exists is closed, then
 * the callback runs.
 */
#include "modules/staff/ShiftFormSheet.h"

#include "core/services/staff/ShiftConfigService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppTheme.h"
#include "modules/staff/StaffRules.h"
#include "modules/staff/StaffWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Pickers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::staff {

namespace {

QString timeText(QTime t) { return platform::ui::vietnamese().toString(t, QLocale::ShortFormat); }

} // namespace

// Six digits give an opaque colour: "#1E88E5" loses its "#", becomes "FF1E88E5" and is read as
// 0xFF1E88E5, with FF as the alpha. Text that is not hexadecimal, or that no longer fits 32 bits
// with FF in front (eight digits, for example), clears ok and gives deepNavy.
QColor ShiftFormSheet::_parse(const QString &color) {
    QString hex = color;
    hex.remove(QLatin1Char('#'));
    bool ok = false;
    const uint argb = (QStringLiteral("FF") + hex).toUInt(&ok, 16);
    return ok ? QColor::fromRgba(argb) : AppColors::color(AppColors::deepNavy);
}

// The sheet is built without a parent and handed to showBottomSheet with the context. The result
// is a plain pointer, so a caller that keeps it needs its own guard against the sheet being
// destroyed.
ShiftFormSheet *ShiftFormSheet::open(QWidget *context, QString storeId, std::optional<ShiftConfig> shift,
                                     std::function<void()> onSaved) {
    auto *sheet = new ShiftFormSheet(std::move(storeId), std::move(shift), std::move(onSaved));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    platform::ui::showBottomSheet(context, sheet, options);
    return sheet;
}

// An existing shift fills the form with its own values; a new one starts at 6:00 to 14:00 with the
// first palette colour and an empty name. The widgets are made once, and what depends on the state
// is left to refresh() at the end.
ShiftFormSheet::ShiftFormSheet(QString storeId, std::optional<ShiftConfig> shift, std::function<void()> onSaved,
                               QWidget *parent)
    : QWidget(parent), m_storeId(std::move(storeId)), m_shift(std::move(shift)), m_onSaved(std::move(onSaved)) {
    setObjectName(QStringLiteral("shiftFormSheet"));
    if (m_shift) {
        m_start = QTime(m_shift->startHour, m_shift->startMinute);
        m_end = QTime(m_shift->endHour, m_shift->endMinute);
        m_color = m_shift->color;
    } else {
        m_start = QTime(6, 0);
        m_end = QTime(14, 0);
        m_color = shiftPalette().front();
    }
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 0, 20, 24);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(this));
    auto *title = heading(m_shift ? QStringLiteral("Sửa ca") : QStringLiteral("Thêm ca làm việc"), 19, this);
    title->setObjectName(QStringLiteral("shiftFormTitle"));
    col->addWidget(title);
    col->addWidget(mutedLine(QStringLiteral("Chọn nhanh hoặc tự nhập tên ca"), this));

    auto *presets = new QHBoxLayout;
    presets->setSpacing(8);
    for (int i = 0; i < shiftPresets().size(); ++i) {
        const ShiftPreset &p = shiftPresets().at(i);
        auto *chip = new ChipButton(QString(), p.name, _parse(p.color), this);
        chip->setIcon(dotIcon(_parse(p.color)));
        chip->setObjectName(QStringLiteral("preset_%1").arg(i));
        // The index is captured by value and has to mean the same in m_presets and shiftPresets(),
        // since refresh() highlights by it and _applyPreset() reads by it.
        connect(chip, &QPushButton::clicked, this, [this, i] { _applyPreset(i); });
        presets->addWidget(chip);
        m_presets.append(chip);
    }
    presets->addStretch(1);
    col->addLayout(presets);

    auto *nameLabel = new QLabel(QStringLiteral("Tên ca"), this);
    AppTheme::setRole(nameLabel, AppTheme::Role::InputLabel);
    col->addWidget(nameLabel);
    m_name = new QLineEdit(m_shift ? m_shift->name : QString(), this);
    m_name->setObjectName(QStringLiteral("shiftNameField"));
    m_name->setPlaceholderText(QStringLiteral("VD: Ca sáng, Ca theo yêu cầu..."));
    m_name->addAction(AppEmoji::icon(QStringLiteral("🕐"), 18), QLineEdit::LeadingPosition);
    // The initial text was set in the QLineEdit constructor, before this connection, so refresh()
    // is not triggered while m_startBox and m_endBox are still null.
    connect(m_name, &QLineEdit::textChanged, this, [this] { refresh(); });
    col->addWidget(m_name);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("shiftFormError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::css(AppColors::red)));
    m_errorLabel->hide();
    col->addWidget(m_errorLabel);

    auto *times = new QHBoxLayout;
    times->setSpacing(8);
    const auto timeBox = [this](const QString &name) {
        auto *box = new QPushButton(this);
        box->setObjectName(name);
        box->setCursor(Qt::PointingHandCursor);
        box->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1.5px solid %3; border-radius: 12px;"
                           " padding: 10px; font-size: 15px; font-weight: 700; text-align: left; }")
                .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::deepNavy),
                     AppColors::css(AppColors::line)));
        return box;
    };
    m_startBox = timeBox(QStringLiteral("startTimeBox"));
    m_endBox = timeBox(QStringLiteral("endTimeBox"));
    connect(m_startBox, &QPushButton::clicked, this, [this] { _pickTime(true); });
    connect(m_endBox, &QPushButton::clicked, this, [this] { _pickTime(false); });
    times->addWidget(m_startBox, 1);
    auto *arrow = new QLabel(QStringLiteral("→"), this);
    arrow->setStyleSheet(QStringLiteral("color: %1; font-size: 18px;").arg(AppColors::css(AppColors::mutedGrey)));
    times->addWidget(arrow);
    times->addWidget(m_endBox, 1);
    col->addLayout(times);

    auto *colorLabel = new QLabel(QStringLiteral("Màu ca"), this);
    AppTheme::setRole(colorLabel, AppTheme::Role::InputLabel);
    col->addWidget(colorLabel);
    auto *swatches = new QHBoxLayout;
    swatches->setSpacing(10);
    for (const QString &c : shiftPalette()) {
        auto *swatch = new QPushButton(this);
        swatch->setObjectName(QStringLiteral("swatch_") + c.mid(1));
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->setFixedSize(36, 36);
        swatch->setIconSize(QSize(34, 34));
        swatch->setStyleSheet(QStringLiteral(
            "QPushButton { background: transparent; border: none; padding: 0; min-height: 0; min-width: 0; }"));
        // refresh() reads this property back to draw the swatch's icon, so the button carries its
        // own colour text.
        swatch->setProperty("colorText", c);
        connect(swatch, &QPushButton::clicked, this, [this, c] { setColorText(c); });
        swatches->addWidget(swatch);
        m_swatches.append(swatch);
    }
    swatches->addStretch(1);
    col->addLayout(swatches);

    m_submit =
        new BusyButton(QString(), m_shift ? QStringLiteral("✓ Lưu thay đổi") : QStringLiteral("✓ Tạo ca"), true, this);
    m_submit->setObjectName(QStringLiteral("shiftFormSubmit"));
    connect(m_submit, &QPushButton::clicked, this, &ShiftFormSheet::_save);
    col->addSpacing(4);
    col->addWidget(m_submit);
    refresh();
}

std::optional<int> ShiftFormSheet::highlightedPreset() const { return presetMatching(m_name->text()); }

std::optional<int> ShiftFormSheet::selectedSwatch() const { return swatchMatching(m_color); }

// Uses the time boxes, so it must not run before they exist. An empty optional equals no index:
// without a matching preset every chip is deselected, and with preset 2 only m_presets.at(2) gets
// true. The swatches follow the same rule.
void ShiftFormSheet::refresh() {
    const std::optional<int> preset = highlightedPreset();
    for (int i = 0; i < m_presets.size(); ++i) m_presets.at(i)->setSelected(preset == i);
    m_startBox->setText(QStringLiteral("▶  Bắt đầu\n") + timeText(m_start));
    m_endBox->setText(QStringLiteral("■  Kết thúc\n") + timeText(m_end));
    const std::optional<int> swatch = selectedSwatch();
    for (int i = 0; i < m_swatches.size(); ++i)
        m_swatches.at(i)->setIcon(swatchIcon(_parse(m_swatches.at(i)->property("colorText").toString()), swatch == i));
}

void ShiftFormSheet::setError(const QString &error) {
    m_error = error;
    m_errorLabel->setText(error);
    m_errorLabel->setVisible(!error.isEmpty());
}

// Times and colour are set before the name, because setText() emits textChanged and so runs
// refresh() with the new values. If the field already holds the preset's name, setText() emits
// nothing and the last line does the redraw. An index outside the list changes nothing.
void ShiftFormSheet::_applyPreset(int index) {
    if (index < 0 || index >= shiftPresets().size()) return;
    const ShiftPreset &p = shiftPresets().at(index);
    m_start = QTime(p.startHour, p.startMinute);
    m_end = QTime(p.endHour, p.endMinute);
    m_color = p.color;
    setError(QString());
    m_name->setText(p.name); // redraws
    refresh();
}

void ShiftFormSheet::setTimes(QTime start, QTime end) {
    m_start = start;
    m_end = end;
    refresh();
}

void ShiftFormSheet::setColorText(const QString &color) {
    m_color = color;
    refresh();
}

void ShiftFormSheet::_pickTime(bool start) { pick(QPointer<ShiftFormSheet>(this), start); }

// The sheet exists up to the co_await; afterwards self may be null and is tested before use. A
// picker closed without a choice gives an empty optional and leaves both times as they were.
QCoro::Task<> ShiftFormSheet::pick(QPointer<ShiftFormSheet> self, bool start) {
    platform::ui::TimePickerOptions options;
    options.initialTime = start ? self->m_start : self->m_end;
    const std::optional<QTime> chosen = co_await platform::ui::showTimePicker(self, options);
    if (!chosen || !self) co_return;
    if (start)
        self->m_start = *chosen;
    else
        self->m_end = *chosen;
    self->refresh();
}

// m_saving is set before the coroutine starts, so a second click during a write returns at the
// first line. A name of spaces trims to empty and is refused; otherwise the trimmed name is passed
// on.
void ShiftFormSheet::_save() {
    if (m_saving) return;
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        setError(QStringLiteral("Vui lòng nhập tên ca"));
        return;
    }
    m_saving = true;
    m_submit->setBusy(true);
    setError(QString());
    save(QPointer<ShiftFormSheet>(this), name);
}

// The values are copied out of the sheet before the first wait, so the write does not read them
// through self later. An update passes the shift's id, a creation the store.
QCoro::Task<> ShiftFormSheet::save(QPointer<ShiftFormSheet> self, QString name) {
    const std::optional<ShiftConfig> shift = self->m_shift;
    const QTime start = self->m_start;
    const QTime end = self->m_end;
    const QString color = self->m_color;
    const QString store = self->m_storeId;
    try {
        if (shift)
            co_await ShiftConfigService::updateShift(shift->id, name, start.hour(), start.minute(), end.hour(),
                                                     end.minute(), color);
        else
            co_await ShiftConfigService::createShift(name, start.hour(), start.minute(), end.hour(), end.minute(),
                                                     color, store);
    } catch (const std::exception &e) {
        // A failure keeps the sheet open with its input and unlocks it for another try. On success
        // m_saving stays true until the sheet closes, so no second write can start.
        if (!self) co_return;
        self->m_saving = false;
        self->m_submit->setBusy(false);
        self->setError(QStringLiteral("Lỗi: ") + platform::errorText(e));
        co_return;
    }
    if (!self) co_return;
    // Copied first, since closeSheet() may end the sheet's life and m_onSaved with it.
    const std::function<void()> saved = self->m_onSaved;
    platform::ui::closeSheet(self);
    if (saved) saved();
}

} // namespace app::staff

#include "moc_ShiftFormSheet.cpp"
