/*
 * Shows one form for both adding and editing a supplier and saves what it holds. m_supplier
 * decides the mode: with a value the save updates that supplier's id, without one it adds a
 * supplier under an id from m_newId. Both save buttons lead to submit(), which checks the name,
 * collects a SupplierDraft and starts runSave(); that coroutine comes back through settle() or
 * fail() if the page still exists. An add can turn into an edit on the same page, when its id
 * turns out to hold other values. Tags live in m_tags, and the chips are only a drawing of it,
 * rebuilt by renderTags().
 */
#include "modules/kho/screens/SupplierFormScreen.h"

#include "core/theme/AppColors.h"
#include "core/widgets/SaveNotice.h"
#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho/widgets/KhoChip.h"
#include "modules/kho/widgets/KhoPageBar.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/Restyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

using cashbook::styledLabel;
using platform::state::ProviderContainer;
namespace K = AppColors::kho;

namespace {

// The title is upper-cased here, so callers pass it in normal case. The label has the stretch and
// the icon keeps its own width.
QWidget *sectionHeader(const QString &icon, const QString &title, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 8, 0, 0);
    l->setSpacing(6);
    auto *sign = new QLabel(row);
    sign->setPixmap(AppIcons::pixmap(icon, AppColors::color(K::accent), 16));
    l->addWidget(sign);
    l->addWidget(styledLabel(title.toUpper(), 12, QFont::ExtraBold, AppColors::css(AppColors::deepNavy), row), 1);
    return row;
}

// The red star needs rich text, so the caption is escaped first; otherwise a "<" or "&" in it
// would be read as markup.
QLabel *rowLabel(const QString &text, bool required, QWidget *parent) {
    auto *l = styledLabel(QString(), 13, QFont::DemiBold, AppColors::css(AppColors::labelBrown), parent);
    l->setTextFormat(Qt::RichText);
    l->setText(text.toHtmlEscaped() +
               (required ? QStringLiteral("<span style='color:%1'> *</span>").arg(AppColors::css(AppColors::red)) : QString()));
    return l;
}

// Fixes the height at the given number of text lines plus 28 px for padding and border: with a
// line spacing of 17 px, 2 lines give 62 px. Longer text scrolls inside. Tab moves to the next
// field instead of typing a tab.
QPlainTextEdit *multiLine(const QString &hint, int lines, const QString &text, QWidget *parent) {
    auto *e = new QPlainTextEdit(text, parent);
    e->setPlaceholderText(hint);
    e->setTabChangesFocus(true);
    e->setFixedHeight(e->fontMetrics().lineSpacing() * lines + 28);
    e->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 12px; padding: 6px; }"
                                    " QPlainTextEdit:focus { border: 2px solid %3; }")
                         .arg(AppColors::css(KhoTheme::fill), AppColors::css(KhoTheme::border), AppColors::css(K::accent)));
    return e;
}

// Turns a missing value into an empty string for the inputs; a present value is returned
// unchanged, spaces included.
QString trimmedOr(const std::optional<QString> &v) { return v.value_or(QString()); }

// A free coroutine with arguments held by value, so the save does not depend on the page while it
// waits; if the page is destroyed meanwhile, the QPointer is null and the outcome is not shown.
// Whether `id` has a value picks update or add.
QCoro::Task<> runSave(QPointer<SupplierFormScreen> page, std::optional<QString> id, QString newId,
                      SupplierFields fields) {
    const std::shared_ptr<KhoRepository> repo = ProviderContainer::instance().read(khoRepositoryProvider);
    const bool edit = id.has_value();
    try {
        // An update returns nothing to store here, so settle() gets this default result together
        // with edit = true, which keeps it away from m_newId.
        rows::SaveResult<SupplierModel> result;
        if (edit)
            co_await repo->updateSupplier(*id, std::move(fields));
        else
            result = co_await repo->addSupplier(std::move(fields), newId);
        if (page) page->settle(result, edit);
    } catch (...) {
        if (page) page->fail(std::current_exception());
    }
}

} // namespace

