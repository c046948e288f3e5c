/*
 * Runs the entry page for one goods-received note, from an empty form to a stored purchase order.
 * The constructor builds the widgets, watches the supplier and stock providers, and then the
 * render methods redraw the parts from the page's own fields. Pickers and the save run as free
 * coroutines that hold the page through a QPointer and come back through addLine, setReceiptDay,
 * setInvoice, settle or fail. The product lines are shared objects: a card edits its line and
 * reports the change, and totals and the order are read from the same lines. The saving flag
 * blocks a second submit, and the note id supplies both the order's id and the number in the top
 * bar, so a change of id or day has to be followed by renderDate.
 */
#include "modules/kho/screens/PhieuNhapHangScreen.h"

#include "core/repositories/RepositoryHelpers.h"
#include "core/widgets/SaveNotice.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "core/utils/CompactMoney.h"
#include "modules/finance/FinanceText.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho/screens/PoLineCard.h"
#include "modules/kho/screens/ProductPickerSheet.h"
#include "modules/kho/screens/SupplierListScreen.h"
#include "modules/kho/services/InvoicePhotoPicker.h"
#include "modules/kho/widgets/KhoChip.h"
#include "modules/kho/widgets/KhoPageBar.h"
#include "modules/kho/widgets/PhotoView.h"
#include "modules/kho/widgets/PurchaseWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/CentredStates.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/Restyle.h"
#include "shared/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace app {

using cashbook::styledLabel;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
namespace K = AppColors::kho;

namespace {

// The object name is more than a label: setCardBorder builds its "#name" selector from it, so the
// border lands on this frame and not on the widgets inside. A plain frame needs the
// styled-background attribute to have its sheet's background painted reliably.
QFrame *card(const QString &name, QWidget *parent) {
    auto *c = new QFrame(parent);
    c->setObjectName(name);
    c->setAttribute(Qt::WA_StyledBackground);
    return c;
}

// Replaces the frame's whole style sheet, which is why background and radius are repeated along
// with the border. For the supplier card with accent true the rule starts with "#supplierCard" and
// ends in a 1.5px accent border; with false it ends in a 1px border in the neutral tone.
void setCardBorder(QFrame *c, bool accent) {
    c->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 14px; border: %3px solid %4; }")
                         .arg(c->objectName(), AppColors::css(AppColors::white), accent ? QStringLiteral("1.5") : QStringLiteral("1"),
                              AppColors::css(accent ? K::accent : KhoTheme::border)));
}

// The caller drops the returned task; a QCoro task starts at once and carries on without its
// owner. The arguments are taken by value so that they live in the coroutine's frame while the
// sheet is open.
QCoro::Task<> runPickProduct(QPointer<PhieuNhapHangScreen> page, QList<StockItem> products, QSet<QString> onNote,
                             std::function<void(const StockItem &)> add) {
    // The sheet's task named first: its list arguments must not be temporaries of the co_await (g++ 12).
    QCoro::Task<std::optional<StockItem>> sheet = ProductPickerSheet::open(page, std::move(products), std::move(onNote));
    const std::optional<StockItem> item = co_await std::move(sheet);
    // The page is tested first because `add` captures it as a raw pointer, and the page can be
    // destroyed while the sheet is open. A sheet closed without a choice gives no item and adds
    // nothing.
    if (page && item) add(*item);
}

// Offers days from 1 January 2020 up to the day on which the picker opens, so a future receipt day
// is not offered. Closing the picker without a day leaves the date as it was.
QCoro::Task<> runPickDate(QPointer<PhieuNhapHangScreen> page, QDate initial) {
    platform::ui::DatePickerOptions options;
    const QDate today = QDateTime::currentDateTime().date();
    options.initialDate = initial;
    options.firstDate = QDate(2020, 1, 1);
    options.lastDate = today;
    options.accent = AppColors::color(K::accent);
    const std::optional<QDate> day = co_await platform::ui::showDatePicker(page, options);
    if (page && day) page->setReceiptDay(*day);
}

