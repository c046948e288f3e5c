/*
 * Shows the store's saved attendance point and radius and lets them be changed. open() reads the
 * settings first and builds the dialog only when every read has succeeded; from then on the
 * members hold a working copy, which render() turns into texts and button states. Fetching a
 * position changes that copy only, and saving writes it together with the typed radius, then
 * closes the dialog. Both actions set a busy flag, render, and start a static coroutine that holds
 * the dialog by QPointer, since it may be closed during the wait.
 */
#include "modules/chamcong/LocationSettingsDialog.h"

#include "core/repositories/AppSettingsRepository.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/utils/DecimalText.h"
#include "core/utils/TypedNumber.h"
#include "modules/chamcong/ChamCongProviders.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Location.h"
#include "platform/state/State.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace app::chamcong {

using platform::ui::Snack;

namespace {

QLabel *wrapped(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Text from which no number can be read becomes 200, the same default that open() and the field's
// placeholder use.
double LocationSettingsDialog::radiusOf(const QString &text) { return parseTypedQuantity(text).value_or(200); }

// Cuts the fraction off: 150.9 shows as "150", and saving the untouched field then stores 150. NaN
// and infinity are caught first, because converting them to an integer is undefined.
QString LocationSettingsDialog::radiusText(double radius) {
    return std::isfinite(radius) ? QString::number(qint64(std::trunc(radius))) : QStringLiteral("200");
}

QCoro::Task<> LocationSettingsDialog::open(QPointer<QWidget> page) {
    // Filled completely or not used: one failed read shows the error and no dialog opens with half
    // of the settings.
    Point stored;
    try {
        AppSettingsRepository settings;
        stored.latitude = co_await settings.attendanceLat();
        stored.longitude = co_await settings.attendanceLng();
        stored.address = co_await settings.attendanceAddress();
        stored.radius = co_await settings.getDouble(QStringLiteral("attendance_radius"), 200);
    } catch (const std::exception &e) {
        if (page) Snack::error(page, QStringLiteral("Lỗi: ") + platform::errorText(e));
        co_return;
    }
    // The page may have gone during the reads. Testing before `new` means no dialog is made
    // without a page to show it on.
    if (!page) co_return;
    auto *dialog = new LocationSettingsDialog(stored);
    platform::ui::DialogOptions options;
    options.maxWidth = 440;
    co_await platform::ui::showDialog(page, dialog, options);
}

LocationSettingsDialog::LocationSettingsDialog(Point stored, QWidget *parent)
    : QFrame(parent), m_latitude(stored.latitude), m_longitude(stored.longitude), m_address(stored.address) {
    setObjectName(QStringLiteral("locationSettingsDialog"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(22, 20, 18, 12);
    col->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("location"), AppColors::color(AppColors::deepNavy), 24,
                                     devicePixelRatioF()));
    auto *title = new QLabel(QStringLiteral("Định vị của quán"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(AppColors::css(AppColors::deepNavy)));
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    col->addLayout(titleRow);

    auto *note = wrapped(
        QStringLiteral("Thiết lập toạ độ chuẩn của quán để xác thực khoảng cách chấm công của nhân viên."), this);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::timeClock::subtle)));
    col->addWidget(note);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("savedPointBox"));
    // The rule names the box by its object name; a bare declaration would also give the labels
    // inside it a border.
    box->setStyleSheet(QStringLiteral("#savedPointBox { border: 1px solid %1; border-radius: 10px; background: %2; }")
                           .arg(AppColors::css(AppColors::line), AppColors::css(AppColors::timeClock::page)));
    auto *boxCol = new QVBoxLayout(box);
    boxCol->setContentsMargins(12, 10, 12, 10);
    auto *heading = new QLabel(QStringLiteral("VỊ TRÍ ĐÃ LƯU:"), box);
    heading->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700; color: %1;")
                               .arg(AppColors::css(AppColors::timeClock::subtle)));
    m_saved = wrapped(QString(), box);
    m_saved->setObjectName(QStringLiteral("savedPoint"));
    m_savedAddress = wrapped(QString(), box);
    m_savedAddress->setObjectName(QStringLiteral("savedAddress"));
    boxCol->addWidget(heading);
    boxCol->addWidget(m_saved);
    boxCol->addWidget(m_savedAddress);
    col->addWidget(box);

    m_fetch = new QPushButton(this);
    m_fetch->setObjectName(QStringLiteral("fetchPositionButton"));
    m_fetch->setIcon(AppIcons::icon(QStringLiteral("location"), AppColors::color(AppColors::white)));
    m_fetch->setStyleSheet(QStringLiteral("QPushButton { font-size: 14px; padding: 10px 12px; }"));
    connect(m_fetch, &QPushButton::clicked, this, &LocationSettingsDialog::fetchPosition);
    col->addWidget(m_fetch);

    auto *radiusLabel = new QLabel(QStringLiteral("Bán kính cho phép (mét):"), this);
    AppTheme::setRole(radiusLabel, AppTheme::Role::InputLabel);
    col->addWidget(radiusLabel);
    // Filled once from the stored value. render() never touches this field, so a radius being
    // typed survives a position fetch.
    m_radius = new QLineEdit(radiusText(stored.radius), this);
    m_radius->setObjectName(QStringLiteral("radiusField"));
    m_radius->setPlaceholderText(QStringLiteral("Mặc định: 200"));
    // Only a hint for on-screen keyboards. Other text can still be entered, and radiusOf deals
    // with it on saving.
    m_radius->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    col->addWidget(m_radius);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
    cancel->setObjectName(QStringLiteral("cancelLocationButton"));
    AppTheme::setRole(cancel, AppTheme::Role::TextButton);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Closes with an empty result and writes nothing. A fetch that is still running finds its
        // QPointer null once the dialog is destroyed.
        if (auto *nav = platform::ui::Navigator::of(this)) nav->closeRoute(this, std::any());
    });
    m_save = new QPushButton(QStringLiteral("Lưu cài đặt"), this);
    m_save->setObjectName(QStringLiteral("saveLocationButton"));
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                         " padding: 8px 16px; font-weight: 600; }")
                              .arg(AppColors::css(AppColors::timeClock::open)));
    connect(m_save, &QPushButton::clicked, this, &LocationSettingsDialog::save);
    actions->addWidget(cancel);
    actions->addWidget(m_save);
    col->addLayout(actions);
    // Must stay last: it uses the labels and both buttons made above, and the fetch button has no
    // text until it runs.
    render();
}

