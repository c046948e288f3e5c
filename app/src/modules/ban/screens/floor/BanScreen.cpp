/*
 * Draws the floor of tables under its zone tabs and filters and runs the flows started from it:
 * opening a table, managing its session, editing zones and tables. Provider changes, choices in
 * the head and resizes lead to renderGrid(), which compares a signature, then describes the page
 * as keyed sections and moves cards that still fit into them instead of building new ones. The
 * flows are coroutines that write through the repository and leave the new data to the providers.
 * Those that go on after a wait hold a QPointer to the screen and test it, since the screen can go
 * while a sheet is open.
 */
#include "modules/ban/screens/floor/BanScreen.h"

#include "modules/ban/screens/BanLabels.h"
#include "core/permissions/UserActionPerms.h"
#include "core/providers/KitchenProviders.h"
#include "core/providers/SessionProvider.h"
#include "core/services/StoreAuthService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/utils/Responsive.h"
#include "modules/ban/providers/BanProviders.h"
#include "modules/ban/rules/StructureRules.h"
#include "modules/ban/screens/floor/BanRightPanel.h"
#include "modules/ban/screens/floor/FloorSheets.h"
#include "modules/ban/screens/floor/FloorWidgets.h"
#include "modules/ban/screens/floor/ZoneIcons.h"
#include "modules/ban/screens/session/TableSessionSheet.h"
#include "modules/ban/screens/RefusalText.h"
#include "modules/ban/screens/voids/SessionVoids.h"
#include "platform/errors/AppError.h"
#include "platform/state/State.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/FloatingActionDock.h"
#include "shared/widgets/CentredStates.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/KeyedRows.h"
#include "shared/widgets/LowPage.h"
#include "shared/widgets/ReflowBox.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace app::ban {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// Cards in rows of `columns` (fewer where the grid is too narrow for cards of `kMinCard`), each as wide as a column
// and `ratio` times wider than tall, or, in a row with a card that needs more to show its lines (a long name, the
// staff and the amount) at that width, as tall as that card.
class CardGrid : public QWidget {
public:
    static constexpr int kGap = 12;
    static constexpr int kMinCard = 110; // narrower, a card's lines wrap so far that it stands taller than wide
    explicit CardGrid(QWidget *parent) : QWidget(parent) {
        // The grid's height follows from its width, so the policy tells the parent layout to ask
        // heightForWidth() for it.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The cards in their order: cards of another grid move into this one, cards left out are no longer its own.
    void setCards(const QList<TableCard *> &list, int columns, double ratio) {
        m_columns = columns;
        m_ratio = ratio;
        m_cards.clear();
        for (TableCard *card : list) {
            // A change of parent hides a widget, hence the show() after it. It also takes the card
            // out of the old grid's cards(), which checks the parent.
            if (card->parentWidget() != this) card->setParent(this);
            card->show();
            m_cards << card;
        }
        // Two steps: the parent layout is told that the height may differ, and the cards are set
        // out at once for the present width, since a new set of cards need not bring a resize.
        updateGeometry();
        place();
    }
    // The cards still in this grid.
    QList<TableCard *> cards() const {
        // Filters on reading, so m_cards need not be cleaned when a card leaves: a deleted card is
        // a null QPointer, a moved one has another parent, and one marked "discarded" no longer
        // counts though it still exists.
        QList<TableCard *> out;
        for (const QPointer<TableCard> &card : m_cards)
            if (card && card->parentWidget() == this && !card->property("discarded").toBool()) out << card;
        return out;
    }
    bool hasHeightForWidth() const override { return true; }
    // The rows plus the gaps between them. With at most 3 columns and a ratio of 1, a width of 400
    // gives cards 125 wide; 7 cards make 3 rows, so 3 * 125 + 2 * 12 = 399, or more where a card
    // needs a taller row. Without cards the height is 0.
    int heightForWidth(int w) const override {
        const QList<int> rows = rowHeights(w);
        int h = rows.isEmpty() ? 0 : kGap * (int(rows.size()) - 1);
        for (const int r : rows) h += r;
        return h;
    }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }
    // 40 a column is less than kMinCard, so the grid may be squeezed below what its full set of
    // columns needs: with 4 columns it can shrink to 160, where columnsFor() gives 1.
    QSize minimumSizeHint() const override { return {m_columns * 40, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    bool event(QEvent *e) override {
        if (e->type() == QEvent::LayoutRequest) { // a card's lines changed
            updateGeometry();
            place();
        }
        return QWidget::event(e);
    }

private:
    // One gap is added to the width because n cards have n - 1 gaps between them. 354 holds
    // exactly three cards, 3 * 110 + 2 * 12, and (354 + 12) / 122 = 3, while 353 gives 2. The
    // lower bound keeps the divisions by this number valid; m_columns must be at least 1, as
    // std::clamp needs ordered bounds.
    int columnsFor(int w) const { return std::clamp((w + kGap) / (kMinCard + kGap), 1, m_columns); }
    // The division drops the remainder, so a few pixels may stay free at the right. Before the
    // grid has a width, the lower bound of 1 keeps the size positive.
    int cardWidth(int w) const {
        const int columns = columnsFor(w);
        return qMax(1, (w - kGap * (columns - 1)) / columns);
    }
    // Each row as tall as the shape makes a card, or as its tallest card needs.
    QList<int> rowHeights(int w) const {
        const int columns = columnsFor(w);
        const int cw = cardWidth(w);
        // The height the ratio asks for is where a row starts: 125 wide at a ratio of 1.25 gives
        // 100. A card in that row that needs 118 at this width raises the whole row to 118, and
        // the other rows keep their 100.
        const int shaped = qMax(1, qRound(cw / m_ratio));
        const QList<TableCard *> own = cards();
        QList<int> rows;
        for (int i = 0; i < own.size(); ++i) {
            if (i % columns == 0) rows << shaped;
            rows.last() = qMax(rows.last(), own[i]->heightForWidth(cw));
        }
        return rows;
    }
    // Takes columns, width and row heights from the same helpers as heightForWidth(), so the cards
    // end where the height told to the layout ends. A change of the arithmetic belongs in the
    // helpers, not here.
    void place() {
        const int columns = columnsFor(width());
        const int cw = cardWidth(width());
        const QList<TableCard *> own = cards();
        const QList<int> rows = rowHeights(width());
        int y = 0;
        for (int i = 0; i < own.size(); ++i) {
            const int row = i / columns;
            // At the first card of a row, other than the first row, y moves down by the height of
            // the row just finished, as rows can differ in height.
            if (i > 0 && i % columns == 0) y += rows[row - 1] + kGap;
            own[i]->setGeometry((i % columns) * (cw + kGap), y, cw, rows[row]);
        }
    }
    // Observed, not owned: the cards belong to their Qt parent and can be deleted or moved away
    // while they are listed here, which is why reading goes through cards().
    QList<QPointer<TableCard>> m_cards;
    // The most columns allowed; a narrow grid uses fewer.
    int m_columns = 1;
    double m_ratio = 1;
};

QLabel *centredNote(const QString &icon, const QString &text, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("floorNothing"));
    l->setAlignment(Qt::AlignCenter);
    const QColor muted = AppColors::color(AppColors::mutedGrey);
    // The text is read as markup, so "<" or "&" in it would not show as written; the callers pass
    // fixed sentences.
    l->setTextFormat(Qt::RichText);
    l->setText(text);
    l->setStyleSheet(QStringLiteral("font-size: 15px; color: %1; padding: 48px 16px;").arg(AppColors::css(muted)));
    l->setProperty("iconName", icon);
    return l;
}

QWidget *groupHeader(const FloorGroup &group, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(10);
    auto *pill = new QFrame(row);
    pill->setObjectName(QStringLiteral("zonePill"));
    pill->setStyleSheet(QStringLiteral("#zonePill { background: %1; border-radius: 14px; }")
                            .arg(AppColors::css(zoneColor(group.zone))));
    auto *p = new QHBoxLayout(pill);
    p->setContentsMargins(10, 4, 12, 4);
    p->setSpacing(6);
    auto *icon = new QLabel(pill);
    icon->setPixmap(zoneIconPixmap(group.zone.iconCode, Qt::white, 16));
    p->addWidget(icon);
    auto *name = new QLabel(group.zone.name, pill);
    name->setWordWrap(true); // a long zone name goes on over lines, broken between words
    name->setStyleSheet(QStringLiteral("color: white; font-weight: 700; font-size: 13px; background: transparent;"));
    p->addWidget(name);
    h->addWidget(pill);
    auto *count = new QLabel(groupCountText(group), row);
    // GridSection::setGroup() looks the label up by this name to change the count in a kept
    // header, so the two names must stay the same.
    count->setObjectName(QStringLiteral("groupCount"));
    count->setWordWrap(true);
    count->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::css(AppColors::mutedGrey)));
    h->addWidget(count);
    h->addStretch(1);
    return row;
}