// Errors are caught here because nobody awaits this task and an exception would otherwise reach no
// one. No file chosen leaves the present photo in place; taking a photo off goes through
// setInvoice with no value instead.
QCoro::Task<> runPickInvoice(QPointer<PhieuNhapHangScreen> page, platform::ImageSource source) {
    try {
        const std::optional<QString> file = co_await kho::pickInvoicePhoto(source);
        if (page && file) page->setInvoice(*file);
    } catch (...) {
        if (page) platform::ui::Snack::error(page, QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception()));
    }
}

// The line count travels beside the order because the order is moved into the repository call,
// while settle still needs the count for its message.
QCoro::Task<> runSave(QPointer<PhieuNhapHangScreen> page, NewPurchaseOrder order, int lines) {
    // The shared pointer sits in the coroutine's frame and keeps the repository alive until the
    // save has answered, whatever the provider does meanwhile.
    const std::shared_ptr<KhoRepository> repo = ProviderContainer::instance().read(khoRepositoryProvider);
    try {
        const PurchaseOrderReceipt receipt = co_await repo->createPurchaseOrder(std::move(order));
        if (page) page->settle(receipt, lines);
    } catch (...) {
        if (page) page->fail(std::current_exception());
    }
}

} // namespace

PhieuNhapHangScreen::PhieuNhapHangScreen(QWidget *parent)
    : QWidget(parent), m_date(QDateTime::currentDateTime()) {
    // An id is needed before the first renderDate, since numberShown reads its first four
    // characters. The returned value is not used here; submit asks for it when the order is built.
    m_noteId.take();
    setObjectName(QStringLiteral("phieuNhapHangScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#phieuNhapHangScreen { background: %1; }").arg(AppColors::css(K::page)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    m_bar = new KhoPageBar(QStringLiteral("arrow_back"), this);
    m_confirmTop = m_bar->addTextButton(QStringLiteral("XÁC NHẬN"), QStringLiteral("confirmTop"));
    // This button and the footer's button both end in submit, which does its own checks, so
    // neither handler has to.
    connect(m_confirmTop, &QPushButton::clicked, this, [this] { submit(); });
    col->addWidget(m_bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("entryBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(clearScrollAreaStyle());
    auto *body = new QWidget(scroll);
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(16, 16, 16, 16);
    content->setSpacing(12);
    scroll->setWidget(body);
    col->addWidget(scroll, 1);

    // Supplier card.
    auto *supplierCard = card(QStringLiteral("supplierCard"), body);
    m_supplierCard = supplierCard;
    auto *sc = new QVBoxLayout(supplierCard);
    sc->setContentsMargins(14, 12, 14, 12);
    sc->setSpacing(10);
    auto *firstRow = new QHBoxLayout;
    m_supplierSign = new QLabel(supplierCard);
    firstRow->addWidget(m_supplierSign);
    m_supplierName_ = styledLabel(QString(), 14, QFont::DemiBold, AppColors::css(AppColors::ink), supplierCard);
    m_supplierName_->setObjectName(QStringLiteral("supplierName"));
    firstRow->addWidget(m_supplierName_, 1);
    auto *manage = new QPushButton(QStringLiteral("Quản lý →"), supplierCard);
    manage->setObjectName(QStringLiteral("manageSuppliers"));
    manage->setFlat(true);
    manage->setCursor(Qt::PointingHandCursor);
    manage->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-weight: 700; }")
                              .arg(AppColors::css(K::accent)));
    connect(manage, &QPushButton::clicked, this, [this] {
        // Outside a navigator the tap does nothing. The pushed screen gets no callback to this
        // page; the chips follow suppliersProvider instead.
        if (auto *nav = platform::ui::Navigator::of(this)) nav->push(new SupplierListScreen);
    });
    firstRow->addWidget(manage);
    sc->addLayout(firstRow);
    m_noSuppliers = styledLabel(QStringLiteral("Chưa có NCC — vào \"Quản lý\" để thêm"), 13, QFont::Normal,
                                AppColors::css(AppColors::mutedGrey), supplierCard);
    m_noSuppliers->setObjectName(QStringLiteral("noSuppliers"));
    sc->addWidget(m_noSuppliers);
    m_chipBox = new QWidget(supplierCard);
    new FlowLayout(m_chipBox, 6, 6);
    sc->addWidget(m_chipBox);
    content->addWidget(supplierCard);

    // Date card.
    m_dateCard = new TapArea(body);
    m_dateCard->setObjectName(QStringLiteral("dateCard"));
    m_dateCard->setAttribute(Qt::WA_StyledBackground);
    auto *dc = new QHBoxLayout(m_dateCard);
    dc->setContentsMargins(14, 12, 10, 12);
    dc->setSpacing(10);
    m_dateSign = new QLabel(m_dateCard);
    dc->addWidget(m_dateSign);
    auto *dateTexts = new QVBoxLayout;
    dateTexts->setSpacing(2);
    dateTexts->addWidget(styledLabel(QStringLiteral("Ngày nhập hàng"), 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), m_dateCard));
    m_dateValue = styledLabel(QString(), 14, QFont::Bold, QString(), m_dateCard);
    m_dateValue->setObjectName(QStringLiteral("dateValue"));
    dateTexts->addWidget(m_dateValue);
    dc->addLayout(dateTexts, 1);
    m_dateChevron = new QLabel(m_dateCard);
    dc->addWidget(m_dateChevron);
    m_dateCard->onTap = [this] { pickDate(); };
    content->addWidget(m_dateCard);

    // Lines.
    content->addWidget(purchaseSectionHeader(QStringLiteral("inventory"), QStringLiteral("Sản phẩm nhập"), body));
    // The progress ring, the error text and the box with the cards share this place in the column.
    // renderLines shows exactly one of them.
    m_linesLoading = centredProgress(body);
    content->addWidget(m_linesLoading);
    m_linesError = centredText(QStringLiteral("linesError"), QString(), body);
    content->addWidget(m_linesError);
    m_linesBox = new QWidget(body);
    auto *linesCol = new QVBoxLayout(m_linesBox);
    linesCol->setContentsMargins(0, 0, 0, 0);
    linesCol->setSpacing(12);
    // The cards get a holder of their own so that a new card can be appended to m_cards and still
    // stand above the add button. addLine finds this holder again through m_cards->parentWidget().
    auto *cardsHolder = new QWidget(m_linesBox);
    m_cards = new QVBoxLayout(cardsHolder);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(12);
    linesCol->addWidget(cardsHolder);
    auto *add = new QPushButton(QStringLiteral("  Thêm sản phẩm"), m_linesBox);
    add->setObjectName(QStringLiteral("addProduct"));
    add->setIcon(AppIcons::icon(QStringLiteral("add"), AppColors::color(K::accent), 20));
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QPushButton { min-height: 52px; max-height: 52px; background: %1; color: %2;"
                                      " border: 1.5px solid %2; border-radius: 14px; font-weight: 700; font-size: 15px; }")
                           .arg(AppColors::css(AppColors::white), AppColors::css(K::accent)));
    connect(add, &QPushButton::clicked, this, [this] { pickProduct(); });
    linesCol->addWidget(add);
    content->addWidget(m_linesBox);

    // Note.
    content->addWidget(purchaseSectionHeader(QStringLiteral("notes"), QStringLiteral("Ghi chú"), body));
    m_note = new QPlainTextEdit(body);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(QStringLiteral("Ghi chú cho phiếu nhập..."));
    // Tab moves on to the next field instead of putting a tab character into the note.
    m_note->setTabChangesFocus(true);
    // Room for two lines of text plus 28 px for padding and frame: a line spacing of 16 gives 16 *
    // 2 + 28 = 60 px.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 2 + 28);
    m_note->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 12px; padding: 6px; }"
                       " QPlainTextEdit:focus { border: 2px solid %3; }")
            .arg(AppColors::css(AppColors::white), AppColors::css(KhoTheme::border), AppColors::css(K::accent)));
    content->addWidget(m_note);

    // Invoice photo.
    content->addWidget(purchaseSectionHeader(QStringLiteral("receipt"), QStringLiteral("Ảnh hoá đơn"), body));
    // These two source buttons and the photo view below exclude each other; renderInvoice shows
    // one or the other, depending on whether a path is set.
    m_photoButtons = new QWidget(body);
    auto *pb = new QHBoxLayout(m_photoButtons);
    pb->setContentsMargins(0, 0, 0, 0);
    pb->setSpacing(12);
    QToolButton *camera = photoSourceButton(QStringLiteral("camera"), QStringLiteral("Chụp ảnh"), AppColors::color(K::accent), 72, m_photoButtons);
    camera->setObjectName(QStringLiteral("invoiceCamera"));
    connect(camera, &QToolButton::clicked, this, [this] { pickInvoice(platform::ImageSource::Camera); });
    QToolButton *gallery = photoSourceButton(QStringLiteral("photo_library"), QStringLiteral("Thư viện"), AppColors::color(K::accent), 72, m_photoButtons);
    gallery->setObjectName(QStringLiteral("invoiceGallery"));
    connect(gallery, &QToolButton::clicked, this, [this] { pickInvoice(platform::ImageSource::Gallery); });
    pb->addWidget(camera, 1);
    pb->addWidget(gallery, 1);
    content->addWidget(m_photoButtons);
    m_photo = new PhotoView(PhotoView::Fit::Whole, 0, body);
    m_photo->setObjectName(QStringLiteral("invoicePhoto"));
    QPushButton *removePhoto = photoRemoveButton(m_photo);
    removePhoto->setObjectName(QStringLiteral("removeInvoice"));
    connect(removePhoto, &QPushButton::clicked, this, [this] { setInvoice(std::nullopt); });
    m_photo->addCorner(removePhoto, Qt::TopRightCorner);
    QPushButton *change = photoChangePill(m_photo);
    change->setObjectName(QStringLiteral("changeInvoice"));
    // Changing a photo goes straight to the gallery. To use the camera again the photo is removed
    // first, which brings both source buttons back.
    connect(change, &QPushButton::clicked, this, [this] { pickInvoice(platform::ImageSource::Gallery); });
    m_photo->addCorner(change, Qt::BottomRightCorner);
    content->addWidget(m_photo);
    m_notice = widgets::makeSaveNotice(body);
    content->addWidget(m_notice);
    content->addSpacing(80);
    content->addStretch(1);

    // Footer.
    auto *footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("entryFooter"));
    footer->setStyleSheet(QStringLiteral("#entryFooter { background: %1; border-top: 1px solid %2; }")
                              .arg(AppColors::css(AppColors::white), AppColors::css(KhoTheme::border)));
    auto *fr = new QHBoxLayout(footer);
    fr->setContentsMargins(16, 10, 16, 12);
    fr->setSpacing(16);
    auto *totals = new QVBoxLayout;
    totals->setSpacing(0);
    totals->addWidget(styledLabel(QStringLiteral("Tổng tiền"), 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), footer));
    m_total = styledLabel(QString(), 20, QFont::ExtraBold, AppColors::css(AppColors::deepNavy), footer);
    m_total->setObjectName(QStringLiteral("total"));
    totals->addWidget(m_total);
    fr->addLayout(totals);
    m_submit = new QPushButton(footer);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { min-height: 52px; max-height: 52px; background: %1; color: white;"
                                           " border-radius: 14px; font-weight: 800; font-size: 15px; border: none; }"
                                           " QPushButton:disabled { background: %2; }")
                                .arg(AppColors::css(K::accent), AppColors::css(AppColors::mutedGrey, 0.4)));
    // A layout inside the button centres the ring over it. renderFooter blanks the button's own
    // text and icon while saving, so the ring does not overlap them.
    auto *inner = new QHBoxLayout(m_submit);
    inner->setContentsMargins(0, 0, 0, 0);
    m_submitRing = new BusyRing(Qt::white, 22, m_submit);
    m_submitRing->hide();
    inner->addStretch(1);
    inner->addWidget(m_submitRing, 0, Qt::AlignCenter);
    inner->addStretch(1);
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    fr->addWidget(m_submit, 1);
    col->addWidget(footer);

    ProviderContainer &c = ProviderContainer::instance();
    // Both callbacks ignore the value they are handed, because the render methods read the
    // provider themselves. That lets the same methods do the first drawing at the end of this
    // constructor.
    c.watch(this, suppliersProvider, [this](const AsyncValue<QList<SupplierModel>> &) { renderSuppliers(); });
    c.watch(this, allStockProvider, [this](const AsyncValue<QList<StockItem>> &) { renderLines(); });
    // A page left open over midnight: the date card stops saying "Hôm nay".
    auto *minute = new QTimer(this);
    // The receipt date itself does not move. A page opened at 23:59 keeps that day, and within 60
    // seconds after midnight it is drawn in the accent colour as a day other than today.
    connect(minute, &QTimer::timeout, this, [this] { renderDate(); });
    minute->start(60 * 1000);
    renderSuppliers();
    renderDate();
    renderLines();
    renderInvoice();
    renderFooter();
}

