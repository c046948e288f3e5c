// The kitchen page's "⚠️ THÔNG BÁO SỬA ĐƠN" open while another device cancels one more dish at a table: the
// box shows the newest notices and the count of the others, its title and lines whole, in a narrow and a wide window.
#include "KitchenWorld.h"

#include "support/Screenshot.h"
#include "support/TextFit.h"

#include "core/providers/AppProviders.h"
#include "core/providers/SessionProvider.h"
#include "core/repositories/KitchenRepository.h"
#include "modules/bep/screens/KitchenScreen.h"
#include "modules/bep/screens/VoidNoticeBanner.h"

#include <QLabel>

using namespace kitchenlive;
using app::KitchenRepository;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Drives a kitchen screen and a waiter's device against the same store, so that cancellations made
// by one reach the notice box of the other. The fixture seeds a table, opens its session and sends
// the dishes as one round; the test then cancels them one by one and waits after each stage for
// the screen to catch up. The box is judged only through its labels, which count once all of them
// lie in view. Stages must keep their order: the round shows first, then three cancels, then the
// click that opens the box, then the fourth cancel.
class VoidNoticeOpen : public KitchenLive, public ::testing::WithParamInterface<int> {
protected:
    // A table of S1 with `dishes` dishes sent to the kitchen in one round by `device`; answers the dishes' ids.
    QStringList sentDishes(BackendClient *device, int dishes) {
        const QString zone =
            scalar("INSERT INTO public.ban_zones (store_id, name) VALUES ($1, 'Tầng 1') RETURNING id", {w.s1});
        const QString table = scalar("INSERT INTO public.ban_dining_tables (store_id, zone_id, name)"
                                     " VALUES ($1, $2, 'Bàn 7') RETURNING id",
                                     {w.s1, zone});
        // The id is made here because the session call, the dish rows and the round all have to
        // name the same session.
        const QString session = newId();
        runSync(callAs(
            device, "open_table_session",
            Json{{"p_session_id", session.toStdString()}, {"p_table_id", table.toStdString()}, {"p_guest_count", 2}}));
        QStringList ids;
        Json array = Json::array();
        for (int i = 1; i <= dishes; ++i) {
            // One insert per dish keeps the ids in dish order: ids[3] is "Món 4".
            ids << scalar("INSERT INTO public.ban_session_items (store_id, session_id, product_name, quantity)"
                          " VALUES ($1, $2, $3, 1) RETURNING id",
                          {w.s1, session, QStringLiteral("Món %1").arg(i)});
            array.push_back(ids.last().toStdString());
        }
        runSync(callAs(device, "send_kitchen_round",
                       Json{{"p_ticket_id", newId().toStdString()},
                            {"p_session_id", session.toStdString()},
                            {"p_item_ids", array},
                            {"p_table_label", "Bàn 7"},
                            {"p_zone_label", "Tầng 1"}}));
        return ids;
    }
    static void cancel(BackendClient *device, const QString &dish) {
        // Each call carries a fresh request id and a single dish, so three calls give three
        // separate notices.
        runSync(callAs(device, "cancel_session_item",
                       Json{{"p_request_id", newId().toStdString()},
                            {"p_item_ids", Json::array({dish.toStdString()})},
                            {"p_reason", "Khách đổi ý"},
                            {"p_deduct_loss", false}}));
    }
};

// The box's texts, when every one is on view inside it.
QStringList shownLines(app::bep::VoidNoticeBanner *box) {
    // An empty answer means either no lines or at least one hidden or clipped, so waiting for a
    // line count also waits for the layout to fit.
    QStringList texts;
    for (QLabel *label : box->findChildren<QLabel *>(QStringLiteral("noticeLine"))) {
        // A label marked discarded is still found as a child, yet must neither be counted nor fail
        // the visibility check.
        if (label->property("discarded").toBool()) continue;
        if (!label->isVisible() || !box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size())))
            return {};
        texts << label->text();
    }
    return texts;
}