// A section of the floor kept by key across redraws: a zone's group (its header, its grid and a rule under them)
// or the one grid of a zone tab.
class GridSection : public QWidget {
public:
    // A null group gives a section without header and rule, as a zone tab uses it, and m_zone
    // stays empty. The pointer is read here and not kept, so it may point to a local of the
    // caller.
    GridSection(const FloorGroup *group, QWidget *parent) : QWidget(parent) {
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        if (group) {
            m_zone = group->zone.toMap();
            col->addWidget(groupHeader(*group, this));
        }
        m_grid = new CardGrid(this);
        col->addWidget(m_grid);
        if (group) {
            auto *line = new QFrame(this);
            AppTheme::setRole(line, AppTheme::Role::Divider);
            col->addWidget(line);
        }
    }
    CardGrid *grid() const { return m_grid; }
    // Takes the group's counts; false when its header shows another zone's look (the section is built again).
    bool setGroup(const FloorGroup &group) {
        if (group.zone.toMap() != m_zone) return false;
        if (auto *count = findChild<QLabel *>(QStringLiteral("groupCount"))) count->setText(groupCountText(group));
        return true;
    }

private:
    CardGrid *m_grid;
    Json m_zone; // of the group's header
};

void showMessage(QWidget *context, const QString &text, QRgb color, int durationMs, bool bold = true) {
    platform::ui::SnackOptions options;
    options.background = AppColors::color(color);
    options.durationMs = durationMs;
    options.bold = bold;
    platform::ui::Snack::show(context, text, options);
}

// "Chưa đăng ký quán…" without a stored store.
QCoro::Task<QString> registeredStore() {
    // A missing id and an empty one are treated alike. The exception lands in the caller's catch,
    // which shows it behind its own prefix; both callers ask for the store before their first
    // write, so nothing is saved without one.
    const StoreInfo info = co_await StoreAuthService::getStoreInfo();
    const QString store = info.storeId.value_or(QString());
    if (store.isEmpty()) throw platform::AppError(QStringLiteral("Chưa đăng ký quán. Vui lòng đăng xuất và thử lại."));
    co_return store;
}

// The id is made on the device before the write, so the upsert that carries it adds a record
// instead of changing one.
QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

} // namespace

