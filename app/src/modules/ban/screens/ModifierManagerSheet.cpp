/*
 * Lists the quick options of one product by group and lets the user add, switch on or off and
 * delete them. Writes go to the store first; after a success reload reads the rows again into
 * m_rows, and render rebuilds the page from m_rows, m_error and m_busy. The store calls are static
 * coroutines that hold the sheet through a QPointer, since it can be closed while they wait.
 * m_kept holds the id of an option being added across attempts, so each outcome of an insert has
 * to be settled there.
 */
#include "modules/ban/screens/ModifierManagerSheet.h"

#include "core/repositories/InsertOnce.h"
#include "core/widgets/SaveNotice.h"
#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/repositories/StoreCalls.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/MoneyText.h"
#include "core/utils/NameText.h"
#include "core/utils/TypedNumber.h"
#include "core/widgets/SaveNotice.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/Restyle.h"
#include "shared/widgets/TapArea.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

using platform::backend::OrderOptions;
using platform::backend::QueryBuilder;
using platform::backend::sb;

namespace {

const QString kTable = QStringLiteral("product_modifiers");
// Used both for a stored row without a group name and for an empty group field on adding, so the
// two land under one heading.
const QString kDefaultGroup = QStringLiteral("Mặc định");

// Size and weight go in through the font and only the colour through the style sheet. render
// relies on this when it takes a label's font, adds a strike-out and sets it again.
QLabel *text(const QString &s, int px, QFont::Weight weight, QRgb color, QWidget *parent, double opacity = 1) {
    auto *l = new QLabel(s, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(weight);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                         .arg(opacity < 1 ? AppColors::css(color, opacity) : AppColors::css(color)));
    return l;
}

QString groupOf(const Json &row) {
    const std::optional<QString> g = rows::textMember(row, "group_name");
    return g ? *g : kDefaultGroup;
}

// Only a stored false makes an option inactive; a missing, null or non-boolean value counts as
// active.
bool activeOf(const Json &row) {
    return !row.contains("is_active") || !row["is_active"].is_boolean() || row["is_active"].get<bool>();
}

// The type is checked before get, which would throw on a null or a text; such a price counts as 0.
double priceOf(const Json &row) {
    return row.contains("price_adjust") && row["price_adjust"].is_number() ? row["price_adjust"].get<double>() : 0.0;
}

QString idOf(const Json &row) { return rows::textMember(row, "id").value_or(QString()); }

// Call it only inside a catch block, as it reads the exception being handled. context is null when
// the sheet was closed during the write: the error is then logged but no message is shown.
void reportWriteError(QWidget *context, const char *what) {
    const QString text = platform::errorText(std::current_exception());
    qInfo().noquote() << QStringLiteral("[ModifierManager] %1 error: ").arg(QLatin1String(what)) + text;
    if (context) platform::ui::Snack::error(context, QStringLiteral("Lỗi: ") + text);
}

} // namespace