// Joins the receipt day and the start of the note id: 5 March 2024 with an id beginning "3fa9"
// gives "PO-240305-3FA9". It is computed on each call and stored nowhere.
QString PhieuNhapHangScreen::numberShown() const {
    return QStringLiteral("PO-") + m_date.date().toString(QStringLiteral("yyMMdd")) + QLatin1Char('-') +
           m_noteId.id().left(4).toUpper();
}

// Reads the cards in layout order, from top to bottom. A removed card is missing at once, although
// its deletion is deferred, because removeLine takes it out of the layout first.
QList<PoLineCard *> PhieuNhapHangScreen::lineCards() const {
    QList<PoLineCard *> out;
    for (int i = 0; i < m_cards->count(); ++i)
        if (auto *card = qobject_cast<PoLineCard *>(m_cards->itemAt(i)->widget())) out.append(card);
    return out;
}

// Walks the child objects, not the layout, so a chip that has been replaced but not yet deleted
// may still turn up. The "discarded" property filters those out; without it a stale chip would be
// returned and marked like a live one.
QList<KhoChip *> PhieuNhapHangScreen::supplierChips() const {
    QList<KhoChip *> out;
    for (QObject *child : m_chipBox->children())
        if (auto *chip = qobject_cast<KhoChip *>(child); chip && !chip->property("discarded").toBool()) out.append(chip);
    return out;
}