BanScreen::BanScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("banScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *bar = new QFrame(this);
    AppTheme::setRole(bar, AppTheme::Role::AppBar);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 10, 8, 10);
    auto *title = new QLabel(QStringLiteral("Quản lý bàn"), bar);
    AppTheme::setRole(title, AppTheme::Role::AppBarTitle);
    barRow->addWidget(title, 1);
    auto *addZoneButton = new QToolButton(bar);
    addZoneButton->setObjectName(QStringLiteral("addZoneButton"));
    addZoneButton->setToolTip(QStringLiteral("Thêm khu vực"));
    addZoneButton->setIcon(AppIcons::icon(QStringLiteral("add_chart"), Qt::white, 24));
    connect(addZoneButton, &QToolButton::clicked, this, [this] { addZone(); });
    barRow->addWidget(addZoneButton);
    root->addWidget(bar);

    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_body, 1);

    // renderBody() finds this widget by its name to show or hide the whole floor at once.
    auto *splitHost = new QWidget(m_body);
    splitHost->setObjectName(QStringLiteral("floorSplit"));
    m_split = new QHBoxLayout(splitHost);
    m_split->setContentsMargins(0, 0, 0, 0);
    m_split->setSpacing(0);
    m_gridArea = new QWidget(splitHost);
    auto *area = new QVBoxLayout(m_gridArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    m_scroll = new QScrollArea(m_gridArea);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One page for every redraw: the zone chips and the filters scroll above the sections, so a low window leaves
    // the cards the page's height once scrolled to them. Between the room it lends above and below them, the
    // sections (the table in view keeps its place when the sections above it shrink by more than the page is
    // scrolled, or the page is at its end).
    m_gridHost = new QWidget;
    m_gridHost->setObjectName(QStringLiteral("floorGrid"));
    auto *page = new QVBoxLayout(m_gridHost);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *head = new QWidget(m_gridHost);
    head->setObjectName(QStringLiteral("floorHead"));
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(0, 0, 0, 0);
    headColumn->setSpacing(0);
    m_tabs = new ZoneTabBar(head);
    m_tabs->onSelect = [this](int index) { selectZone(index); };
    m_tabs->onEdit = [this](const BanZoneModel &zone) { editZone(zone); };
    m_tabs->onAdd = [this] { addZone(); };
    headColumn->addWidget(m_tabs);
    headColumn->addWidget(buildFilterRow(head));
    auto *rule = new QFrame(head);
    AppTheme::setRole(rule, AppTheme::Role::Divider);
    headColumn->addWidget(rule);
    page->addWidget(head);
    auto *sections = new QWidget(m_gridHost);
    sections->setObjectName(QStringLiteral("floorSections"));
    m_gridColumn = new QVBoxLayout(sections);
    m_gridColumn->setContentsMargins(12, 12, 12, 12);
    m_gridColumn->setSpacing(10);
    m_gridColumn->addWidget(new ScrollSlack(ScrollSlack::Edge::Above, sections));
    // The slack above holds index 0 of the column, so the sections start at 1.
    m_sections = std::make_unique<KeyedRows>(m_gridColumn, 1);
    m_gridColumn->addWidget(new ScrollSlack(ScrollSlack::Edge::Below, sections));
    // Must remain the last item of the column: renderGrid() reaches it by position to switch its
    // stretch on or off.
    m_gridColumn->addStretch(1);
    page->addWidget(sections, 1); // a state fills what the head leaves of the view
    m_scroll->setWidget(m_gridHost);
    m_scroll->viewport()->setAutoFillBackground(false);
    area->addWidget(m_scroll, 1);
    m_split->addWidget(m_gridArea, 1, Qt::AlignTop);
    // Clears the alignment given on the line before: with one set, the area would keep to its size
    // hint instead of filling the height of the split.
    m_split->setAlignment(m_gridArea, Qt::Alignment());
    m_bodyLayout->addWidget(splitHost);
    // Stays hidden until renderBody() has zones to show.
    splitHost->hide();

    m_addTable = new QPushButton(AppIcons::icon(QStringLiteral("add"), Qt::white), QStringLiteral("Thêm bàn"), this);
    m_addTable->setObjectName(QStringLiteral("addTableButton"));
    AppTheme::setRole(m_addTable, AppTheme::Role::Fab);
    // The preset is worked out at the click, so it follows the zone tab chosen at that moment.
    connect(m_addTable, &QPushButton::clicked, this, [this] { addTable(addTablePreset()); });
    FloatingActionDock::attach(m_addTable, this);

    auto &c = ProviderContainer::instance();
    // Comes after the widgets are built, because the callbacks use them. The constructor draws
    // nothing by itself: the first body comes through this watch. New zones redraw the tabs, the
    // panel and the grid, while changes of tables or sessions go straight to renderGrid().
    c.watch(this, banZonesProvider, [this](const AsyncValue<QList<BanZoneModel>> &) { renderBody(); });
    c.listen(this, allBanTablesProvider, [this](const auto &) { renderGrid(); });
    c.listen(this, activeSessionsProvider, [this](const auto &) { renderGrid(); });
    // The empty callback draws nothing. The watch keeps the permissions in use while the screen
    // lives, and mayManageStructure() later awaits the same provider.
    c.watch(this, userActionPermsProvider, [](const auto &) {});
    c.listen(this, kitchenReadyStreamProvider, [this](const AsyncValue<KitchenReadyNotice> &notice) {
        const KitchenReadyNotice *n = notice.valueOrNull();
        // A state that is loading can still carry the notice before it; without this test the same
        // dishes would be announced again.
        if (!n || notice.isLoading()) return;
        platform::ui::SnackOptions options;
        options.background = AppColors::color(AppColors::tables::ready);
        options.durationMs = platform::ui::SnackDuration::KitchenReady;
        options.bold = true;
        options.icon = AppIcons::icon(QStringLiteral("check_circle"), Qt::white, 20);
        options.scope = storeMessageScope();
        // Tickets done together are told together: one notice naming every table.
        options.group = QStringLiteral("kitchenReady");
        options.part = n->label;
        // Builds the text of a joined notice from its parts: "Bàn 1" and "Bàn 2" give "Bàn 1, Bàn
        // 2: Món ăn đã sẵn sàng!". The wording has to match the single notice below.
        options.joined = [](const QStringList &labels) {
            return labels.join(QStringLiteral(", ")) + QStringLiteral(": Món ăn đã sẵn sàng!");
        };
        platform::ui::Snack::show(this, n->label + QStringLiteral(": Món ăn đã sẵn sàng!"), options);
    });
}

// Defined here, where KeyedRows is a complete type: the unique_ptr holding the sections needs that
// to delete it.
BanScreen::~BanScreen() = default;

