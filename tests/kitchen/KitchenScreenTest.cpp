// The kitchen page offscreen, on a feed the test drives: layouts at 599/600 px with the void notices, the bell and
// its highlight, mute and the alarm (the audio channel's records), optimistic actions and a failed write, the
// card states, the figures drawer and the note sheet.
#include "KitchenFixtures.h"

#include "support/AppEnvironment.h"
#include "support/NavigatorWindow.h"
#include "support/Async.h"
#include "support/LogCapture.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include "plugins/AudioPlugin.h"

#include "modules/bep/providers/KitchenCells.h"
#include "modules/bep/screens/ItemNoteSheet.h"
#include "modules/bep/screens/KitchenScreen.h"
#include "modules/bep/screens/StatsDrawer.h"
#include "modules/bep/screens/TicketCard.h"
#include "modules/bep/screens/TicketList.h"
#include "modules/bep/screens/VoidNoticeBanner.h"
#include "modules/bep/sound/KitchenSoundService.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/ElidedLabel.h"

#include <engine/PluginRegistry.h>
#include <gtest/gtest.h>
#include <velico/Channels.h>

#include <QCursor>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

using namespace app;
using namespace app::bep;
using namespace kitchentest;
using platform::StreamSink;
using platform::state::Ref;
using platform::state::StreamProvider;
using testsupport::waitUntil;

namespace {

constexpr qint64 kNow = 1'800'000'000'000;

// The feeds the page reads, pushed by the test.
struct Feeds {
    std::optional<StreamSink<QList<TicketWithItems>>> tickets;
    std::optional<StreamSink<QList<VoidNoticeModel>>> notices;
    std::optional<StreamSink<KitchenStats>> stats;
};
Feeds *feeds = nullptr;

template <typename T, typename Slot>
StreamProvider<T> fed(Slot slot) {
    return StreamProvider<T>([slot](Ref) {
        return platform::Stream<T>([slot](StreamSink<T> sink) { (feeds->*slot).emplace(sink); });
    });
}

VoidNoticeModel notice(QString id, QString product) {
    VoidNoticeModel n;
    n.id = std::move(id);
    n.tableLabel = QStringLiteral("Bàn 3");
    n.productName = std::move(product);
    n.oldQty = 2;
    n.reason = QStringLiteral("Khách đổi ý");
    n.staffName = QStringLiteral("Lan");
    return n;
}

int bells(testsupport::AppEnvironment &env) {
    int n = 0;
    for (const auto &p : env.fake().played)
        if (p.path.endsWith(QStringLiteral("kitchen_bell.wav"))) ++n;
    return n;
}

int alarms(testsupport::AppEnvironment &env) {
    int n = 0;
    for (const auto &p : env.fake().played)
        if (p.path.endsWith(QStringLiteral("kitchen_alarm.m4a"))) ++n;
    return n;
}

class KitchenPage : public ::testing::Test {
protected:
    KitchenPage() {
        feeds = &m_feeds;
        KitchenScreen::clock() = [this] { return now; };
        KitchenScreen::highlightMs() = 200;
        KitchenSoundService::setMuted(false);
        env.container().overrideWith(kitchenTicketsProvider, fed<QList<TicketWithItems>>(&Feeds::tickets));
        env.container().overrideWith(voidNoticesProvider, fed<QList<VoidNoticeModel>>(&Feeds::notices));
        env.container().overrideWith(kitchenStatsProvider, fed<KitchenStats>(&Feeds::stats));
    }
    ~KitchenPage() override {
        screen.reset();
        feeds = nullptr;
        KitchenScreen::clock() = [] { return QDateTime::currentMSecsSinceEpoch(); };
        KitchenScreen::highlightMs() = 5000;
        KitchenScreen::undoMs() = 15000;
        TicketCard::tickMs() = 5000;
        KitchenSoundService::setMuted(false);
    }

    KitchenScreen *open(int width, int height = 760) {
        screen = std::make_unique<KitchenScreen>();
        screen->resize(width, height);
        screen->show();
        EXPECT_TRUE(waitUntil([this] { return m_feeds.tickets.has_value(); }));
        return screen.get();
    }

    void push(QList<TicketWithItems> list) { m_feeds.tickets->add(std::move(list)); }

    QList<TicketWithItems> board() {
        TicketWithItems a = ticket("a", cho, now - 3 * kMinute, {item("a1", "Phở bò"), item("a2", "Cà phê sữa")},
                                   QStringLiteral("Bàn 1"));
        a.items[0].freeNote = QStringLiteral("ít hành");
        a.items[0].kitchenNote = QStringLiteral(R"([{"type":"topping","name":"Trứng","qty":2},{"name":"Tái"}])");
        TicketWithItems b = ticket("b", cho, now - 12 * kMinute, {item("b1", "Bún chả")}, QStringLiteral("Bàn 2"));
        b.ticket.zoneLabel = QStringLiteral("Tầng 1");
        TicketWithItems c = ticket("c", lam, now - 25 * kMinute, {item("c1", "Cơm rang", {}, true), item("c2", "Trà đá")},
                                   QStringLiteral("Bàn 5"));
        c.items[1].kitchenNote = QStringLiteral("không đường");
        TicketWithItems d = ticket("d", xong, now - 40 * kMinute, {item("d1", "Nem rán", {}, true)}, std::nullopt);
        return {a, b, c, d};
    }

