/*
 * Shows one goods-received note as a page whose body is thrown away and rebuilt from the members
 * whenever they change. The constructor draws the note it was given, then load() starts a
 * coroutine that reads the note and its lines again and hands both to setLoaded(). Cancelling is a
 * second coroutine: dialog, repository call, then closing the page or restoring the button. Both
 * coroutines hold the page through a QPointer and test it after waiting, because the page can be
 * closed meanwhile. State changes go through the setters, which store a value and mostly end in
 * render().
 */
#include "modules/kho/screens/PoDetailScreen.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/theme/KhoTheme.h"
#include "core/theme/ShadowStyle.h"
#include "core/utils/CompactMoney.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho/rules/PoDetailRules.h"
#include "modules/kho/screens/PoEditSheet.h"
#include "modules/kho/widgets/KhoPageBar.h"
#include "modules/kho/widgets/PhotoView.h"
#include "modules/kho/widgets/PurchaseWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/CentredStates.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/Restyle.h"

#include <QHBoxLayout>
#include <QLabel>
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

// The parameters are taken by value so that they live in the coroutine's frame: the id stays valid
// while waiting, even when the page is gone. Both reads share one try block, so a failure of
// either ends in the same error text.
QCoro::Task<> runLoad(QPointer<PoDetailScreen> page, QString id) {
    const std::shared_ptr<KhoRepository> repo = ProviderContainer::instance().read(khoRepositoryProvider);
    std::optional<PurchaseOrderModel> po;
    QList<PurchaseItemModel> items;
    QString error;
    try {
        po = co_await repo->fetchPurchaseOrderById(id);
        items = co_await repo->getPurchaseItems(id);
    } catch (...) {
        error = platform::errorText(std::current_exception());
    }
    // If the note was read but its lines failed, po is filled and error is set; setLoaded() then
    // ignores both results, so the page does not mix a new note with old lines.
    if (page) page->setLoaded(std::move(po), std::move(items), error);
}

// The dialog's content: the number, the warning and the reason field with its counter.
QWidget *cancelContent(const QString &number, std::shared_ptr<QString> reason) {
    // The typed reason leaves through the shared string, not through the widgets, so runCancel can
    // read it after the dialog has ended without touching the field.
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(styledLabel(QStringLiteral("Phiếu ") + number, 14, QFont::Bold, AppColors::css(AppColors::deepNavy), box));
    auto *warn = styledLabel(QStringLiteral("Hàng sẽ được hoàn kho tự động. Thao tác này không thể khôi phục."), 13,
                             QFont::Normal, AppColors::css(AppColors::ink), box);
    warn->setWordWrap(true);
    col->addWidget(warn);
    auto *field = new QPlainTextEdit(box);
    field->setObjectName(QStringLiteral("cancelReason"));
    field->setPlaceholderText(QStringLiteral("Lý do huỷ (không bắt buộc)..."));
    field->setTabChangesFocus(true);
    // Room for two lines of text in the field's own font, plus 24 px for padding, border and
    // document margin.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 2 + 24);
    field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 10px; padding: 4px; }")
                             .arg(AppColors::css(KhoTheme::fill), AppColors::css(KhoTheme::border)));
    col->addWidget(field);
    auto *counter = styledLabel(QStringLiteral("0/%1").arg(kho::kCancelReasonMax), 11, QFont::Normal,
                                AppColors::css(AppColors::mutedGrey), box);
    counter->setObjectName(QStringLiteral("reasonCounter"));
    counter->setAlignment(Qt::AlignRight);
    col->addWidget(counter);
    // With box as the context object, the connection ends with the box that owns both field and
    // counter, so the raw pointers are not used after them.
    QObject::connect(field, &QPlainTextEdit::textChanged, box, [field, counter, reason] {
        QString text = field->toPlainText();
        // A paste can pass the limit in one step. With a limit of 200, a text of 205 is cut to 200
        // and set again; setPlainText emits textChanged, so a nested call stores the 200
        // characters and shows "200/200". The outer call must therefore return without storing
        // anything. The cursor is moved because setPlainText puts it at the start.
        if (text.size() > kho::kCancelReasonMax) {
            text.truncate(kho::kCancelReasonMax);
            field->setPlainText(text);
            field->moveCursor(QTextCursor::End);
            return;
        }
        *reason = text;
        counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kho::kCancelReasonMax));
    });
    return box;
}