// Summed afresh from the shared lines, so an edit made in a card counts without being copied back.
// Subtotals of 100000 and 50000 give 150000; no lines give 0.
double PhieuNhapHangScreen::total() const {
    double sum = 0;
    for (const auto &line : m_lines) sum += line->subtotal();
    return sum;
}

// No list yet, or none at all, hides the whole card; an empty list shows the hint in place of the
// chips. The chips can be rebuilt at will because the choice is kept in m_supplierId, not in them.
void PhieuNhapHangScreen::renderSuppliers() {
    const AsyncValue<QList<SupplierModel>> value = ProviderContainer::instance().read(suppliersProvider);
    const QList<SupplierModel> *list = value.valueOrNull();
    m_supplierCard->setVisible(list != nullptr);
    // Cleared before the list is looked at, so that old chips also go when the new value has no
    // list.
    clearLayout(m_chipBox->layout());
    if (list) {
        m_noSuppliers->setVisible(list->isEmpty());
        m_chipBox->setVisible(!list->isEmpty());
        if (!list->isEmpty()) {
            auto *none = new KhoChip(QStringLiteral("Không chọn"), KhoChip::accentLook(), m_chipBox);
            // An empty id identifies the "no supplier" chip; markSuppliers tests for exactly that.
            none->setProperty("supplierId", QString());
            none->onTap = [this] { chooseSupplier(std::nullopt, std::nullopt); };
            m_chipBox->layout()->addWidget(none);
            for (const SupplierModel &s : *list) {
                auto *chip = new KhoChip(s.name, KhoChip::accentLook(), m_chipBox);
                chip->setProperty("supplierId", s.id);
                // Id and name are copied into the handler, since `s` belongs to a list that is
                // gone by the time the chip is tapped.
                chip->onTap = [this, id = s.id, name = s.name] { chooseSupplier(id, name); };
                m_chipBox->layout()->addWidget(chip);
            }
        }
    }
    markSuppliers();
    for (KhoChip *chip : supplierChips()) chip->setMarked(chip->isMarked(), false);
}

