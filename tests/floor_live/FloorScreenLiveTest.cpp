// The floor page driven like a user on the real back end: layout at the breakpoints, filters and sizes, grouped
// and flat grids, empty states, the side panel (over the tables the floor draws), another device's
// opening, and the kitchen-ready notice.
#include "FloorScreenWorld.h"

#include "core/providers/KitchenProviders.h"
#include "modules/ban/screens/floor/BanRightPanel.h"
#include "modules/ban/screens/floor/FloorWidgets.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/ElidedLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace floorlive;
using app::ban::BanScreen;
using app::ban::FloorView;
namespace TableCardSize = app::ban::TableCardSize;
namespace TableFilter = app::ban::TableFilter;
using testsupport::runSync;
using testsupport::saveScreenshot;
using testsupport::waitUntil;

namespace {

// Holds the small floor most of these tests start from. Seeding is a call of its own and not part
// of SetUp(), since one test begins with an empty store and another builds different tables. The
// ids are empty until seedFloor() has run.
class FloorLayout : public FloorPage {
protected:
    // Zone "Trong nhà" (listed first: highest sort order) with A1 (free) and A2 (2 guests), "Sân vườn" with B1;
    // the counter's takeaway table with an open session.
    void seedFloor() {
        inside = seedZone(store, QString::fromUtf8("Trong nhà"), 1);
        garden = seedZone(store, QString::fromUtf8("Sân vườn"), 0);
        seedTable(store, inside, "A1");
        a2 = seedTable(store, inside, "A2");
        seedTable(store, garden, "B1");
        openSession(a2, 2);
        // The takeaway table gets a guest so that a leak would show: counted in, the panel would
        // read 4 tables and 3 guests instead of 3 and 2.
        app::ban::BanRepository here{client.get(), fast};
        const app::ban::TakeawayTable takeaway = runSync(here.ensureTakeawayTable());
        openSession(takeaway.tableId, 1);
    }
    QString inside, garden, a2;
};

// One window grows through the breakpoints and stays at 1100, where the filters and card sizes are
// then tried with the panel open.
TEST_F(FloorLayout, BreakpointsFiltersSizesAndThePanel) {
    seedFloor();
    open({599, 800});
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 3; }));
    EXPECT_EQ(cardNames(), (QStringList{"A1", "A2", "B1"})) << "the takeaway table is not on the grid";
    EXPECT_EQ(screen->floorView().kind, FloorView::Kind::Grouped);
    EXPECT_EQ(screen->floorView().groups.size(), 2);
    EXPECT_EQ(screen->gridColumns(), 3);
    EXPECT_FALSE(screen->rightPanel());
    saveScreenshot(&window, "floor_phone_599");

    // 599 and 600 are the two sides of a breakpoint: one pixel more takes the grid from 3 columns
    // to 4.
    window.resize(600, 800);
    ASSERT_TRUE(waitUntil([&] { return screen->gridColumns() == 4; }));
    window.resize(700, 800);
    // The new width is awaited first, because "no panel" was already true before the resize and
    // would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return screen->width() == 700; }));
    EXPECT_FALSE(screen->rightPanel()) << "a body of exactly 700 has no panel";
    window.resize(701, 800);
    ASSERT_TRUE(waitUntil([&] { return screen->rightPanel() != nullptr; }));
    app::ban::BanRightPanel *panel = screen->rightPanel();
    // Trống, Đang phục vụ, Tổng, Số khách: the takeaway table and its guest count nowhere.
    const QStringList figures{QString::fromUtf8("2 bàn"), QString::fromUtf8("1 bàn"), QString::fromUtf8("3 bàn"),
                              QString::fromUtf8("2 người")};
    // The panel may appear before its figures are complete, so the whole list is awaited. A2 is
    // the one served table with 2 guests; A1 and B1 are the two free ones.
    ASSERT_TRUE(waitUntil([&] { return panel->figures() == figures; })) << panel->figures().join(" / ").toStdString();
    ASSERT_EQ(panel->rows().size(), 1);
    EXPECT_EQ(panel->rows().first()->table().name, "A2");
    window.resize(1100, 800);
    ASSERT_TRUE(waitUntil([&] { return screen->width() == 1100; }));
    saveScreenshot(&window, "floor_wide_panel");

    struct Case {
        QString filter;
        QStringList names;
    };
    // kAll comes last, so that the size checks and the lookups of A1 and A2 further down run on
    // the unfiltered floor.
    const Case filters[] = {
        {TableFilter::kOccupied, {"A2"}}, {TableFilter::kEmpty, {"A1", "B1"}}, {TableFilter::kAll, {"A1", "A2", "B1"}}};
    for (const Case &c : filters) {
        screen->setTableFilter(c.filter);
        // There is no wait here: the cards must already match when setTableFilter() returns.
        EXPECT_EQ(cardNames(), c.names) << c.filter.toStdString();
        saveScreenshot(&window, "floor_filter_" + c.filter);
    }
    const std::pair<QString, int> sizes[] = {
        {TableCardSize::kLarge, 3}, {TableCardSize::kSmall, 5}, {TableCardSize::kMedium, 4}};
    for (const auto &[size, columns] : sizes) {
        screen->setCardSize(size);
        EXPECT_EQ(screen->gridColumns(), columns);
        for (app::ban::TableCard *c : screen->cards()) {
            // The cast keeps the fraction, which dividing two ints would drop. The tolerance
            // leaves room for sizes in whole pixels.
            const double ratio = double(c->width()) / c->height();
            EXPECT_NEAR(ratio, screen->gridAspectRatio(), 0.05) << size.toStdString();
        }
        saveScreenshot(&window, "floor_size_" + size);
    }

    app::ban::TableCard *busy = card("A2");
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->isOccupied());
    // Only the first three lines of the busy card are compared, whereas the free card must have
    // exactly three.
    EXPECT_EQ(busy->lines().mid(0, 3),
              (QStringList{QString::fromUtf8("● Có khách"), "A2", QString::fromUtf8("2 khách • 0 món")}));
    EXPECT_EQ(card("A1")->lines(), (QStringList{QString::fromUtf8("○ Trống"), "A1", QString::fromUtf8("4 chỗ")}));
}

