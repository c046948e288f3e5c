/*
 * Adds, edits and hides customers through two sheets that share one column layout and one set of
 * four fields. The add sheet creates a customer under a kept id, and turns to updating once it
 * learns that an earlier attempt was stored with other values. The edit sheet sends its changes
 * through updateCustomer() and asks before hideCustomer() hides the row. In each save, the button
 * is locked before the coroutine starts and unlocked when it ends. The coroutines hold their sheet
 * by QPointer and test it after every wait before touching it.
 */
#include "modules/loyalty/screens/CustomerSheets.h"

#include "core/providers/AppProviders.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/repositories/StoreCalls.h"
#include "core/widgets/SaveNotice.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "modules/loyalty/widgets/SheetFlow.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace app::loyalty {

using platform::state::ProviderContainer;
namespace L = AppColors::loyalty;

namespace {

// Lets an emptied field be written as null instead of as an empty text. Callers trim first, so a
// field of blanks also counts as empty.
std::optional<QString> noneWhenEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Creates the four fields with `sheet` as their parent and adds them to the column. Both sheets
// use it, so a new check or field here affects adding and editing alike.
CustomerFields addFields(QWidget *sheet, QVBoxLayout *col) {
    auto nameCheck = [](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty()) return QStringLiteral("Vui lòng nhập tên");
        return std::nullopt;
    };
    // The values are given by position, so their order has to follow the members of
    // CustomerFields. Only the name has a validator; the other three accept any text, also none.
    CustomerFields f{new Field(QStringLiteral("Tên khách hàng *"), QStringLiteral("person"), nameCheck, 1, sheet),
                     new Field(QStringLiteral("Số điện thoại"), QStringLiteral("phone"), {}, 1, sheet),
                     new Field(QStringLiteral("Email"), QStringLiteral("description"), {}, 1, sheet),
                     new Field(QStringLiteral("Ghi chú"), QStringLiteral("edit"), {}, 2, sheet)};
    f.name->setObjectName(QStringLiteral("nameField"));
    f.phone->setObjectName(QStringLiteral("phoneField"));
    f.email->setObjectName(QStringLiteral("emailField"));
    f.note->setObjectName(QStringLiteral("noteField"));
    // The hints choose a fitting on-screen keyboard. They do not check what is typed.
    f.phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    f.email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    for (Field *field : {f.name, f.phone, f.email, f.note}) col->addWidget(field);
    return f;
}

// Prepares the frame both sheets have in common and returns the layout, already installed on the
// sheet, for the caller to fill from the top down.
QVBoxLayout *sheetColumn(QFrame *sheet) {
    sheet->setFont(AppEmoji::withFallback(sheet->font()));
    auto *col = new QVBoxLayout(sheet);
    col->setContentsMargins(20, 8, 20, 16);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(sheet), 0, Qt::AlignHCenter);
    return col;
}

// Takes the id and the changes by value, so they outlive the save() that started the write, even
// if the sheet is closed meanwhile.
QCoro::Task<> updateCustomer(QPointer<EditCustomerSheet> sheet, QString id, Json changes) {
    const std::shared_ptr<CoreCustomerRepository> repo = ProviderContainer::instance().read(customerRepositoryProvider);
    const QPointer<QWidget> target(sheet.data());
    const QString done = QStringLiteral("✅ Đã cập nhật thông tin khách");
    QCoro::Task<> write = repo->update(id, changes);
    co_await finishWrite(target, std::move(write), done);
    // After a failure the sheet is still open and must accept another press; after a success it
    // may be gone, hence the test.
    if (sheet) sheet->setSaving(false);
}

// Asks first, then hides the customer. The customer is a copy in the coroutine's frame, so its
// name and id stay readable while the dialog is open.
QCoro::Task<> hideCustomer(QPointer<EditCustomerSheet> sheet, LoyaltyCustomerModel customer) {
    if (!sheet) co_return;
    const QString title = QStringLiteral("Xoá khách hàng?");
    const QString message = QStringLiteral("Thông tin \"") + customer.name +
                            QStringLiteral("\" sẽ bị ẩn khỏi danh sách. Lịch sử giao dịch vẫn được lưu.");
    const QString action = QStringLiteral("Xoá");
    const platform::ui::ConfirmOptions options{.destructive = true};
    const bool yes = co_await platform::ui::confirm(sheet, title, message, action, options);
    // The second test matters as much as the answer: the sheet may have been closed while the
    // dialog waited, and then nothing is hidden.
    if (!yes || !sheet) co_return;
    const std::shared_ptr<LoyaltyRepository> repo = ProviderContainer::instance().read(loyaltyRepositoryProvider);
    const QPointer<QWidget> target(sheet.data());
    QCoro::Task<> write = repo->hideCustomer(customer.id);
    // No success text is passed here, unlike in the update. The save button is not locked on this
    // path, so there is nothing to unlock.
    co_await finishWrite(target, std::move(write));
}

} // namespace

