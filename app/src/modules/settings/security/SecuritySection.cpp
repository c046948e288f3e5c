/*
 * Builds the app-PIN switch, the recovery e-mail tile and the quick-PIN tile with its sheet. The
 * first two draw what a provider cell holds: a tap starts a coroutine that opens a sheet or dialog
 * or writes a store setting, then invalidates the cell so that the watch callback redraws the
 * tile. The quick-PIN state has no cell here, so its tile asks UserAuthService on session changes
 * and after its sheet closes. The coroutines are static and hold their widget in a QPointer,
 * because it can be destroyed while they wait; test the pointer after a co_await before using it.
 */
#include "modules/settings/security/SecuritySection.h"

#include "core/providers/AppProviders.h"
#include "core/providers/PinEnabledProvider.h"
#include "core/providers/RecoveryEmailProvider.h"
#include "core/providers/SessionProvider.h"
#include "core/repositories/AppSettingsRepository.h"
#include "core/services/UserAuthService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/settings/screens/SettingsParts.h"
#include "modules/settings/security/SecurityRules.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"
#include "screens/pin/PinLockScreen.h"
#include "shared/widgets/BusyButton.h"
#include "shared/widgets/FieldError.h"
#include "shared/widgets/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace app::settings {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;
using platform::ui::Snack;

namespace {
// Text for the error snacks of the switch and the e-mail dialog. Pass std::current_exception()
// from inside the catch block; outside one it is null.
QString failure(std::exception_ptr e) { return QStringLiteral("Lỗi: ") + platform::errorText(e); }
// Shared by setting and changing the app PIN, so both open the lock screen in the same kind of
// sheet. The quick-PIN sheet fills its own options and sets no height factor.
platform::ui::SheetOptions pinSheet() {
    platform::ui::SheetOptions o;
    o.scrollControlled = true;
    o.transparentBackground = true;
    o.heightFactor = 0.92;
    return o;
}
} // namespace

// ------------------------------------------------------------------------------------------ app-PIN switch

