// The cash book screen against a recording server: figures that fail keep the entry buttons, a save that failed
// is retried with the same record id, a long list builds its cards as it is scrolled, and loading, an error or an
// empty list stands whole in the room the header leaves.
#include "core/providers/SessionProvider.h"
#include "modules/finance/screens/AddTransactionSheet.h"
#include "modules/finance/providers/FinanceProviders.h"
#include "modules/finance/screens/FinanceScreen.h"
#include "modules/finance/widgets/TransactionCard.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "platform/ui/Snack.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "support/NavigatorWindow.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QtMath>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace app;
using testsupport::Recorded;
using testsupport::Reply;
using testsupport::waitUntil;

namespace {

class OfflineScreen : public ::testing::Test {
protected:
    void SetUp() override {
        env.fake().prefs["auth_store_id"] = "s1";
        SessionData s;
        s.userId = QStringLiteral("u1");
        s.storeId = QStringLiteral("s1");
        env.container().notifier(sessionProvider).setSession(s);
        window.show();
        screen = new FinanceScreen;
        window.nav->push(screen);
    }
    static bool isFiguresRead(const Recorded &r) {
        return r.path.endsWith(QStringLiteral("/rpc/finance_period_stats"));
    }
    static void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    testsupport::HttpRecorder server;
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(server.url()), .theme = true, .instantMotion = true}};
    testsupport::NavigatorWindow window;
    FinanceScreen *screen = nullptr;
};

} // namespace

TEST_F(OfflineScreen, FailedFiguresShowTheErrorAndKeepTheEntryButtons) {
    server.onRequest = [](const Recorded &r) {
        if (isFiguresRead(r)) return Reply::json(Json{{"message", "Máy chủ bận"}}, 503);
        return Reply{};
    };
    auto *error = window.findChild<QLabel *>(QStringLiteral("statsError"));
    ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
    EXPECT_TRUE(error->text().startsWith(QString::fromUtf8("Lỗi: Máy chủ bận"))) << error->text().toStdString();
    EXPECT_TRUE(window.findChild<QWidget *>(QStringLiteral("addIncome"))->isVisible());
    EXPECT_TRUE(window.findChild<QWidget *>(QStringLiteral("addExpense"))->isVisible());
    EXPECT_FALSE(window.findChild<QWidget *>(QStringLiteral("profitText"))->isVisible());
}

TEST_F(OfflineScreen, ARetriedSaveResendsTheSameRecord) {
    QList<Json> posted;
    server.onRequest = [&posted](const Recorded &r) {
        if (r.path.endsWith(QStringLiteral("/finance_categories"))) return Reply::json(Json{{"message", "Hỏng"}}, 500);
        if (r.method != "POST" || !r.path.endsWith(QStringLiteral("/finance_records"))) return Reply{};
        posted << r.json();
        return posted.size() == 1 ? Reply::json(Json{{"message", "Mất kết nối"}}, 503) : Reply{201, ""};
    };
    screen->openAddSheet(QStringLiteral("income"));
    AddTransactionSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<AddTransactionSheet *>()) != nullptr; }));
    auto *categoriesError = sheet->findChild<QLabel *>(QStringLiteral("categoriesError"));
    ASSERT_TRUE(waitUntil([&] { return categoriesError->isVisible(); })); // saving goes on without a category
    EXPECT_TRUE(categoriesError->text().startsWith(QString::fromUtf8("Lỗi: Hỏng")));
    QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("amountField")), QStringLiteral("80000"));
    tap(sheet->findChild<cashbook::ChoicePill *>(QStringLiteral("fundBank")));
    tap(sheet->submitButton());
    ASSERT_TRUE(waitUntil(
        [&] { return platform::ui::Snack::currentText(&window).startsWith(QString::fromUtf8("Lỗi: Mất kết nối")); }));
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    EXPECT_EQ(sheet->findChild<QLineEdit *>(QStringLiteral("amountField"))->text(), QStringLiteral("80,000"));
    EXPECT_EQ(sheet->fund(), QStringLiteral("bank"));
    EXPECT_TRUE(sheet->saveNotice()->isVisible()) << "a 503 leaves the outcome unknown";

    tap(sheet->submitButton());
    ASSERT_TRUE(waitUntil([&] { return posted.size() == 2 && window.nav->depth() == 1; }));
    const Json first = posted[0].is_array() ? posted[0][0] : posted[0];
    const Json second = posted[1].is_array() ? posted[1][0] : posted[1];
    EXPECT_EQ(first["id"], second["id"]);
    EXPECT_EQ(second["amount"], 80000);
    EXPECT_EQ(second["fund_type"], "bank");
    EXPECT_EQ(second["description"], nullptr);
}