QWidget *BanScreen::buildFilterRow(QWidget *parent) {
    // Every choice stays in view: the sizes stand at the right of the statuses, then under them, and the last
    // status joins the sizes' line when the statuses alone do not fit across.
    auto *row = new ReflowBox(parent, 8, 8);
    row->setObjectName(QStringLiteral("filterRow"));
    row->setContentsMargins(12, 6, 12, 6);
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    struct Chip {
        QString label;
        QString filter;
        QRgb color;
        bool dot;
    };
    const Chip chips[] = {{QStringLiteral("Tất cả bàn"), TableFilter::kAll, AppColors::deepNavy, false},
                          {QStringLiteral("Đang có khách"), TableFilter::kOccupied, AppColors::tables::occupied, true},
                          {QStringLiteral("Bàn trống"), TableFilter::kEmpty, AppColors::tables::free, true}};
    for (const Chip &chip : chips) {
        auto *b = platform::ui::writtenButton((chip.dot ? QStringLiteral("● ") : QString()) + chip.label, row);
        b->setObjectName(QStringLiteral("tableFilter_") + chip.filter);
        // renderGrid() reads these properties back to find the chosen chip and its colour, so the
        // value must be the same text setTableFilter() stores.
        b->setProperty("filter", chip.filter);
        b->setProperty("chipColor", AppColors::css(chip.color));
        b->setCursor(Qt::PointingHandCursor);
        // Copied for the click: chip refers to a local array that is gone once this method
        // returns.
        const QString filter = chip.filter;
        connect(b, &QPushButton::clicked, this, [this, filter] { setTableFilter(filter); });
        m_filterChips << b;
    }
    auto *sizeGroup = new QWidget(row);
    sizeGroup->setObjectName(QStringLiteral("cardSizes"));
    auto *h = new QHBoxLayout(sizeGroup);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    const std::pair<QString, QString> sizes[] = {{TableCardSize::kLarge, QStringLiteral("To")},
                                                 {TableCardSize::kMedium, QStringLiteral("Vừa")},
                                                 {TableCardSize::kSmall, QStringLiteral("Nhỏ")}};
    for (const auto &[size, label] : sizes) {
        auto *b = platform::ui::writtenButton(label, sizeGroup);
        b->setObjectName(QStringLiteral("cardSize_") + size);
        b->setProperty("size", size);
        b->setCursor(Qt::PointingHandCursor);
        // A named copy, because a lambda could not capture a structured binding before C++20; the
        // array behind it also ends with this method.
        const QString value = size;
        connect(b, &QPushButton::clicked, this, [this, value] { setCardSize(value); });
        m_sizeButtons << b;
        h->addWidget(b);
    }
    using Cell = ReflowBox::Cell;
    const Cell stretch{{}, 1};
    // Taken by position, so the order of the chips array decides which button a cell gets: a
    // status added or moved there changes the arrangements here.
    const Cell all{{m_filterChips[0]}}, occupied{{m_filterChips[1]}}, empty{{m_filterChips[2]}}, sized{{sizeGroup}};
    row->setArrangements({{{all, occupied, empty, stretch, sized}},
                          {{all, occupied, empty, stretch}, {stretch, sized}},
                          {{all, occupied, stretch}, {empty, stretch, sized}}});
    return row;
}

void BanScreen::selectZone(int index) {
    // Index 0 is the tab without a zone of its own, and index n stands for m_knownZones[n - 1].
    // Negative values become 0. The upper end is not checked here, so a reader of the index has to
    // do that, as addTablePreset() does.
    m_selectedZoneIndex = qMax(0, index);
    m_tabs->setZones(m_knownZones, m_selectedZoneIndex);
    renderGrid();
}

void BanScreen::setTableFilter(const QString &filter) {
    m_tableFilter = filter;
    renderGrid();
}

void BanScreen::setCardSize(const QString &size) {
    m_cardSize = size;
    renderGrid();
}

// With 3 zones, index 2 gives the id of m_knownZones[1]. Index 0, or 4 after zones have gone,
// gives nothing, and addTable() then proposes its first zone.
std::optional<QString> BanScreen::addTablePreset() const {
    if (m_selectedZoneIndex >= 1 && m_selectedZoneIndex <= m_knownZones.size())
        return m_knownZones[m_selectedZoneIndex - 1].id;
    return std::nullopt;
}

int BanScreen::gridColumns() const { return floorColumns(m_cardSize, Responsive::isMobile(this)); }
double BanScreen::gridAspectRatio() const { return floorAspectRatio(m_cardSize, Responsive::isMobile(this)); }

QList<TableCard *> BanScreen::cards() const {
    QList<TableCard *> out;
    // The sections can also be a state, such as the progress or a note, which holds no cards; the
    // cast passes over those.
    for (QWidget *section : m_sections->rows())
        if (auto *grid = dynamic_cast<GridSection *>(section)) out += grid->grid()->cards();
    return out;
}

void BanScreen::renderBody() {
    const auto zones = ProviderContainer::instance().read(banZonesProvider);
    QWidget *split = m_body->findChild<QWidget *>(QStringLiteral("floorSplit"));
    // Removes the state left by the call before, found by the name set further down. That name
    // replaces the one the builder gave, or the next call would not find the widget and states
    // would pile up.
    for (QWidget *w : m_body->findChildren<QWidget *>(QStringLiteral("floorState"), Qt::FindDirectChildrenOnly))
        w->deleteLater();
    // The value is asked for before the error: a failure that still comes with zones leaves the
    // floor on screen, and the error or the progress takes the body just when there are no zones
    // at hand.
    if (!zones.hasValue()) {
        split->hide();
        QWidget *state = zones.hasError()
                             ? static_cast<QWidget *>(centredText(
                                   QStringLiteral("floorError"), QStringLiteral("Lỗi: ") + platform::errorText(zones.error()),
                                   m_body))
                             : centredProgress(m_body);
        state->setObjectName(QStringLiteral("floorState"));
        m_bodyLayout->addWidget(state);
        m_addTable->hide();
        return;
    }
    split->show();
    m_addTable->show();
    m_addTable->raise();
    // Stored before the calls below, since a panel made in updateLayout() and the grid in
    // renderGrid() read the zones from this member.
    m_knownZones = zones.value();
    m_tabs->setZones(m_knownZones, m_selectedZoneIndex);
    if (m_panel) m_panel->setZones(m_knownZones);
    updateLayout();
    renderGrid();
}

