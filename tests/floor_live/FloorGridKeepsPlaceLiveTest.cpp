// The floor grid under every filter chip and card size, while a table's session ends: paid here through its session
// sheet, or closed on another device. Scrolled to its end (the last table's, alone in the last zone), in its middle
// (a table at the end of its row, the pointer on it) or with the pointer away (the first table in view): the table
// under the pointer, else the first in view, keeps its place on screen; when it is the one that goes, the table
// beside it in its row keeps its place (else its nearest neighbour). A grid at its top stays at its top.
#include "FloorScreenWorld.h"

#include "modules/ban/checkout/TableCheckoutFlow.h"
#include "modules/ban/screens/session/TableSessionSheet.h"
#include "platform/ui/NoticeBand.h"
#include "shared/widgets/FloatingActionDock.h"

#include <QCursor>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdlib>

using namespace floorlive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

enum class Closer { ThisDevice, OtherDevice };
enum class Place { AtTheEnd, RowEndInTheMiddle, FirstInView, AtTheTop };

struct GridCase {
    const char *filter;
    const char *size;
    Closer closer;
    Place place;
};

std::string caseName(const GridCase &c) {
    static const char *const places[] = {"atTheEnd", "rowEndInTheMiddle", "firstInView", "atTheTop"};
    return std::string(c.filter) + "_" + c.size +
           (c.closer == Closer::ThisDevice ? "_paidHere_" : "_closedElsewhere_") + places[int(c.place)];
}

void PrintTo(const GridCase &c, std::ostream *out) { *out << caseName(c); }