namespace {
const platform::state::StreamProvider<QList<FinanceRecordModel>> longList([](platform::state::Ref) {
    QList<FinanceRecordModel> records;
    const QDateTime noon(QDate::currentDate(), QTime(12, 0)); // the 130 hours up to it span six local days
    for (int i = 0; i < 130; ++i)
        records.append({QStringLiteral("r%1").arg(i), i % 3 ? "income" : "expense", 1000.0 * i,
                        QStringLiteral("Ghi chú %1").arg(i), i % 2 == 0, noon.toUTC().addSecs(-3600 * i)});
    return platform::Stream<QList<FinanceRecordModel>>::single(records);
});
} // namespace

TEST(LongList, CardsAreBuiltAsTheListIsScrolled) {
    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
    env.container().overrideWith(financeRecordsProvider, longList);
    testsupport::NavigatorWindow window;
    window.show();
    auto *screen = new FinanceScreen;
    window.nav->push(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == FinanceScreen::kBatch; }));
    auto *bar = window.findChild<QScrollArea *>(QStringLiteral("listScroll"))->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] {
        bar->setValue(bar->maximum());
        return screen->cards().size() == 130;
    }));
    EXPECT_EQ(screen->cards().last()->record().id, QStringLiteral("r129"));
    EXPECT_EQ(screen->dayHeaders().size(), 6);
}

namespace {

// How many device pixels of the ink of `label`'s text lie past the label's top and bottom, drawn as QLabel draws it
// on a screen of scale `dpr`.
QPair<int, int> inkPast(const QLabel *label, qreal dpr) {
    const int pad = 20;
    QImage image(QSize(label->width(), label->height() + 2 * pad) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.translate(0, pad);
        p.setFont(label->font());
        p.setPen(Qt::black);
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        p.drawText(label->contentsRect(), flags, label->text());
    }
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 40) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (bottom < 0) return {0, 0};
    return {std::max(0, qCeil(pad * dpr) - top), std::max(0, bottom + 1 - qFloor((pad + label->height()) * dpr))};
}

} // namespace

// The header's tiles and the rows' times read whole on a screen of any scale: no caption ("Tổng thu", "Tổng chi"),
// figure or time has the ink of its letters (the "g" below, the "ổ" above) cut by its own box, at the window sizes
// the page takes.
TEST_F(OfflineScreen, TheFiguresInkStaysInTheirBoxesAtEveryScale) {
    server.onRequest = [](const Recorded &r) {
        if (isFiguresRead(r))
            return Reply::json(Json{{"income", 1234567890}, {"expense", 1247400000}, {"prev_income", 1000000},
                                    {"record_count", 12}, {"by_category", Json::array()}});
        if (r.path.endsWith(QStringLiteral("/finance_records")))
            return Reply::json(Json::array({Json{{"id", "r1"},
                                                 {"store_id", "s1"},
                                                 {"type", "expense"},
                                                 {"amount", 180000},
                                                 {"description", "Thay ron máy pha"},
                                                 {"fund_type", "cash"},
                                                 {"recorded_at", QDateTime::currentDateTimeUtc()
                                                                     .toString(Qt::ISODateWithMs)
                                                                     .toStdString()}}}));
        return Reply::json(Json::array());
    };
    auto *income = window.findChild<QWidget *>(QStringLiteral("incomeTile"));
    ASSERT_TRUE(waitUntil([&] { return income->isVisible() && !screen->cards().isEmpty(); }));
    for (const QSize size : {QSize(800, 600), QSize(500, 700), QSize(1280, 800)}) {
        window.resize(size);
        QCoreApplication::processEvents();
        QList<QLabel *> labels;
        for (const char *tile : {"incomeTile", "expenseTile"})
            labels += window.findChild<QWidget *>(QString::fromLatin1(tile))->findChildren<QLabel *>();
        labels += window.findChildren<QLabel *>(QStringLiteral("cardTime"));
        for (QLabel *label : labels) {
            if (label->text().isEmpty() || !label->isVisible()) continue;
            for (const qreal dpr : {1.0, 1.25, 1.5, 1.75, 2.0}) {
                const QPair<int, int> past = inkPast(label, dpr);
                EXPECT_EQ(past, (QPair<int, int>(0, 0)))
                    << label->text().toStdString() << " at " << size.width() << "×" << size.height() << ", scale "
                    << dpr << ": " << past.first << " px cut above, " << past.second << " below";
            }
        }
    }
}

