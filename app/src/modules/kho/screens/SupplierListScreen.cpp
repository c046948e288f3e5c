/*
 * Draws the supplier page and runs its add, edit and delete flows. The page keeps no list of its
 * own: render() reads suppliersProvider and rebuilds the scroll body as an error, a spinner, an
 * empty state or cards. A card knows nothing of the page and reports menu choices through onEdit
 * and onDelete, which lead to openForm() and confirmDelete(). These start coroutines that outlast
 * the call and end by invalidating the provider, whose watcher then calls render() again. A
 * rebuild can therefore happen while a form or dialog is open, so the coroutines work on copies
 * and a guarded page pointer.
 */
#include "modules/kho/screens/SupplierListScreen.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "core/theme/ShadowStyle.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho/rules/SupplierRules.h"
#include "modules/kho/screens/SupplierFormScreen.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/CentredStates.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FloatingActionDock.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/Restyle.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

using cashbook::styledLabel;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
namespace K = AppColors::kho;

namespace {

// The header gives up one pixel of height per pixel scrolled. It goes from 116 at the top to 56,
// which it reaches at a scroll of 60.
constexpr int kHeaderTall = 116;
constexpr int kHeaderShort = 56;

// Both arguments are taken by value because the coroutine frame must own them: the card whose
// callback supplied the supplier may be gone before the form closes. The page is used only to find
// the navigator, before the first suspension.
QCoro::Task<> runForm(QPointer<SupplierListScreen> page, std::optional<SupplierModel> supplier) {
    auto *nav = platform::ui::Navigator::of(page);
    if (!nav) co_return;
    // The route's result is not looked at, so closing the form without saving reloads the list as
    // well.
    co_await nav->push(new SupplierFormScreen(std::move(supplier)));
    // This goes through the container and not the page, so it needs no null check if the page was
    // closed in the meantime.
    ProviderContainer::instance().invalidate(suppliersProvider);
}

// Asks first, then deletes. The supplier is a copy, so its name and id stay valid even if a reload
// replaces the cards while the dialog is open.
QCoro::Task<> runDelete(QPointer<SupplierListScreen> page, SupplierModel supplier) {
    auto *dialog = new platform::ui::AlertDialog(QStringLiteral("Xoá nhà cung cấp?"),
                                                 QStringLiteral("Bạn sẽ xoá \"") + supplier.name +
                                                     QStringLiteral("\".\nLịch sử phiếu nhập vẫn được giữ lại."));
    dialog->setObjectName(QStringLiteral("deleteSupplierDialog"));
    dialog->addAction(QStringLiteral("Huỷ"), std::any(false));
    dialog->addAction(QStringLiteral("Xoá"), std::any(true), platform::ui::AlertDialog::Destructive);
    // The answer is the std::any given to the pressed button: false for "Huỷ", true for "Xoá".
    const std::any answer = co_await platform::ui::showDialog(page, dialog);
    // An answer that holds no bool counts as a no through value_or(false). The page is tested
    // first, so nothing is deleted once it has gone, whatever the answer was.
    if (!page || !platform::ui::resultAs<bool>(answer).value_or(false)) co_return;
    ProviderContainer &c = ProviderContainer::instance();
    try {
        co_await c.read(khoRepositoryProvider)->deleteSupplier(supplier.id);
        // Reached only when the deletion did not throw. After a failure the provider is left alone
        // and the card stays on show.
        c.invalidate(suppliersProvider);
    } catch (...) {
        // The page can be destroyed during the awaited deletion, and the error is then dropped, as
        // there is nowhere to show it. current_exception() has to be read here, inside the
        // handler.
        if (page) platform::ui::Snack::error(page, QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception()));
    }
}

} // namespace

// ---- the card