    // 20 tickets of one status, of one to three lines, sent 15 to 34 minutes ago.
    QList<TicketWithItems> busy(const QString &status) {
        QList<TicketWithItems> list;
        for (int i = 0; i < 20; ++i) {
            const QString id = QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0'));
            QList<KitchenTicketItemModel> lines;
            for (int l = 0; l <= i % 3; ++l) lines << item(id + QString::number(l), QStringLiteral("Món %1").arg(l));
            list << ticket(id, status, now - (15 + i) * kMinute, lines, QStringLiteral("Bàn %1").arg(i));
        }
        return list;
    }

    qint64 now = kNow;
    Feeds m_feeds;
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::silent(), .theme = true, .instantMotion = true}};
    std::unique_ptr<KitchenScreen> screen;
};

TEST_F(KitchenPage, WideBoardRingsOnceForThreeWaitingAndAgainForANewOne) {
    open(1100);
    EXPECT_EQ(screen->bodyText(), "Đang tải…");
    push({});
    EXPECT_TRUE(screen->bodyText().contains("Bếp đang yên tĩnh"));
    QList<TicketWithItems> list = board();
    list << ticket("e", cho, now - kMinute, {item("e1", "Lẩu")}, QStringLiteral("Bàn 9"));
    push(list);
    ASSERT_TRUE(screen->isWide());
    EXPECT_EQ(screen->cards(cho).size(), 3);
    EXPECT_EQ(screen->cards(lam).size(), 1);
    EXPECT_EQ(screen->cards(xong).size(), 1);
    EXPECT_TRUE(waitUntil([&] { return bells(env) == 1; }));
    EXPECT_EQ(env.fake().played.last().volume, 0.85);
    EXPECT_TRUE(screen->highlighted());
    EXPECT_TRUE(screen->waitingBadge()->isVisible());
    EXPECT_EQ(screen->waitingBadge()->text(), "🔔 3 chờ");
    testsupport::saveScreenshot(screen.get(), "kitchen_wide_board");
    EXPECT_TRUE(waitUntil([&] { return !screen->highlighted(); }));

    push(list); // the same list: no bell
    list << ticket("f", cho, now, {item("f1", "Gỏi")});
    push(list);
    EXPECT_TRUE(waitUntil([&] { return bells(env) == 2; }));
}

// A round sent from a table reaches the board of a till without any sound output: the ticket shows, the bell is
// skipped with one line in the log, and the program lives on (it used to die in the player's thread).
TEST_F(KitchenPage, WithoutASoundOutputANewTicketShowsAndNothingDies) {
    auto owned = std::make_unique<hostplugins::AudioPlugin>([] { return false; });
    hostplugins::AudioPlugin &audio = *owned;
    engine::PluginRegistry::instance().registerPlugin(QString::fromLatin1(velico::channels::kAudio.key),
                                                      std::move(owned));
    testsupport::LogCapture log;
    open(1100);
    push({});
    push({ticket("a", cho, now - kMinute, {item("a1", "Phở bò")}, QStringLiteral("Bàn 1"))});
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("Không có thiết bị phát âm thanh")) == 1; }));
    EXPECT_EQ(screen->cards(cho).size(), 1);
    testsupport::settle(1500); // the crash came about a second after the bell
    EXPECT_EQ(audio.playerCount(), 0);
    EXPECT_EQ(log.count(QStringLiteral("bell not played")), 0);
    EXPECT_TRUE(screen->isVisible());
}