void BanScreen::renderGrid() {
    // Chips and size buttons are styled before the signature is compared. A choice made while the
    // sessions are loading leaves the signature as it was, and would otherwise not show on the
    // buttons.
    for (QPushButton *b : m_filterChips) {
        const bool on = b->property("filter").toString() == m_tableFilter;
        const QString color = b->property("chipColor").toString();
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                        " border-radius: 16px; min-height: 32px; padding: 0 14px; font-weight: %4; }")
                             .arg(on ? color : AppColors::css(AppColors::white),
                                  on ? QStringLiteral("white") : AppColors::css(AppColors::deepNavy),
                                  on ? color : AppColors::css(AppColors::line), on ? QStringLiteral("700")
                                                                                   : QStringLiteral("500")));
    }
    for (QPushButton *b : m_sizeButtons) {
        const bool on = b->property("size").toString() == m_cardSize;
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                        " border-radius: 8px; min-height: 30px; padding: 0 12px; font-weight: 600; }")
                             .arg(on ? AppColors::css(AppColors::deepNavy) : AppColors::css(AppColors::white),
                                  on ? QStringLiteral("white") : AppColors::css(AppColors::deepNavy),
                                  AppColors::css(AppColors::line)));
    }
    auto &c = ProviderContainer::instance();
    const auto tables = c.read(allBanTablesProvider);
    const auto sessions = c.read(activeSessionsProvider);
    // Follows the order of the branches further down: failed sessions, missing sessions, missing
    // tables, then the floor. In that last case the tab, the filter, the card size and the column
    // count are added to the lists, because they change the drawing while the data stays the same.
    // A new input to the drawing belongs in here too, or its change is not drawn.
    QString signature;
    if (sessions.hasError()) signature = QStringLiteral("sessions failed");
    else if (!sessions.hasValue()) signature = QStringLiteral("sessions loading");
    else if (!tables.hasValue()) signature = QStringLiteral("no tables");
    else
        signature = floorSignature(tables.value(), sessions.value(), m_knownZones) + QLatin1Char('#') +
                    QString::number(m_selectedZoneIndex) + m_tableFilter + m_cardSize +
                    QString::number(gridColumns());
    if (signature == m_gridSignature) return;
    m_gridSignature = signature;

    // The page stays: its sections and cards are kept by key (a card whose session is the same keeps following its
    // items), so the table in view keeps its place, with the room the page lends and the room under the last row.
    ScrollAnchor keep(m_scroll);
    // Emptied first, so that a loading or failed floor does not keep the groups and tables of the
    // one before.
    m_view = {};
    // The page's sections by key: a state that takes the page's height (centred in it), or a grid of cards.
    struct Section {
        QString key;
        std::function<QWidget *()> build;
        std::function<bool(QWidget *)> update; // none: built again
        bool fills = false;
    };
    QList<Section> sections;
    // A state has no update function, so it is built anew whenever the signature changes, and it
    // is marked to fill the page.
    const auto state = [&sections](const QString &key, std::function<QWidget *()> build) {
        sections.append({key, std::move(build), {}, true});
    };
    // A card of the same table, zone and size is kept, so a change of state fades over 300 ms.
    QHash<QString, TableCard *> previous;
    // The cards now on screen, by table id. cardFor() takes out the ones it uses again, and what
    // is left once the sections are set is discarded at the end.
    for (TableCard *card : cards()) previous.insert(card->table().id, card);
    const auto cardFor = [this, &sessions, &previous](const BanTableModel &t, const BanZoneModel &zone) {
        const OpenSessions &open = sessions.value();
        std::optional<BanSessionModel> session;
        // value() would give a default session for a missing key, so contains() is asked first: an
        // empty optional is what marks a free table.
        if (open.contains(t.id)) session = open.value(t.id);
        TableCard *card = previous.take(t.id);
        // size() is the card size chosen by the user, not the widget's geometry. The session is
        // left out of the test on purpose of the kept card: setSession() brings it up to date in
        // place.
        if (card && card->size() == m_cardSize && card->table().toMap() == t.toMap() &&
            card->zone().toMap() == zone.toMap()) {
            card->setSession(session);
        } else {
            // take() has removed the card from the map, so one that no longer fits is put back for
            // the loop at the end to discard.
            if (card) previous.insert(t.id, card); // dropped below
            card = new TableCard(t, session, zone, m_cardSize);
            // The table's id, so a rebuilt card carries the same key as the card it replaces.
            ScrollAnchor::setKey(card, t.id);
        }
        // Set on kept cards as well: the functions hold copies of the table, session and zone, and
        // with an old copy a tap would still offer to open a table that is being served by now.
        card->onTap = [this, t, session, zone] {
            if (session)
                manageSession(t, *session, zone);
            else
                openTable(t, zone);
        };
        card->onLongPress = [this, t, session] { showTableOptions(t, session); };
        return card;
    };
    // The cards of `tables` under the group's header (none: the zone tab's one grid).
    const auto grid = [&, columns = gridColumns(), ratio = gridAspectRatio()](
                          const QString &key, std::optional<FloorGroup> group, const QList<BanTableModel> &tables) {
        // Serves twice, as the section's update and, through build, to fill a new section. Columns
        // and ratio are worked out once for the whole redraw, so the groups share one shape.
        const auto fill = [this, cardFor, columns, ratio, group, tables](QWidget *section) {
            // The cast holds because the keys of grids, "flat" and "zone:…", differ from those of
            // the states: what is kept under such a key is a GridSection.
            auto *s = static_cast<GridSection *>(section);
            // Leaves before a card is taken from previous, so the section built in its place can
            // still pick up the cards of this one.
            if (group && !s->setGroup(*group)) return false;
            QList<TableCard *> list;
            for (const BanTableModel &t : tables)
                list << cardFor(t, group ? group->zone : zoneForTable(t, m_knownZones));
            s->grid()->setCards(list, columns, ratio);
            return true;
        };
        const auto build = [this, fill, group] {
            auto *section = new GridSection(group ? &*group : nullptr, m_gridHost);
            fill(section);
            return section;
        };
        sections.append({key, build, fill});
    };
    // Here a failure wins even over a value, other than with the zones in renderBody(): the cards
    // give way to the error text.
    if (sessions.hasError()) {
        const QString text = platform::errorText(sessions.error());
        state(QStringLiteral("sessionsError"),
              [this, text] { return centredText(QStringLiteral("floorSessionsError"), text, m_gridHost); });
    } else if (!sessions.hasValue()) {
        state(QStringLiteral("progress"), [this] { return centredProgress(m_gridHost); });
    } else if (tables.hasValue()) {
        m_view = buildFloorView(tables.value(), sessions.value(), m_knownZones, m_selectedZoneIndex, m_tableFilter);
        switch (m_view.kind) {
        // Without tables the page offers to add one. No zone is preset, so addTable() falls back
        // to the first zone, or to making one.
        case FloorView::Kind::NoTables:
            state(QStringLiteral("setUp"),
                  [this] { return new FloorEmptyState([this] { addTable(std::nullopt); }, m_gridHost); });
            break;
        case FloorView::Kind::Nothing:
            // An empty result is explained by the filter: a status filter gets a plain note, since
            // tables may exist in the other state, while the unfiltered view offers to add a table
            // to the zone.
            if (m_tableFilter == TableFilter::kOccupied) {
                state(QStringLiteral("nothingOccupied"), [this] {
                    return centredNote(QStringLiteral("people"), QStringLiteral("Hiện tại không có bàn nào có khách"),
                                       m_gridHost);
                });
            } else if (m_tableFilter == TableFilter::kEmpty) {
                state(QStringLiteral("nothingEmpty"), [this] {
                    return centredNote(QStringLiteral("check_circle"), QStringLiteral("Không có bàn nào trống"),
                                       m_gridHost);
                });
            } else {
                // Copied out, as m_view is emptied on the next redraw while the button may still
                // be there.
                const std::optional<QString> preset = m_view.presetZoneId;
                state(QStringLiteral("setUpZone"),
                      [this, preset] { return new FloorEmptyState([this, preset] { addTable(preset); }, m_gridHost); });
            }
            break;
        case FloorView::Kind::Flat:
            grid(QStringLiteral("flat"), std::nullopt, m_view.tables);
            break;
        case FloorView::Kind::Grouped:
            // Keyed by zone id, so a group that gains or loses a table keeps its section and its
            // header, and a changed order of zones does not mix them up.
            for (const FloorGroup &group : m_view.groups)
                grid(QStringLiteral("zone:") + group.zone.id, group, group.tables);
            break;
        }
    }
    QStringList keys;
    for (const Section &section : std::as_const(sections)) keys << section.key;
    // The sections are built or updated inside this call; until now the list held nothing but
    // functions. Cards leave previous at this point, so the loop that discards the remaining ones
    // has to come after it. A section without an update function counts as unfit and is built
    // again.
    m_sections->setRows(
        keys, [&](int i) { return sections[i].build(); },
        [&](QWidget *row, int i) { return sections[i].update && sections[i].update(row); });
    // The cards of tables no longer shown.
    for (TableCard *card : std::as_const(previous)) discardWidget(card);
    // A state fills the page; grids sit at its top.
    bool fills = false;
    // Set for each section on every redraw, because a kept position may have held a state before
    // and a grid now.
    for (qsizetype i = 0; i < sections.size(); ++i) {
        m_gridColumn->setStretchFactor(m_sections->at(int(i)), sections[i].fills ? 1 : 0);
        fills = fills || sections[i].fills;
    }
    // The free height goes either to a state or to the closing stretch. If both had a factor of 1
    // they would share it, and the state would be centred in the upper part instead of in the
    // page.
    m_gridColumn->setStretch(m_gridColumn->count() - 1, fills ? 0 : 1);
}