SupplierCard::SupplierCard(SupplierModel supplier, QWidget *parent) : QFrame(parent), m_supplier(std::move(supplier)) {
    // The card is built once from its own copy of the supplier and has no update path. Changed
    // data shows when render() makes a new card.
    setObjectName(QStringLiteral("supplierCard"));
    setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the rule to the card. A bare background rule would cascade to the
    // labels and buttons inside it.
    setStyleSheet(QStringLiteral("#supplierCard { background: %1; border-radius: 16px; }").arg(AppColors::css(AppColors::white)));
    ShadowStyle::apply(this, KhoTheme::cardShadow());
    // One colour, taken from the name, tints the whole card: full strength to 0.7 across the
    // avatar, the tag text, 0.08 behind the tags, and 0.7 for the detail icons.
    const QColor color = avatarColor();
    const QRgb rgb = color.rgba();

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 14, 8, 14);
    col->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *avatar = styledLabel(kho::supplierInitial(m_supplier.name), 20, QFont::ExtraBold, QStringLiteral("white"), this);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setFixedSize(46, 46);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("color: white; border-radius: 12px; background: qlineargradient(x1:0, y1:0,"
                                         " x2:1, y2:1, stop:0 %1, stop:1 %2);")
                              .arg(AppColors::css(rgb), AppColors::css(rgb, 0.7)));
    top->addWidget(avatar, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *name = styledLabel(m_supplier.name, 15, QFont::Bold, AppColors::css(AppColors::ink), this);
    name->setObjectName(QStringLiteral("supplierName"));
    name->setWordWrap(true);
    texts->addWidget(name);
    const QStringList tags = m_supplier.tags();
    // With no tags the box is not created at all, so the layout has no empty row with spacing
    // under the name, and tagTexts() returns an empty list.
    if (!tags.isEmpty()) {
        auto *tagBox = new QWidget(this);
        tagBox->setObjectName(QStringLiteral("tags"));
        auto *flow = new FlowLayout(tagBox, 4, 4);
        for (const QString &tag : tags) {
            auto *pill = styledLabel(tag, 11, QFont::DemiBold, QString(), tagBox);
            // tagTexts() finds the pills by this object name, so the two must change together.
            pill->setObjectName(QStringLiteral("tagPill"));
            pill->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 7px;")
                                    .arg(AppColors::css(rgb), AppColors::css(rgb, 0.08)));
            flow->addWidget(pill);
        }
        texts->addWidget(tagBox);
    }
    top->addLayout(texts, 1);
    auto *more = new QPushButton(this);
    more->setObjectName(QStringLiteral("supplierMenu"));
    more->setIcon(AppIcons::icon(QStringLiteral("more_vert"), AppColors::color(AppColors::mutedGrey), 20));
    more->setFlat(true);
    more->setCursor(Qt::PointingHandCursor);
    more->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 36px; }"));
    // The menu is a child of the card and is destroyed with it. Both its actions and the button's
    // slot use the card as context, so they disconnect at the same time.
    m_menu = new QMenu(this);
    QAction *edit = m_menu->addAction(AppIcons::icon(QStringLiteral("edit"), AppColors::color(AppColors::ink)),
                                      QStringLiteral("Sửa thông tin"));
    edit->setData(QStringLiteral("edit"));
    m_menu->addSeparator();
    QAction *del = m_menu->addAction(AppIcons::icon(QStringLiteral("delete"), AppColors::color(AppColors::red)),
                                     QStringLiteral("Xoá"));
    del->setData(QStringLiteral("delete"));
    // The callbacks are assigned after construction, and calling an empty std::function throws,
    // hence the test before each call.
    connect(edit, &QAction::triggered, this, [this] {
        if (onEdit) onEdit();
    });
    connect(del, &QAction::triggered, this, [this] {
        if (onDelete) onDelete();
    });
    // The menu opens at the button's lower left corner, converted to screen coordinates. popup()
    // returns at once, where exec() would run a nested event loop in which a reload could remove
    // this card.
    connect(more, &QPushButton::clicked, this, [this, more] { m_menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    top->addWidget(more, 0, Qt::AlignTop);
    col->addLayout(top);

    // The box exists only when there is at least one line, so a supplier without details gets a
    // shorter card and detailTexts() returns an empty list.
    const QList<kho::SupplierInfoLine> lines = kho::supplierDetailLines(m_supplier);
    if (!lines.isEmpty()) {
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("detailBox"));
        box->setStyleSheet(QStringLiteral("#detailBox { background: %1; border-radius: 10px; }").arg(AppColors::css(K::detailBox)));
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(12, 8, 12, 8);
        bl->setSpacing(4);
        for (const kho::SupplierInfoLine &line : lines) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            auto *sign = new QLabel(box);
            // The alpha is changed on a copy, so the avatar colour itself stays opaque.
            QColor faded = color;
            faded.setAlphaF(0.7f);
            sign->setPixmap(AppIcons::pixmap(line.icon, faded, 14));
            row->addWidget(sign);
            auto *text = styledLabel(QString(), 12, QFont::Normal, AppColors::css(AppColors::ink), box);
            text->setObjectName(QStringLiteral("detailLine"));
            // detailTexts() reads this property and not the label's text, so it must be set to the
            // whole line whatever the label displays.
            text->setProperty("fullText", line.text);
            text->setText(line.text);
            text->setWordWrap(true);
            // An explicit minimum replaces the label's own minimum hint in the layout. Without it
            // a long unbroken word could make the card wider than the viewport, and the horizontal
            // scroll bar is switched off.
            text->setMinimumWidth(1);
            row->addWidget(text, 1);
            bl->addLayout(row);
        }
        col->addWidget(box);
    }
}