PinToggleTile::PinToggleTile(QWidget *parent) : QFrame(parent) {
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    auto *row = new QFrame(this);
    row->setObjectName(QStringLiteral("pinSwitchRow"));
    // The selector names the object because QLabel is a QFrame too: a bare QFrame rule would also
    // draw the border and background on the labels inside the row.
    row->setStyleSheet(QStringLiteral("QFrame#pinSwitchRow { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(14, 10, 14, 10);
    h->setSpacing(12);
    auto *pic = new QLabel(row);
    pic->setFixedSize(36, 36);
    pic->setAlignment(Qt::AlignCenter);
    pic->setPixmap(AppIcons::pixmap(QStringLiteral("lock"), AppColors::color(AppColors::settings::security), 20));
    pic->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;").arg(AppColors::css(AppColors::settings::security, 0.12)));
    h->addWidget(pic);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeText(QStringLiteral("Khoá bằng PIN"), AppColors::deepNavy, 14, true, row));
    m_subtitle = makeText(QString(), AppColors::mutedGrey, 12, false, row);
    texts->addWidget(m_subtitle);
    h->addLayout(texts, 1);
    m_switch = new ToggleSwitch(AppColors::color(AppColors::settings::security), row);
    m_switch->setObjectName(QStringLiteral("pinSwitch"));
    // clicked(bool) carries the new state only for a checkable button; otherwise it reports false,
    // and a tap would go to turnOff.
    m_switch->setCheckable(true);
    h->addWidget(m_switch);
    v->addWidget(row);

    m_change = new SettingsTile(QStringLiteral("key"), AppColors::settings::security, QStringLiteral("Đổi mã PIN"),
                                QStringLiteral("Thay đổi mã PIN hiện tại"), this);
    m_change->setObjectName(QStringLiteral("changePinTile"));
    v->addWidget(m_change);

    QPointer<PinToggleTile> self(this);
    // By the time clicked arrives the button has already flipped, so checked is the state the user
    // wants. With a stored "off", a tap gives checked = true, show(false) puts the switch back,
    // and turnOn opens the sheet; the switch moves for good once the cell reports true.
    connect(m_switch, &QAbstractButton::clicked, this, [self](bool checked) {
        if (!self) return;
        self->show(self->m_on); // the switch follows the stored value, not the tap
        if (checked) turnOn(self);
        else turnOff(self);
    });
    connect(m_change, &SettingsTile::tapped, this, [self] { openChange(self); });
    // A cell without a value, such as one whose read failed, is drawn as off.
    ProviderContainer::instance().watch(this, pinEnabledProvider, [this](const AsyncValue<bool> &v) {
        show(v.hasValue() && v.value());
    });
}

// Single place that draws the state, used by the watch and by the click handler. Signals are
// blocked so that setChecked does not emit toggled for a change the user did not make, and the
// position is therefore set explicitly: 1 for on, 0 for off. The change tile shows only while the
// PIN is on.
void PinToggleTile::show(bool on) {
    m_on = on;
    m_switch->blockSignals(true);
    m_switch->setChecked(on);
    m_switch->setPosition(on ? 1 : 0);
    m_switch->blockSignals(false);
    m_subtitle->setText(on ? QStringLiteral("Yêu cầu PIN khi mở ứng dụng")
                           : QStringLiteral("Tắt — không cần PIN khi mở app"));
    m_change->setVisible(on);
}

// Writes nothing itself: the lock screen runs in set mode, and its result is ignored. The cell is
// invalidated however the sheet ended, so a cancelled setup simply reads back as off. Nothing
// touches self after the wait, hence no check there.
QCoro::Task<> PinToggleTile::turnOn(QPointer<PinToggleTile> self) {
    const platform::ui::SheetOptions options = pinSheet();
    co_await platform::ui::showBottomSheet(self, new PinLockScreen(PinMode::set), options);
    ProviderContainer::instance().invalidate(pinEnabledProvider);
}

QCoro::Task<> PinToggleTile::turnOff(QPointer<PinToggleTile> self) {
    try {
        // The write must end before the cell is invalidated, or the new read could still find the
        // old value. If it throws, the cell is left alone and the switch stays on, since the click
        // handler has already put it back.
        co_await saveStoreSetting(QStringLiteral("pin_enabled"), QStringLiteral("false"));
        if (self) Snack::info(self, QStringLiteral("🔓 Đã tắt khoá PIN"), 4000);
        ProviderContainer::instance().invalidate(pinEnabledProvider);
    } catch (...) {
        if (self) Snack::error(self, failure(std::current_exception()));
    }
}

// Same course as turnOn with the lock screen in change mode; the cell is read again afterwards in
// case the sheet altered the setting.
QCoro::Task<> PinToggleTile::openChange(QPointer<PinToggleTile> self) {
    const platform::ui::SheetOptions options = pinSheet();
    co_await platform::ui::showBottomSheet(self, new PinLockScreen(PinMode::change), options);
    ProviderContainer::instance().invalidate(pinEnabledProvider);
}

// ------------------------------------------------------------------------------------------ recovery e-mail

RecoveryEmailTile::RecoveryEmailTile(QWidget *parent) : QWidget(parent) {
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_tile = new SettingsTile(QStringLiteral("info"), AppColors::settings::security,
                              QStringLiteral("Email khôi phục PIN"), QString(), this);
    m_tile->setObjectName(QStringLiteral("recoveryEmailTile"));
    v->addWidget(m_tile);
    // Shows the "not set" hint until the cell delivers its first address.
    showAddress(QString());
    QPointer<RecoveryEmailTile> self(this);
    connect(m_tile, &SettingsTile::tapped, this, [self] { _showEditDialog(self); });
    // The address shown stays while the cell reads again; a failed read shows it as unset.
    ProviderContainer::instance().watch(this, recoveryEmailProvider,
                                        [this](const AsyncValue<std::optional<QString>> &v) {
                                            if (v.isLoading()) return;
                                            // Two cases end as an empty string here: a value that
                                            // holds no address, and a read that failed.
                                            showAddress(v.hasValue() ? v.value().value_or(QString()) : QString());
                                        });
}

void RecoveryEmailTile::reload() { ProviderContainer::instance().invalidate(recoveryEmailProvider); }

// m_address is kept besides the subtitle because the edit dialog is prefilled from it; the
// subtitle may hold the hint instead of an address. Empty means unset.
void RecoveryEmailTile::showAddress(const QString &address) {
    m_address = address;
    if (address.isEmpty())
        m_tile->setSubtitle(QStringLiteral("Chưa đặt — Nhấn để thêm"), AppColors::mutedGrey, true);
    else
        m_tile->setSubtitle(address, AppColors::mutedGrey);
}

// Opens the dialog and waits until it closes. Saving runs in a separate coroutine started by the
// button, so the dialog can stay open when the address is refused or the write fails.
QCoro::Task<> RecoveryEmailTile::_showEditDialog(QPointer<RecoveryEmailTile> self) {
    if (!self) co_return;
    auto *dialog = new platform::ui::AlertDialog(QStringLiteral("Email khôi phục PIN"));
    dialog->setObjectName(QStringLiteral("recoveryEmailDialog"));
    auto *content = new QWidget(dialog);
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(makeText(QStringLiteral("Dùng để nhận mã OTP khi quên PIN.\nNên dùng email bạn thường xuyên kiểm tra."),
                          AppColors::labelBrown, 13, false, content));
    auto *field = new QLineEdit(self->m_address, content);
    field->setObjectName(QStringLiteral("recoveryEmailField"));
    field->setPlaceholderText(QStringLiteral("vidu@gmail.com"));
    // Only a hint to on-screen keyboards; it rejects nothing. The check happens on save, in
    // recoveryEmailToSave.
    field->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    v->addWidget(field);
    FieldError *error = FieldError::under(field, v, QStringLiteral("recoveryEmailError"));
    FieldError::keepRoom(error); // the buttons stay under the pointer when it shows
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Hủy"), std::any());
    QPushButton *save = dialog->addButton(QStringLiteral("Lưu"), platform::ui::AlertDialog::Primary);
    save->setObjectName(QStringLiteral("recoveryEmailSave"));
    QPointer<platform::ui::AlertDialog> dlg(dialog);
    // The dialog is the connection's context object, so the handler cannot run after the dialog is
    // gone. That is why field and error may be captured as plain pointers, while the tile and the
    // dialog, which are used after a wait, are QPointers.
    QObject::connect(save, &QPushButton::clicked, dialog, [self, dlg, field, error] {
        // " a@b " is saved as "a@b", "abc" shows the field error and keeps the dialog open, and an
        // empty field goes through and removes the address.
        const std::optional<QString> address = security::recoveryEmailToSave(field->text());
        if (!address) return error->show(QStringLiteral("Email không hợp lệ"));
        // The lambda captures nothing and takes everything as parameters: these are copied into
        // the coroutine frame, whereas captures would die with the temporary lambda at the end of
        // this statement, while the write is still pending.
        [](QPointer<RecoveryEmailTile> tile, QPointer<platform::ui::AlertDialog> d, QString text) -> QCoro::Task<> {
            try {
                co_await saveStoreSetting(QStringLiteral("recovery_email"), text);
                if (d) platform::ui::closeSheet(d);
                ProviderContainer::instance().invalidate(recoveryEmailProvider);
                if (tile) {
                    // Shows the new address at once. The watch skips loading states, so this text
                    // stays until the new read has ended.
                    tile->showAddress(text);
                    Snack::success(tile, text.isEmpty() ? QStringLiteral("✅ Đã xóa email khôi phục")
                                                        : QStringLiteral("✅ Email khôi phục: ") + text,
                                   4000);
                }
            } catch (...) {
                // The dialog is still open here with the typed text, so the user can try again.
                if (d) Snack::error(d, failure(std::current_exception()));
            }
        }(self, dlg, *address);
    });
    const platform::ui::DialogOptions options;
    co_await platform::ui::showDialog(self, dialog, options);
}

// ------------------------------------------------------------------------------------------ quick PIN

QuickPinTile::QuickPinTile(QWidget *parent) : QWidget(parent) {
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_tile = new SettingsTile(QStringLiteral("fingerprint"), AppColors::settings::security,
                              QStringLiteral("Mã PIN duyệt nhanh"), QString(), this);
    m_tile->setObjectName(QStringLiteral("quickPinTile"));
    v->addWidget(m_tile);
    showState(false);
    QPointer<QuickPinTile> self(this);
    connect(m_tile, &SettingsTile::tapped, this, [self] { open(self); });
    // The callback ignores the value it gets; render reads the session from the container itself.
    ProviderContainer::instance().watch(this, sessionProvider, [this](const auto &) { render(); });
}

// Shows the tile to an owner or manager only. For anyone else it is hidden and the service is not
// asked. The answer arrives later through ask, so until then the subtitle keeps its former state.
void QuickPinTile::render() {
    const bool allowed = security::isOwnerOrManager(ProviderContainer::instance().read(sessionProvider));
    setVisible(allowed);
    if (allowed) ask(QPointer<QuickPinTile>(this));
}

// m_set is more than display: open hands it to the sheet, where it selects the "change" or the
// "new" wording.
void QuickPinTile::showState(bool set) {
    m_set = set;
    if (set)
        m_tile->setSubtitle(QStringLiteral("Đã thiết lập — Nhấp để thay đổi"), AppColors::green);
    else
        m_tile->setSubtitle(QStringLiteral("PIN 4 số duyệt hủy bàn, hủy món tại chỗ"), AppColors::mutedGrey);
}

// The tile can be destroyed while the service answers; the result is then dropped.
QCoro::Task<> QuickPinTile::ask(QPointer<QuickPinTile> self) {
    const bool set = co_await UserAuthService::hasQuickPin();
    if (self) self->showState(set);
}

QCoro::Task<> QuickPinTile::open(QPointer<QuickPinTile> self) {
    if (!self) co_return;
    platform::ui::SheetOptions o;
    o.scrollControlled = true;
    o.transparentBackground = true;
    co_await platform::ui::showBottomSheet(self, new QuickPinSheet(self->m_set), o);
    // Asks again however the sheet was closed, since no provider reports a quick-PIN change to
    // this tile. After a cancel the answer just confirms the old state.
    if (self) co_await ask(self);
}

// alreadySet only selects texts: the title, the button label and the success message. The checks
// and the write are the same for a first PIN and a changed one.
QuickPinSheet::QuickPinSheet(bool alreadySet, QWidget *parent) : QFrame(parent), m_alreadySet(alreadySet) {
    setObjectName(QStringLiteral("quickPinSheet"));
    setStyleSheet(QStringLiteral("QFrame#quickPinSheet { background: %1; border-top-left-radius: 20px;"
                                 " border-top-right-radius: 20px; }")
                      .arg(AppColors::css(AppColors::white)));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 8, 20, 20);
    v->setSpacing(12);
    v->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    v->addWidget(makeText(alreadySet ? QStringLiteral("Đổi mã PIN duyệt nhanh 4 số")
                                     : QStringLiteral("Mã PIN duyệt nhanh 4 số"),
                          AppColors::deepNavy, 18, true, this));
    auto *info = new QFrame(this);
    info->setObjectName(QStringLiteral("quickPinInfo"));
    info->setStyleSheet(QStringLiteral("QFrame#quickPinInfo { background: %1; border-radius: 12px; }")
                            .arg(AppColors::css(AppColors::settings::infoTint)));
    auto *iv = new QVBoxLayout(info);
    iv->addWidget(makeText(QStringLiteral("MÃ PIN DUYỆT NHANH DÙNG LÀM GÌ?"), AppColors::settings::about, 12, true, info));
    iv->addWidget(makeText(
        QStringLiteral("Đây là mã PIN 4 chữ số được sử dụng để Quản lý hoặc Chủ quán phê duyệt nhanh tại chỗ khi nhân "
                       "viên phục vụ thực hiện các thao tác nhạy cảm như Hủy bàn hoặc Hủy món đã gửi bếp.\n\n"
                       "Sử dụng mã PIN này giúp bảo vệ doanh thu quán của bạn khỏi thất thoát, gian lận mà không cần "
                       "phải tiết lộ mật khẩu tài khoản đăng nhập chính."),
        AppColors::deepNavy, 13, false, info));
    v->addWidget(info);
    // Adds a caption and a masked field to the sheet and returns the field. The length limit cuts
    // longer input to 4 characters, but the digits hint only steers on-screen keyboards, so
    // letters can still get in and quickPinError has to test for them.
    const auto field = [this, v](const QString &label, const char *name) {
        v->addWidget(makeText(label, AppColors::labelBrown, 13, true, this));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(4);
        edit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText);
        v->addWidget(edit);
        return edit;
    };
    m_pin = field(QStringLiteral("Mã PIN mới (4 chữ số)"), "quickPinNew");
    m_confirm = field(QStringLiteral("Xác nhận mã PIN mới"), "quickPinConfirm");
    m_error = makeText(QString(), AppColors::red, 13, false, this);
    m_error->setObjectName(QStringLiteral("quickPinError"));
    m_error->hide();
    v->addWidget(m_error);
    m_save = new BusyButton(QString(), alreadySet ? QStringLiteral("Cập nhật mã PIN") : QStringLiteral("Lưu mã PIN"),
                            false, this);
    m_save->setObjectName(QStringLiteral("quickPinSave"));
    m_save->setStyleSheet(QStringLiteral("QPushButton { min-height: 48px; }"));
    v->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, &QuickPinSheet::_save);
}

