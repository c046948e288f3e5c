/*
 * Edits the note text, supplier name and invoice photo of one note in a bottom sheet. open()
 * fetches the suppliers first, since the constructor decides once between chips and a free-text
 * field. The sheet works on its own copy of the note and collects changes in m_chosen, m_url,
 * m_newPhoto and the note field; nothing reaches the detail page before saving succeeds. save()
 * marks both sheet and page as busy, and the runSave coroutine writes the data, passes the result
 * to the page and closes the sheet. After a failure it releases both and the input stays.
 */
#include "modules/kho/screens/PoEditSheet.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "core/widgets/ImageLoader.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho/screens/PoDetailScreen.h"
#include "modules/kho/services/InvoicePhotoPicker.h"
#include "modules/kho/widgets/KhoChip.h"
#include "modules/kho/widgets/PhotoView.h"
#include "modules/kho/widgets/PurchaseWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/Restyle.h"
#include "shared/widgets/SheetBody.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

using cashbook::styledLabel;
using platform::state::ProviderContainer;
namespace K = AppColors::kho;

namespace {

// Text of spaces alone counts as nothing: "  " gives no value, while " An " gives "An".
std::optional<QString> trimmedOrNone(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// A pick that returns no file changes nothing, so the photo shown before stays. The sheet may be
// closed while the picker is open, hence the test after the wait.
QCoro::Task<> runPick(QPointer<PoEditSheet> sheet, platform::ImageSource source) {
    try {
        const std::optional<QString> file = co_await kho::pickInvoicePhoto(source);
        if (sheet && file) sheet->setNewPhoto(*file);
    } catch (...) {
        if (sheet) platform::ui::Snack::error(sheet, QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception()));
    }
}

// All input comes by value, so the save runs to its end even when the sheet or the page is closed
// meanwhile. Each is tested separately before it is touched.
QCoro::Task<> runSave(QPointer<PoEditSheet> sheet, QPointer<PoDetailScreen> detail, PurchaseOrderModel po,
                      std::optional<QString> url, std::optional<QString> photo, QString note, QString supplier) {
    const std::shared_ptr<KhoRepository> repo = ProviderContainer::instance().read(khoRepositoryProvider);
    try {
        // url is the stored photo still wanted and photo a newly picked file; after a removal both
        // are empty. The returned address, not the local path, is what the page shows next. An
        // absent supplier goes to the repository as an empty string, but to the page as no value.
        const std::optional<QString> stored =
            co_await repo->updatePurchaseOrderInfo(po.id, url, photo, trimmedOrNone(note), supplier.trimmed());
        // Done before applyEdit() redraws the page, so that a new picture stored under the same
        // address is not hidden by the old one held in the loader.
        if (po.invoiceImageUrl) ImageLoader::evict(*po.invoiceImageUrl);
        if (detail) {
            detail->applyEdit(trimmedOrNone(note), trimmedOrNone(supplier), stored);
            detail->setSaving(false);
        }
        if (sheet) platform::ui::closeSheet(sheet, std::any(true));
        // Shown on the page because the sheet has just been closed. The number comes from the
        // copied note.
        if (detail) platform::ui::Snack::success(detail, QStringLiteral("Đã cập nhật phiếu ") + po.poNumber);
    } catch (...) {
        const QString text = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        // The page's edit button has to be released here as well, or it would stay disabled after
        // a failed save.
        if (detail) detail->setSaving(false);
        if (sheet) {
            sheet->setSaving(false);
            platform::ui::Snack::error(sheet, text);
        }
    }
}

} // namespace

QCoro::Task<> PoEditSheet::open(QPointer<PoDetailScreen> detail) {
    QList<SupplierModel> suppliers;
    try {
        const std::shared_ptr<KhoRepository> repo = ProviderContainer::instance().read(khoRepositoryProvider);
        suppliers = co_await repo->fetchSuppliers();
    } catch (...) {
        suppliers.clear(); // the free-text field then
    }
    // The page can be closed while the suppliers are being fetched, and the constructor reads the
    // note through this pointer.
    if (!detail) co_return;
    auto *sheet = new PoEditSheet(detail, std::move(suppliers));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    // The sheet paints its own white background with rounded top corners; an opaque one behind it
    // would fill the corners.
    options.transparentBackground = true;
    // The result is not used, since runSave updates the page directly.
    co_await platform::ui::showBottomSheet(detail, sheet, options);
}

