/*
 * Builds a draft order for one table session and sends it in a single call. Taps change `m_cart`,
 * the open rows, the category or the search text and then call render(), which makes the rows and
 * the bar again from that state. Building a row starts listeners for that product's options and
 * toppings, and what they bring can cause another render. The preview is drawn from the cart and
 * answers with the id of a line to remove. confirm() turns the cart into session items, stores
 * them through the repository, invalidates the session's item provider and closes the sheet.
 */
#include "modules/ban/screens/session/AddItemsSheet.h"

#include "modules/ban/screens/BanLabels.h"
#include "core/providers/SharedCells.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/utils/NameText.h"
#include "core/theme/AppIcons.h"
#include "core/theme/CartAnimationHelper.h"
#include "core/utils/MoneyText.h"
#include "core/widgets/ProgressRing.h"
#include "modules/ban/providers/BanProviders.h"
#include "modules/ban/rules/SessionRows.h"
#include "modules/ban/screens/RefusalText.h"
#include "platform/errors/AppError.h"
#include "platform/state/State.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PressKind.h"
#include "platform/ui/Snack.h"
#include "platform/ui/Tap.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/WrapButton.h"
#include "shared/widgets/CentredStates.h"
#include "shared/widgets/ChipStrip.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/KeyedRows.h"
#include "shared/widgets/NetworkImage.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace app::ban {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

const QString kAll = QStringLiteral("Tất cả");

// `onColor` counts only when `on` is true: it becomes the fill, with white text. Otherwise the
// chip is white with navy text whatever colour was passed, so plain buttons here call it with
// false.
QString chipCss(bool on, QRgb onColor) {
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px;"
                          " min-height: 28px; padding: 0 12px; font-size: 12px; font-weight: 600; }")
        .arg(on ? AppColors::css(onColor) : AppColors::css(AppColors::white),
             on ? QStringLiteral("white") : AppColors::css(AppColors::deepNavy),
             AppColors::css(AppColors::tables::cardLine));
}

// The object name is what tells the steppers apart, since product and topping buttons share this
// one look. The caller connects the signal and sets whether the button is enabled.
QToolButton *stepButton(const QString &icon, const QString &name, QWidget *parent) {
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(AppIcons::icon(icon, AppColors::color(AppColors::deepNavy), 18));
    b->setFixedSize(30, 30);
    platform::ui::setCounts(b);
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(AppColors::css(AppColors::tables::softFace), AppColors::css(AppColors::tables::cardLine)));
    return b;
}

// Gives the fallback when the row is no object, lacks the key or holds another type there, null
// included. The order of the tests matters: `row[key]` on a const object needs the key to exist,
// so contains() has to come first.
QString textMember(const Json &row, const char *key, const QString &fallback = {}) {
    if (row.is_object() && row.contains(key) && row[key].is_string())
        return QString::fromStdString(row[key].get<std::string>());
    return fallback;
}

// A number written as a string counts as 0 here, the same as an absent one; nothing is parsed.
double numberMember(const Json &row, const char *key) {
    return row.is_object() && row.contains(key) && row[key].is_number() ? row[key].get<double>() : 0;
}

// Handed to NetworkImage as the painter for a product's photo place, so it draws only inside the
// rectangle it is given.
void drawFoodIcon(QPainter &p, const QRectF &r) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppColors::tables::softFace));
    p.drawRoundedRect(r, 8, 8);
    // The icon takes 55% of the width, cut to whole pixels: a box 48 wide gives int(26.4) = 26,
    // and half of that is taken off the centre on both axes.
    const int s = int(r.width() * 0.55);
    p.drawPixmap(QPointF(r.center().x() - s / 2.0, r.center().y() - s / 2.0),
                 AppIcons::pixmap(QStringLiteral("restaurant"), AppColors::color(AppColors::mutedGrey), s));
}

} // namespace

// Takes the id by value because a coroutine's reference parameter could dangle once it is
// suspended. The sheet starts at 0.85 of the height and may be sized between 0.5 and 0.95; the
// task ends when the sheet has been closed.
QCoro::Task<> AddItemsSheet::open(QWidget *context, QString sessionId) {
    auto *sheet = new AddItemsSheet(sessionId);
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.heightFactor = 0.85;
    options.minHeightFactor = 0.5;
    options.maxHeightFactor = 0.95;
    co_await platform::ui::showBottomSheet(context, sheet, options);
}