// Cancelled dishes in both layouts: "⚠️ N sửa đơn" in the header, the details on demand; "Đã hiểu ✓"
// hides all.
TEST_F(KitchenPage, NarrowAt599TabsAndTheNoticesAlsoWide) {
    open(599);
    push(board());
    ASSERT_TRUE(waitUntil([&] { return m_feeds.notices.has_value(); }));
    m_feeds.notices->add({notice("n1", "Phở"), notice("n2", "Bún"), notice("n3", "Cơm"), notice("n4", "Nem")});
    ASSERT_FALSE(screen->isWide());
    ASSERT_NE(screen->tabs(), nullptr);
    EXPECT_EQ(screen->tabs()->tabText(0), "Chờ (2)");
    EXPECT_EQ(screen->tabs()->tabText(2), "Xong (1)");
    EXPECT_TRUE(screen->voidButton()->isVisible());
    EXPECT_EQ(screen->voidButton()->text(), "⚠️ 4 sửa đơn");
    EXPECT_TRUE(screen->voidButton()->pulsing());
    EXPECT_FALSE(screen->voidBanner()->isVisible()); // on demand
    screen->voidButton()->click();
    EXPECT_TRUE(screen->voidBanner()->isVisible());
    EXPECT_TRUE(screen->voidBanner()->lineTexts().contains("+1 thông báo khác"));
    testsupport::saveScreenshot(screen.get(), "kitchen_narrow_tabs_notices");
    screen->voidButton()->click(); // and closed again
    EXPECT_FALSE(screen->voidBanner()->isVisible());

    screen->resize(600, 760);
    EXPECT_TRUE(waitUntil([&] { return screen->isWide(); }));
    EXPECT_EQ(screen->tabs(), nullptr);
    EXPECT_TRUE(screen->voidButton()->isVisible()); // tablets see cancelled dishes too
    screen->voidButton()->click();
    ASSERT_TRUE(screen->voidBanner()->isVisible());
    screen->voidBanner()->acknowledgeButton()->click();
    EXPECT_FALSE(screen->voidBanner()->isVisible());
    EXPECT_FALSE(screen->voidButton()->isVisible());
    EXPECT_FALSE(screen->voidButton()->pulsing());

    m_feeds.notices->add(
        {notice("n5", "Lẩu"), notice("n1", "Phở"), notice("n2", "Bún"), notice("n3", "Cơm"), notice("n4", "Nem")});
    EXPECT_EQ(screen->voidButton()->text(), "⚠️ 1 sửa đơn"); // the new one alone
}

TEST_F(KitchenPage, MutedSilencesTheBellNotTheAlarm) {
    open(1100);
    screen->muteButton()->click();
    EXPECT_TRUE(KitchenSoundService::muted());
    EXPECT_EQ(screen->muteButton()->toolTip(), "Bật tiếng");
    EXPECT_EQ(platform::ui::Snack::currentText(screen.get()), "🔇 Đã tắt tiếng chuông");
    push({ticket("a", cho, now - 29 * kMinute - 59000), ticket("b", cho, now - 31 * kMinute),
          ticket("c", lam, now - 40 * kMinute)});
    EXPECT_TRUE(screen->highlighted());
    screen->checkOverdueNow();
    EXPECT_EQ(screen->overdue(), (QSet<QString>{"b", "c"}));
    EXPECT_TRUE(waitUntil([&] { return alarms(env) == 1; }));
    EXPECT_EQ(screen->cardOf("b")->badgeText(), "TRỄ 30P!");
    EXPECT_EQ(screen->cardOf("a")->badgeText(), "MỚI");
    now += kMinute;
    screen->checkOverdueNow(); // "a" now overdue: one more alarm
    EXPECT_TRUE(waitUntil([&] { return alarms(env) == 2; }));
    screen->checkOverdueNow();
    testsupport::settle(100);
    EXPECT_EQ(alarms(env), 2);
    EXPECT_EQ(bells(env), 0);
}

TEST_F(KitchenPage, AFailedStartReturnsWithTheError) {
    open(1100);
    push(board());
    TicketCard *card = screen->cardOf("a");
    ASSERT_NE(card, nullptr);
    card->button("Bắt đầu làm")->click();
    EXPECT_EQ(screen->cardOf("a")->status(), lam); // at once
    EXPECT_TRUE(waitUntil([&] { return screen->cardOf("a")->status() == cho; }));
    EXPECT_TRUE(platform::ui::Snack::currentText(screen.get()).startsWith("Lỗi: "));
}

TEST_F(KitchenPage, StationViewAndOptimisticDoneUntilConfirmed) {
    KitchenScreen::undoMs() = 60000;
    open(1100);
    QList<TicketWithItems> list = board();
    push(list);
    screen->stationChip(Station::kDrinks)->click();
    EXPECT_EQ(env.container().read(stationFilterProvider), Station::kDrinks);
    // Drinks only: "a" (Cà phê sữa) and "c" (Trà đá).
    ASSERT_NE(screen->cardOf("a"), nullptr);
    EXPECT_EQ(screen->cardOf("b"), nullptr);
    EXPECT_EQ(screen->cardOf("a")->ticket().items.size(), 1);
    screen->cardOf("c")->button("Xong")->click();
    EXPECT_EQ(screen->cardOf("c")->status(), xong);
    screen->stationChip(Station::kAll)->click();
    EXPECT_EQ(screen->cardOf("c")->status(), lam); // the hot dish is still open
    list[2].items[1].done = true;
    push(list); // confirmed: the optimistic tick is dropped
    EXPECT_EQ(screen->cardOf("c")->status(), lam);
}