void PhieuNhapHangScreen::markSuppliers() {
    const bool chosen = m_supplierId.has_value();
    m_supplierName_->setText(chosen ? m_supplierName.value_or(QString()) : QStringLiteral("Nhà cung cấp (tuỳ chọn)"));
    m_supplierSign->setPixmap(AppIcons::pixmap(QStringLiteral("store"), AppColors::color(chosen ? K::accent : AppColors::mutedGrey), 22));
    // The cast holds because the constructor fills m_supplierCard from card(), which returns a
    // QFrame.
    setCardBorder(static_cast<QFrame *>(m_supplierCard), chosen);
    for (KhoChip *chip : supplierChips()) {
        const QString id = chip->property("supplierId").toString();
        // With "s2" chosen, the chip carrying "s2" is marked and the one with the empty id is not.
        // With nothing chosen it is the other way round: the empty-id chip alone is marked.
        chip->setMarked(id.isEmpty() ? !chosen : (chosen && *m_supplierId == id));
    }
}

// Without an id the name is dropped too, so an order cannot carry a supplier name that has no id.
// The chips are kept and merely marked again.
void PhieuNhapHangScreen::chooseSupplier(const std::optional<QString> &id, const std::optional<QString> &name) {
    m_supplierId = id;
    m_supplierName = id ? name : std::nullopt;
    markSuppliers();
}