// Lays out the page bar and a scrolling form, filled from the supplier if there is one. Tags are
// parsed before the chips are drawn, and setSaving(false) comes last because it writes the texts
// of both save buttons and hides the ring, which must exist by then.
SupplierFormScreen::SupplierFormScreen(std::optional<SupplierModel> supplier, QWidget *parent)
    : QWidget(parent), m_supplier(std::move(supplier)) {
    setObjectName(QStringLiteral("supplierFormScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#supplierFormScreen { background: %1; }").arg(AppColors::css(K::page)));
    if (m_supplier) m_tags = kho::TagSelection::fromCategory(m_supplier->category);
    // A default supplier stands in when adding, so the rows below can read their starting values
    // without asking for the mode.
    const SupplierModel s = m_supplier.value_or(SupplierModel{});

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_bar = new KhoPageBar(QStringLiteral("close"), this);
    m_bar->setTitles(isEdit() ? QStringLiteral("Sửa nhà cung cấp") : QStringLiteral("Thêm nhà cung cấp"));
    m_topSave = m_bar->addTextButton(QStringLiteral("LƯU"), QStringLiteral("topSave"));
    connect(m_topSave, &QPushButton::clicked, this, [this] { submit(); });
    col->addWidget(m_bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(clearScrollAreaStyle());
    auto *body = new QWidget(scroll);
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(16, 12, 16, 24);
    form->setSpacing(8);
    scroll->setWidget(body);
    col->addWidget(scroll, 1);

    struct Spec {
        Field field;
        QString label, hint, icon, value;
    };
    // Adds a caption and an input to the form and records the input in m_fields under its Field,
    // where submit() looks it up. Only Name gets the star, matching the one check in submit(). A
    // Field without a call here would leave its entry unset.
    const auto line = [&](const Spec &spec) {
        form->addWidget(rowLabel(spec.label, spec.field == Name, body));
        auto *edit = new QLineEdit(body);
        KhoInputOptions options;
        options.prefix = AppIcons::icon(spec.icon, AppColors::color(KhoTheme::hintGrey), 18);
        KhoTheme::inputDecoration(spec.hint, options).applyTo(edit);
        edit->setText(spec.value);
        m_fields[spec.field] = edit;
        form->addWidget(edit);
    };

    form->addWidget(sectionHeader(QStringLiteral("store"), QStringLiteral("Thông tin cơ bản"), body));
    line({Name, QStringLiteral("Tên nhà cung cấp"), QStringLiteral("Ví dụ: Công ty Rau sạch ABC"), QStringLiteral("store"), s.name});
    m_fields[Name]->setObjectName(QStringLiteral("nameField"));
    m_nameError = styledLabel(QStringLiteral("Bắt buộc nhập"), 12, QFont::Normal, AppColors::css(AppColors::red), body);
    m_nameError->setObjectName(QStringLiteral("nameError"));
    m_nameError->hide();
    form->addWidget(m_nameError);
    // Typing can only clear the error. It appears when submit() finds the name blank, so a new
    // form does not open with a complaint. The connection comes after the starting text is set.
    connect(m_fields[Name], &QLineEdit::textChanged, m_nameError, [this](const QString &text) {
        if (!text.trimmed().isEmpty()) m_nameError->hide();
    });
    line({Phone, QStringLiteral("Số điện thoại"), QStringLiteral("0912 345 678"), QStringLiteral("phone"), trimmedOr(s.phone)});
    m_fields[Phone]->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    line({Contact, QStringLiteral("Người liên hệ"), QStringLiteral("Tên người phụ trách đặt hàng"), QStringLiteral("person"),
          trimmedOr(s.contactPerson)});
    line({Email, QStringLiteral("Email"), QStringLiteral("donhang@nhacungcap.vn"), QStringLiteral("mail"), trimmedOr(s.email)});
    m_fields[Email]->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    form->addWidget(sectionHeader(QStringLiteral("inventory"), QStringLiteral("Mặt hàng chính"), body));
    auto *tagFrame = new QFrame(body);
    tagFrame->setObjectName(QStringLiteral("tagBox"));
    tagFrame->setStyleSheet(QStringLiteral("#tagBox { background: %1; border: 1px solid %2; border-radius: 14px; }")
                                .arg(AppColors::css(AppColors::white), AppColors::css(KhoTheme::border)));
    auto *tl = new QVBoxLayout(tagFrame);
    tl->setContentsMargins(12, 12, 12, 12);
    tl->setSpacing(10);
    tl->addWidget(styledLabel(QStringLiteral("Chọn nhiều loại hàng NCC cung cấp"), 12, QFont::Normal,
                              AppColors::css(AppColors::mutedGrey), tagFrame));
    m_chipBox = new QWidget(tagFrame);
    new FlowLayout(m_chipBox, 6, 6);
    tl->addWidget(m_chipBox);
    m_tagInput = new QLineEdit(tagFrame);
    m_tagInput->setObjectName(QStringLiteral("tagInput"));
    // The button is a child of the input and is handed to the decoration as its suffix, so it sits
    // inside the field. It does the same as Enter, for users without that key at hand.
    auto *check = new QPushButton(m_tagInput);
    check->setObjectName(QStringLiteral("addTag"));
    check->setIcon(AppIcons::icon(QStringLiteral("check"), AppColors::color(K::accent), 18));
    check->setFlat(true);
    check->setFixedSize(28, 28);
    check->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 28px; }"));
    KhoInputOptions tagOptions;
    tagOptions.prefix = AppIcons::icon(QStringLiteral("add"), AppColors::color(KhoTheme::hintGrey), 18);
    tagOptions.suffix = check;
    KhoTheme::inputDecoration(QStringLiteral("Nhập thêm loại hàng → nhấn Enter"), tagOptions).applyTo(m_tagInput);
    connect(m_tagInput, &QLineEdit::returnPressed, this, [this] { addCustomTag(m_tagInput->text()); });
    connect(check, &QPushButton::clicked, this, [this] { addCustomTag(m_tagInput->text()); });
    tl->addWidget(m_tagInput);
    form->addWidget(tagFrame);

    form->addWidget(sectionHeader(QStringLiteral("payments"), QStringLiteral("Thông tin thanh toán"), body));
    line({PaymentTerms, QStringLiteral("Điều khoản thanh toán"), QStringLiteral("Ví dụ: Trả ngay / Công nợ 7 ngày..."),
          QStringLiteral("receipt"), trimmedOr(s.paymentTerms)});
    line({BankAccount, QStringLiteral("Số tài khoản ngân hàng"), QStringLiteral("VCB 0123456789"), QStringLiteral("bank"),
          trimmedOr(s.bankAccount)});

    form->addWidget(sectionHeader(QStringLiteral("location"), QStringLiteral("Địa chỉ & Ghi chú"), body));
    form->addWidget(rowLabel(QStringLiteral("Địa chỉ"), false, body));
    m_address = multiLine(QStringLiteral("123 Đường ABC, Quận 1, TP.HCM"), 2, trimmedOr(s.address), body);
    m_address->setObjectName(QStringLiteral("addressField"));
    form->addWidget(m_address);
    form->addWidget(rowLabel(QStringLiteral("Ghi chú nội bộ"), false, body));
    m_note = multiLine(QStringLiteral("Giao hàng sáng sớm, tối thiểu 500K..."), 3, trimmedOr(s.note), body);
    m_note->setObjectName(QStringLiteral("noteField"));
    form->addWidget(m_note);
    // Placed just above the bottom button, inside the scrolled form; settle() and fail() write to
    // it.
    m_notice = widgets::makeSaveNotice(body);
    form->addWidget(m_notice);
    form->addSpacing(12);

    m_bottomSave = new QPushButton(body);
    m_bottomSave->setObjectName(QStringLiteral("bottomSave"));
    m_bottomSave->setCursor(Qt::PointingHandCursor);
    m_bottomSave->setStyleSheet(QStringLiteral("QPushButton { min-height: 52px; max-height: 52px; background: %1; color: white;"
                                               " border-radius: 14px; font-weight: 800; font-size: 15px; border: none; }"
                                               " QPushButton:disabled { background: %2; }")
                                    .arg(AppColors::css(K::accent), AppColors::css(K::accent, 0.5)));
    auto *inner = new QHBoxLayout(m_bottomSave);
    inner->setContentsMargins(0, 0, 0, 0);
    // Centred in the button by the stretches on both sides; setSaving() empties the button's text
    // while the ring shows.
    m_bottomRing = new BusyRing(Qt::white, 22, m_bottomSave);
    m_bottomRing->hide();
    inner->addStretch(1);
    inner->addWidget(m_bottomRing, 0, Qt::AlignCenter);
    inner->addStretch(1);
    connect(m_bottomSave, &QPushButton::clicked, this, [this] { submit(); });
    form->addWidget(m_bottomSave);
    form->addStretch(1);

    renderTags();
    setSaving(false);
}