void openAddCustomer(QWidget *context) { openSheet(context, new AddCustomerSheet); }

// The row as the live list holds it now (a detail sheet keeps the one it was opened with).
void openEditCustomerSheet(QWidget *context, const LoyaltyCustomerModel &customer) {
    // Starts from the caller's customer and replaces it when the loaded list has a row with the
    // same id. If the list has no value yet, or no longer holds the customer, the caller's copy is
    // edited.
    LoyaltyCustomerModel current = customer;
    const auto list = ProviderContainer::instance().read(_allCustomersProvider);
    if (const QList<LoyaltyCustomerModel> *rows = list.valueOrNull())
        for (const LoyaltyCustomerModel &row : *rows)
            if (row.id == customer.id) current = row;
    openSheet(context, new EditCustomerSheet(current));
}

// ---- add

AddCustomerSheet::AddCustomerSheet(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("addCustomerSheet"));
    QVBoxLayout *col = sheetColumn(this);
    col->addWidget(sheetTitle(QStringLiteral("person_add"), QStringLiteral("Thêm khách hàng"), {}, this));
    // The fields are added between the title and the notice, so the order of these calls is the
    // order on screen.
    m_fields = addFields(this, col);
    m_save =
        new SaveButton(QStringLiteral("Lưu khách hàng"), QStringLiteral("save"), AppColors::color(L::purple), this);
    m_save->setObjectName(QStringLiteral("saveCustomer"));
    connect(m_save, &QPushButton::clicked, this, &AddCustomerSheet::save);
    m_notice = widgets::makeSaveNotice(this);
    col->addWidget(m_notice);
    col->addWidget(m_save);
}

void AddCustomerSheet::setSaving(bool saving) {
    // The label changes for the wait, and isSaving() is what save() asks before it starts another
    // write.
    m_save->setSaving(saving, QStringLiteral("Đang lưu..."));
    m_save->setEnabled(!saving);
}

void AddCustomerSheet::save() {
    // The saving test comes first, so a second press during a write neither validates nor sends
    // anything.
    if (m_save->isSaving() || !m_fields.name->validate()) return;
    setSaving(true);
    Json values = Json::object();
    values["name"] = rows::text(m_fields.name->text().trimmed());
    // A phone field of blanks trims to an empty text, becomes none and is sent as null. The e-mail
    // and the note go the same way.
    values["phone"] = rows::textOrNull(noneWhenEmpty(m_fields.phone->text().trimmed()));
    values["email"] = rows::textOrNull(noneWhenEmpty(m_fields.email->text().trimmed()));
    values["note"] = rows::textOrNull(noneWhenEmpty(m_fields.note->text().trimmed()));
    runSave(QPointer<AddCustomerSheet>(this), std::move(values));
}

// One id per open sheet, kept while an attempt's outcome is unknown. A customer stored before with other values
// is shown; the sheet then edits that customer, so the next press writes what the form holds.
QCoro::Task<> AddCustomerSheet::runSave(QPointer<AddCustomerSheet> self, Json values) {
    // `self` is used without a test up to the first co_await: save() passes the live sheet, and
    // the coroutine runs inside that call until it first waits.
    const std::shared_ptr<CoreCustomerRepository> repo = ProviderContainer::instance().read(customerRepositoryProvider);
    const QPointer<QWidget> target(self.data());
    // Set by an earlier press that found the customer already stored. From then on a save updates
    // that row instead of creating a second one.
    if (const std::optional<QString> storedId = self->m_storedId) {
        // An empty e-mail or note leaves the stored one: this sheet never showed it.
        if (values["email"].is_null()) values.erase("email");
        // Erasing the key leaves the column out of the update, while a null would clear it. A null
        // phone stays in, so emptying the phone field does clear the stored phone.
        if (values["note"].is_null()) values.erase("note");
        QCoro::Task<> write = repo->update(*storedId, std::move(values));
        co_await finishWrite(target, std::move(write), QStringLiteral("✅ Đã cập nhật thông tin khách"));
        if (self) self->setSaving(false);
        co_return;
    }
    // Reads the prepared values back as optional texts: a null becomes none. `values` is captured
    // by reference, which holds because the lambda is used only inside this coroutine.
    const auto textOf = [&values](const char *key) -> std::optional<QString> {
        const Json &v = values[key];
        return v.is_string() ? std::optional<QString>(QString::fromStdString(v.get<std::string>())) : std::nullopt;
    };
    // Kept in a local as well, because the id is needed after the wait, when m_kept may have moved
    // on.
    const QString id = self->m_kept.take();
    // The name can be dereferenced without a test because save() validated it as not empty.
    QCoro::Task<QString> write = repo->create(*textOf("name"), textOf("phone"), textOf("email"), textOf("note"), id);
    Json stored;
    const rows::SaveOutcome outcome =
        co_await finishKeptWrite(target, std::move(write), &self->m_kept, self->m_notice, &stored);
    if (!self) co_return;
    self->setSaving(false);
    // In the remaining outcomes there is no differing row to show, so the sheet stays in its
    // creating state.
    if (outcome != rows::SaveOutcome::StoredDifferent) co_return;
    // The row was stored under the id this sheet sent, so that same id addresses it in the next
    // save.
    self->m_storedId = id;
    const QString name = rows::textMember(stored, "name").value_or(QString());
    const QString phone = rows::textMember(stored, "phone").value_or(QString());
    QString shown = QStringLiteral("tên \"") + name + QLatin1Char('"');
    // The phone is mentioned only when the stored row has one; otherwise the text ends after the
    // quoted name.
    if (!phone.isEmpty()) shown += QStringLiteral(", số điện thoại ") + phone;
    widgets::showSaveNotice(self->m_notice, rows::storedEarlierText(QStringLiteral("Khách hàng"), shown) +
                                                QStringLiteral(" Bấm Lưu lần nữa để cập nhật theo thông tin mới."));
}