// Makes the fixed frame once: search field, category strip, scrolling list and bottom bar. Later
// redraws fill these widgets and never replace them, so the search field keeps its focus and
// cursor while the list under it changes.
AddItemsSheet::AddItemsSheet(QString sessionId, QWidget *parent) : QFrame(parent), m_sessionId(std::move(sessionId)) {
    setObjectName(QStringLiteral("addItemsSheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(8);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("addItemsSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm sản phẩm, thức uống..."));
    m_search->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::color(AppColors::mutedGrey), 18),
                        QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    // Each change of the text filters again at once, the clear button's included; the text is
    // stored first because rebuild() reads `m_searchText`, not the field.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_searchText = t;
        render();
    });
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(m_search);
    col->addLayout(searchRow);
    // The categories scroll sideways when they do not fit.
    m_chipRow = new ChipStrip(this);
    m_chipRow->row()->setContentsMargins(16, 0, 16, 0);
    m_chipRow->row()->setSpacing(6);
    col->addWidget(m_chipRow);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar's room always kept: a row that opens its toppings and makes the list scroll moves no "+" sideways.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    styleListScrollBar(m_scroll->verticalScrollBar());
    // The list keeps its page; its rows are built anew on each redraw, keyed by product (a topping's by topping
    // under it), so a "+" pressed again is the same "+".
    auto *page = new QWidget;
    m_list = new QVBoxLayout(page);
    m_list->setContentsMargins(16, 4, 16, 16);
    m_list->setSpacing(8);
    // The stretch takes the spare height, so a short list stays at the top instead of spreading
    // over the page.
    m_list->addStretch(1);
    m_rows = std::make_unique<KeyedRows>(m_list);
    m_scroll->setWidget(page);
    col->addWidget(m_scroll, 1);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("addItemsBar"));
    bar->setStyleSheet(QStringLiteral("#addItemsBar { background: white; border-top: 1px solid %1; }")
                           .arg(AppColors::css(AppColors::tables::cardLine)));
    auto *barCol = new QVBoxLayout(bar);
    barCol->setContentsMargins(16, 10, 16, 12);
    barCol->setSpacing(8);
    m_summary = new QWidget(bar);
    auto *sum = new QHBoxLayout(m_summary);
    sum->setContentsMargins(0, 0, 0, 0);
    auto *receipt = new QLabel(m_summary);
    receipt->setPixmap(AppIcons::pixmap(QStringLiteral("receipt"), AppColors::color(AppColors::deepNavy), 20));
    sum->addWidget(receipt);
    m_count = text(QString(), 12, 700, QStringLiteral("white"), m_summary);
    // setStyleSheet() replaces the whole sheet, so the font and colour set by text() are read back
    // and the badge look is added behind them.
    m_count->setStyleSheet(m_count->styleSheet() +
                           QStringLiteral(" background: %1; border-radius: 8px; padding: 2px 8px;")
                               .arg(AppColors::css(AppColors::deepNavy)));
    sum->addWidget(m_count);
    auto *details = new QPushButton(AppIcons::icon(QStringLiteral("cart"), AppColors::color(AppColors::deepNavy), 16),
                                    QStringLiteral("Xem chi tiết"), m_summary);
    details->setObjectName(QStringLiteral("draftDetails"));
    details->setStyleSheet(chipCss(false, AppColors::deepNavy));
    connect(details, &QPushButton::clicked, this, [this] { showPreview(); });
    sum->addWidget(details);
    sum->addStretch(1);
    m_total = text(QString(), 14, 800, AppColors::css(AppColors::deepNavy), m_summary);
    m_total->setObjectName(QStringLiteral("draftTotal"));
    sum->addWidget(m_total);
    barCol->addWidget(m_summary);
    m_confirm = new QPushButton(bar);
    m_confirm->setObjectName(QStringLiteral("addItemsConfirm"));
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    barCol->addWidget(m_confirm);
    col->addWidget(bar);
    // Going back is refused while a save runs, so the sheet stays to show a failure and the cart
    // is still there for another try. confirm() must therefore clear `m_saving` on failure, or the
    // sheet could no longer be left this way.
    platform::ui::Navigator::setBackGuard(this, [this] { return !m_saving; });

    // Kept last: the callback calls render(), which uses the strip, the list, `m_rows` and the
    // bar, so all of them must exist before a product list can arrive.
    ProviderContainer::instance().watch(this, posProductsProvider, [this](const auto &) { render(); });
}

// Defined here rather than inline because the unique_ptr in `m_rows` needs the full KeyedRows type
// to delete it.
AddItemsSheet::~AddItemsSheet() = default;

// Reads the provider at the time of the call and returns a copy, so prices, the preview and the
// confirm work from the newest list. It is empty while there is none, which a caller can't tell
// from a list without products.
QList<ProductModel> AddItemsSheet::products() const {
    const AsyncValue<QList<ProductModel>> value = ProviderContainer::instance().read(posProductsProvider);
    const QList<ProductModel> *list = value.valueOrNull();
    return list ? *list : QList<ProductModel>();
}

// Starts the two listeners of a product the first time its row is built. They stay for the life of
// the sheet, even when a filter hides the row, so the cart goes on getting option data for
// products already chosen.
void AddItemsSheet::follow(QString productId) {
    // Rows are built again on each redraw; without this test every pass would add two more
    // listeners per product.
    if (m_follows.contains(productId)) return;
    // Owns both listeners and is a child of the sheet, so their callbacks, which capture `this`,
    // end with it.
    auto *guard = new QObject(this);
    m_follows.insert(productId, guard);
    auto &c = ProviderContainer::instance();
    c.listen(
        guard, productModifiersProvider(productId),
        [this, productId](const AsyncValue<QList<Json>> &rows) {
            // A first load with nothing to show yet is skipped, so the cart isn't told of an empty
            // option list before an answer has come. A reload that still has its old value goes
            // on.
            if (rows.isLoading() && !rows.hasValue()) return;
            const bool ok = !rows.hasError();
            const QList<Json> *list = rows.valueOrNull();
            const QList<Json> previous = m_cart.optionRows(productId);
            // The last argument is true only for a read that gave rows without an error. This lets
            // the cart tell a product that has no options from one whose options could not be
            // read.
            m_cart.setOptionRows(productId, list ? *list : QList<Json>(), ok && list);
            // Draws again for closed rows too, since a row's price line includes the chosen
            // options. The comparison avoids a redraw when the same rows arrive again.
            if (m_cart.optionRows(productId) != previous) render();
        },
        true);
    c.listen(
        guard, productToppingLinksProvider(productId),
        [this, productId](const AsyncValue<QList<Json>> &rows) {
            const QList<Json> *list = rows.valueOrNull();
            const QList<Json> next = list ? *list : QList<Json>();
            // A failed or pending read without a value gives an empty list here, equal to the
            // default for an unknown product, so it causes no redraw.
            if (next == m_toppings.value(productId)) return;
            m_toppings.insert(productId, next);
            // Toppings are drawn only in an open panel; for a closed row storing them is enough,
            // as the next build of the panel reads `m_toppings`.
            if (m_expanded.contains(productId)) render();
        },
        true);
}