// The colour depends on the name alone: suppliers with the same name share it, and renaming one
// may change it.
QColor SupplierCard::avatarColor() const { return AppColors::color(kho::supplierAvatarColor(m_supplier.name)); }

// Reads the tags back from the pills actually built, not from the model. findChildren() searches
// recursively, which is needed because the pills sit inside the tag box.
QStringList SupplierCard::tagTexts() const {
    QStringList out;
    for (QLabel *pill : findChildren<QLabel *>(QStringLiteral("tagPill"))) out << pill->text();
    return out;
}

QStringList SupplierCard::detailTexts() const {
    QStringList out;
    for (QLabel *line : findChildren<QLabel *>(QStringLiteral("detailLine"))) out << line->property("fullText").toString();
    return out;
}

// ---- the page

SupplierListScreen::SupplierListScreen(QWidget *parent) : QWidget(parent) {
    // Builds the fixed frame once: header, scroll area and floating button. Only the contents of
    // m_list and the count line are changed by render(), so both must exist before it first runs.
    setObjectName(QStringLiteral("supplierListScreen"));
    // A direct QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#supplierListScreen { background: %1; }").arg(AppColors::css(K::page)));
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    m_col->setSpacing(0);

    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("supplierHeader"));
    m_header->setStyleSheet(QStringLiteral("#supplierHeader { background: %1; }").arg(AppColors::css(AppColors::navy)));
    m_header->setFixedHeight(kHeaderTall);
    auto *hl = new QHBoxLayout(m_header);
    hl->setContentsMargins(4, 6, 16, 12);
    auto *back = new QPushButton(m_header);
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(QStringLiteral("Quay lại"));
    back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), Qt::white, 22));
    back->setFlat(true);
    back->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 40px; min-width: 40px; }"));
    connect(back, &QPushButton::clicked, this, [this] {
        // Does nothing when the page is not inside a navigator.
        if (auto *nav = platform::ui::Navigator::of(this)) nav->closeRoute(this);
    });
    hl->addWidget(back, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addStretch(1);
    titles->addWidget(styledLabel(QStringLiteral("Nhà Cung Cấp"), 22, QFont::ExtraBold, QStringLiteral("white"), m_header));
    m_count = styledLabel(QString(), 13, QFont::Normal, AppColors::css(AppColors::white, 0.75), m_header);
    m_count->setObjectName(QStringLiteral("countLine"));
    titles->addWidget(m_count);
    hl->addLayout(titles, 1);
    m_col->addWidget(m_header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("supplierScroll"));
    // The body follows the viewport's width, which lets names and details wrap, and it also grows
    // to the viewport's height, which is why render() ends a short list with a stretch.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(clearScrollAreaStyle());
    m_listBody = new QWidget(m_scroll);
    m_list = new QVBoxLayout(m_listBody);
    m_list->setContentsMargins(16, 16, 16, 16); // the floating button adds its room below
    m_list->setSpacing(12);
    m_scroll->setWidget(m_listBody);
    m_col->addWidget(m_scroll, 1);
    // The header shrinks to a bar as the list scrolls.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // A scroll of 30 gives max(56, 116 - 30) = 86, and 100 gives max(56, 16) = 56, so the
        // header never falls below the bar.
        m_header->setFixedHeight(std::max(kHeaderShort, kHeaderTall - v));
        // The count line shows while the header is taller than 86: at a scroll of 29 the height is
        // 87 and it is visible, at 30 it is hidden, before the title and count run out of room.
        m_count->setVisible(m_header->height() > kHeaderShort + 30);
    });

    m_add = new QPushButton(QStringLiteral("  Thêm NCC"), this);
    m_add->setObjectName(QStringLiteral("addSupplier"));
    m_add->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white, 20));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("QPushButton { min-height: 48px; max-height: 48px; padding: 0 20px; background: %1;"
                                        " color: white; border-radius: 16px; font-weight: 800; font-size: 14px; border: none; }")
                             .arg(AppColors::css(K::accent)));
    ShadowStyle::apply(m_add, KhoTheme::cardShadow());
    connect(m_add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    FloatingActionDock::attach(m_add, this);

    // The value passed in is ignored because render() reads the provider itself. The first drawing
    // and later changes thus take the same path.
    ProviderContainer::instance().watch(this, suppliersProvider, [this](const AsyncValue<QList<SupplierModel>> &) { render(); });
    // Draws the provider's current state straight away instead of waiting for its next change.
    render();
}