// Lists the chips now in use. A chip marked "discarded" can still be a child of the box after a
// redraw, so children alone would count old ones too.
QList<KhoChip *> SupplierFormScreen::tagChips() const {
    QList<KhoChip *> out;
    for (QObject *child : m_chipBox->children())
        if (auto *chip = qobject_cast<KhoChip *>(child); chip && !chip->property("discarded").toBool()) out.append(chip);
    return out;
}

// Redraws all chips from m_tags: the presets first, marked if chosen, then the user's own tags.
// Call it after a change to the set of custom tags; it does not change m_tags itself.
void SupplierFormScreen::renderTags() {
    clearLayout(m_chipBox->layout());
    for (const QString &tag : kho::presetSupplierTags()) {
        auto *chip = new KhoChip(tag, KhoChip::accentLook(), m_chipBox);
        chip->setMarked(m_tags.contains(tag), false);
        // A preset chip stays in place whether chosen or not, so a tap only flips the tag and
        // re-marks this chip, with no redraw. The tag is captured by value because the loop
        // variable is gone by the time of a tap.
        chip->onTap = [this, tag, chip] {
            m_tags.toggle(tag);
            chip->setMarked(m_tags.contains(tag));
        };
        m_chipBox->layout()->addWidget(chip);
    }
    for (const QString &tag : m_tags.customTags()) {
        auto *chip = new KhoChip(tag, KhoChip::accentLook(), m_chipBox);
        chip->setRemovable(true);
        chip->setMarked(true, false);
        // A custom tag exists only while it is chosen, so a tap removes it and its chip has to go.
        // The tag is removed first, since renderTags() draws whatever m_tags holds at that moment.
        chip->onTap = [this, tag] {
            m_tags.remove(tag);
            renderTags();
        };
        m_chipBox->layout()->addWidget(chip);
    }
}