// The one way to redraw after a change of state. It may be called from within itself, through
// follow() and an immediate callback.
void AddItemsSheet::render() {
    // A product's options already read arrive while its row is built: the list is built again after this pass,
    // not inside it (that would rebuild the list the pass goes through).
    if (m_rendering) {
        m_renderAgain = true;
        return;
    }
    m_rendering = true;
    // Many arrivals in one pass cost one further pass: if five products report their options while
    // rows are built, the flag is set five times and rebuild() runs once more. That pass finds the
    // five in `m_follows`, starts no listeners for them and so comes to rest.
    do {
        m_renderAgain = false;
        rebuild();
    } while (m_renderAgain);
    m_rendering = false;
}

// Makes the chips when needed, then all rows, then the bar. Call it through render() only, as it
// has no guard of its own against being entered twice.
void AddItemsSheet::rebuild() {
    const AsyncValue<QList<ProductModel>> value = ProviderContainer::instance().read(posProductsProvider);
    const QList<ProductModel> *all = value.valueOrNull();
    // The chips are made again only when they or the chosen one change (a step of a row leaves them be).
    const QStringList chips = all ? categoryChips(*all) : QStringList();
    // The test for an empty row covers the first pass, where the texts and the category can
    // already equal the remembered ones though no chip was made.
    if (chips != m_chipTexts || m_category != m_chipsChosen || m_chipRow->row()->isEmpty()) {
        clearLayout(m_chipRow->row());
        m_chipTexts = chips;
        m_chipsChosen = m_category;
        for (const QString &chip : m_chipTexts) {
            auto *b = platform::ui::writtenButton(chip, m_chipRow->widget());
            b->setObjectName(QStringLiteral("categoryChip"));
            // Compared by name rule rather than by plain equality, so a category whose accents are
            // encoded in another way still shows as chosen.
            b->setStyleSheet(chipCss(sameName(chip, m_category), AppColors::deepNavy));
            connect(b, &QPushButton::clicked, this, [this, chip] { selectCategory(chip); });
            m_chipRow->row()->addWidget(b);
        }
        m_chipRow->row()->addStretch(1);
        m_chipRow->setVisible(!m_chipTexts.isEmpty());
    }

    // Has to exist before setRows() swaps the rows, and lives to the end of this function, after
    // the bar has been shown or hidden.
    ScrollAnchor keep(m_scroll);
    QWidget *page = m_scroll->widget();
    // Filled before the rows are built, because the builder below looks products up in it by
    // index.
    m_shown = all ? filterProducts(*all, m_category, m_searchText) : QList<ProductModel>();
    QStringList keys;
    // The loading and error rows depend on there being no list at all. When the provider still
    // gives a list beside an error, its products stay on screen.
    if (!all)
        keys << (value.hasError() ? QStringLiteral("productsError") : QStringLiteral("productsLoading"));
    else if (m_shown.isEmpty())
        keys << QStringLiteral("noProducts");
    for (const ProductModel &p : std::as_const(m_shown)) keys << p.id;
    // The number of message rows in front of the products: 1 or 0. With 12 products shown it is 12
    // - 12 = 0 and row i is product i; with none it is 1 - 0 = 1 and row 0 is the message.
    const qsizetype states = keys.size() - m_shown.size();
    // The last callback answers false for each row, so none is kept as it was: quantity, price,
    // colours and the open panel all come from the present state.
    m_rows->setRows(
        keys,
        [&](int i) -> QWidget * {
            if (i >= states) return buildRow(m_shown[i - states]);
            if (!all)
                return value.hasError() ? static_cast<QWidget *>(centredText(QStringLiteral("productsError"),
                                                                             platform::errorText(value.error()), page))
                                        : centredProgress(page);
            QLabel *none = text(QStringLiteral("🔍\nKhông tìm thấy sản phẩm phù hợp"), 14, 500,
                                AppColors::css(AppColors::mutedGrey), page);
            none->setObjectName(QStringLiteral("noProducts"));
            none->setAlignment(Qt::AlignCenter);
            return none;
        },
        [](QWidget *, int) { return false; });
    renderBar();
    // Hides the whole bar, confirm button included, until there is a product list; an empty list
    // still shows it, so the way back to the table is there.
    m_summary->parentWidget()->setVisible(all != nullptr);
}