void BanScreen::updateLayout() {
    // By the width the window gives, so the panel does not come and go with the shell's scroll bar.
    const bool wide = givenWidth(this) > kWideAbove;
    // The panel is made and deleted rather than hidden, so its listeners and its ticker exist just
    // while the window is wide. A new panel knows no zones and gets the present ones here; later
    // ones reach it through renderBody().
    if (wide && !m_panel) {
        m_panel = new BanRightPanel(m_body);
        m_panel->setZones(m_knownZones);
        m_split->addWidget(m_panel);
    } else if (!wide && m_panel) {
        // A deleted widget leaves its layout by itself, but the pointer has to go back to null:
        // renderBody() and placeAddButton() test it.
        delete m_panel;
        m_panel = nullptr;
    }
    placeAddButton();
}

void BanScreen::placeAddButton() {
    if (!m_addTable) return;
    // Clear of the right panel; the dock leaves the grid room under its last row.
    FloatingActionDock *dock = FloatingActionDock::of(m_addTable);
    if (!dock) return;
    // The button floats over the whole screen, panel included, so the inset moves it left by the
    // panel's width; without a panel it goes back to 0.
    dock->setRightInset(m_panel ? BanRightPanel::kWidth : 0);
    dock->update();
}

void BanScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // First the panel, then the grid. Calling renderGrid() on each resize is cheap: as long as the
    // column count stays the same it ends at the signature, and the grids place their cards in
    // their own resize.
    updateLayout();
    renderGrid();
}

// ---------------------------------------------------------------------------------------------- flows