// Blank input changes nothing and stays in the field. Otherwise the input is emptied and focused
// again, so several tags can be entered in a row.
void SupplierFormScreen::addCustomTag(const QString &text) {
    if (text.trimmed().isEmpty()) return;
    m_tags.add(text);
    renderTags();
    m_tagInput->clear();
    m_tagInput->setFocus();
}

// Sets the look of both save buttons for the given state. The label is worked out on each call, so
// the bottom button changes from adding to updating when settle() has given the page a supplier
// and calls this again. The accessible name stays while the visible text is blank.
void SupplierFormScreen::setSaving(bool saving) {
    m_saving = saving;
    m_topSave->setText(saving ? QStringLiteral("Đang lưu...") : QStringLiteral("LƯU"));
    m_topSave->setEnabled(!saving);
    const QString label = isEdit() ? QStringLiteral("Cập nhật nhà cung cấp") : QStringLiteral("Thêm nhà cung cấp");
    m_bottomSave->setText(saving ? QString() : label);
    m_bottomSave->setAccessibleName(label);
    m_bottomSave->setEnabled(!saving);
    m_bottomRing->setVisible(saving);
}

// A blank name is the only thing that stops a save here; the other fields are sent as typed.
// Saving is switched on before the coroutine starts, so a second press of either button returns at
// once.
void SupplierFormScreen::submit() {
    if (m_saving) return;
    const bool nameBlank = m_fields[Name]->text().trimmed().isEmpty();
    m_nameError->setVisible(nameBlank);
    if (nameBlank) return;
    setSaving(true);
    kho::SupplierDraft draft;
    draft.name = m_fields[Name]->text();
    draft.phone = m_fields[Phone]->text();
    draft.contactPerson = m_fields[Contact]->text();
    draft.email = m_fields[Email]->text();
    draft.address = m_address->toPlainText();
    draft.bankAccount = m_fields[BankAccount]->text();
    draft.paymentTerms = m_fields[PaymentTerms]->text();
    draft.note = m_note->toPlainText();
    // Text still in the tag input is not part of m_tags yet, so it travels separately and is not
    // lost when the user saves without pressing Enter.
    draft.pendingTag = m_tagInput->text();
    draft.tags = m_tags;
    std::optional<QString> id;
    if (m_supplier) id = m_supplier->id;
    // An id is taken from m_newId only for an add; an edit passes an empty string that runSave()
    // does not use. A retry after an unknown outcome sends the same id again.
    runSave(QPointer<SupplierFormScreen>(this), id, id ? QString() : m_newId.take(), kho::supplierFields(draft));
}