// Also called alone by confirm(), which needs the button's busy look but no new rows. It reads the
// cart and the product list afresh, so the order of earlier calls doesn't matter.
void AddItemsSheet::renderBar() {
    const QList<ProductModel> list = products();
    const int count = m_cart.count();
    m_summary->setVisible(count >= 1);
    m_count->setText(QString::number(count) + QStringLiteral(" món"));
    m_total->setText(QStringLiteral("Tổng cộng: ") + fmtVnd(m_cart.total(list)));
    m_confirm->setEnabled(!m_saving);
    // With 0 items the button is a grey way back, and with 3 it reads "Xác nhận • Thêm 3 món" on
    // navy. confirm() makes the same choice from the cart, so text and action must change
    // together.
    m_confirm->setText(count == 0
                           ? QStringLiteral("Quay lại Bàn")
                           : QStringLiteral("Xác nhận • Thêm ") + QString::number(count) + QStringLiteral(" món"));
    setButtonBusy(m_confirm, m_saving);
    m_confirm->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                       " min-height: 50px; font-size: 15px; font-weight: 800; }")
            .arg(count == 0 ? AppColors::css(AppColors::tables::softFace) : AppColors::css(AppColors::deepNavy),
                 count == 0 ? AppColors::css(AppColors::mutedGrey) : QStringLiteral("white")));
}

QString AddItemsSheet::confirmText() const { return m_confirm->text(); }
QString AddItemsSheet::totalText() const { return m_total->text(); }

