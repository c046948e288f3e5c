/*
 * Shows a bottom sheet that adds a staff member to the current store by phone number and role. The
 * watch on storeRolesProvider calls renderRoles(), which fills the role area and keeps
 * m_selectedRole in step with the combo. _submit() checks the input and session, picks the request
 * id and starts the submit() coroutine. That one ends either by calling m_onAdded and closing the
 * sheet, or by clearing the busy state and showing the error, so the user can retry.
 */
#include "modules/staff/AddStaffSheet.h"

#include "core/providers/SessionProvider.h"
#include "core/providers/StoreRolesProvider.h"
#include "core/services/staff/StaffService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppTheme.h"
#include "modules/staff/StaffWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/state/State.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace app::staff {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;
using platform::ui::Snack;

// onAdded runs after a successful add, before the sheet is closed.
AddStaffSheet *AddStaffSheet::open(QWidget *context, std::function<void()> onAdded) {
    auto *sheet = new AddStaffSheet(std::move(onAdded));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.transparentBackground = true;
    platform::ui::showBottomSheet(context, sheet, options);
    return sheet;
}

AddStaffSheet::AddStaffSheet(std::function<void()> onAdded, QWidget *parent)
    : QWidget(parent), m_onAdded(std::move(onAdded)) {
    setObjectName(QStringLiteral("addStaffSheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("addStaffCard"));
    card->setStyleSheet(QStringLiteral("#addStaffCard { background: %1; border-top-left-radius: 20px;"
                                       " border-top-right-radius: 20px; }")
                            .arg(AppColors::css(AppColors::white)));
    outer->addWidget(card);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(20, 0, 20, 24);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(card));
    col->addWidget(heading(QStringLiteral("Thêm nhân viên"), 19, card));
    col->addWidget(mutedLine(QStringLiteral("Nhân viên cần đăng ký tài khoản trước"), card));

    auto *label = new QLabel(QStringLiteral("Số điện thoại nhân viên"), card);
    AppTheme::setRole(label, AppTheme::Role::InputLabel);
    col->addWidget(label);
    m_phone = new QLineEdit(card);
    m_phone->setObjectName(QStringLiteral("staffPhoneField"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->addAction(AppEmoji::icon(QStringLiteral("📞"), 18), QLineEdit::LeadingPosition);
    // Enter in the field and a click on the button both lead to _submit; its m_busy test stops the
    // second of the two from sending again.
    connect(m_phone, &QLineEdit::returnPressed, this, &AddStaffSheet::_submit);
    col->addWidget(m_phone);

    // Left empty here; renderRoles puts a progress sign, a notice or the combo in it, so the role
    // area can change without moving the other fields.
    m_roleHost = new QVBoxLayout;
    col->addLayout(m_roleHost);

    m_errorLabel = new QLabel(card);
    m_errorLabel->setObjectName(QStringLiteral("addStaffError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::css(AppColors::red)));
    m_errorLabel->hide();
    col->addWidget(m_errorLabel);

    m_submit = new BusyButton(QString(), QStringLiteral("Thêm vào quán"), true, card);
    m_submit->setObjectName(QStringLiteral("addStaffSubmit"));
    connect(m_submit, &QPushButton::clicked, this, &AddStaffSheet::_submit);
    col->addWidget(m_submit);

    ProviderContainer::instance().watch(this, storeRolesProvider, [this](const auto &) { renderRoles(); });
}

// Can run many times while the sheet is open. The choice is held in m_selectedRole and not only in
// the combo, so it outlives a rebuild.
void AddStaffSheet::renderRoles() {
    const AsyncValue<QList<StoreRole>> roles = ProviderContainer::instance().read(storeRolesProvider);
    QStringList names;
    // The owner role is not offered, whatever its case: "Owner" is lowered to "owner" and left
    // out.
    if (roles.hasValue())
        for (const StoreRole &r : roles.value())
            if (r.name.toLower() != QLatin1String("owner")) names.append(r.name);
    // An unchanged list keeps the combo the user may be working with. The test for an empty role
    // list is needed because names is also empty when "owner" is the only role; without it, a
    // combo built from that list would stay where the notice belongs.
    if (m_roleCombo && roles.hasValue() && !roles.value().isEmpty() && names == m_comboRoles) return;
    clearLayout(m_roleHost);
    // Cleared together with the layout that held the combo, so chooseRole does not use a widget
    // that was taken away.
    m_roleCombo = nullptr;
    m_comboRoles.clear();
    if (roles.isLoading() && !roles.hasValue()) {
        m_roleHost->addWidget(centredProgress(this));
        return;
    }
    // No value and not loading: the role area stays empty.
    if (!roles.hasValue()) return;
    if (roles.value().isEmpty()) {
        m_roleHost->addWidget(noRolesNotice(this));
        return;
    }
    auto *label = new QLabel(QStringLiteral("Vai trò"), this);
    AppTheme::setRole(label, AppTheme::Role::InputLabel);
    m_roleHost->addWidget(label);
    m_roleCombo = new QComboBox(this);
    m_roleCombo->setObjectName(QStringLiteral("addRoleCombo"));
    // As wide as the sheet gives it, not as its longest role's name (the chosen one shows whole in that width).
    m_roleCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_roleCombo->setMinimumContentsLength(12);
    for (const QString &name : names) m_roleCombo->addItem(AppEmoji::icon(QStringLiteral("🪪"), 16), name, name);
    m_comboRoles = names;
    // Restores the earlier choice by name. With roles A and B and B selected the index is 1; if B
    // has gone, indexOf gives -1 and the first role, A, takes its place.
    int index = names.indexOf(m_selectedRole);
    if (index < 0 && !names.isEmpty()) {
        index = 0;
        m_selectedRole = names.front();
    }
    // Set before the signal is connected, so the handler does not run for it; that is why
    // m_selectedRole was assigned by hand above.
    m_roleCombo->setCurrentIndex(index);
    connect(m_roleCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) m_selectedRole = m_roleCombo->itemData(i).toString();
    });
    m_roleHost->addWidget(m_roleCombo);
}

// Selecting the item fires currentIndexChanged, and that handler updates m_selectedRole. A name
// that is not offered, or a missing combo, changes nothing.
void AddStaffSheet::chooseRole(const QString &name) {
    if (m_roleCombo) {
        const int i = m_roleCombo->findData(name);
        if (i >= 0) m_roleCombo->setCurrentIndex(i);
    }
}

void AddStaffSheet::setBusy(bool busy) {
    m_busy = busy;
    m_submit->setBusy(busy);
}

// An empty text hides the label, so setError(QString()) is the way to clear an old message.
void AddStaffSheet::setError(const QString &error) {
    m_error = error;
    m_errorLabel->setText(error);
    m_errorLabel->setVisible(!error.isEmpty());
}

void AddStaffSheet::_submit() {
    if (m_busy) return;
    const QString phone = m_phone->text().trimmed();
    if (phone.isEmpty()) {
        setError(QStringLiteral("Nhập số điện thoại"));
        return;
    }
    m_phone->clearFocus();
    // From here each way out must call setBusy(false), or the m_busy test above would block every
    // later attempt; the session check below does so itself, the rest is left to submit().
    setBusy(true);
    setError(QString());
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    if (!session || !session->storeId || session->storeId->isEmpty()) {
        setBusy(false);
        setError(QStringLiteral("Không tìm thấy thông tin quán. Vui lòng đăng nhập lại."));
        return;
    }
    // One id per submission: kept while the retry asks for the same thing, so an attempt that landed is not
    // reported as "already a member"; a new one when the phone, role or store changed.
    const QStringList request{phone, m_selectedRole, *session->storeId};
    // Neither failure path in submit() clears the id, so pressing the button again with the same
    // three values sends the same id. Changing only the role makes the lists differ and gives a
    // new one.
    if (request != m_requestFor || m_requestId.isEmpty()) {
        m_requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_requestFor = request;
    }
    submit(QPointer<AddStaffSheet>(this), m_requestId, phone, m_selectedRole, *session->storeId);
}

QCoro::Task<> AddStaffSheet::submit(QPointer<AddStaffSheet> self, QString requestId, QString phone, QString role,
                                    QString store) {
    // Taken before the wait, because the success message is shown on the window after the sheet
    // has been closed.
    QPointer<QWidget> window = self->window();
    try {
        const AddStaffResult result = co_await StaffService::addStaffByPhone(requestId, phone, role, store);
        if (!self) co_return;
        self->setBusy(false);
        if (result.success) {
            // Copied to a local because the callback may destroy the sheet and m_onAdded with it;
            // the copy stays alive while it runs. For the same reason self is tested again before
            // closing.
            const std::function<void()> added = self->m_onAdded;
            if (added) added();
            if (self) platform::ui::closeSheet(self);
            if (window) Snack::success(window, QStringLiteral("✅ Đã thêm ") + result.displayName);
            co_return;
        }
        // The service refused without throwing. If it gives no text, the label stays hidden and
        // the snack shows a general message instead.
        self->setError(result.error);
        Snack::error(self, result.error.isEmpty() ? QStringLiteral("Có lỗi xảy ra") : result.error);
    } catch (const std::exception &e) {
        if (!self) co_return;
        const QString text = QStringLiteral("Lỗi: ") + platform::errorText(e);
        self->setBusy(false);
        self->setError(text);
        Snack::error(self, text);
    }
}

} // namespace app::staff

#include "moc_AddStaffSheet.cpp"