TEST_F(KitchenPage, CardStates) {
    open(1100);
    push(board());
    const TicketCard *a = screen->cardOf("a");
    EXPECT_EQ(a->waitText(), "3 phút");
    EXPECT_EQ(a->buttonTexts().filter("Bắt đầu làm").size(), 1);
    EXPECT_TRUE(a->chipTexts().contains("Trứng x2"));
    EXPECT_TRUE(a->chipTexts().contains("📌 ít hành"));
    const TicketCard *c = screen->cardOf("c");
    EXPECT_EQ(c->badgeText(), "LÀM");
    EXPECT_TRUE(c->chipTexts().contains("👨‍🍳 không đường"));
    EXPECT_EQ(c->accent(), accentFor(lam, 25 * kMinute));
    EXPECT_NE(accentFor(lam, 25 * kMinute), timerColorFor(lam, 25 * kMinute));
    const TicketCard *d = screen->cardOf("d");
    EXPECT_EQ(d->badgeText(), "");
    EXPECT_TRUE(d->button("Mở lại") && d->button("Dọn phiếu") && d->button("In"));
    EXPECT_TRUE(d->noteButtons().isEmpty());
    testsupport::saveScreenshot(screen->cardOf("a"), "kitchen_card_waiting");
    testsupport::saveScreenshot(screen->cardOf("c"), "kitchen_card_cooking");
    testsupport::saveScreenshot(screen->cardOf("d"), "kitchen_card_done");
}

TEST_F(KitchenPage, FiguresDrawer) {
    open(1100);
    push(board());
    screen->statsButton()->click();
    ASSERT_NE(screen->drawer(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return m_feeds.stats.has_value(); }));
    m_feeds.stats->add(KitchenStats{.done = 6, .total = 10, .cancelled = 2, .active = 2, .avgMinutes = 12.25,
                                    .fastestMinutes = 5, .slowestMinutes = 20});
    const QStringList texts = screen->drawer()->texts();
    EXPECT_TRUE(texts.contains("75%"));
    EXPECT_TRUE(texts.contains("6 / 8 phiếu đã hoàn thành"));
    EXPECT_TRUE(texts.contains("12.3 phút"));
    testsupport::saveScreenshot(screen.get(), "kitchen_drawer");
    m_feeds.stats->add(KitchenStats{});
    EXPECT_EQ(screen->drawer()->texts().filter("--").size(), 3);
    EXPECT_EQ(screen->drawer()->bar(), nullptr);
    EXPECT_EQ(completionPercent(999, 1000), 99);
}

// Every event the board has waiting, so that a check sees the board as it stays.
void drain() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

TicketCard *cardAt(TicketList *list, QPoint point) {
    for (QWidget *w = list->viewport()->childAt(point); w; w = w->parentWidget())
        if (auto *card = qobject_cast<TicketCard *>(w)) return card;
    return nullptr;
}

struct BusyCase {
    int width;
    QString status; // the column scrolled
    int tab;        // the open tab of the narrow layout (-1: wide)
};

void PrintTo(const BusyCase &c, std::ostream *out) {
    *out << c.status.toStdString() << " at " << c.width << " px, tab " << c.tab;
}

class KitchenBusyBoard : public KitchenPage, public ::testing::WithParamInterface<BusyCase> {};