// Gives a new card with no parent for KeyedRows to place. Everything shown is read from the cart
// while building; the card's handlers change the cart and redraw instead of editing the card.
QWidget *AddItemsSheet::buildRow(const ProductModel &product) {
    // Comes before the cart is read for the price: options that are already loaded arrive inside
    // this call and then count in this same pass.
    follow(product.id);
    const int q = m_cart.quantity(product.id);
    const bool out = isOutOfStock(product);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("productRow"));
    card->setProperty("productId", product.id);
    card->setStyleSheet(
        QStringLiteral("#productRow { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(q >= 1 ? AppColors::css(AppColors::translucent(AppColors::warmOrange, 18))
                        : AppColors::css(AppColors::white),
                 q >= 1 ? AppColors::css(AppColors::warmOrange) : AppColors::css(AppColors::tables::cardLine)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(10, 8, 10, 8);
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    auto *photo = new NetworkImage(48, 8, drawFoodIcon, card);
    photo->setUrl(product.imageUrl.value_or(QString()));
    line->addWidget(photo);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *nameLine = new QHBoxLayout;
    // A long name wraps in a narrow window: the buttons keep their room.
    QLabel *name = text(product.name, 14, 700, AppColors::css(out ? AppColors::mutedGrey : AppColors::deepNavy), card);
    name->setObjectName(QStringLiteral("addItemName"));
    name->setWordWrap(true);
    nameLine->addWidget(name);
    if (out) {
        QLabel *badge = text(QStringLiteral("TẠM HẾT"), 10, 800, QStringLiteral("white"), card);
        badge->setObjectName(QStringLiteral("outOfStock"));
        badge->setStyleSheet(badge->styleSheet() +
                             QStringLiteral(" background: %1; border-radius: 6px; padding: 1px 6px;")
                                 .arg(AppColors::css(AppColors::tables::occupied)));
        nameLine->addWidget(badge, 0, Qt::AlignTop);
    }
    nameLine->addStretch(1);
    names->addLayout(nameLine);
    const double extra = m_cart.optionSum(product.id);
    // A sellPrice of 30000 with an option sum of 5000 shows 30000, 5000 and 35000, in orange. When
    // the sum is zero or below, only sellPrice is shown, in grey.
    QLabel *price = text(extra > 0 ? fmtVnd(product.sellPrice) + QStringLiteral(" +") + fmtVnd(extra) +
                                         QStringLiteral(" = ") + fmtVnd(product.sellPrice + extra)
                                   : fmtVnd(product.sellPrice),
                         12, 600, AppColors::css(extra > 0 ? AppColors::warmOrange : AppColors::mutedGrey), card);
    price->setObjectName(QStringLiteral("productPrice"));
    names->addWidget(price);
    auto *nameArea = new QWidget(card);
    nameArea->setLayout(names);
    nameArea->setProperty("productId", product.id);
    line->addWidget(nameArea, 1);
    // The handlers keep a copy of the id because `product` refers to an element of `m_shown`,
    // which the next rebuild replaces.
    const QString id = product.id;
    // Only the photo-free name area opens the row, so a press on a stepper doesn't also fold or
    // unfold it. At quantity 0 the tap does nothing, as toggleExpanded() refuses it.
    platform::ui::Tap::on(nameArea, [this, id] { toggleExpanded(id); });
    // The row's "+" is made before its other buttons: the same control (its first stepper) at 0 and above, so a
    // second tap on it counts.
    if (q == 0) {
        QToolButton *add = stepButton(QStringLiteral("add"), QStringLiteral("productAdd"), card);
        add->setEnabled(!out);
        // The button's centre is worked out before addOne() runs, because the redraw at its end
        // replaces this row and the button with it.
        connect(add, &QToolButton::pressed, this,
                [this, id, add] { addOne(id, add->mapToGlobal(add->rect().center())); });
        line->addWidget(add);
    } else {
        // Made first but added to the line last: on screen the order is options, minus, quantity,
        // plus.
        QToolButton *plus = stepButton(QStringLiteral("add"), QStringLiteral("productPlus"), card);
        auto *toggle =
            new QPushButton(AppIcons::icon(QStringLiteral("tune"), AppColors::color(AppColors::deepNavy), 14),
                            isExpanded(id) ? QStringLiteral("Thu gọn") : QStringLiteral("Tùy chọn"), card);
        toggle->setObjectName(QStringLiteral("optionsToggle"));
        toggle->setStyleSheet(
            chipCss(false, AppColors::deepNavy) +
            (isExpanded(id)
                 ? QStringLiteral(" QPushButton { background: %1; }").arg(AppColors::css(AppColors::tables::cardLine))
                 : QString()));
        connect(toggle, &QPushButton::clicked, this, [this, id] { toggleExpanded(id); });
        line->addWidget(toggle);
        QToolButton *minus = stepButton(QStringLiteral("remove"), QStringLiteral("productMinus"), card);
        connect(minus, &QToolButton::clicked, this, [this, id] { removeOne(id); });
        line->addWidget(minus);
        line->addWidget(text(QString::number(q), 14, 800, AppColors::css(AppColors::deepNavy), card));
        // A product that ran out after it was chosen can't be raised, while its minus stays
        // enabled so the line can still be lowered or removed.
        plus->setEnabled(!out);
        connect(plus, &QToolButton::pressed, this,
                [this, id, plus] { addOne(id, plus->mapToGlobal(plus->rect().center())); });
        line->addWidget(plus);
    }
    col->addLayout(line);
    // Both tests are needed: an id may be in the open set, but options, toppings and notes belong
    // to a chosen product, so the panel needs a quantity of at least 1.
    if (q >= 1 && isExpanded(id)) col->addWidget(buildPanel(product, card));
    if (out) {
        // The card takes ownership of the effect, which fades all its children together; it
        // changes only the look, and the buttons are disabled separately above.
        auto *fade = new QGraphicsOpacityEffect(card);
        fade->setOpacity(0.6);
        card->setGraphicsEffect(fade);
    }
    return card;
}

// Builds toppings, options and notes in that order and leaves out the first two sections when they
// have no rows. The note strip is always there, so a product without options still opens to
// something.
QWidget *AddItemsSheet::buildPanel(const ProductModel &product, QWidget *parent) {
    const QString id = product.id;
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("optionsPanel"));
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 6, 0, 0);
    col->setSpacing(6);
    const QString navy = AppColors::css(AppColors::deepNavy);
    const QList<Json> toppings = m_toppings.value(id);
    if (!toppings.isEmpty()) {
        col->addWidget(text(QStringLiteral("🥗 Topping tùy chọn"), 13, 700, navy, panel));
        for (const Json &row : toppings) {
            const QString toppingId = textMember(row, "id");
            const int count = m_cart.toppingCount(id, toppingId);
            auto *topping = new QWidget(panel);
            topping->setObjectName(QStringLiteral("toppingRow"));
            ScrollAnchor::setKey(topping, toppingId);
            auto *line = new QHBoxLayout(topping);
            line->setContentsMargins(0, 0, 0, 0);
            auto *names = new QVBoxLayout;
            names->addWidget(text(textMember(row, "name"), 13, 600,
                                  count > 0 ? AppColors::css(AppColors::warmOrange) : navy, topping));
            // A row without a price shows as 0 and one without a unit is counted in "phần".
            names->addWidget(text(QStringLiteral("+") + fmtVnd(numberMember(row, "sell_price")) + QStringLiteral("/") +
                                      textMember(row, "unit", QStringLiteral("phần")),
                                  11, 400, AppColors::css(AppColors::mutedGrey), topping));
            line->addLayout(names, 1);
            // "+" first: the row's first stepper whether or not "−" shows beside it.
            QToolButton *plus = stepButton(QStringLiteral("add"), QStringLiteral("toppingPlus"), topping);
            // Captures a copy of the whole row, since the cart needs its data and the listener may
            // replace the list in `m_toppings` while this panel is still on screen.
            connect(plus, &QToolButton::clicked, this, [this, id, row] { stepTopping(id, row, 1); });
            // Minus exists only from a count of 1 up, so a topping can't be stepped below zero
            // from here.
            if (count > 0) {
                QToolButton *minus = stepButton(QStringLiteral("remove"), QStringLiteral("toppingMinus"), topping);
                connect(minus, &QToolButton::clicked, this, [this, id, row] { stepTopping(id, row, -1); });
                line->addWidget(minus);
                line->addWidget(text(QString::number(count), 13, 800, navy, topping));
            }
            line->addWidget(plus);
            col->addWidget(topping);
        }
    }
    const QList<Json> options = m_cart.optionRows(id);
    if (!options.isEmpty()) {
        col->addWidget(text(QStringLiteral("✨ Tùy chọn hương vị"), 13, 700, navy, panel));
        // First pass: collects the group names in the order they first appear. Rows of groups A,
        // B, A give the groups A, B, and the second pass then puts the first and third rows
        // together under A.
        QStringList groups;
        for (const Json &row : options) {
            const QString g = textMember(row, "group_name", QStringLiteral("Mặc định"));
            if (!containsName(groups, g)) groups << g; // one group for a name however its accents were typed
        }
        for (const QString &group : groups) {
            // A single group needs no heading of its own, as the section title above already says
            // what the chips are.
            if (groups.size() >= 2) col->addWidget(text(group, 12, 600, AppColors::css(AppColors::mutedGrey), panel));
            auto *wrap = new QWidget(panel);
            auto *flow = new FlowLayout(wrap, 6, 6);
            for (const Json &row : options) {
                // The fallback name must be the same as in the first pass, or rows without a
                // group_name would match no group and vanish from the panel.
                if (!sameName(textMember(row, "group_name", QStringLiteral("Mặc định")), group)) continue;
                // The `ban::` is needed because the local variable has the function's name and
                // hides it from its own declaration on.
                const QString optionId = ban::optionId(row);
                const double adjust = optionPrice(row);
                // A long option's name wraps between words in a row narrower than it.
                const bool chosen = m_cart.isOptionChosen(id, optionId);
                auto *chip =
                    new WrapButton(optionName(row) + (adjust > 0 ? QStringLiteral(" +") + fmtVnd(adjust) : QString()),
                                   QStringLiteral("color: %1; font-size: 12px; font-weight: 600;")
                                       .arg(chosen ? QStringLiteral("white") : AppColors::css(AppColors::deepNavy)),
                                   wrap, QMargins(12, 6, 12, 6));
                chip->setObjectName(QStringLiteral("optionChip"));
                chip->setStyleSheet(chipCss(chosen, AppColors::warmOrange));
                connect(chip, &QPushButton::clicked, this, [this, id, optionId] { toggleOption(id, optionId); });
                flow->addWidget(chip);
            }
            col->addWidget(wrap);
        }
    }
    // As tall as its chips, with room for the bar under them when they scroll sideways.
    auto *quick = new ChipStrip(panel);
    QWidget *strip = quick->widget();
    QHBoxLayout *h = quick->row();
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(6);
    // Read once for the whole strip. Whether a quick note is chosen is worked out from this text
    // and not stored anywhere else, so text typed in the dialog and chips work on one and the same
    // note.
    const QString note = m_cart.note(id);
    for (const QString &chip : quickNotes()) {
        auto *b = platform::ui::writtenButton(chip, strip);
        b->setObjectName(QStringLiteral("draftQuickNote"));
        b->setStyleSheet(chipCss(quickNoteChosen(note, chip), AppColors::warmOrange));
        connect(b, &QPushButton::clicked, this, [this, id, chip] { toggleQuickNote(id, chip); });
        h->addWidget(b);
    }
    auto *edit = new QPushButton(AppIcons::icon(QStringLiteral("edit"), AppColors::color(AppColors::deepNavy), 14),
                                 QStringLiteral("Ghi chú"), strip);
    edit->setObjectName(QStringLiteral("draftNoteEdit"));
    edit->setStyleSheet(chipCss(false, AppColors::deepNavy));
    // editNote() suspends while its dialog is open, so this handler returns at once and the result
    // arrives later.
    connect(edit, &QPushButton::clicked, this, [this, id] { editNote(id); });
    h->addWidget(edit);
    h->addStretch(1);
    col->addWidget(quick);
    if (!note.isEmpty()) {
        QLabel *shown = text(QStringLiteral("📝 ") + note, 12, 600, AppColors::css(AppColors::warmOrange), panel);
        shown->setObjectName(QStringLiteral("draftNote"));
        col->addWidget(shown);
    }
    return panel;
}