// Has to be called after each change to the point or to a busy flag, as nothing else refreshes the
// widgets. A point with only one coordinate counts as not set.
void LocationSettingsDialog::render() {
    if (!m_latitude || !m_longitude) {
        m_saved->setText(QStringLiteral("Chưa thiết lập vị trí."));
        m_saved->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(AppColors::css(AppColors::timeClock::close)));
        m_savedAddress->hide();
    } else {
        // Six decimals of a degree are about 0.1 m of latitude, far finer than the radius needs.
        m_saved->setText(QStringLiteral("Tọa độ: ") + roundedDecimalText(*m_latitude, 6) + QStringLiteral(", ") +
                         roundedDecimalText(*m_longitude, 6));
        m_saved->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(AppColors::css(AppColors::deepNavy)));
        m_savedAddress->setText(QStringLiteral("Địa chỉ: ") +
                                (m_address && !m_address->isEmpty() ? *m_address : QStringLiteral("Chưa lấy địa chỉ")));
        m_savedAddress->show();
    }
    // Each flag locks only its own button. A fetch may therefore end during a save, but runSave
    // has already copied its values and the write does not change.
    m_fetch->setEnabled(!m_fetching);
    m_fetch->setText(m_fetching ? QStringLiteral("Đang lấy vị trí...") : QStringLiteral("Lấy vị trí hiện tại của quán"));
    m_save->setEnabled(!m_saving);
}

// Returns a reference to one shared value, so a caller can assign a shorter wait, which then holds
// for every dialog. The start value of 20 s is longer than the 5 s allowed at clock-in, which asks
// for a lower accuracy.
int &LocationSettingsDialog::fetchWaitMs() {
    static int ms = 20000;
    return ms;
}

// The flag is set before the coroutine starts, because runFetch clears it at its end. The task is
// not awaited: a QCoro task begins at once and runs on after the returned object is dropped.
void LocationSettingsDialog::fetchPosition() {
    if (m_fetching) return;
    m_fetching = true;
    render();
    runFetch(this);
}

QCoro::Task<> LocationSettingsDialog::runFetch(QPointer<LocationSettingsDialog> self) {
    try {
        const platform::Position position =
            co_await platform::Location::positionWithin(platform::LocationAccuracy::High, fetchWaitMs());
        // Tested after the wait and before any member is touched; the catch block does the same
        // for a failure.
        if (!self) co_return;
        // No address lookup on this system: the point is kept without an address.
        self->m_latitude = position.latitude;
        self->m_longitude = position.longitude;
        // The former address belonged to the former point. Without one, render() says that no
        // address was taken and runSave writes its default text.
        self->m_address.reset();
    } catch (const std::exception &e) {
        if (!self) co_return;
        Snack::error(self, QStringLiteral("Lỗi lấy vị trí: ") + platform::errorText(e));
    }
    // Success and failure both come here, so the button always returns while the dialog lives.
    // After a failure the former point is still in place.
    self->m_fetching = false;
    self->render();
}

void LocationSettingsDialog::save() {
    if (m_saving) return;
    // runSave reads both coordinates without testing them, so this check must come before it.
    if (!m_latitude || !m_longitude) {
        Snack::error(this, QStringLiteral("Vui lòng lấy vị trí quán trước khi lưu."));
        return;
    }
    m_saving = true;
    render();
    runSave(this);
}

// Needs a living dialog and both coordinates, which save() ensures. Address, point and radius are
// copied before the first wait, so the write neither touches the dialog again nor sees later
// edits.
QCoro::Task<> LocationSettingsDialog::runSave(QPointer<LocationSettingsDialog> self) {
    const QString address =
        self->m_address && !self->m_address->isEmpty() ? *self->m_address : QStringLiteral("Tọa độ chuẩn của quán");
    const double latitude = *self->m_latitude;
    const double longitude = *self->m_longitude;
    const double radius = radiusOf(self->m_radius->text());
    try {
        AppSettingsRepository settings;
        co_await settings.saveAttendanceConfig(address, latitude, longitude, radius);
    } catch (const std::exception &e) {
        if (!self) co_return;
        Snack::error(self, QStringLiteral("Lỗi: ") + platform::errorText(e));
        // Only a failure gives the button back, for another try with the same input. After a
        // success the flag stays set until the dialog closes, so a second press cannot write
        // again.
        self->m_saving = false;
        self->render();
        co_return;
    }
    if (!self) co_return;
    // The message is shown on the dialog itself, so it comes before the route is closed.
    Snack::success(self, QStringLiteral("Đã lưu cấu hình định vị của quán."));
    platform::state::ProviderContainer::instance().invalidate(_myShiftsProvider);
    if (auto *nav = platform::ui::Navigator::of(self)) nav->closeRoute(self, std::any());
}

} // namespace app::chamcong

#include "moc_LocationSettingsDialog.cpp"