// Compares calendar days and ignores the time, as the date starts with the time of opening. Today
// gets the quiet look, another day the accent colour and the thicker border, so a changed date
// stands out.
void PhieuNhapHangScreen::renderDate() {
    const QDate today = QDateTime::currentDateTime().date();
    const bool isToday = m_date.date().toString(QStringLiteral("yyyyMMdd")) == today.toString(QStringLiteral("yyyyMMdd"));
    const QRgb tone = isToday ? AppColors::mutedGrey : K::accent;
    m_dateValue->setText(kho::receiptDateText(m_date.date(), today));
    m_dateValue->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                   .arg(AppColors::css(isToday ? AppColors::ink : K::accent)));
    m_dateSign->setPixmap(AppIcons::pixmap(QStringLiteral("calendar"), AppColors::color(tone), 22));
    m_dateChevron->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), AppColors::color(tone), 20));
    m_dateCard->setStyleSheet(QStringLiteral("#dateCard { background: %1; border-radius: 14px; border: %2px solid %3; }")
                                  .arg(AppColors::css(AppColors::white), isToday ? QStringLiteral("1") : QStringLiteral("1.5"),
                                       AppColors::css(isToday ? KhoTheme::border : K::accent)));
    // The title is set here because the number contains the day. A new note id changes it as well,
    // which is why settle and fail call this method after taking one.
    m_bar->setTitles(QStringLiteral("Phiếu nhập hàng"), numberShown());
}

void PhieuNhapHangScreen::setReceiptDay(const QDate &day) {
    // A picked day is stored at 00:00, while an untouched note keeps the time at which the page
    // was opened. Picking today therefore also resets the time to midnight.
    m_date = QDateTime(day, QTime(0, 0));
    renderDate();
}

void PhieuNhapHangScreen::renderLines() {
    const AsyncValue<QList<StockItem>> value = ProviderContainer::instance().read(allStockProvider);
    // An error wins over a value that is still held: with both present the error text is shown and
    // the cards are hidden. The lines stay in m_lines and reappear with the next good value.
    const bool ready = value.hasValue() && !value.hasError();
    m_linesLoading->setVisible(!ready && !value.hasError());
    m_linesError->setVisible(value.hasError());
    if (value.hasError()) m_linesError->setText(QStringLiteral("Lỗi: ") + value.errorText());
    m_linesBox->setVisible(ready);
}

// The list and the card share one PoLine, so edits reach total() and submit() directly. Duplicates
// are not checked here; pickProduct hands the sheet the product ids already on the note.
void PhieuNhapHangScreen::addLine(const StockItem &item) {
    auto line = std::make_shared<kho::PoLine>(kho::PoLine::fromStock(item));
    m_lines.append(line);
    auto *c = new PoLineCard(line, m_cards->parentWidget());
    c->onChanged = [this] { renderFooter(); };
    c->onRemove = [this, c] { removeLine(c); };
    m_cards->addWidget(c);
    renderFooter();
}