// The chosen text is compared with the remembered one in rebuild(), which is what makes the chips
// be coloured again.
void AddItemsSheet::selectCategory(const QString &category) {
    m_category = category;
    render();
}

QPoint AddItemsSheet::barTarget() const {
    if (m_confirm && m_confirm->isVisible()) return m_confirm->mapToGlobal(m_confirm->rect().center());
    const QScreen *screen = QApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(400, 800);
    return {size.width() / 2, size.height() - 40};
}

// Adds to the cart at once and lets the animation follow, so quick taps are all counted whatever
// the flights still in the air are doing.
void AddItemsSheet::addOne(const QString &productId, QPoint fromGlobal) {
    m_cart.add(productId);
    // The flight ends later than this call, and the sheet may be gone by then; the callback must
    // test this pointer before it touches any member.
    QPointer<AddItemsSheet> self(this);
    // A null point, which for QPoint means (0, 0), stands for no known origin: the flight then
    // starts where it ends.
    const QPoint start = fromGlobal.isNull() ? barTarget() : fromGlobal;
    CartAnimationHelper::runFlyAnimation(this, start, barTarget(), AppColors::color(AppColors::deepNavy), [self] {
        if (!self) return;
        // Counts flights that have landed, not taps, and not those whose sheet closed on the way.
        ++self->m_flyCount;
        // The pulse: the button swells to 1.05 over 150 ms and back over 100 ms.
        QPushButton *button = self->m_confirm;
        platform::ui::anim::tween(button, 1.0, 1.05, 150, QEasingCurve::OutCubic, [button](qreal v) {
            QFont f = button->font();
            f.setPixelSize(qRound(15 * v));
            button->setFont(f);
        });
        // Delayed by 150 ms, the length of the swell, so the two tweens follow each other instead
        // of both setting the font; the pulse lasts 250 ms in all.
        platform::ui::anim::tween(
            button, 1.05, 1.0, 100, QEasingCurve::OutCubic,
            [button](qreal v) {
                QFont f = button->font();
                f.setPixelSize(qRound(15 * v));
                button->setFont(f);
            },
            150);
    });
    render();
}

void AddItemsSheet::removeOne(const QString &productId) {
    // Read before the removal, which changes it. Going from 1 to 0 also drops the row from the
    // open set, so the product comes back folded when it is added again; going from 3 to 2 leaves
    // the panel open.
    const bool last = m_cart.quantity(productId) <= 1;
    m_cart.remove(productId);
    if (last) m_expanded.remove(productId);
    render();
}