// A cook scrolled down a busy column keeps the ticket under the finger where it is through a poll that changes
// nothing, a new ticket after it and one before it, and the minute's check; the poll and the check make no widget,
// and the narrow layout keeps its open tab.
TEST_P(KitchenBusyBoard, TheTicketUnderTheFingerStaysThroughPollsNewTicketsAndTheMinutesCheck) {
    const BusyCase c = GetParam();
    TicketCard::tickMs() = 20;
    open(c.width);
    QList<TicketWithItems> list = busy(c.status);
    list << ticket("other", c.status == cho ? lam : cho, now - kMinute);
    push(list);
    QTabWidget *tabs = screen->tabs();
    if (c.tab >= 0) {
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(c.tab);
    }
    TicketList *column = screen->list(c.status);
    ASSERT_NE(column, nullptr);
    QScrollBar *bar = column->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 1000; }));
    bar->setValue(bar->maximum() / 2);
    drain();
    const QPoint point(column->viewport()->width() / 2, column->viewport()->height() / 2);
    QCursor::setPos(column->viewport()->mapToGlobal(point));
    TicketCard *under = cardAt(column, point);
    ASSERT_NE(under, nullptr);
    const QString id = under->ticket().ticket.id;
    const int top = under->mapTo(column->viewport(), QPoint(0, 0)).y();
    auto expectInPlace = [&](const char *step) {
        SCOPED_TRACE(step);
        drain();
        TicketCard *now = cardAt(column, point);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->ticket().ticket.id.toStdString(), id.toStdString());
        EXPECT_EQ(now, under); // the same card, its buttons the same objects
        EXPECT_EQ(now->mapTo(column->viewport(), QPoint(0, 0)).y(), top);
        EXPECT_EQ(screen->tabs(), tabs);
        if (tabs) {
            EXPECT_EQ(tabs->currentIndex(), c.tab);
        }
        // A tap there lands on that card, nothing lies over it.
        QWidget *hit = screen->childAt(column->viewport()->mapTo(screen.get(), point));
        while (hit && hit != under) hit = hit->parentWidget();
        EXPECT_EQ(hit, under);
    };
    const QList<QWidget *> widgets = screen->findChildren<QWidget *>();

    push(list);
    expectInPlace("a poll with no change");
    EXPECT_EQ(screen->findChildren<QWidget *>(), widgets);

    list << ticket("late", c.status, now, {item("late1", "Gỏi")});
    push(list);
    expectInPlace("a new ticket after it");
    list.prepend(ticket("early", c.status, now - 40 * kMinute, {item("early1", "Lẩu"), item("early2", "Cơm")}));
    push(list);
    expectInPlace("a new ticket before it");
    EXPECT_EQ(screen->list(c.status)->cards().first()->ticket().ticket.id, "early");

    // The tickets above it turn 20 minutes old: their timers turn red, nothing grows.
    now += 3 * kMinute;
    ASSERT_TRUE(waitUntil([&] { return screen->cardOf("t02")->waitText() == "20 phút"; }));
    expectInPlace("cards above it crossing 20 minutes");

    // A void notice comes to the header for its 30 s and goes.
    m_feeds.notices->add({notice("n1", "Phở"), notice("n2", "Bún")});
    ASSERT_TRUE(waitUntil([&] { return screen->voidButton()->isVisible(); }));
    expectInPlace("the void notice shows");
    screen->showVoidDetails(true);
    screen->voidBanner()->acknowledgeButton()->click();
    ASSERT_FALSE(screen->voidButton()->isVisible());
    expectInPlace("the void notice goes");

    if (tabs) { // a round sorted above it comes while another tab is open
        tabs->setCurrentIndex(c.tab == 0 ? 1 : 0);
        drain();
        list.prepend(ticket("earlier", c.status, now - 50 * kMinute, {item("earlier1", "Nem")}));
        push(list);
        drain();
        tabs->setCurrentIndex(c.tab);
        expectInPlace("a new ticket before it while its tab was not open");
    }

    const QList<QWidget *> beforeCheck = screen->findChildren<QWidget *>();
    now += 10 * kMinute;
    screen->checkOverdueNow();
    expectInPlace("the minute's check");
    EXPECT_EQ(screen->cardOf("t05")->badgeText(), "TRỄ 30P!");
    EXPECT_EQ(screen->findChildren<QWidget *>(), beforeCheck);
    QCursor::setPos(QPoint(-100, -100));
}

INSTANTIATE_TEST_SUITE_P(Layouts, KitchenBusyBoard,
                         ::testing::Values(BusyCase{1100, cho, -1}, BusyCase{599, lam, 1}, BusyCase{599, cho, 0}),
                         [](const ::testing::TestParamInfo<BusyCase> &info) {
                             return info.param.tab < 0 ? std::string("wide")
                                                       : "narrowTab" + std::to_string(info.param.tab);
                         });

// Ten tickets of a busy evening over the three groups: tables up to "Bàn 12" and one with a long name in zones, a
// takeaway, later rounds, options, notes, one overdue.
QList<TicketWithItems> evening(qint64 now) {
    const auto at = [now](int minutes) { return now - minutes * kMinute; };
    QList<TicketWithItems> list;
    const auto add = [&](QString id, QString status, int minutes, QString table, QString zone, int round,
                         QList<KitchenTicketItemModel> items) {
        TicketWithItems t = ticket(std::move(id), std::move(status), at(minutes), std::move(items), std::move(table));
        t.ticket.zoneLabel = std::move(zone);
        t.ticket.round = round;
        list << t;
    };
    const QString inside = QStringLiteral("Trong nhà"), garden = QStringLiteral("Sân vườn");
    KitchenTicketItemModel pho = item("k1a", "Phở bò tái nạm gầu");
    pho.kitchenNote = QStringLiteral(R"([{"type":"topping","name":"Trứng chần","qty":2},{"name":"Không hành"}])");
    pho.freeNote = QStringLiteral("ít bánh, nhiều rau thơm");
    add("k1", cho, 2, "Bàn 1", inside, 1, {pho, item("k1b", "Cà phê sữa đá")});
    add("k2", cho, 7, "Bàn 2", inside, 2, {item("k2a", "Bún chả Hà Nội")});
    add("k3", cho, 22, "Bàn 12", garden, 3, {item("k3a", "Cơm rang dưa bò"), item("k3b", "Trà chanh")});
    add("k4", cho, 35, "Mang di", "Mang đi", 1, {item("k4a", "Bánh mì chảo")});
    KitchenTicketItemModel tea = item("k5a", "Trà đào cam sả");
    tea.kitchenNote = QStringLiteral("ít đá, thêm đào");
    add("k5", lam, 12, "Bàn 5", inside, 1, {tea, item("k5b", "Nem rán", {}, true)});
    add("k6", lam, 25, "Bàn 11", garden, 2, {item("k6a", "Lẩu thái hải sản")});
    add("k10", lam, 9, "Bàn dài gia đình mười hai người", "Sân vườn tầng trệt phía sau", 2,
        {item("k10a", "Cá kho tộ")});
    add("k7", lam, 4, "Bàn 8", inside, 1, {item("k7a", "Gỏi cuốn tôm thịt")});
    add("k8", xong, 40, "Bàn 3", garden, 1, {item("k8a", "Chả cá Lã Vọng", {}, true)});
    add("k9", xong, 55, "Bàn 10", inside, 4, {item("k9a", "Sinh tố bơ", {}, true)});
    return list;
}