void PhieuNhapHangScreen::removeLine(PoLineCard *c) {
    // Shared pointers compare by address, so this takes out the card's own line even if another
    // line has the same product. It has to precede renderFooter, which counts and sums what is
    // left.
    m_lines.removeAll(c->line());
    m_cards->removeWidget(c);
    // Out of the layout the card is still a child of the holder and would stay visible until it is
    // deleted, hence the hide.
    c->hide();
    // Deletion is deferred because this method is called from the card's own onRemove handler;
    // deleting the card here would destroy that handler while it runs.
    c->deleteLater();
    renderFooter();
}

void PhieuNhapHangScreen::renderInvoice() {
    m_photoButtons->setVisible(!m_invoicePath);
    m_photo->setVisible(m_invoicePath.has_value());
    // The file is loaded when the path differs from the one shown, so a redraw does not read it
    // again. Removing the photo just hides the view, which keeps its last source.
    if (m_invoicePath && m_photo->source() != *m_invoicePath) m_photo->setFile(*m_invoicePath);
}

void PhieuNhapHangScreen::setInvoice(const std::optional<QString> &path) {
    m_invoicePath = path;
    renderInvoice();
}

// Derives both confirm buttons from the line count and the saving flag. With no lines the top
// button is hidden and the footer's is disabled; while saving both are disabled and the ring
// replaces the footer button's text.
void PhieuNhapHangScreen::renderFooter() {
    m_total->setText(_fmt(total()));
    const int n = int(m_lines.size());
    m_confirmTop->setVisible(n > 0);
    m_confirmTop->setEnabled(!m_saving);
    m_submit->setEnabled(n > 0 && !m_saving);
    m_submit->setText(m_saving ? QString() : QStringLiteral("  ") + kho::submitLabel(n));
    // The accessible name keeps the label while the visible text is blank during a save.
    m_submit->setAccessibleName(kho::submitLabel(n));
    m_submit->setIcon(m_saving ? QIcon() : AppIcons::icon(QStringLiteral("check"), Qt::white, 20));
    m_submitRing->setVisible(m_saving);
}

void PhieuNhapHangScreen::setSaving(bool saving) {
    m_saving = saving;
    renderFooter();
}

void PhieuNhapHangScreen::pickProduct() {
    const AsyncValue<QList<StockItem>> value = ProviderContainer::instance().read(allStockProvider);
    QSet<QString> onNote;
    for (const auto &line : m_lines) onNote.insert(line->productId);
    // With no stock value the sheet gets an empty list. The products are copied because the sheet
    // stays open after this method has returned.
    const QList<StockItem> products = value.valueOrNull() ? *value.valueOrNull() : QList<StockItem>();
    std::function<void(const StockItem &)> add = [this](const StockItem &item) { addLine(item); };
    runPickProduct(QPointer<PhieuNhapHangScreen>(this), products, onNote, std::move(add));
}

void PhieuNhapHangScreen::pickDate() { runPickDate(QPointer<PhieuNhapHangScreen>(this), m_date.date()); }

void PhieuNhapHangScreen::pickInvoice(platform::ImageSource source) {
    runPickInvoice(QPointer<PhieuNhapHangScreen>(this), source);
}