QCoro::Task<> BanScreen::openTable(BanTableModel table, BanZoneModel zone) {
    // Keeps a second tap from opening another sheet while the first is up. The flag is set before
    // the first wait and cleared on the last line, which both the normal path and the catch reach;
    // an early co_return in between would leave it set and block opening.
    if (m_isOpeningTable) co_return;
    m_isOpeningTable = true;
    QPointer<BanScreen> self(this);
    try {
        const std::shared_ptr<BanRepository> repo = ProviderContainer::instance().read(banRepositoryProvider);
        const QString tableId = table.id;
        // Holds the repository and the table's id by value, not the screen, so the sheet can run
        // it without the screen.
        OpenTableSheet::OpenAction open = [repo, tableId](int guests) { return repo->openSession(tableId, guests); };
        auto *sheet = new OpenTableSheet(table, zone, open);
        platform::ui::SheetOptions options;
        options.scrollControlled = true;
        const std::any result = co_await platform::ui::showBottomSheet(this, sheet, options);
        // A sheet closed without opening the table leaves this empty, and the flow ends without a
        // message.
        const std::optional<BanSessionModel> session = platform::ui::resultAs<BanSessionModel>(result);
        if (session && self) {
            // Asks for the sessions again before the session sheet opens, so that the floor learns
            // of the new session without waiting for that sheet to close.
            ProviderContainer::instance().invalidate(activeSessionsProvider);
            QWidget *context = self.data();
            const BanSessionModel opened = *session;
            co_await TableSessionSheet::open(context, table, opened, zone, true);
        }
    } catch (...) {
        const QString text = QStringLiteral("Lỗi: ") + refusalText(std::current_exception());
        if (self) platform::ui::Snack::error(self, text);
    }
    if (self) m_isOpeningTable = false;
}

QCoro::Task<> BanScreen::manageSession(BanTableModel table, BanSessionModel session, BanZoneModel zone) {
    // The last argument is what sets this call apart from the one in openTable(), which passes
    // true for a session opened a moment ago.
    co_await TableSessionSheet::open(this, table, session, zone, false);
}

// The gate in front of the flows that change zones or tables. It tells the user of a refusal
// itself, so callers just stop on false. A true answer says nothing about the screen still being
// there, which callers test as well.
QCoro::Task<bool> BanScreen::mayManageStructure(QString actionName) {
    QPointer<BanScreen> self(this);
    QSet<QString> perms;
    try {
        // Waits for the permissions if they are not loaded yet. A failed read leaves the set empty
        // and thus ends as a refusal.
        perms = co_await ProviderContainer::instance().future(userActionPermsProvider);
    } catch (...) {
    }
    if (perms.contains(QStringLiteral("ban.manage_structure"))) co_return true;
    if (self)
        showMessage(self, QStringLiteral("Bạn không có quyền \"") + actionName + QStringLiteral("\"."),
                    AppColors::tables::occupied, platform::ui::SnackDuration::Standard);
    co_return false;
}

QCoro::Task<> BanScreen::addZone() {
    QPointer<BanScreen> self(this);
    const QString actionName = QStringLiteral("Thêm khu vực");
    const bool allowed = co_await mayManageStructure(actionName);
    if (!allowed || !self) co_return;
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    auto *sheet = new ZoneFormSheet(std::nullopt);
    const std::any answer = co_await platform::ui::showBottomSheet(this, sheet, options);
    const std::optional<ZoneFormResult> form = platform::ui::resultAs<ZoneFormResult>(answer);
    // No answer means the sheet was closed. An answer to remove ends the flow as well, as there is
    // no zone yet to take away.
    if (!form || form->remove || !self) co_return;
    try {
        const std::shared_ptr<BanRepository> repo = ProviderContainer::instance().read(banRepositoryProvider);
        // Read afresh instead of taken from m_knownZones, so the next sort order also counts zones
        // this screen has not received yet.
        const QList<BanZoneModel> zones = co_await repo->getZones();
        const QString store = co_await registeredStore();
        BanZoneModel zone;
        zone.id = newUuid();
        zone.storeId = store;
        zone.name = form->name;
        zone.colorValue = colorFromHex(form->color);
        zone.iconCode = form->iconCode;
        zone.sortOrder = nextZoneSortOrder(zones);
        zone.isActive = true;
        co_await repo->upsertZone(zone);
        // Index 0 is valid whatever zones the screen knows by now; the new zone may not be in
        // m_knownZones yet, so its own tab cannot be chosen by index here.
        if (self) selectZone(0);
    } catch (...) {
        const QString text = QStringLiteral("Lỗi thêm khu: ") + refusalText(std::current_exception());
        if (self) showMessage(self, text, AppColors::tables::occupied, platform::ui::SnackDuration::TableError, false);
    }
}

QCoro::Task<> BanScreen::editZone(BanZoneModel zone) {
    QPointer<BanScreen> self(this);
    const QString actionName = QStringLiteral("Sửa khu vực");
    const bool allowed = co_await mayManageStructure(actionName);
    if (!allowed || !self) co_return;
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    auto *sheet = new ZoneFormSheet(zone);
    const std::any answer = co_await platform::ui::showBottomSheet(this, sheet, options);
    const std::optional<ZoneFormResult> form = platform::ui::resultAs<ZoneFormResult>(answer);
    if (!form || !self) co_return;
    try {
        const std::shared_ptr<BanRepository> repo = ProviderContainer::instance().read(banRepositoryProvider);
        if (form->remove) {
            const QString title = QStringLiteral("Xoá khu \"") + zone.name + QStringLiteral("\"?");
            const QString body = QStringLiteral("Các bàn của khu này sẽ không còn hiện trên sơ đồ.");
            const QString action = QStringLiteral("Xoá khu");
            platform::ui::ConfirmOptions destructive;
            destructive.destructive = true;
            const bool sure = co_await platform::ui::confirm(this, title, body, action, destructive);
            // Saying no leaves the zone as it was; what was typed into the form is not saved
            // either, since the form's answer was to remove.
            if (!sure || !self) co_return;
            co_await repo->deactivateZone(zone.id);
            // The chosen tab may be that of the zone just removed, and the zones after it move
            // down by one, so an index kept from before could point to another zone.
            if (self) selectZone(0);
            co_return;
        }
        // Starts from a copy, so the id, the store and the sort order stay. With the same id the
        // upsert changes this zone instead of adding one.
        BanZoneModel edited = zone;
        edited.name = form->name;
        edited.colorValue = colorFromHex(form->color);
        edited.iconCode = form->iconCode;
        co_await repo->upsertZone(edited);
    } catch (...) {
        const QString text = QStringLiteral("Lỗi: ") + refusalText(std::current_exception());
        if (self) showMessage(self, text, AppColors::tables::occupied, platform::ui::SnackDuration::TableError, false);
    }
}