// Every event waiting handled, so that a check sees the grid as it stays.
void drain() {
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class FloorGrid : public FloorPage {
protected:
    FloorGrid() {
        // Each occupied card follows its session's items: read once here (and again when a checkout asks).
        fast.itemsMs = 600000;
    }
    void SetUp() override {
        FloorPage::SetUp();
        app::ban::TableCheckoutFlow::noticeMs() = 10;
        app::ban::TableCheckoutFlow::dialogStep() =
            [](QWidget *, double, QList<app::ban::ShownRow>, QString,
               app::ban::BanZoneModel) -> QCoro::Task<std::optional<app::ban::TableCheckoutResult>> {
            co_return app::ban::TableCheckoutResult{};
        };
    }
    void TearDown() override {
        QCursor::setPos(QPoint(-100, -100));
        app::ban::TableCheckoutFlow::dialogStep() = nullptr;
        app::ban::TableCheckoutFlow::noticeMs() = 1500;
        FloorPage::TearDown();
    }

    struct Zone {
        const char *prefix; // of its tables' names: "A01", "A02", …
        const char *name;
        int sortOrder;
        int tables;
    };
    // The zones' tables have guests (with `someFree`, all but tables 2, 4, 7, 9, … of each zone) and, for a checkout
    // here, one dish each.
    void seed(const QList<Zone> &zones, bool someFree, bool withDishes) {
        const QString product = seedPricedProduct(store, QString::fromUtf8("Trà đào"), 45000);
        for (const Zone &z : zones) {
            const QString zone = seedZone(store, QString::fromUtf8(z.name), z.sortOrder);
            query(QStringLiteral("INSERT INTO public.ban_dining_tables (store_id, zone_id, name) SELECT $1, $2, $3 ||"
                                 " lpad(g::text, 2, '0') FROM generate_series(1, $4::integer) g RETURNING id"),
                  {store, zone, QString::fromLatin1(z.prefix), QString::number(z.tables)});
        }
        query(QStringLiteral("INSERT INTO public.ban_sessions (store_id, table_id, status, guest_count) SELECT"
                             " store_id, id, 'open', 2 FROM public.ban_dining_tables WHERE store_id = $1 AND"
                             " (NOT $2::boolean OR substring(name from 2)::integer % 5 NOT IN (2, 4)) RETURNING id"),
              {store, someFree ? QStringLiteral("true") : QStringLiteral("false")});
        if (withDishes)
            query(QStringLiteral("INSERT INTO public.ban_session_items (store_id, session_id, product_id, product_name,"
                                 " unit_price, quantity, kitchen_status, added_at) SELECT store_id, id, $2, 'Trà đào',"
                                 " 45000, 1, 'chua_gui', clock_timestamp() FROM public.ban_sessions WHERE"
                                 " store_id = $1 RETURNING id"),
                  {store, product});
    }

    QScrollArea *grid() const {
        return qobject_cast<QScrollArea *>(screen->findChild<QWidget *>("floorGrid")->parentWidget()->parentWidget());
    }
    int topOf(const QWidget *card) const { return card->mapTo(grid()->viewport(), QPoint(0, 0)).y(); }
    // The cards in reading order on the grid (zone by zone, row by row).
    QList<app::ban::TableCard *> ordered() const {
        QList<app::ban::TableCard *> out = screen->cards();
        std::stable_sort(out.begin(), out.end(), [this](auto *a, auto *b) {
            const QPoint pa = a->mapTo(grid()->widget(), QPoint(0, 0)), pb = b->mapTo(grid()->widget(), QPoint(0, 0));
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        return out;
    }
    bool inView(const QWidget *card) const {
        return grid()->viewport()->rect().contains(
            QRect(card->mapTo(grid()->viewport(), QPoint(0, 0)), card->QWidget::size()));
    }
    // The floor shows `cards` cards, each with its session's dishes, laid out.
    [[nodiscard]] bool settled(int cards) {
        if (!waitUntil([&] {
                if (shownTables() != cards) return false;
                for (const app::ban::TableCard *card : screen->cards())
                    if (card->session() && !env.loaded(app::ban::sessionItemsProvider(card->session()->id)))
                        return false;
                return true;
            }))
            return false;
        drain();
        return true;
    }
    // The table's session paid here, through its session sheet (as a tap on its card opens it), or closed on
    // another device; true once the back end holds it closed and the sheet has gone.
    [[nodiscard]] bool endSession(const app::ban::BanTableModel &table, bool here) {
        const auto sessions = env.container().read(app::ban::activeSessionsProvider).value();
        if (!sessions.contains(table.id)) return false;
        const QString session = sessions.value(table.id).id;
        if (here) {
            screen->manageSession(table, sessions.value(table.id), app::ban::zoneForTable(table, screen->knownZones()));
            app::ban::TableSessionSheet *sheet = nullptr;
            if (!waitUntil([&] {
                    sheet = window.findChild<app::ban::TableSessionSheet *>();
                    return sheet && sheet->payButton()->isVisible() && sheet->payButton()->isEnabled();
                }))
                return false;
            sheet->payButton()->click();
        } else {
            const std::unique_ptr<BackendClient> other = clientOf(w.aliceToken, store);
            runSync(app::ban::BanRepository{other.get(), fast}.closeSession(session));
        }
        return waitUntil([&] {
            return scalar(QStringLiteral("SELECT status FROM public.ban_sessions WHERE id = $1"), {session}) !=
                       "open" &&
                   !window.findChild<app::ban::TableSessionSheet *>();
        });
    }
    app::ban::BanTableModel tableNamed(const QString &name) {
        for (const app::ban::BanTableModel &t : env.container().read(app::ban::allBanTablesProvider).value())
            if (t.name == name) return t;
        return {};
    }
};

class FloorGridPlace : public FloorGrid, public ::testing::WithParamInterface<GridCase> {};

TEST_P(FloorGridPlace, TheTableInViewKeepsItsPlaceWhileASessionEnds) {
    const GridCase c = GetParam();
    const QString filter = QString::fromLatin1(c.filter);
    const bool here = c.closer == Closer::ThisDevice;
    const bool goes = filter == app::ban::TableFilter::kOccupied;
    const bool comes = filter == app::ban::TableFilter::kEmpty; // the freed table's card comes in
    seed({{"A", "Trong nhà", 2, 30}, {"B", "Sân vườn", 1, 30}, {"C", "Quầy", 0, 1}}, true, here);

    open({1100, 800});
    screen->setCardSize(QString::fromLatin1(c.size));
    screen->setTableFilter(filter);
    ASSERT_TRUE(settled(goes ? 37 : comes ? 24 : 61)) << shownTables();
    QScrollArea *area = grid();
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 300) << "a grid taller than its view";
    const QList<app::ban::BanTableModel> tables = env.container().read(app::ban::allBanTablesProvider).value();
    const auto tableBefore = [&](const app::ban::BanTableModel &t) {
        for (qsizetype i = 1; i < tables.size(); ++i)
            if (tables[i].id == t.id) return tables[i - 1];
        return app::ban::BanTableModel{};
    };
    // A card whose table may be the one whose session ends (with "Bàn trống", one whose table before it may).
    const auto eligible = [&](const app::ban::TableCard *card) { return card->isOccupied() != comes; };

    // The card under the pointer (none: the first in view is kept) and the table whose session ends.
    app::ban::TableCard *pointed = nullptr, *first = nullptr;
    switch (c.place) {
    case Place::AtTheEnd:
        bar->setValue(bar->maximum());
        pointed = ordered().last();
        break;
    case Place::RowEndInTheMiddle: {
        bar->setValue(bar->maximum() / 2);
        drain();
        // The card nearest the middle of the view that ends its row, a row of its zone after it.
        const QList<app::ban::TableCard *> cards = ordered();
        const QPoint middle = area->viewport()->rect().center();
        int nearest = INT_MAX;
        for (qsizetype i = 0; i + 1 < cards.size(); ++i) {
            app::ban::TableCard *card = cards[i];
            if (!inView(card) || !eligible(card) || cards[i + 1]->parentWidget() != card->parentWidget() ||
                topOf(cards[i + 1]) == topOf(card))
                continue;
            const int d = (card->mapTo(area->viewport(), card->rect().center()) - middle).manhattanLength();
            if (d < nearest) nearest = d, pointed = card;
        }
        break;
    }
    case Place::FirstInView: {
        // Scrolled so that a row starting with such a card is the first in view, the middlemost of those rows.
        const QList<app::ban::TableCard *> cards = ordered();
        QList<app::ban::TableCard *> starts;
        for (qsizetype i = 1; i < cards.size(); ++i) {
            const int y = cards[i]->mapTo(area->widget(), QPoint(0, 0)).y() - 4;
            if (eligible(cards[i]) && topOf(cards[i - 1]) != topOf(cards[i]) && y > 0 && y <= bar->maximum())
                starts << cards[i];
        }
        ASSERT_FALSE(starts.isEmpty());
        first = starts[starts.size() / 2];
        bar->setValue(first->mapTo(area->widget(), QPoint(0, 0)).y() - 4);
        break;
    }
    case Place::AtTheTop:
        bar->setValue(0);
        drain();
        for (app::ban::TableCard *card : ordered())
            if (!pointed && inView(card) && eligible(card) && topOf(card) > 100) pointed = card;
        break;
    }
    drain();
    app::ban::TableCard *aimed = pointed ? pointed : first;
    ASSERT_NE(aimed, nullptr);
    ASSERT_TRUE(inView(aimed) || aimed == first);
    if (c.place == Place::FirstInView) {
        ASSERT_EQ(topOf(first), 4);
    }
    const app::ban::BanTableModel table = !comes                       ? aimed->table()
                                          : c.place == Place::AtTheEnd ? tables.last()
                                                                       : tableBefore(aimed->table());
    QCursor::setPos(pointed ? area->viewport()->mapToGlobal(pointed->mapTo(area->viewport(), pointed->rect().center()))
                            : QPoint(-100, -100));

    // What keeps its place: the card aimed at; when that one goes, the next card of its row, else the one before it
    // in its row, else the nearest after it, else the nearest before it.
    app::ban::TableCard *kept = aimed;
    if (goes) {
        const QList<app::ban::TableCard *> cards = ordered();
        const qsizetype at = cards.indexOf(aimed);
        const auto sameRow = [&](qsizetype i) { return topOf(cards[i]) == topOf(aimed); };
        kept = nullptr;
        for (qsizetype i = at + 1; !kept && i < cards.size() && sameRow(i); ++i) kept = cards[i];
        for (qsizetype i = at - 1; !kept && i >= 0 && sameRow(i); --i) kept = cards[i];
        if (!kept) kept = cards.value(at + 1, at > 0 ? cards[at - 1] : nullptr);
        ASSERT_NE(kept, nullptr);
    }
    const QString keptName = kept->table().name;
    const int keptTop = topOf(kept), keptX = kept->x();
    const int value = bar->value();

    ASSERT_TRUE(endSession(table, here)) << table.name.toStdString() << ": "
                                         << platform::ui::Snack::currentText(&window).toStdString();
    // Gone from the grid too: its card gone, free, or come.
    ASSERT_TRUE(waitUntil([&] {
        const app::ban::TableCard *now = card(table.name);
        return goes ? now == nullptr : now && !now->isOccupied();
    }));
    drain();

    if (c.place == Place::AtTheTop) {
        EXPECT_EQ(bar->value(), 0) << "the grid at its top stays at its top";
        return;
    }
    app::ban::TableCard *after = card(keptName);
    ASSERT_NE(after, nullptr) << keptName.toStdString();
    EXPECT_LE(std::abs(topOf(after) - keptTop), 2)
        << keptName.toStdString() << " was at " << keptTop << ", is at " << topOf(after) << "; scrolled from " << value
        << " to " << bar->value() << " of " << bar->maximum();
    if (pointed && !goes && after->x() == keptX) {
        EXPECT_EQ(area->viewport()->childAt(area->viewport()->mapFromGlobal(QCursor::pos())), after)
            << "the table under the pointer";
    }
}

// A zone at the top whose only table with guests is closed on another device, the grid scrolled by less than that
// zone's height: the table in view (under the pointer) keeps its place, with room above the grid for a while.
TEST_F(FloorGrid, AZoneThatGoesAboveTheTableInViewLeavesItInPlace) {
    seed({{"Q", "Quầy", 3, 1}, {"A", "Trong nhà", 2, 30}}, false, false);
    open({1100, 800});
    screen->setTableFilter(app::ban::TableFilter::kOccupied);
    ASSERT_TRUE(settled(31));
    QScrollBar *bar = grid()->verticalScrollBar();
    bar->setValue(30);
    drain();
    app::ban::TableCard *pointed = card(QStringLiteral("A02"));
    ASSERT_TRUE(inView(pointed));
    QCursor::setPos(grid()->viewport()->mapToGlobal(pointed->mapTo(grid()->viewport(), pointed->rect().center())));
    const int top = topOf(pointed);
    ASSERT_TRUE(endSession(tableNamed(QStringLiteral("Q01")), false));
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 30; }));
    drain();
    EXPECT_EQ(topOf(card(QStringLiteral("A02"))), top) << "scrolled to " << bar->value();

    // Scrolled down past the room lent: it goes back without moving what is in view.
    bar->setValue(bar->value() + 400);
    drain();
    const int moved = topOf(pointed);
    bar->setValue(bar->value() - 100);
    drain();
    EXPECT_EQ(topOf(pointed), moved + 100);
}