// ---- edit

EditCustomerSheet::EditCustomerSheet(LoyaltyCustomerModel customer, QWidget *parent)
    : QFrame(parent), m_customer(std::move(customer)) {
    setObjectName(QStringLiteral("editCustomerSheet"));
    QVBoxLayout *col = sheetColumn(this);
    col->addWidget(sheetTitle(QStringLiteral("edit"), QStringLiteral("Sửa thông tin"), m_customer.name, this));
    m_fields = addFields(this, col);
    // Missing values are shown as empty fields, and save() turns an empty field back into none, so
    // opening and saving without edits does not turn a null into an empty text.
    m_fields.name->setText(m_customer.name);
    m_fields.phone->setText(m_customer.phone.value_or(QString()));
    m_fields.email->setText(m_customer.email.value_or(QString()));
    m_fields.note->setText(m_customer.note.value_or(QString()));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_delete = new QPushButton(AppIcons::icon(QStringLiteral("person_remove"), AppColors::color(AppColors::red), 18),
                               QStringLiteral("Xoá"), this);
    m_delete->setObjectName(QStringLiteral("deleteCustomer"));
    m_delete->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1.5px solid %1;"
                       " border-radius: 14px; font-size: 15px; font-weight: 700; padding: 0 18px; min-height: 52px; }")
            .arg(AppColors::css(AppColors::red)));
    connect(m_delete, &QPushButton::clicked, this, &EditCustomerSheet::confirmDelete);
    buttons->addWidget(m_delete);
    m_save = new SaveButton(QStringLiteral("Lưu thay đổi"), QStringLiteral("save"), AppColors::color(L::purple), this);
    m_save->setObjectName(QStringLiteral("saveCustomer"));
    connect(m_save, &QPushButton::clicked, this, &EditCustomerSheet::save);
    // The stretch lets the save button take the rest of the row, while the delete button keeps its
    // natural width.
    buttons->addWidget(m_save, 1);
    col->addLayout(buttons);
}

void EditCustomerSheet::setSaving(bool saving) {
    m_save->setSaving(saving, QStringLiteral("Đang lưu..."));
    m_save->setEnabled(!saving);
}

void EditCustomerSheet::save() {
    // A save already under way ends the call before the name is validated again.
    if (m_save->isSaving() || !m_fields.name->validate()) return;
    setSaving(true);
    Json changes = Json::object();
    // The name and the phone are sent with every save, edited or not, so they overwrite what is
    // stored.
    changes["name"] = rows::text(m_fields.name->text().trimmed());
    changes["phone"] = rows::textOrNull(noneWhenEmpty(m_fields.phone->text().trimmed()));
    // The e-mail and the note as the sheet showed them stay as stored (another device may have changed them since).
    const auto changed = [&changes](const char *column, const Field *field, const std::optional<QString> &shown) {
        // Both sides are trimmed and emptied in the same way before they are compared. A note
        // stored as "vip " and shown unchanged equals "vip" and is left out; an absent note equals
        // an empty field. Clearing "vip" gives none, which differs, so null is sent.
        const std::optional<QString> now = noneWhenEmpty(field->text().trimmed());
        if (now != noneWhenEmpty(shown.value_or(QString()).trimmed())) changes[column] = rows::textOrNull(now);
    };
    // Compared with m_customer, the values the form was filled from, and not with the row as it is
    // now.
    changed("email", m_fields.email, m_customer.email);
    changed("note", m_fields.note, m_customer.note);
    updateCustomer(QPointer<EditCustomerSheet>(this), m_customer.id, std::move(changes));
}

// Passes a copy of the customer the sheet was opened with; edits not yet saved do not appear in
// the question.
void EditCustomerSheet::confirmDelete() { hideCustomer(QPointer<EditCustomerSheet>(this), m_customer); }

} // namespace app::loyalty

#include "moc_CustomerSheets.cpp"