// Follows the layout, so the cards come in display order. The closing stretch has no widget, and
// qobject_cast gives null for it and for the error, spinner and empty views, so those states yield
// an empty list.
QList<SupplierCard *> SupplierListScreen::cards() const {
    QList<SupplierCard *> out;
    for (int i = 0; i < m_list->count(); ++i)
        if (auto *card = qobject_cast<SupplierCard *>(m_list->itemAt(i)->widget())) out.append(card);
    return out;
}

// Makes a new view on each call. It is parented to the list body, the caller places it in m_list,
// and the next render() clears it away like the cards.
QWidget *SupplierListScreen::emptyState() {
    auto *box = new QWidget(m_listBody);
    box->setObjectName(QStringLiteral("emptyState"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(24, 48, 24, 24);
    col->setSpacing(10);
    auto *sign = new QLabel(box);
    sign->setPixmap(AppIcons::pixmap(QStringLiteral("storefront"), AppColors::color(K::accent), 40));
    sign->setFixedSize(80, 80);
    sign->setAlignment(Qt::AlignCenter);
    sign->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(AppColors::css(K::accent, 0.1)));
    col->addWidget(sign, 0, Qt::AlignHCenter);
    auto *title = styledLabel(QStringLiteral("Chưa có nhà cung cấp"), 17, QFont::Bold, AppColors::css(AppColors::deepNavy), box);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    auto *text = styledLabel(QStringLiteral("Thêm nhà cung cấp để theo dõi\nlịch sử nhập hàng chính xác hơn"), 13,
                             QFont::Normal, AppColors::css(AppColors::mutedGrey), box);
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    auto *first = new QPushButton(QStringLiteral("  Thêm nhà cung cấp đầu tiên"), box);
    first->setObjectName(QStringLiteral("addFirstSupplier"));
    first->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white, 18));
    first->setStyleSheet(QStringLiteral("QPushButton { min-height: 44px; max-height: 44px; padding: 0 18px; background: %1;"
                                        " color: white; border-radius: 12px; font-weight: 700; border: none; }")
                             .arg(AppColors::css(K::accent)));
    // Takes the same route as the floating button: no supplier means the form adds one.
    connect(first, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    col->addWidget(first, 0, Qt::AlignHCenter);
    return box;
}

void SupplierListScreen::render() {
    // A local copy of the state keeps the list that the pointer below refers to alive throughout
    // the rebuild.
    const AsyncValue<QList<SupplierModel>> value = ProviderContainer::instance().read(suppliersProvider);
    // A reload keeps the list on show until the new one arrives.
    if (value.isLoading() && value.hasValue()) return;
    // Must be created before clearLayout(), while the old rows and their scroll position still
    // exist, and it lives until the new rows are in place.
    ScrollAnchor keep(m_scroll);
    clearLayout(m_list);
    // An error wins over an older value: the pointer becomes null, the count line goes blank and
    // the error replaces the cards. In the branches below, a null list without an error therefore
    // means nothing has loaded yet.
    const QList<SupplierModel> *list = value.hasError() ? nullptr : value.valueOrNull();
    m_count->setText(list ? kho::supplierCountText(list->size()) : QString());
    if (value.hasError()) {
        m_list->addWidget(centredText(QStringLiteral("supplierError"), QStringLiteral("Lỗi: ") + value.errorText(), m_listBody), 1);
    } else if (!list) {
        m_list->addWidget(centredProgress(m_listBody), 1);
    } else if (list->isEmpty()) {
        m_list->addWidget(emptyState());
        m_list->addStretch(1);
    } else {
        for (const SupplierModel &s : *list) {
            auto *card = new SupplierCard(s, m_listBody);
            // Each rebuild makes new widgets, so the supplier's id, not the widget, identifies a
            // row across it.
            ScrollAnchor::setKey(card, s.id);
            // The supplier is captured by value because s refers into the local state, which ends
            // with this function. Capturing the page is sound as the cards are its descendants.
            card->onEdit = [this, s] { openForm(s); };
            card->onDelete = [this, s] { confirmDelete(s); };
            m_list->addWidget(card);
        }
        // Takes up the spare height, so that a few cards stay at the top instead of spreading over
        // the body.
        m_list->addStretch(1);
    }
}

void SupplierListScreen::openForm(const std::optional<SupplierModel> &supplier) {
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. The call returns while the form is still open, and the supplier has been copied into
    // the coroutine.
    runForm(QPointer<SupplierListScreen>(this), supplier);
}

void SupplierListScreen::confirmDelete(const SupplierModel &supplier) {
    // Returns before the question is answered, so a caller must not take the supplier as deleted
    // when this comes back.
    runDelete(QPointer<SupplierListScreen>(this), supplier);
}

} // namespace app

#include "moc_SupplierListScreen.cpp"