// A grid that scrolls by less than the room left under its last row (for the "Thêm bàn" button), at its end: a
// checkout here of a table in its first row leaves it at its end, the tables in view where they were.
TEST_F(FloorGrid, AShortGridAtItsEndStaysThereThroughACheckout) {
    seed({{"T", "Tầng 1", 1, 9}}, false, true);
    open({1100, 800 + platform::ui::NoticeBand::kHeight}); // 800 for the routes, below the band for notices
    screen->setCardSize(app::ban::TableCardSize::kLarge);
    screen->setTableFilter(app::ban::TableFilter::kOccupied);
    ASSERT_TRUE(settled(9));
    QScrollBar *bar = grid()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_LT(bar->maximum(), app::FloatingActionDock::of(screen->addTableButton())->roomOf(grid()));
    bar->setValue(bar->maximum());
    drain();
    const int end = bar->value();
    const int top = topOf(card(QStringLiteral("T02")));
    ASSERT_TRUE(endSession(tableNamed(QStringLiteral("T01")), true));
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 8; }));
    drain();
    EXPECT_EQ(bar->value(), end) << "of " << bar->maximum();
    EXPECT_EQ(topOf(card(QStringLiteral("T02"))), top);
}

std::vector<GridCase> gridCases() {
    std::vector<GridCase> out;
    for (const char *filter : {"all", "occupied", "empty"})
        for (const char *size : {"to", "vua", "nho"})
            for (const Closer closer : {Closer::ThisDevice, Closer::OtherDevice})
                for (const Place place :
                     {Place::AtTheEnd, Place::RowEndInTheMiddle, Place::FirstInView, Place::AtTheTop})
                    out.push_back({filter, size, closer, place});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Floor, FloorGridPlace, ::testing::ValuesIn(gridCases()),
                         [](const ::testing::TestParamInfo<GridCase> &info) { return caseName(info.param); });

} // namespace