QCoro::Task<> BanScreen::addTable(std::optional<QString> zoneId) {
    QPointer<BanScreen> self(this);
    const QString actionName = QStringLiteral("Thêm bàn");
    const bool allowed = co_await mayManageStructure(actionName);
    if (!allowed || !self) co_return;
    const std::shared_ptr<BanRepository> repo = ProviderContainer::instance().read(banRepositoryProvider);
    QList<BanZoneModel> zones;
    try {
        zones = co_await repo->getZones();
        // Without zones the zone flow runs first. addZone() gives nothing back and shows its own
        // errors, so the list is read again to see whether it worked; if it is still empty, after
        // a cancel or a failure, the flow ends below without a second message.
        if (zones.isEmpty()) {
            co_await addZone();
            if (!self) co_return;
            zones = co_await repo->getZones();
        }
    } catch (...) {
        const QString text = QStringLiteral("Lỗi thêm bàn: ") + refusalText(std::current_exception());
        if (self) showMessage(self, text, AppColors::tables::occupied, platform::ui::SnackDuration::TableError, false);
        co_return;
    }
    if (zones.isEmpty() || !self) co_return;
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    // The zone asked for, else the first one. first() needs a non-empty list, which the test above
    // guarantees.
    const std::optional<QString> preset = zoneId ? zoneId : std::optional<QString>(zones.first().id);
    auto *sheet = new TableFormSheet(zones, preset, std::nullopt);
    const std::any answer = co_await platform::ui::showBottomSheet(this, sheet, options);
    const std::optional<TableFormResult> form = platform::ui::resultAs<TableFormResult>(answer);
    if (!form || form->remove || !self) co_return;
    try {
        const QString store = co_await registeredStore();
        const QList<BanTableModel> tables = co_await repo->getAllTables();
        // The new tables go on from one starting number: if it is 5, a batch of three gets 5, 6
        // and 7. The tables are read just before, so that the number counts those already in the
        // zone.
        const int first = nextTableSortOrder(tables, form->zoneId);
        // A batch count of 0 or less is treated as 1, so a single table needs no special case.
        const QStringList names = batchTableNames(form->name, qMax(1, form->batchCount));
        // One write after the other, with no undo: if the third of five fails, the first two stay,
        // the last two are not sent and the error is shown. The loop uses the repository and
        // locals alone, so it runs to its end even if the screen is closed meanwhile.
        for (int i = 0; i < names.size(); ++i) {
            BanTableModel table;
            table.id = newUuid();
            table.zoneId = form->zoneId;
            table.storeId = store;
            table.name = names[i];
            table.capacity = form->capacity;
            table.sortOrder = first + i;
            table.isActive = true;
            co_await repo->upsertTable(table);
        }
    } catch (...) {
        const QString text = QStringLiteral("Lỗi thêm bàn: ") + refusalText(std::current_exception());
        if (self) showMessage(self, text, AppColors::tables::occupied, platform::ui::SnackDuration::TableError, false);
    }
}

QCoro::Task<> BanScreen::showTableOptions(BanTableModel table, std::optional<BanSessionModel> session) {
    QPointer<BanScreen> self(this);
    // The sheet is told whether the table is being served, which is the same fact that decides
    // below what a choice leads to.
    auto *optionsSheet = new TableOptionsSheet(table, session.has_value());
    const std::any chosen = co_await platform::ui::showBottomSheet(this, optionsSheet);
    if (!chosen.has_value() || !self) co_return;
    // The content of the answer is not read, just that there is one: for a served table it leads
    // to the transfer, for a free one to the form. The transfer comes before the permission check,
    // since it does not change the structure of the floor.
    if (session) {
        co_await transferTable(this, table, *session, false);
        co_return;
    }
    const QString actionName = QStringLiteral("Sửa/Xóa bàn");
    const bool allowed = co_await mayManageStructure(actionName);
    if (!allowed || !self) co_return;
    try {
        const std::shared_ptr<BanRepository> repo = ProviderContainer::instance().read(banRepositoryProvider);
        const QList<BanZoneModel> zones = co_await repo->getZones();
        // The sheet takes this screen as its context, so the screen is tested between reading the
        // zones and showing the form.
        if (!self) co_return;
        platform::ui::SheetOptions options;
        options.scrollControlled = true;
        auto *sheet = new TableFormSheet(zones, table.zoneId, table);
        const std::any answer = co_await platform::ui::showBottomSheet(this, sheet, options);
        const std::optional<TableFormResult> form = platform::ui::resultAs<TableFormResult>(answer);
        if (!form || !self) co_return;
        // Removing asks once more and deactivates the table by its id; the other fields of the
        // form are not used on this path.
        if (form->remove) {
            const QString title = QStringLiteral("Xoá bàn \"") + table.name + QStringLiteral("\"?");
            const QString body = QStringLiteral("Bàn sẽ không còn hiện trên sơ đồ.");
            const QString action = QStringLiteral("Xoá bàn");
            platform::ui::ConfirmOptions destructive;
            destructive.destructive = true;
            const bool sure = co_await platform::ui::confirm(this, title, body, action, destructive);
            if (!sure || !self) co_return;
            co_await repo->deactivateTable(table.id);
            co_return;
        }
        // A copy keeps what the form does not offer, such as the id, the store and the sort order,
        // and the same id makes the upsert change this table. The zone comes from the form, so a
        // table can move to another zone here.
        BanTableModel edited = table;
        edited.zoneId = form->zoneId;
        edited.name = form->name;
        edited.capacity = form->capacity;
        edited.isActive = true;
        co_await repo->upsertTable(edited);
    } catch (...) {
        const QString text = QStringLiteral("Lỗi: ") + refusalText(std::current_exception());
        if (self) showMessage(self, text, AppColors::tables::occupied, platform::ui::SnackDuration::TableError, false);
    }
}

} // namespace app::ban

#include "moc_BanScreen.cpp"