// Builds the title, the three pages and the input bar once; later changes go through render, which
// refills only the list page. The first read starts at the end.
ModifierManagerSheet::ModifierManagerSheet(ProductModel product, QWidget *parent)
    : QFrame(parent), m_product(std::move(product)) {
    setObjectName(QStringLiteral("modifierManager"));
    setStyleSheet(QStringLiteral("#modifierManager { background: %1; border-top-left-radius: 20px;"
                                 " border-top-right-radius: 20px; }")
                      .arg(AppColors::css(AppColors::white)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(8);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(20, 4, 20, 4);
    titles->addWidget(text(QStringLiteral("Cài đặt tùy chọn món"), 18, QFont::ExtraBold, AppColors::ink, this));
    auto *name = text(m_product.name, 14, QFont::DemiBold, AppColors::warmOrange, this);
    name->setObjectName(QStringLiteral("modifierProduct"));
    titles->addWidget(name);
    col->addLayout(titles);

    // The order in which the pages are added fixes their indexes, and render and state count on 0
    // for the explanation, 1 for the error and 2 for the list.
    m_pages = new QStackedWidget(this);
    // 0: the explanation (also while the first read runs).
    auto *empty = new QWidget(m_pages);
    auto *ec = new QVBoxLayout(empty);
    ec->setContentsMargins(24, 12, 24, 12);
    ec->setSpacing(10);
    ec->addStretch(1);
    auto *tune = new QLabel(empty);
    tune->setPixmap(AppIcons::pixmap(QStringLiteral("tune"), AppColors::translucent(AppColors::navy, 60), 56));
    tune->setAlignment(Qt::AlignCenter);
    ec->addWidget(tune);
    auto *none = text(QStringLiteral("Chưa có tùy chọn nhanh"), 16, QFont::Bold, AppColors::ink, empty);
    none->setAlignment(Qt::AlignCenter);
    ec->addWidget(none);
    auto *hint =
        text(QStringLiteral("Thêm các ghi chú nhanh bên dưới để nhân viên click chọn nhanh khi order (Không cần "
                            "gõ tay)."),
             13, QFont::Normal, AppColors::mutedGrey, empty);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    ec->addWidget(hint);
    auto *examples = new QFrame(empty);
    examples->setObjectName(QStringLiteral("modifierExamples"));
    examples->setStyleSheet(
        QStringLiteral("#modifierExamples { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(AppColors::css(AppColors::warmOrange, 0.08), AppColors::css(AppColors::warmOrange, 0.3)));
    auto *xc = new QVBoxLayout(examples);
    xc->addWidget(text(QStringLiteral("💡 Ví dụ cách thiết lập:"), 13, QFont::Bold, AppColors::warmOrange, examples));
    auto *lines = text(exampleText(), 12, QFont::Normal, AppColors::labelBrown, examples);
    lines->setObjectName(QStringLiteral("exampleLines"));
    lines->setWordWrap(true);
    xc->addWidget(lines);
    ec->addWidget(examples);
    ec->addStretch(2);
    m_pages->addWidget(empty);
    // 1: a failed read.
    auto *errorPage = new QWidget(m_pages);
    auto *erc = new QVBoxLayout(errorPage);
    erc->addStretch(1);
    m_errorLabel = text(QString(), 14, QFont::Medium, AppColors::red, errorPage);
    m_errorLabel->setObjectName(QStringLiteral("modifierError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    erc->addWidget(m_errorLabel);
    auto *retry = new QPushButton(QStringLiteral("Thử lại"), errorPage);
    retry->setObjectName(QStringLiteral("modifierRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { reload(); });
    erc->addWidget(retry, 0, Qt::AlignCenter);
    erc->addStretch(1);
    m_pages->addWidget(errorPage);
    // 2: the list.
    auto *scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(clearScrollAreaStyle());
    auto *page = new QWidget(scroll);
    // render empties and refills this layout on each pass, while the page widget under it stays.
    m_list = new QVBoxLayout(page);
    m_list->setContentsMargins(16, 8, 16, 8);
    m_list->setSpacing(8);
    scroll->setWidget(page);
    m_pages->addWidget(scroll);
    col->addWidget(m_pages, 1);

    // The input bar.
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("modifierBar"));
    bar->setStyleSheet(QStringLiteral("#modifierBar { background: %1; border-top: 1px solid %2; }")
                           .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
    auto *bc = new QVBoxLayout(bar);
    bc->setContentsMargins(12, 10, 12, 12);
    bc->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    const auto field = [bar](const QString &hint, const QString &name) {
        auto *e = new QLineEdit(bar);
        e->setObjectName(name);
        e->setPlaceholderText(hint);
        return e;
    };
    m_group = field(QStringLiteral("Nhóm"), QStringLiteral("modifierGroup"));
    m_group->setFixedWidth(90);
    m_name = field(QStringLiteral("Tên tùy chọn"), QStringLiteral("modifierName"));
    m_price = field(QStringLiteral("+Giá"), QStringLiteral("modifierPrice"));
    m_price->setFixedWidth(80);
    // The hint only guides an on-screen keyboard and rejects no text, so addModifier still has to
    // parse the price.
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(m_group);
    row->addWidget(m_name, 1);
    row->addWidget(m_price);
    m_add = new QPushButton(bar);
    m_add->setObjectName(QStringLiteral("modifierAdd"));
    m_add->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white, 22));
    m_add->setFixedSize(44, 44);
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 12px;"
                                        " min-height: 44px; }")
                             .arg(AppColors::css(AppColors::navy)));
    // The ring lies in a layout inside the button, in the place of the icon. render shows one or
    // the other, so the button keeps its size while saving.
    auto *inner = new QHBoxLayout(m_add);
    inner->setContentsMargins(0, 0, 0, 0);
    m_spinner = new BusyRing(Qt::white, 18, m_add);
    m_spinner->hide();
    inner->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_add, &QPushButton::clicked, this, [this] { addModifier(); });
    // Enter calls addModifier directly and not through the button, so the guard against a second
    // insert sits in addModifier itself.
    connect(m_name, &QLineEdit::returnPressed, this, [this] { addModifier(); });
    // textEdited fires for the user's typing only, not for the clear after a successful insert.
    connect(m_price, &QLineEdit::textEdited, this, [this] { m_priceError->hide(); });
    row->addWidget(m_add);
    bc->addLayout(row);
    m_priceError = text(QStringLiteral("Giá không hợp lệ"), 11, QFont::Normal, AppColors::red, bar);
    m_priceError->setObjectName(QStringLiteral("modifierPriceError"));
    m_priceError->hide();
    bc->addWidget(m_priceError);
    m_saveNotice = widgets::makeSaveNotice(bar);
    bc->addWidget(m_saveNotice);
    col->addWidget(bar);
    // Must stay last: the coroutine behind it runs at once up to its first wait, and if it ends
    // early render already needs the pages, the button and the ring.
    reload();
}

QCoro::Task<> ModifierManagerSheet::open(QWidget *context, ProductModel product) {
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    // The sheet paints its own white background with rounded top corners; an opaque one behind it
    // would fill those corners.
    options.transparentBackground = true;
    options.heightFactor = 0.75;
    options.minHeightFactor = 0.4;
    options.maxHeightFactor = 0.95;
    co_await platform::ui::showBottomSheet(context, new ModifierManagerSheet(std::move(product)), options);
}

QString ModifierManagerSheet::exampleText() {
    return QStringLiteral("• Nhóm: \"Mức cay\"  -> Tên: \"Cấp độ 2\"  -> Giá: 0\n"
                          "• Nhóm: \"Ghi chú\" -> Tên: \"Không hành\" -> Giá: 0\n"
                          "• Nhóm: \"Thêm món\" -> Tên: \"Thêm Mực\" -> Giá: 15000");
}

// The price is added only when above 0, so a free option shows its bare name, while "Thêm Mực" at
// 15000 gets two spaces, a plus and the formatted amount.
QString ModifierManagerSheet::optionText(const Json &row) {
    const QString name = rows::textMember(row, "name").value_or(QString());
    const double price = priceOf(row);
    return price > 0 ? name + QStringLiteral("  +") + fmtVnd(price) : name;
}

// Clears the error without drawing, so the page on screen stays until load ends. A render in
// between, for example from addModifier, then goes by the rows and not by the old error.
void ModifierManagerSheet::reload() {
    m_error.clear();
    load(QPointer<ModifierManagerSheet>(this));
}

// Runs on by itself after reload returns. self is checked again after the wait, before a member is
// touched, because the sheet may be gone by then.
QCoro::Task<> ModifierManagerSheet::load(QPointer<ModifierManagerSheet> self) {
    const QString productId = self->m_product.id;
    try {
        QueryBuilder q = sb().from(kTable);
        // Groups come in descending name order, and inside a group the higher sort_order comes
        // first. addModifier writes 0 for each new option, and the query sets no order among equal
        // values.
        q.select()
            .eq(QStringLiteral("product_id"), rows::text(productId))
            .order(QStringLiteral("group_name"), OrderOptions{.ascending = false, .nullsFirst = false})
            .order(QStringLiteral("sort_order"), OrderOptions{.ascending = false, .nullsFirst = false});
        const Json read = co_await q.execute();
        if (!self) co_return;
        // The old rows are dropped only once the answer is there, so a failed read leaves them in
        // m_rows. An answer that is not an array leaves the list empty and leads to the
        // explanation page.
        self->m_rows.clear();
        if (read.is_array())
            for (const Json &row : read) self->m_rows.append(row);
        // Stays true from the first successful read on; state uses it to tell an empty list from
        // one still loading.
        self->m_loaded = true;
        self->m_error.clear();
    } catch (...) {
        const QString text = platform::errorText(std::current_exception());
        qInfo().noquote() << "[ModifierManager] _loadModifiers error: " + text;
        // Comes after the log line, so a failed read is recorded even when the sheet has been
        // closed.
        if (!self) co_return;
        self->m_error = text;
    }
    self->render();
}

// Checks the input first and takes an id from m_kept only when a row is really going to be sent. A
// blank name ends it silently, a bad price with the message under the fields.
void ModifierManagerSheet::addModifier() {
    if (m_busy) return;
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) return;
    double price = 0;
    // An empty price field means no surcharge and is stored as 0; only text that can't be parsed
    // counts as an error.
    if (!m_price->text().trimmed().isEmpty()) {
        const std::optional<qint64> typed = parseTypedMoney(m_price->text(), true);
        if (!typed) {
            m_priceError->show();
            return;
        }
        price = double(*typed);
    }
    m_priceError->hide();
    const QString group = m_group->text().trimmed();
    Json row = Json::object();
    // Kept while an attempt's outcome is unknown: a retry after a lost answer adds the option once.
    row["id"] = rows::text(m_kept.take());
    row["product_id"] = rows::text(m_product.id);
    row["group_name"] = rows::text(group.isEmpty() ? kDefaultGroup : group);
    row["name"] = rows::text(name);
    row["price_adjust"] = rows::number(price);
    row["sort_order"] = 0;
    row["is_active"] = true;
    // Set before insert starts, so that a second click or Enter meanwhile stops at the check at
    // the top. insert clears it on each path that finds the sheet still open.
    m_busy = true;
    render();
    insert(QPointer<ModifierManagerSheet>(this), std::move(row));
}

// Ends in one of three ways: written, an earlier row found under the same id with other values, or
// failed. Each settles m_kept differently, and only the first clears the name and price fields.
QCoro::Task<> ModifierManagerSheet::insert(QPointer<ModifierManagerSheet> self, Json row) {
    std::optional<Json> storedEarlier;
    try {
        // These are the product and the values taken from the input bar. sort_order and is_active,
        // which addModifier writes as constants, are left out.
        const QList<const char *> compared{"product_id", "group_name", "name", "price_adjust"};
        co_await rows::insertOnce(kTable, std::move(row), compared, QStringLiteral("Tuỳ chọn"));
    } catch (const rows::StoredDifferently &e) {
        // Copied out because the exception ends with this handler; the filled optional also
        // selects the branch after the try.
        storedEarlier = e.stored();
    } catch (...) {
        reportWriteError(self, "_addModifier");
        if (!self) co_return;
        // Settled before the notice is made, since noticeAfterFailure is given m_kept. Both must
        // happen here, where the exception is still current. The typed text stays for another
        // attempt.
        self->m_kept.settleFailure(std::current_exception());
        widgets::noticeAfterFailure(self->m_saveNotice, self->m_kept);
        self->m_busy = false;
        self->render();
        co_return;
    }
    if (!self) co_return;
    // No render here: both paths below call reload, and load ends in render on success and on
    // failure, which takes the ring away. Until then the ring still turns, though a new press is
    // already accepted.
    self->m_busy = false;
    if (storedEarlier) {
        // An earlier press stored another option under this id: it shows in the list; what is typed stays.
        self->m_kept.settle(rows::SaveOutcome::StoredDifferent);
        // An example: "Thêm Mực" at 15000 was stored but its answer got lost, and the user then
        // changed the price to 20000 and pressed again. The notice names the stored 15000, and the
        // fields keep 20000.
        const Json &stored = *storedEarlier;
        QString values =
            QStringLiteral("tên \"") + rows::textMember(stored, "name").value_or(QString()) + QLatin1Char('"');
        if (priceOf(stored) > 0) values += QStringLiteral(", giá +") + fmtVnd(priceOf(stored));
        widgets::showSaveNotice(self->m_saveNotice, rows::storedEarlierText(QStringLiteral("Tuỳ chọn"), values) +
                                                        QStringLiteral(" Thêm lần nữa sẽ ghi một tuỳ chọn mới."));
        // The notice stays during the reload, because render does not touch m_saveNotice.
        self->reload();
        co_return;
    }
    self->m_kept.settle(rows::SaveOutcome::Written);
    widgets::hideSaveNotice(self->m_saveNotice);
    // The group field keeps its text, so the next option goes into the same group unless the user
    // changes it.
    self->m_name->clear();
    self->m_price->clear();
    self->reload();
}

// Writes the opposite of what the tapped card shows, not of what the store holds now. Two quick
// taps before the list is redrawn therefore send the same value twice.
void ModifierManagerSheet::toggleModifier(const Json &row) {
    change(QPointer<ModifierManagerSheet>(this), idOf(row), !activeOf(row));
}

void ModifierManagerSheet::deleteModifier(const Json &row) {
    change(QPointer<ModifierManagerSheet>(this), idOf(row), std::nullopt);
}

// active holds the new state, and nullopt means delete. The id is taken by value because the card
// and its captured row can vanish while the call waits.
QCoro::Task<> ModifierManagerSheet::change(QPointer<ModifierManagerSheet> self, QString id,
                                           std::optional<bool> active) {
    // idOf gives an empty text for a row without an id. The id is the only condition on the update
    // and the delete, so nothing is sent without a proper one.
    if (!rows::isRowId(id)) co_return;
    try {
        QueryBuilder q = sb().from(kTable);
        if (active) {
            Json values = Json::object();
            values["is_active"] = *active;
            q.update(std::move(values)).eq(QStringLiteral("id"), rows::text(id));
        } else {
            q.delete_().eq(QStringLiteral("id"), rows::text(id));
        }
        co_await q.execute();
        // m_rows is not changed by hand: a success shows through a new read, and after a failure
        // the card keeps its old look. The write itself does not depend on the sheet still being
        // open.
        if (self) self->reload();
    } catch (...) {
        reportWriteError(self, active ? "_toggleModifier" : "_deleteModifier");
    }
}

// Draws the button and picks the page from the current members, so it can be called after any
// change to them. An error wins over rows, and rows over the explanation; the cards are rebuilt
// only when the list is shown.
void ModifierManagerSheet::render() {
    m_add->setIcon(m_busy ? QIcon() : AppIcons::icon(QStringLiteral("add"), Qt::white, 22));
    m_spinner->setVisible(m_busy);
    if (!m_error.isEmpty()) {
        m_errorLabel->setText(QStringLiteral("Lỗi: ") + m_error);
        m_pages->setCurrentIndex(1);
        return;
    }
    // Also true while the first read runs, so the explanation stands in for a loading page.
    if (m_rows.isEmpty()) {
        m_pages->setCurrentIndex(0);
        return;
    }
    clearLayout(m_list);
    QWidget *page = m_list->parentWidget();
    // groupTexts groups with the same call, so its texts follow the order of the cards.
    for (const NamedGroup<Json> &group : groupByName(m_rows, groupOf)) {
        auto *header = text(group.name, 12, QFont::Bold, AppColors::mutedGrey, page);
        header->setObjectName(QStringLiteral("modifierGroupHeader"));
        m_list->addWidget(header);
        for (const Json &row : group.items) {
            const bool active = activeOf(row);
            auto *card = new QFrame(page);
            card->setObjectName(QStringLiteral("modifierCard"));
            card->setStyleSheet(
                QStringLiteral("#modifierCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                    .arg(AppColors::css(AppColors::white, active ? 1.0 : 0.5), AppColors::css(AppColors::line)));
            auto *line = new QHBoxLayout(card);
            line->setContentsMargins(10, 8, 6, 8);
            auto *tick = new QToolButton(card);
            tick->setObjectName(QStringLiteral("modifierToggle"));
            tick->setFixedSize(26, 26);
            tick->setIcon(active ? AppIcons::icon(QStringLiteral("check"), Qt::white, 18) : QIcon());
            tick->setStyleSheet(
                active ? QStringLiteral("QToolButton { background: %1; border: none; border-radius: 6px; }")
                             .arg(AppColors::css(AppColors::navy))
                       : QStringLiteral("QToolButton { background: transparent; border: 2px solid %1;"
                                        " border-radius: 6px; }")
                             .arg(AppColors::css(AppColors::navy, 0.25)));
            // The row is captured by value: load clears m_rows while this button can still be on
            // screen, and a reference would then dangle.
            connect(tick, &QToolButton::clicked, this, [this, row] { toggleModifier(row); });
            line->addWidget(tick);
            auto *label = text(optionText(row), 14, QFont::DemiBold, AppColors::navy, card, active ? 1.0 : 0.35);
            label->setObjectName(QStringLiteral("modifierText"));
            label->setWordWrap(true); // a long option's name goes on over lines, broken between words
            if (!active) {
                QFont f = label->font();
                f.setStrikeOut(true);
                label->setFont(f);
            }
            line->addWidget(label, 1);
            auto *bin = new QToolButton(card);
            bin->setObjectName(QStringLiteral("modifierDelete"));
            bin->setIcon(AppIcons::icon(QStringLiteral("delete"), AppColors::color(AppColors::red), 20));
            bin->setAutoRaise(true);
            connect(bin, &QToolButton::clicked, this, [this, row] { deleteModifier(row); });
            line->addWidget(bin);
            m_list->addWidget(card);
        }
    }
    // Takes up the free height below the cards, so that a short list stays at the top and is not
    // spread out.
    m_list->addStretch(1);
    m_pages->setCurrentIndex(2);
}

// Goes by the page shown and not by m_error or m_rows. Page 0 stands for two cases, which m_loaded
// tells apart: "loading" before the first successful read, "empty" after it.
QString ModifierManagerSheet::state() const {
    if (m_pages->currentIndex() == 1) return QStringLiteral("error");
    if (m_pages->currentIndex() == 2) return QStringLiteral("list");
    return m_loaded ? QStringLiteral("empty") : QStringLiteral("loading");
}

// The label keeps its last text after a later read succeeds, so this means something only while
// state gives "error".
QString ModifierManagerSheet::errorText() const { return m_errorLabel->text(); }
// The label's text is fixed, so being hidden is the sign of no error. isHidden reports the label's
// own hide, so the answer holds even when the sheet is not on screen.
QString ModifierManagerSheet::priceError() const { return m_priceError->isHidden() ? QString() : m_priceError->text(); }

// One line for each group, with " (tắt)" after inactive options: an active "Cấp độ 2" and an
// inactive "Cấp độ 3", both free, give "Mức cay: Cấp độ 2, Cấp độ 3 (tắt)".
QStringList ModifierManagerSheet::groupTexts() const {
    QStringList out;
    for (const NamedGroup<Json> &group : groupByName(m_rows, groupOf)) {
        QStringList options;
        for (const Json &row : group.items)
            options << optionText(row) + (activeOf(row) ? QString() : QStringLiteral(" (tắt)"));
        out << group.name + QStringLiteral(": ") + options.join(QStringLiteral(", "));
    }
    return out;
}

} // namespace app

#include "moc_ModifierManagerSheet.cpp"