// Started by confirmCancel(). Nothing is marked as cancelling until the user has confirmed, so a
// declined dialog leaves the page as it was.
QCoro::Task<> runCancel(QPointer<PoDetailScreen> page) {
    auto typed = std::make_shared<QString>();
    // A copy, taken before the first wait while the page is known to exist. The id sent to the
    // repository is thus the one whose number the dialog showed, whatever happens to the page's
    // note later.
    const PurchaseOrderModel po = page->po();
    auto *dialog = new platform::ui::AlertDialog(QStringLiteral("Huỷ phiếu nhập?"));
    dialog->setObjectName(QStringLiteral("cancelPoDialog"));
    dialog->setContent(cancelContent(po.poNumber, typed));
    dialog->addAction(QStringLiteral("Không"), std::any(false));
    dialog->addAction(QStringLiteral("Huỷ phiếu"), std::any(true), platform::ui::AlertDialog::Destructive);
    const std::any answer = co_await platform::ui::showDialog(page, dialog);
    const std::optional<QString> reason = kho::cancelReason(*typed);
    // An answer that holds no bool, as opposed to a pressed button's true or false, counts as
    // "Không". The reason typed so far is then dropped.
    if (!page || !platform::ui::resultAs<bool>(answer).value_or(false)) co_return;
    page->setCancelling(true);
    const std::shared_ptr<KhoRepository> repo = ProviderContainer::instance().read(khoRepositoryProvider);
    try {
        co_await repo->cancelPurchaseOrder(po.id, reason);
        // Called before the page is tested: the cancellation has been written by now, so other
        // views of the stock must learn of it even if this page was closed during the call.
        stockChangedHere(); // the lines' stock went back
        if (!page) co_return;
        page->markCancelled();
        // The parent is fetched before closeRoute(), while the page still has it. The success
        // message goes on the parent because the page itself is leaving; the QPointer covers a
        // parent that goes too.
        const QPointer<QWidget> host = page->parentWidget();
        if (auto *nav = platform::ui::Navigator::of(page)) nav->closeRoute(page, std::any(true));
        if (host) platform::ui::Snack::success(host, kho::cancelledMessage(reason));
    } catch (...) {
        const QString text = platform::errorText(std::current_exception());
        if (page) {
            // Puts the enabled button back, so the user can try again after a refusal. The note
            // itself was not changed on the page.
            page->setCancelling(false);
            platform::ui::Snack::error(page, text);
        }
    }
}

// Builds one white card with an icon, a small label and a wrapping value. The name is both the
// object name and the style sheet's id selector, so the background applies to the row alone and
// not to the labels inside; it must be a valid selector without spaces.
QWidget *infoRow(const QString &icon, const QString &label, const QString &value, const QString &name, QWidget *parent) {
    auto *row = new QFrame(parent);
    row->setObjectName(name);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(14, 10, 14, 10);
    l->setSpacing(10);
    auto *sign = new QLabel(row);
    sign->setPixmap(AppIcons::pixmap(icon, AppColors::color(K::accent), 18));
    l->addWidget(sign, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledLabel(label, 11, QFont::Normal, AppColors::css(AppColors::mutedGrey), row));
    auto *v = styledLabel(value, 14, QFont::DemiBold, AppColors::css(AppColors::ink), row);
    v->setObjectName(QStringLiteral("value"));
    v->setWordWrap(true);
    texts->addWidget(v);
    l->addLayout(texts, 1);
    row->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }").arg(name, AppColors::css(AppColors::white)));
    return row;
}

} // namespace