// detail must not be null. m_chosen and m_url are initialised from m_po, and members are
// initialised in the order of their declaration, so m_po has to stay declared before them.
PoEditSheet::PoEditSheet(PoDetailScreen *detail, QList<SupplierModel> suppliers, QWidget *parent)
    : QFrame(parent), m_detail(detail), m_po(detail->po()), m_suppliers(std::move(suppliers)),
      m_chosen(m_po.supplierName.value_or(QString())), m_url(m_po.invoiceImageUrl) {
    setObjectName(QStringLiteral("poEditSheet"));
    setStyleSheet(QStringLiteral("#poEditSheet { background: %1; border-top-left-radius: 20px; border-top-right-radius: 20px; }")
                      .arg(AppColors::css(AppColors::white)));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 24);
    outer->setSpacing(10);
    outer->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *header = new QVBoxLayout;
    header->setContentsMargins(20, 0, 20, 0);
    header->setSpacing(10);
    header->addWidget(styledLabel(QStringLiteral("Chỉnh sửa phiếu"), 18, QFont::ExtraBold,
                                  AppColors::css(AppColors::deepNavy), this));
    header->addWidget(styledLabel(QStringLiteral("Chỉ sửa thông tin — kho & tài chính không thay đổi"), 12,
                                  QFont::Normal, AppColors::css(AppColors::mutedGrey), this));
    outer->addLayout(header);
    // The form scrolls, where the window is too short for it, between the header and "Lưu thay đổi".
    QVBoxLayout *col = addFittingBody(outer, this, 10);
    col->setContentsMargins(20, 0, 20, 0);
    // The form's widgets are created with this body as parent, while the save button is a child of
    // the sheet and so stays in view when the form scrolls.
    QWidget *body = col->parentWidget();

    col->addWidget(styledLabel(QStringLiteral("Ghi chú"), 13, QFont::Bold, AppColors::css(AppColors::labelBrown), body));
    m_note = new QPlainTextEdit(m_po.note.value_or(QString()), body);
    m_note->setObjectName(QStringLiteral("editNote"));
    m_note->setPlaceholderText(QStringLiteral("Ghi chú cho phiếu nhập..."));
    m_note->setTabChangesFocus(true);
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 28);
    m_note->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 12px; padding: 6px; }")
                              .arg(AppColors::css(KhoTheme::fill), AppColors::css(KhoTheme::border)));
    col->addWidget(m_note);

    col->addWidget(styledLabel(QStringLiteral("Nhà cung cấp"), 13, QFont::Bold, AppColors::css(AppColors::labelBrown), body));
    // Both variants write to m_chosen, so save() need not know which one is on show. In the
    // free-text case no chip box is made, and chips() and renderChips() return early.
    if (m_suppliers.isEmpty()) {
        m_supplierField = new QLineEdit(body);
        m_supplierField->setObjectName(QStringLiteral("editSupplierName"));
        KhoInputOptions options;
        options.prefix = AppIcons::icon(QStringLiteral("store"), AppColors::color(KhoTheme::hintGrey), 18);
        KhoTheme::inputDecoration(QStringLiteral("Nhập tên nhà cung cấp..."), options).applyTo(m_supplierField);
        m_supplierField->setText(m_chosen);
        // Holds the text exactly as typed; spaces at the ends are removed when saving.
        connect(m_supplierField, &QLineEdit::textChanged, this, [this](const QString &t) { m_chosen = t; });
        col->addWidget(m_supplierField);
    } else {
        m_chipBox = new QWidget(body);
        new FlowLayout(m_chipBox, 6, 6);
        col->addWidget(m_chipBox);
        // Builds the chips and marks the current supplier. A name that is not in the list marks no
        // chip but remains in m_chosen, so saving without a tap writes it back unchanged.
        renderChips();
    }

    col->addWidget(styledLabel(QStringLiteral("Ảnh hoá đơn"), 13, QFont::Bold, AppColors::css(AppColors::labelBrown), body));
    m_preview = new PhotoView(PhotoView::Fit::Crop, 150, body);
    m_preview->setObjectName(QStringLiteral("editPreview"));
    QPushButton *remove = photoRemoveButton(m_preview);
    remove->setObjectName(QStringLiteral("removePhoto"));
    connect(remove, &QPushButton::clicked, this, [this] { removePhoto(); });
    m_preview->addCorner(remove, Qt::TopRightCorner);
    col->addWidget(m_preview);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QToolButton *camera = photoSourceButton(QStringLiteral("camera"), QStringLiteral("Chụp ảnh"), AppColors::color(K::cameraGreen), 64, body);
    camera->setObjectName(QStringLiteral("editCamera"));
    connect(camera, &QToolButton::clicked, this, [this] { pickPhoto(platform::ImageSource::Camera); });
    QToolButton *gallery = photoSourceButton(QStringLiteral("photo_library"), QStringLiteral("Thư viện"), AppColors::color(K::accent), 64, body);
    gallery->setObjectName(QStringLiteral("editGallery"));
    connect(gallery, &QToolButton::clicked, this, [this] { pickPhoto(platform::ImageSource::Gallery); });
    buttons->addWidget(camera, 1);
    buttons->addWidget(gallery, 1);
    col->addLayout(buttons);

    m_save = new QPushButton(QStringLiteral("  Lưu thay đổi"), this);
    m_save->setObjectName(QStringLiteral("saveEdit"));
    m_save->setIcon(AppIcons::icon(QStringLiteral("save"), Qt::white, 20));
    m_save->setStyleSheet(QStringLiteral("QPushButton { min-height: 50px; max-height: 50px; background: %1; color: white;"
                                         " border-radius: 14px; font-weight: 800; font-size: 15px; border: none; }"
                                         " QPushButton:disabled { background: %2; }")
                              .arg(AppColors::css(K::accent), AppColors::css(K::accent, 0.5)));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(20, 6, 20, 0);
    footer->addWidget(m_save);
    outer->addLayout(footer);
    // Needs m_preview, and hides it when the note has no photo.
    renderPhoto();
}