// The screen in a window beside a side bar `rail` px wide (0: the screen alone); the screen leaves with it.
struct BesideBar : QWidget {
    BesideBar(QWidget *screen, int rail) : screen(screen) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *bar = new QWidget(this);
        bar->setFixedWidth(rail);
        row->addWidget(bar);
        row->addWidget(screen);
        show();
    }
    ~BesideBar() override { screen->setParent(nullptr); }
    QWidget *screen;
};

// The table's name as the cook reads it: whole, never "Bàn …".
QString cutName(const TicketCard *card) {
    const auto *label = card->findChild<QLabel *>(QStringLiteral("tableLabel"));
    if (!label) return QStringLiteral("no table label");
    if (const auto *elided = qobject_cast<const ElidedLabel *>(label); elided && elided->shownText() != label->text())
        return label->text() + QStringLiteral(" shown as ") + elided->shownText();
    return {};
}

// From a 500-px window to a wide screen, every card of both layouts reads whole: the table's name, the round, the
// timer and the buttons, with no sideways scrolling; also beside the shell's side bar, which leaves the three
// columns of a 600-px window 90 px less.
TEST_F(KitchenPage, EveryCardReadsWholeAtEveryWidth) {
    open(1920);
    push(evening(now));
    screen->checkOverdueNow();
    ASSERT_EQ(screen->cardOf("k4")->badgeText(), "TRỄ 30P!");
    QList<int> widths{599, 600, 960, 1024};
    for (int w = 500; w <= 1920; w += 40) widths << w;
    std::sort(widths.begin(), widths.end());
    QStringList failures;
    for (const int rail : {0, 90}) {
        BesideBar window(screen.get(), rail);
        for (const int width : widths) {
            window.resize(width, 760);
            drain();
            const int tabs = screen->tabs() ? 3 : 1;
            for (int tab = 0; tab < tabs; ++tab) {
                if (screen->tabs()) screen->tabs()->setCurrentIndex(tab);
                drain();
                const QString where = QStringLiteral("%1 px%2%3: ")
                                          .arg(width)
                                          .arg(rail ? QStringLiteral(" beside a bar") : QString())
                                          .arg(screen->tabs() ? QStringLiteral(", tab ") + screen->tabs()->tabText(tab)
                                                              : QString());
                for (const testsupport::FitProblem &p : testsupport::textFitProblems(&window))
                    failures << where + p.toString();
                for (const QString &group : {cho, lam, xong})
                    for (const TicketCard *card : screen->cards(group))
                        if (card->isVisible() && !cutName(card).isEmpty()) failures << where + cutName(card);
            }
            if (width == 960 || width == 600 || width == 500)
                testsupport::saveScreenshot(&window, QStringLiteral("kitchen_sweep_%1_%2").arg(width).arg(rail));
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " problems:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}

// The cards in view of the lists shown, by ticket: their box on screen.
QMap<QString, QRect> cardBoxes(KitchenScreen *screen) {
    QMap<QString, QRect> boxes;
    for (const QString &group : {cho, lam, xong}) {
        TicketList *list = screen->list(group);
        if (!list || !list->isVisible()) continue;
        const QRect view(list->viewport()->mapToGlobal(QPoint(0, 0)), list->viewport()->size());
        for (TicketCard *card : list->cards()) {
            const QRect box(card->mapToGlobal(QPoint(0, 0)), card->size());
            if (card->isVisible() && box.intersects(view)) boxes.insert(card->ticket().ticket.id, box);
        }
    }
    return boxes;
}

// The parts of the cards in view that a cook reads or taps (zone, table, round, badge, timer, every button) with
// something else lying over them: a tap at the part's centre lands outside its card.
QStringList coveredParts(KitchenScreen *screen) {
    QStringList covered;
    QWidget *window = screen->window();
    for (const QString &group : {cho, lam, xong}) {
        TicketList *list = screen->list(group);
        if (!list || !list->isVisible()) continue;
        const QRect view(list->viewport()->mapToGlobal(QPoint(0, 0)), list->viewport()->size());
        for (TicketCard *card : list->cards()) {
            if (!card->isVisible()) continue;
            QList<QWidget *> parts;
            for (const char *name : {"zoneLabel", "tableLabel", "roundChip", "statusBadge", "waitTimer"})
                if (auto *part = card->findChild<QWidget *>(QString::fromLatin1(name))) parts << part;
            for (QPushButton *button : card->findChildren<QPushButton *>()) parts << button;
            for (QWidget *part : std::as_const(parts)) {
                const QPoint centre = part->mapToGlobal(part->rect().center());
                if (!part->isVisible() || !view.contains(centre)) continue;
                QWidget *hit = window->childAt(window->mapFromGlobal(centre));
                while (hit && hit != card) hit = hit->parentWidget();
                if (!hit) {
                    const auto *label = qobject_cast<QLabel *>(part);
                    const auto *button = qobject_cast<QPushButton *>(part);
                    covered << card->ticket().ticket.tableLabel.value_or(QStringLiteral("Bàn")) + QStringLiteral(": ") +
                                   (label    ? label->text()
                                    : button ? button->text()
                                             : part->objectName());
                }
            }
        }
    }
    return covered;
}

class KitchenVoidNotice : public KitchenPage, public ::testing::WithParamInterface<QSize> {};

// Four dishes cancelled at the tables reach a busy evening's board: the notice has a place of its own in the
// header, covers no part of any card in view and moves none (the long table name, "MỚI", the timer, "In phiếu",
// and the done cards' "Mở lại / Dọn phiếu / In"); the details open on demand and "Đã hiểu ✓" quiets it.
TEST_P(KitchenVoidNotice, TheNoticeCoversNoTicketAndMovesNone) {
    const QSize size = GetParam();
    open(size.width(), size.height());
    push(evening(now));
    ASSERT_TRUE(waitUntil([&] { return m_feeds.notices.has_value(); }));
    drain();
    const QMap<QString, QRect> boxes = cardBoxes(screen.get());
    ASSERT_FALSE(boxes.isEmpty());
    ASSERT_EQ(coveredParts(screen.get()).join(QStringLiteral(" | ")).toStdString(), "");
    if (screen->isWide()) { // "Bàn dài gia đình mười hai người", first in progress
        ASSERT_TRUE(boxes.contains("k10"));
    }

    m_feeds.notices->add({notice("n1", "Phở"), notice("n2", "Bún"), notice("n3", "Cơm"), notice("n4", "Nem")});
    drain();
    EXPECT_TRUE(cardBoxes(screen.get()) == boxes) << "cards moved";
    EXPECT_EQ(coveredParts(screen.get()).join(QStringLiteral(" | ")).toStdString(), "");
    testsupport::saveScreenshot(screen.get(), QStringLiteral("kitchen_void_notice_%1").arg(size.width()));
    EXPECT_TRUE(screen->voidButton()->isVisible());
    EXPECT_EQ(screen->voidButton()->text(), "⚠️ 4 sửa đơn");
    EXPECT_TRUE(testsupport::textFitProblems(screen.get()).isEmpty()) << "the header reads whole with the notice";

    screen->voidButton()->click(); // the details, on demand
    drain();
    ASSERT_TRUE(screen->voidBanner()->isVisible());
    EXPECT_EQ(screen->voidBanner()->lineTexts().size(), 7); // three notices of two lines and "+1 thông báo khác"
    testsupport::saveScreenshot(screen.get(), QStringLiteral("kitchen_void_details_%1").arg(size.width()));
    screen->voidBanner()->acknowledgeButton()->click();
    drain();
    EXPECT_FALSE(screen->voidBanner()->isVisible());
    EXPECT_FALSE(screen->voidButton()->isVisible());
    EXPECT_TRUE(cardBoxes(screen.get()) == boxes) << "cards moved";
    EXPECT_EQ(coveredParts(screen.get()).join(QStringLiteral(" | ")).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, KitchenVoidNotice,
                         ::testing::Values(QSize(1280, 800), QSize(600, 760), QSize(560, 800)),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return "at" + std::to_string(info.param.width());
                         });

class KitchenAnchorRow : public KitchenPage, public ::testing::WithParamInterface<bool> {};

// "Đang làm" of a 560 × 800 window scrolled so that one ticket is cut off at the top: another device marks that
// ticket done, while the tab is open (the pointer elsewhere) or while another tab is. The ticket that was under the
// finger keeps its place: a ticket that stays holds it, not the one that went.
TEST_P(KitchenAnchorRow, ATicketThatStaysHoldsThePlaceWhenTheOneCutAtTheTopGoes) {
    const bool hidden = GetParam();
    open(560, 800);
    QList<TicketWithItems> list = busy(lam);
    push(list);
    QTabWidget *tabs = screen->tabs();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(1);
    TicketList *column = screen->list(lam);
    drain();
    QScrollBar *bar = column->verticalScrollBar();
    TicketCard *cut = column->cards()[3];
    bar->setValue(cut->mapTo(column->widget(), QPoint(0, 0)).y() + 40);
    drain();
    ASSERT_LT(cut->mapTo(column->viewport(), QPoint(0, 0)).y(), 0);
    const QPoint point(column->viewport()->width() / 2, column->viewport()->height() / 2);
    TicketCard *under = cardAt(column, point);
    ASSERT_NE(under, nullptr);
    ASSERT_NE(under, cut);
    const QString id = under->ticket().ticket.id;
    const int top = under->mapTo(column->viewport(), QPoint(0, 0)).y();
    QCursor::setPos(hidden ? tabs->tabBar()->mapToGlobal(tabs->tabBar()->tabRect(0).center()) : QPoint(-100, -100));
    if (hidden) {
        tabs->setCurrentIndex(0);
        drain();
    }
    list[3].ticket.status = xong;
    push(list);
    drain();
    if (hidden) {
        tabs->setCurrentIndex(1);
        drain();
    }
    ASSERT_EQ(screen->cardOf(list[3].ticket.id)->status(), xong);
    TicketCard *now = cardAt(column, point);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->ticket().ticket.id.toStdString(), id.toStdString());
    EXPECT_EQ(now->mapTo(column->viewport(), QPoint(0, 0)).y(), top);
    QCursor::setPos(QPoint(-100, -100));
}

INSTANTIATE_TEST_SUITE_P(Tab, KitchenAnchorRow, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("whileAnotherTabIsOpen") : std::string("whileShown");
                         });

// The minute's check turns the badge of tickets waiting 30 minutes into "TRỄ 30P!": no card grows, in the
// columns of a 600-px window (also beside the shell's side bar, which leaves them 90 px less) and wider, and in the
// tabs of a narrow one.
TEST_F(KitchenPage, TheOverdueBadgeTakesNoNewRow) {
    open(1280);
    push(evening(now));
    QStringList failures;
    for (const int rail : {0, 90}) {
        BesideBar window(screen.get(), rail);
        for (const int width : {600, 640, 700, 800, 1000, 1280, 599, 500}) {
            window.resize(width, 760);
            for (int tab = 0; tab < 2; ++tab) {
                if (screen->tabs()) screen->tabs()->setCurrentIndex(tab);
                now = kNow;
                screen->checkOverdueNow();
                drain();
                QMap<QString, int> heights;
                for (const QString &group : {cho, lam})
                    for (const TicketCard *card : screen->cards(group))
                        if (card->isVisible()) heights.insert(card->ticket().ticket.id, card->height());
                now = kNow + 10 * kMinute; // "k3" and "k6" turn 30 minutes
                screen->checkOverdueNow();
                drain();
                const QString where =
                    QStringLiteral("%1 px%2, tab %3: ").arg(width).arg(rail ? " beside a bar" : "").arg(tab);
                for (const QString &id : {QStringLiteral("k3"), QStringLiteral("k6")})
                    if (heights.contains(id) && screen->cardOf(id)->badgeText() != "TRỄ 30P!")
                        failures << where + id + " not overdue";
                for (auto it = heights.cbegin(); it != heights.cend(); ++it)
                    if (screen->cardOf(it.key())->height() != it.value())
                        failures << where + QStringLiteral("%1 from %2 to %3 px")
                                                .arg(it.key())
                                                .arg(it.value())
                                                .arg(screen->cardOf(it.key())->height());
                if (!screen->tabs()) break;
            }
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST_F(KitchenPage, NoteSheetAFailedSaveStaysOpen) {
    testsupport::NavigatorWindow window({600, 700});
    window.nav->addRoute("/k", [](const platform::ui::RouteSettings &) { return new QWidget; });
    window.nav->start("/k");
    window.show();
    KitchenTicketItemModel line = board()[0].items[0];
    ItemNoteSheet::open(window.nav, line);
    ItemNoteSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<ItemNoteSheet *>()) != nullptr; }));
    EXPECT_TRUE(sheet->field()->toPlainText().startsWith("[")); // the stored note as it is
    sheet->field()->setPlainText("  làm chín kỹ  ");
    sheet->saveButton()->click();
    EXPECT_TRUE(waitUntil([&] { return sheet->errorText().startsWith("Lỗi: "); }));
    testsupport::saveScreenshot(&window, "kitchen_note_sheet");
}

} // namespace