// Loading, an error and an empty list stand whole in the middle of the room the header leaves the records, whether
// the header stays above the list or, in a low window, scrolls above it.
TEST_F(OfflineScreen, TheListsStatesStandWholeInTheRoomLeftThem) {
    enum class State { Loading, Error, Empty };
    State state = State::Loading;
    server.onRequest = [&state](const Recorded &r) {
        if (isFiguresRead(r))
            return Reply::json(Json{{"income", 1234567890}, {"expense", 1247400000}, {"prev_income", 1000000},
                                    {"record_count", 12}, {"by_category", Json::array()}});
        if (r.path.endsWith(QStringLiteral("/finance_records"))) {
            if (state == State::Loading) return Reply{.hold = true};
            if (state == State::Error) return Reply::json(Json{{"message", "Máy chủ bận"}}, 503);
        }
        return Reply::json(Json::array());
    };
    const struct {
        State state;
        const char *name;
    } states[] = {{State::Loading, "listLoading"}, {State::Error, "listError"}, {State::Empty, "listEmpty"}};
    auto *area = window.findChild<QScrollArea *>(QStringLiteral("listScroll"));
    // Why `shown` does not stand whole in the middle of its room (or, taller than it, below the head and whole once
    // scrolled), or nothing.
    const auto stateFault = [&](QWidget *shown) -> QString {
        QScrollBar *bar = area->verticalScrollBar();
        bar->setValue(0);
        QRect room = area->viewport()->rect();
        if (screen->scrollsAsOnePage())
            room.setTop(window.findChild<QWidget *>(QStringLiteral("financeHead"))->geometry().bottom() + 1);
        const QRect at(shown->mapTo(area->viewport(), QPoint()), shown->size());
        const auto rects = [&] {
            return QStringLiteral("%1 px from %2 in a room of %3 px from %4")
                .arg(at.height()).arg(at.top()).arg(room.height()).arg(room.top());
        };
        if (!shown->isVisible()) return QStringLiteral("hidden");
        if (at.height() <= room.height()) {
            if (!room.contains(at)) return QStringLiteral("not whole: ") + rects();
            if (std::abs((at.top() - room.top()) - (room.bottom() - at.bottom())) > 1)
                return QStringLiteral("not centred: ") + rects();
            return {};
        }
        // Taller than the room: it starts below the head, and the page scrolls to the whole of it.
        if (!screen->scrollsAsOnePage()) return QStringLiteral("taller than its room, the head not scrolling: ") + rects();
        if (at.top() < room.top()) return QStringLiteral("under the head: ") + rects();
        bar->setValue(bar->maximum());
        const QRect scrolled(shown->mapTo(area->viewport(), QPoint()), shown->size());
        const bool whole = area->viewport()->rect().contains(scrolled);
        bar->setValue(0);
        return whole ? QString() : QStringLiteral("not whole once scrolled: ") + rects();
    };
    for (const auto &s : states) {
        state = s.state;
        env.container().invalidate(financeRecordsProvider);
        auto *shown = window.findChild<QWidget *>(QString::fromLatin1(s.name));
        ASSERT_TRUE(waitUntil([&] { return shown->isVisible(); })) << s.name;
        for (const QSize size : {QSize(800, 540), QSize(500, 600), QSize(1024, 540), QSize(1280, 800)}) {
            window.resize(size);
            ASSERT_TRUE(waitUntil([&] { return window.size() == size; }));
            const std::string where = std::string(s.name) + " at " + std::to_string(size.width()) + "×" +
                                      std::to_string(size.height());
            // The head moves once the layout pass is over, and the state then takes the room left it: what is
            // measured is read again until it holds (a slow machine lays out in more turns).
            QString fault;
            const bool holds = waitUntil([&] {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                fault = stateFault(shown);
                return fault.isEmpty();
            });
            EXPECT_TRUE(holds) << where << ": " << fault.toStdString();
        }
    }
}