TEST_P(VoidNoticeOpen, ANoticeArrivingWhileTheBoxIsOpenShowsWithTheCountOfTheOthers) {
    // Tickets and void logs left from earlier runs would change the counts expected below, 3 and
    // then +1.
    db().exec(QStringLiteral("DELETE FROM public.kitchen_tickets WHERE store_id = '%1';"
                             " DELETE FROM public.ban_session_void_logs WHERE store_id = '%1'")
                  .arg(w.s1));
    env.container().overrideWith(
        app::kitchenRepositoryProvider,
        platform::state::Provider<std::shared_ptr<KitchenRepository>>([](platform::state::Ref) {
            return std::make_shared<KitchenRepository>(app::KitchenFeedOptions{nullptr, {}, 500});
        }));
    app::SessionData session;
    session.storeId = w.s1;
    session.userId = w.alice;
    env.container().notifier(app::sessionProvider).setSession(session);
    // The waiter's own device, not the kitchen's.
    const std::unique_ptr<BackendClient> waiter = clientOf(w.aliceToken, w.s1);
    const QStringList dishes = sentDishes(waiter.get(), 5);

    app::bep::KitchenScreen screen;
    screen.resize(GetParam(), 800);
    screen.show();
    // The cancels wait until the round is on view as a waiting card.
    ASSERT_TRUE(waitUntil([&] { return !screen.cards(app::KitchenStatus::kWaiting).isEmpty(); }));
    for (int i = 0; i < 3; ++i) cancel(waiter.get(), dishes[i]);
    ASSERT_TRUE(waitUntil([&] { return screen.voidButton()->text() == QStringLiteral("⚠️ 3 sửa đơn"); }));
    screen.voidButton()->click();
    app::bep::VoidNoticeBanner *box = screen.voidBanner();
    // Three notices of two lines each make 6.
    ASSERT_TRUE(waitUntil([&] { return shownLines(box).size() == 6; }));

    cancel(waiter.get(), dishes[3]);
    const QString newest = QStringLiteral("❌ Huỷ ×1 \"Món 4\"");
    // Nobody clicks again: the open box has to update itself. Three notices of two lines plus the
    // count line make 7; the size test also keeps first() off an empty list.
    ASSERT_TRUE(waitUntil([&] {
        const QStringList lines = shownLines(box);
        return lines.size() == 7 && lines.first() == newest;
    })) << shownLines(box).join(" | ").toStdString();
    EXPECT_TRUE(box->isVisible());
    const QStringList lines = shownLines(box);
    // Notices start at the even indexes, newest first: 4, 3, 2. "Món 1" drops out and becomes the
    // "+1" at index 6.
    EXPECT_EQ(lines[2], QStringLiteral("❌ Huỷ ×1 \"Món 3\""));
    EXPECT_EQ(lines[4], QStringLiteral("❌ Huỷ ×1 \"Món 2\""));
    EXPECT_EQ(lines[6], QStringLiteral("+1 thông báo khác"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Bàn 7  [Khách đổi ý]"))) << lines[1].toStdString();
    // The title, the button and every line whole, inside the box.
    const auto problems = testsupport::textFitProblems(box);
    EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
    // The width in the name keeps the two runs from overwriting each other's picture.
    testsupport::saveScreenshot(&screen, QStringLiteral("kitchen_void_details_new_notice_%1").arg(GetParam()));
    // A failed ASSERT returns before this line, so the next run relies on its own opening delete.
    db().exec(QStringLiteral("DELETE FROM public.kitchen_tickets WHERE store_id = '%1'").arg(w.s1));
}

INSTANTIATE_TEST_SUITE_P(Widths, VoidNoticeOpen, ::testing::Values(500, 1280),
                         [](const ::testing::TestParamInfo<int> &info) { return "at" + std::to_string(info.param); });

} // namespace