// The status chip and the edit button sit in the bar, outside m_content, so they are made once
// here and only updated later. Everything below the bar belongs to render().
PoDetailScreen::PoDetailScreen(PurchaseOrderModel po, QWidget *parent) : QWidget(parent), m_po(std::move(po)) {
    setObjectName(QStringLiteral("poDetailScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#poDetailScreen { background: %1; }").arg(AppColors::css(K::page)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_bar = new KhoPageBar(QStringLiteral("arrow_back"), this);
    m_status = styledLabel(QString(), 12, QFont::Bold, QString(), m_bar);
    m_status->setObjectName(QStringLiteral("statusChip"));
    m_status->setFixedHeight(24);
    m_bar->addWidget(m_status);
    m_edit = m_bar->addIconButton(QStringLiteral("edit"), QStringLiteral("editPo"), QStringLiteral("Chỉnh sửa phiếu"));
    connect(m_edit, &QPushButton::clicked, this, [this] { showEditSheet(); });
    col->addWidget(m_bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(clearScrollAreaStyle());
    m_body = new QWidget(scroll);
    m_content = new QVBoxLayout(m_body);
    m_content->setContentsMargins(16, 16, 16, 24);
    m_content->setSpacing(12);
    scroll->setWidget(m_body);
    col->addWidget(scroll, 1);
    // Must come after the widgets above: render() uses m_bar, m_status, m_edit, m_body and
    // m_content, which have no default values. m_loading starts as true, so this first drawing
    // shows the progress sign in place of the lines.
    render();
    load();
}

// Also the action of the retry button. The old error is cleared and the progress sign drawn before
// the read starts, so a read that finishes without waiting still has the last word on what is
// shown.
void PoDetailScreen::load() {
    m_loading = true;
    m_loadError.clear();
    render();
    runLoad(QPointer<PoDetailScreen>(this), m_po.id);
}

// A non-empty error is the only sign of failure; the note and lines held before are then kept. A
// successful read that found no note keeps the old header data but takes the new lines.
void PoDetailScreen::setLoaded(std::optional<PurchaseOrderModel> po, QList<PurchaseItemModel> items, QString error) {
    m_loading = false;
    m_loadError = error;
    if (error.isEmpty()) {
        m_items = std::move(items);
        if (po) m_po = std::move(*po);
    }
    // The freshly read note may carry a different item list, or the old note may be kept, so the
    // list is copied in either case. Callers of po() then get the same lines as the page holds.
    m_po.items = m_items;
    render();
}

// Needs a full render() because the button's text, icon, ring and enabled state are all chosen
// while it is being built.
void PoDetailScreen::setCancelling(bool cancelling) {
    m_cancelling = cancelling;
    render();
}

// Changes just the edit button, which survives a rebuild. render() reads m_saving again, so a
// redraw in the middle of a save does not enable it early.
void PoDetailScreen::setSaving(bool saving) {
    m_saving = saving;
    m_edit->setEnabled(!saving);
}

// Changes the page's own copy without reading the note again. The busy flag is cleared in the same
// step, so one drawing moves the page from "Đang huỷ..." to its cancelled look.
void PoDetailScreen::markCancelled() {
    m_po.status = QStringLiteral("cancelled");
    m_cancelling = false;
    render();
}

// Takes over what the edit sheet has saved, without another read; lines and total stay as they
// are.
void PoDetailScreen::applyEdit(const std::optional<QString> &note, const std::optional<QString> &supplierName,
                               const std::optional<QString> &invoiceUrl) {
    m_po.note = note;
    m_po.supplierName = supplierName;
    // The sheet passes a supplier by name alone. An id kept from before could belong to a
    // different supplier than the name now shown.
    m_po.supplierId = std::nullopt;
    m_po.invoiceImageUrl = invoiceUrl;
    render();
}

// The method is public, so it checks the state itself and does not rely on the button being
// disabled or absent.
void PoDetailScreen::confirmCancel() {
    if (m_cancelling || m_po.isCancelled()) return;
    runCancel(QPointer<PoDetailScreen>(this));
}

void PoDetailScreen::showEditSheet() {
    if (m_saving || m_po.isCancelled()) return;
    PoEditSheet::open(QPointer<PoDetailScreen>(this));
}

// Built from m_items and not from the widgets, in display order, with "|" between the product name
// and its second row. While a reload runs it still returns the lines from the last good read.
QStringList PoDetailScreen::lineTexts() const {
    QStringList out;
    for (const PurchaseItemModel &item : m_items) out << item.productName + QLatin1Char('|') + kho::poLineText(item);
    return out;
}

QString PoDetailScreen::itemsMessage() const { return m_itemsMessage ? m_itemsMessage->text() : QString(); }

// The order of the tests matters: loading hides an earlier error, and an error is tested before
// the empty list. A failed first read also leaves m_items empty and would otherwise be shown as
// "Không có sản phẩm".
QWidget *PoDetailScreen::itemsView() {
    // The former label belonged to the body that render() has just cleared. The loading and list
    // branches leave the pointer null, which makes itemsMessage() return an empty string.
    m_itemsMessage = nullptr;
    if (m_loading) return centredProgress(m_body);
    if (!m_loadError.isEmpty()) {
        auto *box = new QWidget(m_body);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(0, 12, 0, 12);
        m_itemsMessage = centredText(QStringLiteral("itemsError"), QStringLiteral("Lỗi: ") + m_loadError, box);
        m_itemsMessage->setWordWrap(true);
        l->addWidget(m_itemsMessage);
        auto *retry = new QPushButton(QStringLiteral("Thử lại"), box);
        retry->setObjectName(QStringLiteral("retryLoad"));
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        l->addWidget(retry, 0, Qt::AlignHCenter);
        return box;
    }
    if (m_items.isEmpty()) {
        m_itemsMessage = centredText(QStringLiteral("noItems"), QStringLiteral("Không có sản phẩm"), m_body);
        return m_itemsMessage;
    }
    auto *card = new QFrame(m_body);
    card->setObjectName(QStringLiteral("itemsCard"));
    card->setStyleSheet(QStringLiteral("#itemsCard { background: %1; border-radius: 14px; }").arg(AppColors::css(AppColors::white)));
    ShadowStyle::apply(card, KhoTheme::subtleShadow());
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(0, 4, 0, 4);
    l->setSpacing(0);
    for (int i = 0; i < m_items.size(); ++i) {
        const PurchaseItemModel &item = m_items[i];
        // Dividers go between rows only: three lines get two dividers.
        if (i > 0) l->addWidget(AppTheme::makeDivider(card));
        auto *row = new QWidget(card);
        row->setObjectName(QStringLiteral("itemRow"));
        auto *r = new QHBoxLayout(row);
        r->setContentsMargins(14, 10, 14, 10);
        r->setSpacing(10);
        auto *badge = styledLabel(QString::number(i + 1), 11, QFont::Bold, AppColors::css(K::accent), row);
        badge->setFixedSize(24, 24);
        badge->setAlignment(Qt::AlignCenter);
        // A radius of 12 is half of the fixed 24 px side, which makes the badge a circle.
        badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px;")
                                 .arg(AppColors::css(K::accent), AppColors::css(K::accent, 0.1)));
        r->addWidget(badge);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = styledLabel(item.productName, 14, QFont::DemiBold, AppColors::css(AppColors::ink), row);
        name->setWordWrap(true);
        texts->addWidget(name);
        texts->addWidget(styledLabel(kho::poLineText(item), 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), row));
        r->addLayout(texts, 1);
        r->addWidget(styledLabel(_fmt(item.subtotal), 14, QFont::Bold, AppColors::css(AppColors::deepNavy), row));
        l->addWidget(row);
    }
    return card;
}

// Updates the bar in place, then empties the body and builds it again from the members. It keeps
// no state of its own, so it may be called at any time once the constructor has made the widgets.
void PoDetailScreen::render() {
    const bool cancelled = m_po.isCancelled();
    m_bar->setTitles(m_po.poNumber, kho::poDateText(m_po.createdAt));
    m_status->setText(cancelled ? QStringLiteral("Đã huỷ") : QStringLiteral("Đã nhập"));
    const QRgb tone = cancelled ? AppColors::mutedGrey : K::subtotalText;
    m_status->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 10px; padding: 3px 10px;")
                                .arg(AppColors::css(tone)));
    m_edit->setVisible(!cancelled);
    m_edit->setEnabled(!m_saving);

    clearLayout(m_content);
    // These two are set again further down only under a condition. Without the reset,
    // invoicePhoto() and cancelButton() would hand out widgets from the cleared body.
    m_photo = nullptr;
    m_cancel = nullptr;

    auto *value = new QFrame(m_body);
    value->setObjectName(QStringLiteral("valueCard"));
    const QRgb valueTone = cancelled ? AppColors::mutedGrey : K::accent;
    value->setStyleSheet(QStringLiteral("#valueCard { background: %1; border-radius: 16px; border: 1px solid %2; }")
                             .arg(AppColors::css(valueTone, 0.08), AppColors::css(valueTone, 0.25)));
    auto *vl = new QVBoxLayout(value);
    vl->setContentsMargins(16, 14, 16, 14);
    vl->addWidget(styledLabel(QStringLiteral("Tổng giá trị phiếu"), 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), value));
    auto *amount = styledLabel(_fmt(m_po.totalAmount), 26, QFont::ExtraBold, AppColors::css(valueTone), value);
    amount->setObjectName(QStringLiteral("totalAmount"));
    vl->addWidget(amount);
    m_content->addWidget(value);

    // A missing name and an empty one are treated alike: the row is left out. The note below
    // follows the same rule.
    if (m_po.supplierName && !m_po.supplierName->isEmpty())
        m_content->addWidget(infoRow(QStringLiteral("store"), QStringLiteral("Nhà cung cấp"), *m_po.supplierName,
                                     QStringLiteral("supplierRow"), m_body));
    if (m_po.note && !m_po.note->isEmpty())
        m_content->addWidget(infoRow(QStringLiteral("notes"), QStringLiteral("Ghi chú"), *m_po.note, QStringLiteral("noteRow"), m_body));

    m_content->addWidget(purchaseSectionHeader(QStringLiteral("inventory"), QStringLiteral("Sản phẩm nhập"), m_body));
    m_content->addWidget(itemsView());

    if (m_po.invoiceImageUrl) {
        m_content->addWidget(purchaseSectionHeader(QStringLiteral("receipt"), QStringLiteral("Ảnh hoá đơn"), m_body));
        m_photo = new PhotoView(PhotoView::Fit::Whole, 0, m_body);
        m_photo->setObjectName(QStringLiteral("invoicePhoto"));
        m_photo->setUrl(*m_po.invoiceImageUrl);
        m_content->addWidget(m_photo);
    }

    // A cancelled note gets no button at all, so cancelButton() is null for it.
    if (!cancelled) {
        m_cancel = new QPushButton(m_body);
        m_cancel->setObjectName(QStringLiteral("cancelPo"));
        m_cancel->setText(m_cancelling ? QStringLiteral("Đang huỷ...") : QStringLiteral("  Huỷ phiếu nhập"));
        // The icon is dropped while cancelling because the ring takes its place at the left edge.
        m_cancel->setIcon(m_cancelling ? QIcon() : AppIcons::icon(QStringLiteral("cancel"), AppColors::color(K::removeRed), 20));
        m_cancel->setEnabled(!m_cancelling);
        m_cancel->setStyleSheet(QStringLiteral("QPushButton { min-height: 48px; max-height: 48px; background: transparent; color: %1;"
                                               " border: 1.5px solid %1; border-radius: 14px; font-weight: 700; }"
                                               " QPushButton:disabled { color: %2; border-color: %2; }")
                                    .arg(AppColors::css(K::removeRed), AppColors::css(K::removeRed, 0.5)));
        if (m_cancelling) {
            // A button can hold a layout like any widget; the stretch after the ring keeps it at
            // the left, 14 px in, clear of the centred text.
            auto *inner = new QHBoxLayout(m_cancel);
            inner->setContentsMargins(14, 0, 0, 0);
            inner->addWidget(new BusyRing(AppColors::color(K::removeRed), 18, m_cancel));
            inner->addStretch(1);
        }
        connect(m_cancel, &QPushButton::clicked, this, [this] { confirmCancel(); });
        m_content->addSpacing(8);
        m_content->addWidget(m_cancel);
    }
    // Takes up the spare height on a tall window, so the cards stay at the top and are not spread
    // apart.
    m_content->addStretch(1);
}

} // namespace app

#include "moc_PoDetailScreen.cpp"