// An empty text clears and hides the line, so the label takes no room in the layout while there is
// no error.
void QuickPinSheet::setError(const QString &text) {
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// Validates, locks the button, then starts the write without waiting for it. The busy test stops a
// second click from sending another write while the first is pending, so the button must be busy
// before store runs; store unlocks it on failure.
void QuickPinSheet::_save() {
    if (m_save->isBusy()) return;
    const QString pin = m_pin->text().trimmed();
    const QString confirmation = m_confirm->text().trimmed();
    // The format is tested first: "12a4" reports the four-digit rule whatever the second field
    // holds, while "1234" with "1235" reports the mismatch.
    if (const std::optional<QString> error = security::quickPinError(pin, confirmation)) {
        setError(*error);
        return;
    }
    setError(QString());
    m_save->setBusy(true);
    m_save->setLabel(QStringLiteral("Đang lưu..."));
    store(QPointer<QuickPinSheet>(this), pin, m_alreadySet);
}

// pin and alreadySet are taken by value and live in the coroutine frame, so they outlast the
// sheet. A true result closes the sheet; false or an exception leaves it open with an error and a
// usable button.
QCoro::Task<> QuickPinSheet::store(QPointer<QuickPinSheet> self, QString pin, bool alreadySet) {
    try {
        const bool saved = co_await UserAuthService::updateQuickPin(pin);
        // If the sheet has gone meanwhile, the result is dropped without a message; the write
        // itself is not undone.
        if (!self) co_return;
        if (saved) {
            // The window is looked up before closeSheet because the message must appear on a
            // widget that outlives the sheet. Without a parent there is no window, and the message
            // is skipped.
            QWidget *host = self->parentWidget();
            QPointer<QWidget> window(host ? host->window() : nullptr);
            platform::ui::closeSheet(self);
            if (window)
                Snack::success(window, alreadySet ? QStringLiteral("✅ Đã cập nhật mã PIN duyệt nhanh thành công!")
                                                  : QStringLiteral("✅ Đã lưu mã PIN duyệt nhanh thành công!"),
                               4000);
            // Leaves before the reset below, which is meant for a sheet that stays open.
            co_return;
        }
        self->setError(QStringLiteral("❌ Không lưu được PIN. Lỗi kết nối."));
    } catch (...) {
        if (self) self->setError(QStringLiteral("❌ Lỗi: ") + platform::errorText(std::current_exception()));
    }
    // Reached after a false result or an exception. The check is needed for the exception case,
    // where the sheet may already be gone; the label returns to the wording chosen in the
    // constructor.
    if (self) {
        self->m_save->setBusy(false);
        self->m_save->setLabel(self->m_alreadySet ? QStringLiteral("Cập nhật mã PIN") : QStringLiteral("Lưu mã PIN"));
    }
}

} // namespace app::settings

#include "moc_SecuritySection.cpp"