// The saving test stops a second tap, also one on the other confirm button, from sending the order
// twice.
void PhieuNhapHangScreen::submit() {
    if (m_saving || m_lines.isEmpty()) return;
    QList<kho::PoLine> lines;
    // The lines are copied by value, so the quantity check and the order work on one snapshot that
    // later edits in the cards do not change.
    for (const auto &line : m_lines) lines.append(*line);
    if (!kho::allQuantitiesSet(lines)) {
        platform::ui::Snack::error(this, kho::kQuantityMissing);
        return;
    }
    // Set before runSave, since the coroutine runs at once up to its first suspension. If the save
    // ended without suspending, setting the flag afterwards would undo the reset in settle or fail
    // and leave the page locked.
    setSaving(true);
    NewPurchaseOrder order;
    order.id = m_noteId.take();
    order.date = m_date;
    order.invoicePath = m_invoicePath;
    for (const kho::PoLine &line : lines) order.lines.append(line.toOrderLine());
    const QString note = m_note->toPlainText();
    // An empty field is sent as no note. The text is not trimmed, so a note of spaces alone is
    // sent as it stands.
    order.note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    order.supplierId = m_supplierId;
    order.supplierName = m_supplierName;
    runSave(QPointer<PhieuNhapHangScreen>(this), std::move(order), int(lines.size()));
}

// Takes the repository's answer. If the id already held a different note the page stays open with
// its entries and shows a notice; otherwise it closes and the message appears on its parent.
void PhieuNhapHangScreen::settle(const PurchaseOrderReceipt &receipt, int lines) {
    ProviderContainer::instance().invalidate(purchaseOrdersProvider);
    stockChangedHere(); // the note's lines went into stock (now, or when the id's note landed)
    // The outcome goes to the id holder before the branch below takes a new id, so that the new
    // one is not settled with the old answer.
    m_noteId.settle(receipt.outcome);
    setSaving(false);
    if (receipt.outcome == rows::SaveOutcome::StoredDifferent) {
        // The id holds another note: say what it holds; the page takes a new id (and number) for the next save.
        m_noteId.take();
        renderDate();
        // Describes the stored note: 3 stored lines give "3 sản phẩm, tổng " followed by the
        // formatted amount and "đ". Without a line count the text just says that the content
        // differs.
        const QString values =
            receipt.storedLines ? QString::number(*receipt.storedLines) + QStringLiteral(" sản phẩm, tổng ") +
                                      wholeMoney(receipt.totalAmount) + QStringLiteral("đ")
                                : QStringLiteral("nội dung khác");
        widgets::showStoredNotice(
            m_notice, this,
            rows::storedEarlierText(QStringLiteral("Phiếu ") + receipt.poNumber, values) +
                QStringLiteral(" Có thể huỷ phiếu đó trong danh sách; lưu lần nữa sẽ tạo phiếu mới."));
        // Leaves before the route is closed, so the lines, supplier, note and photo are still
        // there for another save.
        return;
    }
    // The parent is fetched before the route closes, as the page may not outlive that. The message
    // is shown there, and the QPointer skips it if the parent is gone too.
    const QPointer<QWidget> host = parentWidget();
    if (auto *nav = platform::ui::Navigator::of(this)) nav->closeRoute(this, std::any(true));
    if (host && !receipt.invoiceMissing) platform::ui::Snack::success(host, kho::savedMessage(lines));
    // The photo's upload failed: the note is saved without it; one message tells both (one shows at a time).
    if (host && receipt.invoiceMissing) {
        platform::ui::SnackOptions options;
        options.kind = platform::ui::SnackKind::Success;
        options.background = AppColors::color(AppColors::warmOrange);
        // The line break puts the saved message and the photo warning into one snack, with an
        // orange background to set it apart from a plain success.
        platform::ui::Snack::show(host, kho::savedMessage(lines) + QLatin1Char('\n') + kho::kInvoiceMissing, options);
    }
}

void PhieuNhapHangScreen::fail(std::exception_ptr error) {
    // Comes first because it decides from the error whether the id is kept; the test below reads
    // that decision. A kept id leaves the number in the top bar as it was.
    m_noteId.settleFailure(error);
    if (m_noteId.id().isEmpty()) {
        // Refused with nothing written: a new id, and its number in the top bar.
        m_noteId.take();
        renderDate();
    }
    platform::ui::Snack::error(this, QStringLiteral("Lỗi: ") + platform::errorText(error));
    // Unlocks the buttons with the entered lines untouched, so the user can press save again.
    setSaving(false);
    // Runs last so that the notice is given the id in its final state, after any new one was
    // taken.
    widgets::noticeAfterFailure(m_notice, m_noteId);
}

} // namespace app

#include "moc_PhieuNhapHangScreen.cpp"