void AddItemsSheet::toggleExpanded(const QString &productId) {
    // A product that isn't in the cart has no panel, so it must not enter the open set: its first
    // add would otherwise unfold the row unasked.
    if (m_cart.quantity(productId) < 1) return;
    // QSet::remove() tells whether the id was there, so one call both tests and folds; only when
    // it was not is the row opened.
    if (!m_expanded.remove(productId)) m_expanded.insert(productId);
    render();
}

// The choice is kept per product, so it holds for the whole quantity of that line and not for a
// single piece.
void AddItemsSheet::toggleOption(const QString &productId, const QString &optionId) {
    m_cart.toggleOption(productId, optionId);
    render();
}

// `delta` is 1 or -1 as called by the panel. The whole row goes along, not only its id, so that
// the cart can give its name back to the preview through toppingRow().
void AddItemsSheet::stepTopping(const QString &productId, const Json &toppingRow, int delta) {
    m_cart.stepTopping(productId, toppingRow, delta);
    render();
}

void AddItemsSheet::toggleQuickNote(const QString &productId, const QString &chip) {
    // The free function works out the new text and is named with `ban::` because this method hides
    // it. It gets the present note, so other text in it is taken into account.
    m_cart.setNote(productId, ban::toggleQuickNote(m_cart.note(productId), chip));
    render();
}

// The id is taken by value, as it is used again after the wait, when the row that passed it may
// have been rebuilt.
QCoro::Task<> AddItemsSheet::editNote(QString productId) {
    QPointer<AddItemsSheet> self(this);
    QString name;
    // The name is only for the title and stays empty when the product has left the list; the note
    // can still be edited, since the cart knows the line by its id.
    for (const ProductModel &p : products())
        if (p.id == productId) name = p.name;
    auto *dialog = new platform::ui::AlertDialog(QStringLiteral("Ghi chú cho ") + name);
    auto *field = new QLineEdit(m_cart.note(productId));
    field->setObjectName(QStringLiteral("draftNoteField"));
    field->setPlaceholderText(QStringLiteral("vd: ít rau, không cay..."));
    dialog->setContent(field);
    // Cancel answers with a bool and save with a QString, and that difference in type is what
    // separates them below. A saved empty text is thus an answer and clears the note, while cancel
    // leaves it alone.
    dialog->addAction(QStringLiteral("Huỷ"), std::any(false));
    QPushButton *save = dialog->addButton(QStringLiteral("Lưu"), platform::ui::AlertDialog::Primary);
    connect(save, &QPushButton::clicked, dialog,
            [dialog, field] { platform::ui::closeSheet(dialog, std::any(field->text())); });
    field->setFocus();
    const std::any answer = co_await platform::ui::showDialog(this, dialog);
    const std::optional<QString> text = platform::ui::resultAs<QString>(answer);
    // `self` is tested before any member is used, as the sheet can be closed while the dialog
    // waits.
    if (!text || !self) co_return;
    // Text of spaces alone becomes empty, so the panel shows no note line for it.
    m_cart.setNote(productId, text->trimmed());
    render();
}

// The preview never changes the cart itself. Each delete closes it with a product id; this loop
// then removes the line and opens a new preview from the changed cart, until one is closed without
// an id.
QCoro::Task<> AddItemsSheet::showPreview() {
    QPointer<AddItemsSheet> self(this);
    while (self) {
        auto *preview = new DraftPreviewSheet(m_cart, products());
        platform::ui::SheetOptions options;
        options.scrollControlled = true;
        options.heightFactor = 0.5;
        options.minHeightFactor = 0.3;
        options.maxHeightFactor = 0.85;
        const std::any answer = co_await platform::ui::showBottomSheet(this, preview, options);
        const std::optional<QString> removed = platform::ui::resultAs<QString>(answer);
        // A preview that was dismissed carries no QString, which ends the loop. The second test
        // must come before the cart is touched, because the sheet may have gone during the wait.
        if (!removed || !self) co_return;
        m_cart.removeLine(*removed);
        // Taken out of the open set as in removeOne(), so the product is folded when it is chosen
        // again.
        m_expanded.remove(*removed);
        render();
    }
}

QCoro::Task<> AddItemsSheet::confirm() {
    // Nothing chosen means the button is the way back: the sheet closes without a call to the
    // repository.
    if (m_cart.isEmpty()) {
        platform::ui::closeSheet(this);
        co_return;
    }
    // The flag is set before the first wait, so a second press while the items are being stored
    // can't send them twice.
    if (m_saving) co_return;
    m_saving = true;
    renderBar();
    QPointer<AddItemsSheet> self(this);
    // Copied out of the sheet because the line that invalidates the provider runs after the wait,
    // when the member may no longer exist.
    const QString sessionId = m_sessionId;
    try {
        // Stands inside the try so that an exception from building the items is shown in the same
        // way as one from storing them.
        const QList<SessionItemToAdd> items = m_cart.buildItems(products());
        // The local shared_ptr keeps the repository alive over the wait, even if its provider is
        // given a new one meanwhile.
        const std::shared_ptr<BanRepository> repo = ProviderContainer::instance().read(banRepositoryProvider);
        co_await repo->addSessionItems(items, sessionId);
        // Done before the test of `self`: the items are stored by now, so whoever shows the
        // session has to read them again even when this sheet is gone.
        ProviderContainer::instance().invalidate(sessionItemsProvider(sessionId));
        if (self) platform::ui::closeSheet(self);
    } catch (...) {
        const QString message = QStringLiteral("Lỗi thêm món: ") + refusalText(std::current_exception());
        if (!self) co_return;
        // Cleared before renderBar(), which reads it to enable the button again. The cart is left
        // as it was, so the same order can be sent once more.
        m_saving = false;
        renderBar();
        platform::ui::SnackOptions options;
        options.background = AppColors::color(AppColors::tables::addFailed);
        options.durationMs = platform::ui::SnackDuration::TableError;
        options.pointSize = 12;
        platform::ui::Snack::show(self, message, options);
    }
}