// The statuses and the sizes are all in view at every width: one line when they fit across the row, else the sizes
// on a line of their own under the statuses, else with "Bàn trống" beside them (the panel takes 280 of a body over
// 700).
TEST_F(FloorLayout, TheFilterRowShowsEveryChoiceAtEveryWidth) {
    seedFloor();
    open({1100, 800});
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 3; }));
    const QStringList statuses{"tableFilter_all", "tableFilter_occupied", "tableFilter_empty"};
    const QStringList sizes{"cardSize_to", "cardSize_vua", "cardSize_nho"};
    QWidget *row = screen->findChild<QWidget *>("filterRow");
    ASSERT_TRUE(row);
    const auto button = [&](const QString &name) { return screen->findChild<QPushButton *>(name); };
    // What a line of the row needs across: its margins, the buttons and the gaps between them (8 px).
    const auto across = [&](const QStringList &names) {
        // A line of n buttons has n - 1 gaps: for the three statuses that is 24 + 8 * 2 = 40 px
        // besides the buttons' own widths.
        int width = 24 + 8 * (int(names.size()) - 1);
        for (const QString &name : names) width += button(name)->sizeHint().width();
        return width;
    };
    const int oneLine = across(statuses + sizes) - 8 * 2; // the sizes are one group: 8 px between them too
    const int statusesLine = across(statuses);
    // A line's chips and size buttons differ in height: two buttons are on one line when their middles are.
    const auto middle = [&](const QString &name) {
        QPushButton *b = button(name);
        // Mapped to the screen, so that buttons can be compared whichever parent they sit in.
        return b->mapTo(screen, b->rect().center()).y();
    };
    const auto together = [&](const QString &a, const QString &b) { return std::abs(middle(a) - middle(b)) <= 4; };
    const auto whole = [&](const QString &name) {
        QPushButton *b = button(name);
        // isVisible() stays true for a button that its parent clips, so the visible region must
        // also cover the whole button, and the button must lie inside the screen.
        return b->isVisible() && b->visibleRegion().boundingRect() == b->rect() &&
               screen->rect().contains(QRect(b->mapTo(screen, QPoint(0, 0)), b->size()));
    };
    // A button level with the first one of a known line belongs to that line, any other starts a
    // new line. Statuses above sizes keep "tableFilter_all" and "cardSize_to", so 2. With "Bàn
    // trống" moved down beside the sizes the count is 2 as well, which is why arranged() also asks
    // whether that button is level with "cardSize_nho".
    const auto lineCount = [&] {
        QStringList firsts; // the first button of each line
        for (const QString &name : statuses + sizes)
            if (std::none_of(firsts.begin(), firsts.end(), [&](const QString &first) { return together(first, name); }))
                firsts << name;
        return firsts.size();
    };
    QSet<int> seen; // lines, and 3 for "Bàn trống" beside the sizes
    // A wider window does not mean a wider row: at 740 the panel takes 280 and leaves 460, less
    // than at 500. The expected arrangement is therefore worked out from the row's width and never
    // from the window's.
    for (const int width : {340, 380, 420, 500, 600, 700, 740, 820, 960, 1100, 1280}) {
        window.resize(width, 800);
        // The expectation is computed anew on every try, since the row gets its final width only
        // once the resize has been laid out.
        const auto arranged = [&] {
            const int lines = row->width() >= oneLine ? 1 : 2;
            const bool beside = row->width() < statusesLine;
            return screen->width() == width && lineCount() == lines &&
                   together("tableFilter_empty", "cardSize_nho") == (lines == 1 || beside) &&
                   std::all_of(sizes.begin(), sizes.end(), whole);
        };
        EXPECT_TRUE(waitUntil(arranged)) << width << ": the row " << row->width() << " px, one line needs " << oneLine
                                         << ", the statuses " << statusesLine;
        // arranged() asks only the sizes to be whole. Here the statuses are checked too, and a
        // failure names its button.
        for (const QString &name : statuses + sizes) EXPECT_TRUE(whole(name)) << width << " " << name.toStdString();
        EXPECT_TRUE(together("tableFilter_all", "tableFilter_occupied")) << width;
        EXPECT_TRUE(together("cardSize_to", "cardSize_nho")) << width;
        // The buttons' widths depend on the font, so no window width is tied to one arrangement.
        // Collecting what was met shows at the end that none of the three went untested.
        seen << (row->width() >= oneLine ? 1 : row->width() >= statusesLine ? 2 : 3);
        saveScreenshot(&window, QStringLiteral("floor_filters_%1").arg(width));
    }
    EXPECT_EQ(seen, (QSet<int>{1, 2, 3})) << "the widths go through the three arrangements";
}