// The box's children include its layout object, which the cast filters out. A chip with the
// "discarded" property set is still a child but is not counted.
QList<KhoChip *> PoEditSheet::chips() const {
    QList<KhoChip *> out;
    if (!m_chipBox) return out;
    for (QObject *child : m_chipBox->children())
        if (auto *chip = qobject_cast<KhoChip *>(child); chip && !chip->property("discarded").toBool()) out.append(chip);
    return out;
}

// The first call builds the chips, and later calls only move the mark. An existing chip is the
// sign that building is done.
void PoEditSheet::renderChips() {
    if (!m_chipBox) return;
    const bool fresh = chips().isEmpty();
    if (fresh) {
        auto *unknown = new KhoChip(QStringLiteral("Không rõ"), KhoChip::filledLook(AppColors::color(AppColors::navy)), m_chipBox);
        unknown->setIcon(QStringLiteral("store"));
        // The empty name makes this chip match an empty m_chosen, so a note without a supplier
        // opens with "Không rõ" marked.
        unknown->setProperty("supplierName", QString());
        unknown->onTap = [this] { choose(QString()); };
        m_chipBox->layout()->addWidget(unknown);
        for (const SupplierModel &s : m_suppliers) {
            auto *chip = new KhoChip(s.name, KhoChip::accentLook(), m_chipBox);
            chip->setProperty("supplierName", s.name);
            // The name is copied into the handler because s is a reference that ends with the
            // loop.
            chip->onTap = [this, name = s.name] { choose(name); };
            m_chipBox->layout()->addWidget(chip);
        }
    }
    // Marking goes by name: with m_chosen "An", the chip "An" is marked and all others are
    // unmarked; two suppliers both called "An" would both be marked.
    for (KhoChip *chip : chips()) chip->setMarked(chip->property("supplierName").toString() == m_chosen, !fresh);
}

// Tapping the marked chip again leaves it marked; clearing the supplier takes the "Không rõ" chip.
void PoEditSheet::choose(const QString &name) {
    m_chosen = name;
    renderChips();
}

// A newly picked file wins over the stored photo. The source is compared first so that a redraw
// does not load the same picture again. With neither present the preview is only hidden.
void PoEditSheet::renderPhoto() {
    if (m_newPhoto) {
        if (m_preview->source() != *m_newPhoto) m_preview->setFile(*m_newPhoto);
    } else if (m_url) {
        if (m_preview->source() != *m_url) m_preview->setUrl(*m_url);
    }
    m_preview->setVisible(m_newPhoto || m_url);
}

// Clears both, so removing a newly picked photo does not bring the stored one back.
void PoEditSheet::removePhoto() {
    m_newPhoto.reset();
    m_url.reset();
    renderPhoto();
}

// m_url is kept, so the save receives the former address together with the new file.
void PoEditSheet::setNewPhoto(const QString &path) {
    m_newPhoto = path;
    renderPhoto();
}

void PoEditSheet::pickPhoto(platform::ImageSource source) { runPick(QPointer<PoEditSheet>(this), source); }

// The text is chosen along with the enabled state. After a successful save this is not called with
// false, because the sheet closes.
void PoEditSheet::setSaving(bool saving) {
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("  Đang lưu...") : QStringLiteral("  Lưu thay đổi"));
}

// The busy flags are set before runSave starts: it may end without waiting, and flags set
// afterwards would never be cleared. The field values are copied at this moment, so typing during
// the save has no effect on what is written.
void PoEditSheet::save() {
    if (m_saving) return;
    setSaving(true);
    if (m_detail) m_detail->setSaving(true);
    runSave(QPointer<PoEditSheet>(this), m_detail, m_po, m_url, m_newPhoto, m_note->toPlainText(), m_chosen);
}

} // namespace app

#include "moc_PoEditSheet.cpp"