// ---------------------------------------------------------------------------------------------- preview

DraftPreviewSheet::DraftPreviewSheet(const DraftCart &cart, const QList<ProductModel> &products, QWidget *parent)
    : QFrame(parent) {
    // Draws the cart as it is at this moment and keeps no reference to it or to the products. The
    // sheet doesn't follow later changes, which is why showPreview() makes a new one after each
    // delete.
    setObjectName(QStringLiteral("draftPreviewSheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 8, 16, 16);
    col->setSpacing(8);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("cart"), AppColors::color(AppColors::deepNavy), 20));
    head->addWidget(icon);
    const QString navy = AppColors::css(AppColors::deepNavy);
    head->addWidget(text(QStringLiteral("Chi tiết món đã chọn"), 16, 800, navy, this), 1);
    head->addWidget(text(QString::number(cart.count()) + QStringLiteral(" món"), 13, 600, navy, this));
    col->addLayout(head);
    const QStringList lines = cart.lines();
    if (lines.isEmpty()) {
        QLabel *none =
            text(QStringLiteral("Chưa có món nào được chọn"), 14, 500, AppColors::css(AppColors::mutedGrey), this);
        none->setAlignment(Qt::AlignCenter);
        col->addWidget(none);
        // `m_lines` repeats the drawn texts as plain strings, the empty message included, so it
        // holds at least one entry.
        m_lines << none->text();
    }
    for (const QString &id : lines) {
        // Points into the caller's list, which outlives this constructor; no handler may capture
        // it.
        const ProductModel *product = nullptr;
        for (const ProductModel &p : products)
            if (p.id == id) product = &p;
        auto *row = new QHBoxLayout;
        row->addWidget(
            text(QString::number(cart.quantity(id)) + QStringLiteral("x"), 12, 800, QStringLiteral("white"), this));
        // Item 0 is the quantity label added just above. Its own sheet is put in front again so
        // that the badge look adds to the font and colour.
        row->itemAt(0)->widget()->setStyleSheet(
            row->itemAt(0)->widget()->styleSheet() +
            QStringLiteral(" background: %1; border-radius: 6px; padding: 2px 6px;").arg(navy));
        // A line whose product left the sellable list stays, greyed, out of the total; the confirm refuses it.
        const QString name = product ? product->name : QStringLiteral("(ngừng bán)");
        auto *names = new QVBoxLayout;
        names->addWidget(text(name, 14, 700, product ? navy : AppColors::css(AppColors::mutedGrey), this));
        // Collected in a fixed order: chosen options, then toppings with their counts, then the
        // note. The same list feeds both the small labels and the text in `m_lines`.
        QStringList chips;
        for (const Json &o : cart.chosenOptions(id)) chips << optionName(o);
        for (const auto &[toppingId, count] : cart.toppings(id)) {
            // A null row means the cart has no data for this topping id; its count is then shown
            // with the plain word "Topping".
            const Json row = cart.toppingRow(toppingId);
            chips << QStringLiteral("+") + QString::number(count) + QLatin1Char(' ') +
                         (row.is_null() ? QStringLiteral("Topping") : textMember(row, "name"));
        }
        if (!cart.note(id).isEmpty()) chips << QStringLiteral("📝 ") + cart.note(id);
        if (!chips.isEmpty()) {
            auto *wrap = new QWidget(this);
            auto *flow = new FlowLayout(wrap, 4, 4);
            for (const QString &c : chips)
                flow->addWidget(text(c, 11, 500, AppColors::css(AppColors::mutedGrey), wrap));
            names->addWidget(wrap);
        }
        row->addLayout(names, 1);
        auto *del = new QToolButton(this);
        del->setObjectName(QStringLiteral("previewDelete"));
        del->setIcon(AppIcons::icon(QStringLiteral("delete"), AppColors::color(AppColors::tables::occupied), 20));
        // Only reports the id as the sheet's answer. It is a QString so that showPreview() can
        // tell it from a dismissal.
        connect(del, &QToolButton::clicked, this, [this, id] { platform::ui::closeSheet(this, std::any(id)); });
        row->addWidget(del);
        col->addLayout(row);
        // Quantity 2, name "Phở" and one topping "Trứng" give "2x Phở | +1 Trứng"; without chips
        // the text ends after the name.
        m_lines << QString::number(cart.quantity(id)) + QStringLiteral("x ") + name +
                       (chips.isEmpty() ? QString() : QStringLiteral(" | ") + chips.join(QStringLiteral(" | ")));
    }
    col->addStretch(1);
}

} // namespace app::ban

#include "moc_AddItemsSheet.cpp"