// A served table's name in the side panel is always whole: the time and the close button move under a name that does
// not fit beside them, and a name wider than the row goes on over more lines.
TEST_F(FloorLayout, APanelRowShowsTheWholeNameItHasRoomFor) {
    // The three names stand for three cases: one that fits beside the time and the button, one
    // that fits the row only without them, and one too wide for the row altogether.
    const QString zone = seedZone(store, QString::fromUtf8("Trong nhà"), 1);
    const QString shortName = "A1", longerName = QString::fromUtf8("Bàn tròn cạnh cửa sổ lớn"),
                  longest = QString::fromUtf8("Bàn dài gia đình mười hai người cạnh cửa sổ");
    for (const QString &name : {shortName, longerName, longest}) openSession(seedTable(store, zone, name), 2);
    open({1100, 800});
    ASSERT_TRUE(waitUntil([&] { return screen->rightPanel() && screen->rightPanel()->rows().size() == 3; }));
    for (app::ban::ActiveTableRow *row : screen->rightPanel()->rows()) {
        auto *name = row->findChild<QLabel *>("activeTableName");
        ASSERT_TRUE(name);
        const QString text = name->text();
        // heightForWidth() is the height the wrapped text needs at the label's present width. A
        // label lower than that cuts its text; one pixel of slack is allowed.
        const auto whole = [&] { return name->heightForWidth(name->width()) <= name->height() + 1; };
        // The width of the name on a single line, to be held against the room the row has.
        const int need = name->fontMetrics().horizontalAdvance(text);
        const auto beside = [&] {
            const int nameMiddle = name->mapTo(row, name->rect().center()).y();
            return std::abs(row->closeButton()->mapTo(row, row->closeButton()->rect().center()).y() - nameMiddle) <= 4;
        };
        // The name's room: the row less the dot's place on either side.
        const int room = row->width() - 2 * name->mapTo(row, QPoint(0, 0)).x();
        // Only the longest name has to be clear of the button's line before the wait ends; for the
        // other two a whole name is enough, and their place is checked below.
        EXPECT_TRUE(waitUntil([&] { return whole() && (text != longest || !beside()); }))
            << text.toStdString() << ": " << name->width() << "×" << name->height() << " (needs " << need
            << " across, has " << room << ")";
        // Higher than one line of the font by more than 4 px means that the text runs over several
        // lines.
        if (text == longest) {
            EXPECT_GT(name->height(), name->fontMetrics().height() + 4) << "the longest name wraps";
        }
        if (text == shortName) { EXPECT_TRUE(beside()) << "a short name keeps the time and the button beside it"; }
        // This check and the next guard the test itself: under another font a name could slip into
        // a different case and pass without testing its own.
        if (text == longerName) { EXPECT_LE(need, room) << "the name this case is about fits the row"; }
        if (text == longest) { EXPECT_GT(need, room) << "the name this case is about is wider than the row"; }
        QToolButton *close = row->closeButton();
        EXPECT_TRUE(row->rect().contains(QRect(close->mapTo(row, QPoint(0, 0)), close->size()))) << text.toStdString();
    }
    saveScreenshot(&window, "floor_panel_names");
}