// Runs after a save that did not throw. The supplier list is invalidated first and in every case,
// since even the answer "stored with other values" means that the store holds a supplier this list
// may lack.
void SupplierFormScreen::settle(const rows::SaveResult<SupplierModel> &result, bool edit) {
    ProviderContainer::instance().invalidate(suppliersProvider);
    if (!edit) m_newId.settle(result.outcome);
    // Both parts are needed: without the stored supplier there would be no id to edit.
    if (result.outcome == rows::SaveOutcome::StoredDifferent && result.stored) {
        // The id holds the supplier with other values: this page becomes its edit, the typed values kept.
        m_supplier = result.stored;
        // With m_supplier set, the next submit() updates that id instead of adding. The title is
        // changed here because it is otherwise set only in the constructor, while setSaving()
        // refreshes the button's label.
        m_bar->setTitles(QStringLiteral("Sửa nhà cung cấp"));
        setSaving(false);
        widgets::showStoredNotice(m_notice, this,
                                  rows::storedEarlierText(QStringLiteral("Nhà cung cấp"), QStringLiteral("thông tin khác")) +
                                      QStringLiteral(" Bấm Lưu lần nữa để cập nhật theo thông tin mới."));
        return;
    }
    setSaving(false);
    // Fetched before the route closes, while the page still has its parent, and guarded in case
    // the parent goes too. The success message is shown there because this page is leaving. The
    // route closes with true to tell the opener that something was saved.
    const QPointer<QWidget> host = parentWidget();
    if (auto *nav = platform::ui::Navigator::of(this)) nav->closeRoute(this, std::any(true));
    if (host)
        platform::ui::Snack::success(host, edit ? QStringLiteral("✅ Đã cập nhật nhà cung cấp")
                                                : QStringLiteral("✅ Đã thêm nhà cung cấp"));
}

// Only an add has an id in play, so an edit leaves m_newId alone. The id takes in the error before
// noticeAfterFailure() reads it. The inputs keep their text, and switching saving off makes both
// buttons ready for another try.
void SupplierFormScreen::fail(std::exception_ptr error) {
    if (!isEdit()) m_newId.settleFailure(error);
    platform::ui::Snack::error(this, QStringLiteral("Lỗi: ") + platform::errorText(error));
    setSaving(false);
    widgets::noticeAfterFailure(m_notice, m_newId);
}

} // namespace app

#include "moc_SupplierFormScreen.cpp"
