/*
 * Shows the blocks of a receipt template as a column of cards, with paper size chips above and an
 * add button below. The panel draws from its own copy, m_templ; setTemplate replaces the copy and
 * render rebuilds the cards from it. User actions do not touch that copy but go to bill(), so a
 * change appears here once a new template arrives through setTemplate. A drag runs from a card's
 * handle through startDrag, moveDrag and endDrag, which share m_dragging, m_cards and m_dropLine.
 * Deleting and adding are coroutines that wait for a dialog or a sheet.
 */
#include "modules/bill_printer/screens/receipt/BlocksPanel.h"

#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/screens/common/DesignerKit.h"
#include "modules/bill_printer/screens/receipt/BlockConfigSheet.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/SheetBody.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <utility>

namespace app::bill_printer {

using AppColors::css;
using platform::state::ProviderContainer;
namespace P = AppColors::printing;

namespace {

// The grip of a card: a press starts moving the block at once (no long press).
class DragHandle : public QLabel {
public:
    using Move = std::function<void(QPoint global)>;
    DragHandle(QColor color, QWidget *parent) : QLabel(parent) {
        setPixmap(AppIcons::pixmap(QStringLiteral("drag"), color, 20));
        setCursor(Qt::SizeVerCursor);
        setFixedSize(24, 32);
        setAlignment(Qt::AlignCenter);
    }
    // Each may be left empty. Positions are in global coordinates because the receiver measures
    // them against the block list, not the handle.
    Move onPress, onMove, onRelease;

protected:
    // A drag is the moves and the release of the handle's own press.
    void mousePressEvent(QMouseEvent *e) override {
        // The event stays accepted for other buttons too, so a press on the grip is not passed on
        // to the card underneath, where a tap opens the settings.
        if (e->button() != Qt::LeftButton) return;
        m_dragging = true;
        if (onPress) onPress(e->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (m_dragging && onMove) onMove(e->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        // std::exchange tests and clears the flag in one step, and it does so before onRelease
        // runs, because that callback can rebuild the cards, this handle's included. Releasing
        // another button stops at the first test and leaves the drag running.
        if (e->button() != Qt::LeftButton || !std::exchange(m_dragging, false)) return;
        if (onRelease) onRelease(e->globalPosition().toPoint());
    }

private:
    // True from a left press to its release. Moves also arrive while another button is held, so
    // the flag is what tells a drag from those.
    bool m_dragging = false;
};

// The style sheet removes border and padding to leave the fixed 34 pixels to the icon, and the
// transparent background lets the card's colour show through.
QPushButton *iconButton(const QString &name, const QString &icon, QRgb color, const QString &tooltip, QWidget *parent) {
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setIcon(AppIcons::icon(icon, AppColors::color(color)));
    b->setToolTip(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedWidth(34);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; padding: 0; min-height: 32px; }"));
    return b;
}

} // namespace

QString BlocksPanel::typeIcon(BillBlockType type) {
    using T = BillBlockType;
    // There is no default case, so a compiler can warn when a new block type has no icon here. The
    // return after the switch covers values outside the enumeration.
    switch (type) {
    case T::shopHeader:
        return QStringLiteral("storefront");
    case T::shopLogo:
        return QStringLiteral("image");
    case T::shopAddress:
        return QStringLiteral("location");
    case T::shopPhone:
        return QStringLiteral("phone");
    case T::divider:
        return QStringLiteral("rule");
    case T::orderInfo:
        return QStringLiteral("receipt");
    case T::tableInfo:
        return QStringLiteral("table");
    case T::itemsList:
        return QStringLiteral("list");
    case T::totals:
        return QStringLiteral("calculate");
    case T::paymentMethod:
        return QStringLiteral("payments");
    case T::loyaltyPoints:
        return QStringLiteral("star");
    case T::qrCode:
        return QStringLiteral("qr_code");
    case T::customText:
        return QStringLiteral("edit");
    case T::spacer:
        return QStringLiteral("space");
    case T::footer:
        return QStringLiteral("heart");
    case T::appBranding:
        return QStringLiteral("rocket");
    case T::taxInfo:
        return QStringLiteral("description");
    }
    return QStringLiteral("description");
}

// Ignores case, so "A4" and "a4" give the same text. Whatever is neither 58mm nor A4 gets the 80mm
// text.
QString BlocksPanel::paperDescription(const QString &paperSize) {
    const QString key = paperSize.toLower();
    if (key == QLatin1String("58mm"))
        return QStringLiteral(
            "58mm — Khổ nhỏ | Máy in cầm tay, bill nhỏ gọn. Phù hợp quán take-away hoặc khu vực bếp.");
    if (key == QLatin1String("a4"))
        return QStringLiteral("A4 — Khổ lớn | In trên máy in văn phòng. Phù hợp nhà hàng cao cấp, in hóa đơn VAT.");
    return QStringLiteral("80mm — Khổ phổ biến nhất | Máy in quầy thu ngân thông thường. Đa số quán ăn, cà phê, nhà "
                          "hàng dùng khổ này.");
}

BlocksPanel::BlocksPanel(BillBlockTemplate templ, QWidget *parent) : QScrollArea(parent), m_templ(std::move(templ)) {
    setObjectName(QStringLiteral("blocksPanel"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("blocksPanelContent"));
    // The selector names the content widget so that the page colour is not inherited by the cards
    // and buttons inside it.
    content->setStyleSheet(QStringLiteral("#blocksPanelContent { background: %1; }").arg(css(P::page)));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    m_paperBar = new QVBoxLayout;
    m_paperBar->setSpacing(8);
    col->addLayout(m_paperBar);
    m_list = new QWidget(content);
    m_list->setObjectName(QStringLiteral("blockList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    col->addWidget(m_list);
    // A child of the list but not part of its layout: clearing the layout in render leaves the
    // line alone, and moveDrag can place it freely between the cards.
    m_dropLine = new QFrame(m_list);
    m_dropLine->setObjectName(QStringLiteral("blockDropLine"));
    m_dropLine->setStyleSheet(QStringLiteral("#blockDropLine { background: %1; }").arg(css(AppColors::deepNavy)));
    m_dropLine->hide();

    auto *add = new QPushButton(AppIcons::icon(QStringLiteral("add"), AppColors::color(AppColors::deepNavy)),
                                QStringLiteral("Thêm block"), content);
    add->setObjectName(QStringLiteral("addBlock"));
    AppTheme::setRole(add, AppTheme::Role::OutlinedButton);
    add->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border-color: %1; min-height: 42px; }").arg(css(AppColors::deepNavy)));
    // Starts the coroutine and lets it run on its own; nothing here waits for the picker to close.
    connect(add, &QPushButton::clicked, this, [this] { showBlockPicker(this); });
    col->addWidget(add);
    col->addStretch(1);
    // Has to come before render, because renderPaperBar uses widget(), which is the content set
    // here, as the parent of its labels and chips.
    setWidget(content);
    render();
}

void BlocksPanel::setTemplate(BillBlockTemplate templ) {
    m_templ = std::move(templ);
    render();
}

// Rebuilds everything instead of comparing old and new, so the indexes captured by the drag
// handles match the positions in m_templ.blocks.
void BlocksPanel::render() {
    renderPaperBar();
    clearLayout(m_listLayout);
    // Emptied together with the layout, because gapAt and moveDrag read the geometry of these
    // cards and must not reach ones that have been removed.
    m_cards.clear();
    for (int i = 0; i < m_templ.blocks.size(); ++i) {
        QWidget *card = blockCard(m_templ.blocks[i], i);
        m_listLayout->addWidget(card);
        m_cards << card;
    }
}

void BlocksPanel::renderPaperBar() {
    clearLayout(m_paperBar);
    auto *heading = sectionLabel(QStringLiteral("Khổ giấy"), widget());
    m_paperBar->addWidget(heading);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    const QString current = m_templ.paperSize.toLower();
    const QList<std::pair<QString, QString>> sizes{{QStringLiteral("58mm"), QStringLiteral("58mm")},
                                                   {QStringLiteral("80mm"), QStringLiteral("80mm")},
                                                   {QStringLiteral("a4"), QStringLiteral("A4")}};
    for (const auto &[value, text] : sizes) {
        QPushButton *chip = choiceChip(text, widget());
        chip->setObjectName(QStringLiteral("paperChip_") + value);
        setChipSelected(chip, current == value, AppColors::deepNavy);
        const QString size = value;
        // The click reports the size to bill() and leaves the chip's look alone; the selection
        // follows m_templ.paperSize at the next render.
        connect(chip, &QPushButton::clicked, this, [size] { bill().setPaperSize(size); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    m_paperBar->addLayout(chips);
    QLabel *info = noteBox(paperDescription(m_templ.paperSize), P::paleNavy, widget());
    info->setObjectName(QStringLiteral("paperDescription"));
    m_paperBar->addWidget(info);
}

// Builds one card. A locked block still gets a drag handle and can be moved, but it shows a lock
// in place of the settings and delete buttons and does not react to a tap. The index names the
// widgets and starts the drag, while settings and deletion work on a copy of the block.
QWidget *BlocksPanel::blockCard(const BillBlock &block, int index) {
    const BillBlockTypeInfo &info = billBlockTypeInfo(block.type);
    const bool locked = block.locked();
    auto *card = new QFrame(m_list);
    card->setObjectName(QStringLiteral("blockCard_%1").arg(index));
    card->setProperty("blockId", block.id);
    const QString border = locked ? AppColors::css(P::locked, 0.4) : css(P::cardEdge);
    // The object name in the selector keeps border and background off the child labels; the card
    // at index 3 gets a rule for #blockCard_3. Passing the values in one arg call fills the places
    // together, so text from one value is not taken for another's placeholder.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: %3px solid %4; border-radius: 12px; }")
                            .arg(card->objectName(), css(block.enabled ? AppColors::white : P::chipGrey),
                                 locked ? QStringLiteral("1.5") : QStringLiteral("1"), border));
    if (block.enabled) {
        auto *shadow = new QGraphicsDropShadowEffect(card);
        shadow->setBlurRadius(10);
        shadow->setOffset(0, 2);
        shadow->setColor(AppColors::translucent(AppColors::black, 25));
        card->setGraphicsEffect(shadow);
    }
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(8);

    auto *handle = new DragHandle(AppColors::color(locked ? P::locked : AppColors::neutralGrey), card);
    handle->setObjectName(QStringLiteral("dragHandle_%1").arg(index));
    handle->onPress = [this, index](QPoint at) { startDrag(index, at); };
    handle->onMove = [this](QPoint at) { moveDrag(at); };
    handle->onRelease = [this](QPoint at) { endDrag(at); };
    row->addWidget(handle);

    // Disabled is tested first, so a block that is both disabled and locked gets the grey icon.
    const QRgb iconColor = !block.enabled ? AppColors::neutralGrey : locked ? P::locked : AppColors::deepNavy;
    auto *icon = new QLabel(card);
    icon->setPixmap(AppIcons::pixmap(typeIcon(block.type), AppColors::color(iconColor), 20));
    row->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = new QLabel(info.label, card);
    title->setObjectName(QStringLiteral("blockTitle"));
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 600; background: transparent;")
                             .arg(css(block.enabled ? AppColors::deepNavy : AppColors::neutralGrey)));
    texts->addWidget(title);
    if (locked) {
        auto *sub = new QLabel(QStringLiteral("Bắt buộc"), card);
        sub->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; background: transparent;").arg(css(P::locked)));
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);

    if (locked) {
        auto *lock = new QLabel(card);
        lock->setObjectName(QStringLiteral("blockLocked_%1").arg(index));
        lock->setPixmap(AppIcons::pixmap(QStringLiteral("lock"), AppColors::color(P::locked), 18));
        lock->setToolTip(QStringLiteral("Block bắt buộc, không thể xóa"));
        row->addWidget(lock);
    } else {
        QPushButton *settings = iconButton(QStringLiteral("blockSettings_%1").arg(index), QStringLiteral("settings"),
                                           AppColors::deepNavy, QStringLiteral("Cài đặt"), card);
        QPushButton *remove = iconButton(QStringLiteral("blockDelete_%1").arg(index), QStringLiteral("delete"),
                                         AppColors::red, QStringLiteral("Xóa block"), card);
        row->addWidget(settings);
        row->addWidget(remove);
        // The handlers outlive this call, and the reference points into m_templ, which setTemplate
        // replaces; hence a copy of the block.
        const BillBlock copy = block;
        const auto open = [this, copy] { BlockConfigSheet::open(this, copy); };
        connect(settings, &QPushButton::clicked, this, open);
        connect(remove, &QPushButton::clicked, this, [this, copy] { confirmDelete(this, copy); });
        // Tapping the card does the same as its settings button, giving the user a larger target.
        platform::ui::Tap::on(card, open);
        card->setCursor(Qt::PointingHandCursor);
    }
    return card;
}

// Returns the place between cards that belongs to a height in the list: the number of cards whose
// centre lies above y. With centres at 20, 70 and 120, y = 80 gives 2, the place before the third
// card. The result runs from 0, above the first card, to the number of cards, below the last.
int BlocksPanel::gapAt(int y) const {
    int gap = 0;
    for (const QWidget *card : m_cards)
        if (card->geometry().center().y() < y) ++gap;
    return gap;
}

// Calls moveDrag at once so that the drop line appears on the press, before the mouse has moved.
void BlocksPanel::startDrag(int index, QPoint global) {
    m_dragging = index;
    moveDrag(global);
}

void BlocksPanel::moveDrag(QPoint global) {
    if (m_dragging < 0) return;
    const int gap = gapAt(m_list->mapFromGlobal(global).y());
    int y = 0;
    if (gap < m_cards.size())
        y = m_cards[gap]->geometry().top() - 5;
    else if (!m_cards.isEmpty())
        y = m_cards.last()->geometry().bottom() + 3;
    m_dropLine->setGeometry(0, std::max(0, y), m_list->width(), 2);
    m_dropLine->show();
    // Cards created by a later render are stacked above the line, so it is raised to remain
    // visible where it overlaps one.
    m_dropLine->raise();
}

void BlocksPanel::endDrag(QPoint global) {
    const int from = m_dragging;
    // The drag state is reset and the line hidden before any of the returns, so no path out of
    // this method leaves a drag half finished.
    m_dragging = -1;
    m_dropLine->hide();
    if (from < 0) return;
    const int gap = gapAt(m_list->mapFromGlobal(global).y());
    // The places directly above and below the dragged card both mean "stay": for card 2 these are
    // 2 and 3. The cards are redrawn and bill() is not called.
    if (gap == from || gap == from + 1) {
        render();
        return;
    }
    // The gap is counted with the dragged card still in its old place: moving card 0 to just below
    // card 1 sends from 0 and gap 2, not 1. The cards here keep their old order until setTemplate
    // delivers a new template.
    bill().reorder(from, gap);
}

// Takes the panel as a QPointer and the block by value because both must outlast the wait for the
// answer. After the dialog the panel is not used any more; the block is removed by its id, which
// does not depend on its position in the list.
QCoro::Task<> BlocksPanel::confirmDelete(QPointer<BlocksPanel> self, BillBlock block) {
    if (!self) co_return;
    platform::ui::ConfirmOptions options;
    options.destructive = true;
    const bool yes = co_await platform::ui::confirm(
        self, QStringLiteral("Xóa ") + billBlockTypeInfo(block.type).sheetTitle + QStringLiteral("?"),
        QStringLiteral("Block này sẽ bị xóa khỏi hoá đơn."), QStringLiteral("Xóa"), options);
    if (!yes) co_return;
    bill().removeBlock(block.id);
}

// Offers the block types in the order of billBlockTypes(). The set of present types is built once,
// so the rows are not updated while the picker is open.
QCoro::Task<> BlocksPanel::showBlockPicker(QPointer<BlocksPanel> self) {
    if (!self) co_return;
    // What the template holds when the picker opens.
    QSet<BillBlockType> present;
    // Reads the template from bill() rather than the panel's copy. Without a current template the
    // set stays empty, and no type is marked as taken.
    if (const BillBlockTemplate *t = bill().current())
        for (const BillBlock &b : t->blocks) present.insert(b.type);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("blockPicker"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 0, 16, 16);
    col->setSpacing(4);
    col->addWidget(platform::ui::makeDragHandle(content));
    auto *title = new QLabel(QStringLiteral("Chọn block thêm vào"), content);
    title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 17px; font-weight: bold;").arg(css(AppColors::deepNavy)));
    col->addWidget(title);
    // The rows scroll in the room the panel's height leaves under the title.
    QVBoxLayout *const rows = addScrollingBody(col, content, 0);
    for (const BillBlockTypeInfo &info : billBlockTypes()) {
        // Being present rules a type out unless it is repeatable, so a repeatable one can be added
        // again while any other that is already there is greyed out and disabled.
        const bool taken = present.contains(info.type) && !info.repeatable;
        auto *row = new QPushButton(content);
        row->setObjectName(QStringLiteral("pickerRow_") + QString::fromLatin1(info.name));
        row->setProperty("taken", taken);
        row->setEnabled(!taken);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; border: none; border-bottom: 1px solid"
                           " %1; border-radius: 0; padding: 0; min-height: 52px; }")
                .arg(css(P::chipGrey)));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(4, 4, 4, 4);
        h->setSpacing(12);
        auto *icon = new QLabel(row);
        icon->setPixmap(AppIcons::pixmap(typeIcon(info.type),
                                         AppColors::color(taken ? AppColors::neutralGrey : AppColors::deepNavy), 22));
        h->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QLabel(info.label, row);
        name->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 600;")
                                .arg(css(taken ? AppColors::neutralGrey : AppColors::deepNavy)));
        texts->addWidget(name);
        // Locked is tested before repeatable, so a type with both traits is described as
        // mandatory. A type with neither gets no second line at all.
        const QString subtitle = info.locked       ? QStringLiteral("Bắt buộc")
                                 : info.repeatable ? QStringLiteral("Có thể thêm nhiều lần")
                                                   : QString();
        if (!subtitle.isEmpty()) {
            auto *sub = new QLabel(subtitle, row);
            sub->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(css(AppColors::mutedGrey)));
            texts->addWidget(sub);
        }
        h->addLayout(texts, 1);
        auto *mark = new QLabel(row);
        mark->setPixmap(taken ? AppIcons::pixmap(QStringLiteral("check_circle"), AppColors::color(P::taken), 22)
                              : AppIcons::pixmap(QStringLiteral("add"), AppColors::color(AppColors::deepNavy), 22));
        h->addWidget(mark);
        const BillBlockType type = info.type;
        // The row is the context object, so the connection ends with it, and the handler captures
        // nothing from the panel or this coroutine. The block is added first; closing the sheet
        // that contains the row comes last.
        QObject::connect(row, &QPushButton::clicked, row, [row, type] {
            bill().addBlock(type);
            platform::ui::closeSheet(row);
        });
        rows->addWidget(row);
    }
    rows->addStretch(1);
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.heightFactor = 0.6;
    options.minHeightFactor = 0.3;
    options.maxHeightFactor = 0.9;
    // Nothing has been awaited since the check at the top, so self is still valid here. The
    // coroutine stays suspended until the sheet closes, and there is nothing left to do afterwards
    // because the rows handle the choice themselves.
    co_await platform::ui::showBottomSheet(self, content, options);
}

} // namespace app::bill_printer

#include "moc_BlocksPanel.cpp"