// The page opens on an empty store and the floor is seeded behind its back, so everything after
// the first checks arrives by polling.
TEST_F(FloorLayout, ZoneTabsEmptyStatesAndAnIndexPastTheEnd) {
    open({420, 800});
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 0; }));
    EXPECT_EQ(screen->floorView().kind, FloorView::Kind::NoTables);
    EXPECT_TRUE(shown<app::ban::FloorEmptyState>());
    saveScreenshot(&window, "floor_empty_store");

    seedFloor();
    // Sort order 5 puts this zone ahead of those with 1 and 0, so the tab indexes below are 1 for
    // "Ban công", 2 for "Trong nhà" and 3 for "Sân vườn".
    const QString bare = seedZone(store, QString::fromUtf8("Ban công"), 5);
    // Zones and tables are separate lists that are read separately, so both are awaited before a
    // tab is chosen by its index.
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 3 && screen->knownZones().size() == 3; }));
    screen->selectZone(1);
    EXPECT_EQ(screen->addTablePreset(), std::optional<QString>(bare));
    EXPECT_EQ(screen->floorView().kind, FloorView::Kind::Nothing);
    EXPECT_TRUE(shown<app::ban::FloorEmptyState>()) << "a zone without tables invites to set up";
    // The same zone without tables now shows a sentence about the filter, where it showed the
    // invitation to set up under no filter.
    screen->setTableFilter(TableFilter::kOccupied);
    QLabel *note = shown<QLabel>();
    for (QLabel *l : window.findChildren<QLabel *>())
        if (l->objectName() == "floorNothing" && l->isVisible()) note = l;
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), QString::fromUtf8("Hiện tại không có bàn nào có khách"));
    saveScreenshot(&window, "floor_zone_nothing_occupied");

    screen->setTableFilter(TableFilter::kAll);
    screen->selectZone(2);
    EXPECT_EQ(screen->floorView().kind, FloorView::Kind::Flat);
    EXPECT_EQ(cardNames(), (QStringList{"A1", "A2"}));
    saveScreenshot(&window, "floor_zone_flat");

    query("UPDATE public.ban_zones SET is_active = false WHERE id = $1 RETURNING id", {garden});
    // Index 3 is the garden while three zones are known. Once the poll drops the hidden zone only
    // two are left, and the unchanged index points past the end.
    screen->selectZone(3);
    ASSERT_TRUE(waitUntil([&] { return screen->knownZones().size() == 2; }));
    EXPECT_EQ(screen->selectedZoneIndex(), 3) << "the selection stays";
    // No zone stands at the index any more, so there is none to preset for a new table.
    EXPECT_FALSE(screen->addTablePreset());
    EXPECT_EQ(screen->floorView().kind, FloorView::Kind::Flat);
    EXPECT_TRUE(cardNames().contains("B1")) << "past the end the zone filter is skipped";
}

TEST_F(FloorLayout, AnotherDevicesOpeningShowsWithinOnePoll) {
    seedFloor();
    open({420, 800});
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 3; }));
    // The starting state is asserted, because a B1 already occupied would satisfy the wait below
    // without any poll.
    ASSERT_FALSE(card("B1")->isOccupied());
    // The second device: carol's client opens B1 through the back end.
    const std::unique_ptr<BackendClient> carolHere = clientOf(w.carolToken, store);
    // The store is a fresh one of alice's, so carol needs a membership there before she opens a
    // table.
    query("INSERT INTO public.store_members (user_id, store_id, role) VALUES ($1, $2, 'waiter') RETURNING id",
          {w.carol, store});
    app::ban::BanRepository other{carolHere.get(), fast};
    const QString b1 = card("B1")->table().id;
    runSync(other.openSession(b1, 3));
    // The card is looked up again on each try and not kept, so the check holds even if a redraw
    // replaces the widget.
    ASSERT_TRUE(waitUntil([&] { return card("B1") && card("B1")->isOccupied(); }));
    EXPECT_EQ(card("B1")->lines().at(2), QString::fromUtf8("3 khách • 0 món"));
}

TEST_F(FloorLayout, TheReadyNoticeForAJustFinishedTicketOnly) {
    // The options are shared beyond this test, which is why the last line sets the interval back
    // to 3000.
    app::KitchenReadyOptions::defaults().scanMs = 50;
    seedFloor();
    const QString session = scalar("SELECT id FROM public.ban_sessions WHERE table_id = $1", {a2});
    // Writes a finished ticket with one dish. Each is sent five minutes ago, so secondsAgo must
    // stay below 300 for it to be done after it was sent; 120 and 20 are used. The numbers travel
    // as text, hence the casts to integer.
    auto ticket = [&](const QString &label, int secondsAgo, int round) {
        const QString id =
            scalar(QStringLiteral(
                       "INSERT INTO public.kitchen_tickets (store_id, session_id, table_label, round, status, sent_at,"
                       " done_at) VALUES ($1, $2, $3, $4::integer, 'xong', now() - interval '5 minutes',"
                       " now() - make_interval(secs => $5::integer)) RETURNING id"),
                   {store, session, label, QString::number(round), QString::number(secondsAgo)});
        query(QStringLiteral("INSERT INTO public.kitchen_ticket_items (store_id, ticket_id, name, product_name)"
                             " VALUES ($1, $2, 'Phở', 'Phở') RETURNING id"),
              {store, id});
    };
    // Stored before the page opens, so the first read of the tickets already finds it finished.
    ticket(QString::fromUtf8("Bàn cũ"), 120, 1);
    open({420, 800});
    ASSERT_TRUE(waitUntil([&] { return env.loaded(app::kitchenTicketsProvider); }));
    // Loaded may still mean an empty list. Only once the old ticket has been read does the silence
    // below say anything.
    ASSERT_TRUE(waitUntil([&] { return !env.container().read(app::kitchenTicketsProvider).valueOr({}).isEmpty(); }));
    QTest::qWait(200); // several scans: a ticket done two minutes before it was first seen stays silent
    EXPECT_FALSE(platform::ui::Snack::currentText(screen).contains(QString::fromUtf8("Bàn cũ")));

    // This one turns up finished while the page is watching, and only 20 seconds old, so it must
    // be announced, by its table label.
    ticket("A2", 20, 2);
    ASSERT_TRUE(waitUntil(
        [&] { return platform::ui::Snack::currentText(screen) == QString::fromUtf8("A2: Món ăn đã sẵn sàng!"); }));
    saveScreenshot(&window, "floor_ready_notice");
    app::KitchenReadyOptions::defaults().scanMs = 3000;
}

} // namespace
