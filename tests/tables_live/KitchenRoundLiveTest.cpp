// Kitchen rounds against the real back end: the ticket and its lines as the kitchen and the print server read
// them, round numbers, two devices sending at once, a round that fails half-way, a retried round, and the send
// of the table-session sheet (notes saved first, the audit line, the printer seam and the messages, a station
// printer that refuses).
#include "TablesWorld.h"

#include "support/LogCapture.h"
#include "support/LoopbackPrinter.h"

#include "core/providers/SessionProvider.h"
#include "modules/ban/kitchen_send/KitchenRoundPrinter.h"
#include "modules/ban/kitchen_send/KitchenRoundSender.h"
#include "modules/ban/kitchen_send/StationKitchenRoundPrinter.h"
#include "modules/bill_printer/PrinterSettingsKey.h"
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"
#include "platform/ui/Snack.h"

#include <QWidget>

using namespace tableslive;
using app::ban::BanSessionItemModel;
using app::ban::KitchenRoundPrint;
using app::ban::KitchenRoundPrinter;
using app::ban::KitchenRoundResult;
using app::ban::KitchenRoundSender;
using app::bill_printer::StationPrintersState;
using app::bill_printer::StationPrinterDispatcher;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Sends table lines to the kitchen and checks the tickets, statuses, messages and print jobs that
// result. The fixtures build on one another: Rounds seeds sessions and lines, SheetSend adds a
// signed-in waiter, a widget and a recording printer, and StationSend swaps in the station
// printers with a loopback server behind one of them. Lines start as `chua_gui`; a send copies
// them into a ticket and turns them to `da_gui`, and the sheet's send then prints the round and
// shows a message. Each SetUp runs its base first, and each TearDown undoes its own part before
// the base's.
class Rounds : public TablesLive {
protected:
    // An open session of a new table "Bàn 5" in the zone "Tầng 2".
    QString openSession() {
        const QString table = seedTable(w.s1, seedZone(w.s1, "Tầng 2"), "Bàn 5");
        return runSync(alice.openSession(table, 2)).id;
    }
    // The default status `chua_gui` is what makes a line eligible for a round; pass `da_gui` to
    // seed one that was sent earlier.
    QString addLine(const QString &session, const QString &product, const QString &name, const QString &qty,
                    const QString &note = QString(), const QString &mods = QString(),
                    const QString &status = QStringLiteral("chua_gui")) {
        return seedLine(w.s1, session, product, name, {qty, note, mods, status});
    }
    // Joined in added_at order, so the first entry belongs to the first line added:
    // "da_gui,chua_gui" means the second one is unsent.
    QString statuses(const QString &session) {
        return scalar(
            QStringLiteral("SELECT string_agg(kitchen_status, ',' ORDER BY added_at) FROM public.ban_session_items"
                           " WHERE session_id = $1"),
            {session});
    }
    // A snapshot of the rows. The sheet's send works from such a list, so read it again after
    // adding lines or after a send.
    QList<BanSessionItemModel> items(const QString &session) {
        QList<BanSessionItemModel> out;
        for (const Json &row : query(QStringLiteral("SELECT * FROM public.ban_session_items WHERE session_id = $1"
                                                    " ORDER BY added_at"),
                                     {session}))
            out << BanSessionItemModel::fromMap(row);
        return out;
    }
};

TEST_F(Rounds, ARoundWritesOneTicketWithOneLinePerUnsentLine) {
    const QString session = openSession();
    const QString bar = seedProduct(w.s1, "Cà phê", QString("bep_bar"));
    // No station on the product; its ticket line is expected to fall back to `bep_nong`.
    const QString plain = seedProduct(w.s1, "Phở", std::nullopt);
    const QString mods = R"([{"id":"a","name":"Ít đá"}])";
    const QString coffee = addLine(session, bar, "Cà phê", "2", "ít đường", mods);
    const QString soup = addLine(session, plain, "Phở", "0.5");
    // Its product id matches no product row. The line must still reach the kitchen, under its own
    // name and the fallback station.
    const QString ghost = addLine(session, newId(), "Món đã xoá", "1");
    // Already sent, so although its id is passed below, four ids give three ticket lines.
    const QString sent = addLine(session, bar, "Trà", "1", QString(), QString(), "da_gui");

    const QString ticket = newId();
    const KitchenRoundResult r =
        runSync(alice.sendKitchenRound(ticket, session, {coffee, soup, ghost, sent}, "Bàn 5", "Tầng 2"));
    ASSERT_EQ(r.round, 1);
    ASSERT_EQ(r.lines.size(), 3);

    const Json t = query(QStringLiteral("SELECT * FROM public.kitchen_tickets WHERE id = $1"), {ticket}).at(0);
    EXPECT_EQ(t["store_id"], w.s1.toStdString());
    EXPECT_EQ(t["session_id"], session.toStdString());
    EXPECT_EQ(t["table_label"], "Bàn 5");
    EXPECT_EQ(t["zone_label"], "Tầng 2");
    EXPECT_EQ(t["round"], 1);
    EXPECT_EQ(t["status"], "cho");
    EXPECT_EQ(t["note"], "Alice");
    EXPECT_FALSE(t["sent_at"].is_null());
    // The ticket carries the table and zone as labels while their id columns stay null, and it has
    // no start or done time yet.
    for (const char *unset : {"table_id", "zone_id", "station_code", "order_note", "started_at", "done_at"})
        EXPECT_TRUE(t[unset].is_null()) << unset;

    // Joined back to the table lines to sort by their added_at, which matches the order of
    // `expected` below.
    const Json lines = query(QStringLiteral("SELECT ti.* FROM public.kitchen_ticket_items ti"
                                            " JOIN public.ban_session_items i ON i.id = ti.session_item_id"
                                            " WHERE ti.ticket_id = $1 ORDER BY i.added_at"),
                             {ticket});
    ASSERT_EQ(lines.size(), 3u);
    // `qty` is the whole count and `quantity` the exact amount: half a portion of Phở gives 1 and
    // 0.5.
    const struct {
        const char *name;
        int qty;
        double quantity;
        const char *station;
    } expected[] = {{"Cà phê", 2, 2, "bep_bar"}, {"Phở", 1, 0.5, "bep_nong"}, {"Món đã xoá", 1, 1, "bep_nong"}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(lines[i]["store_id"], w.s1.toStdString());
        EXPECT_EQ(lines[i]["name"], expected[i].name);
        EXPECT_EQ(lines[i]["product_name"], expected[i].name);
        EXPECT_EQ(lines[i]["qty"], expected[i].qty) << "a line counts its quantity rounded up";
        EXPECT_EQ(lines[i]["quantity"].get<double>(), expected[i].quantity);
        EXPECT_EQ(lines[i]["station_code"], expected[i].station);
        EXPECT_EQ(lines[i]["done"], false);
    }
    EXPECT_EQ(lines[0]["free_note"], "ít đường");
    // The modifiers' JSON is stored twice, in kitchen_note and modifiers_json, while the waiter's
    // own text goes to free_note.
    EXPECT_EQ(lines[0]["kitchen_note"], mods.toStdString());
    EXPECT_EQ(lines[0]["modifiers_json"], mods.toStdString());
    EXPECT_EQ(lines[0]["product_id"], bar.toStdString());
    EXPECT_EQ(statuses(session), "da_gui,da_gui,da_gui,da_gui");

    // A new ticket id with lines already sent: the answer has no round and no empty ticket is
    // written, so the count stays 1.
    const KitchenRoundResult nothing =
        runSync(alice.sendKitchenRound(newId(), session, {coffee, soup}, "Bàn 5", "Tầng 2"));
    EXPECT_FALSE(nothing.round.has_value()) << "nothing left to send";
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM public.kitchen_tickets WHERE session_id = $1"), {session}),
              "1");

    // The retry comes from another device and names just one line, yet it gets the first send's
    // round and all three lines. The id decides, and nothing is added to the ticket.
    const KitchenRoundResult retried = runSync(carol.sendKitchenRound(ticket, session, {coffee}, "Bàn 5", "Tầng 2"));
    EXPECT_EQ(retried.round, 1) << "a ticket id already written answers its round";
    EXPECT_EQ(retried.lines.size(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM public.kitchen_ticket_items WHERE ticket_id = $1"), {ticket}),
              "3");
}

TEST_F(Rounds, RoundsCountEveryEarlierTicketCancelledOrNot) {
    const QString session = openSession();
    const QString product = seedProduct(w.s1, "Cơm");
    for (int expected = 1; expected <= 3; ++expected) {
        const QString line = addLine(session, product, "Cơm", "1");
        const KitchenRoundResult r = runSync(alice.sendKitchenRound(newId(), session, {line}, "Bàn 5", "Tầng 2"));
        EXPECT_EQ(r.round, expected);
        // Cancels the first ticket before the second is sent. If cancelled tickets were left out
        // of the count, the second round would be numbered 1 again.
        if (expected == 1)
            query(QStringLiteral("UPDATE public.kitchen_tickets SET status = 'huy' WHERE id = $1 RETURNING id"),
                  {r.ticketId});
    }
}

TEST_F(Rounds, TwoDevicesSendingAtOncePutEachLineInOneTicket) {
    const QString session = openSession();
    const QString product = seedProduct(w.s1, "Bún");
    const QString a = addLine(session, product, "Bún A", "1");
    const QString b = addLine(session, product, "Bún B", "1");
    const QString c = addLine(session, product, "Bún C", "1");

    // Both sends are started before either is awaited, and line b is in both. Whichever wins takes
    // b; the other still has a line of its own, c or a, so both end up with a round.
    auto st1 = start(alice.sendKitchenRound(newId(), session, {a, b}, "Bàn 5", "Tầng 2"));
    auto st2 = start(carol.sendKitchenRound(newId(), session, {b, c}, "Bàn 5", "Tầng 2"));
    ASSERT_TRUE(waitUntil([&] { return st1->done && st2->done; }));
    // A failed send may leave `out` empty, so the errors are ruled out before it is dereferenced.
    ASSERT_FALSE(st1->err);
    ASSERT_FALSE(st2->err);

    // Compared as sets because either device may come first.
    EXPECT_EQ(QSet<int>({*st1->out->round, *st2->out->round}), QSet<int>({1, 2}));
    // Counts ticket lines per table line. A line sent twice would show a 2, and a lost one would
    // leave fewer than three entries.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(n::text, ',' ORDER BY id) FROM (SELECT ti.session_item_id AS id,"
                                    " count(*) AS n FROM public.kitchen_ticket_items ti JOIN public.kitchen_tickets t"
                                    " ON t.id = ti.ticket_id WHERE t.session_id = $1 GROUP BY 1) x"),
                     {session}),
              "1,1,1")
        << "every line in exactly one ticket";
}

TEST_F(Rounds, ARoundWhoseLinesCannotBeWrittenLeavesNothing) {
    // The trigger refuses a ticket line named BOOM and lets others through, so the round fails
    // while its lines are being written.
    db().exec("CREATE FUNCTION public.test_refuse_boom() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
              " IF NEW.product_name = 'BOOM' THEN RAISE EXCEPTION 'boom' USING ERRCODE = 'P0001'; END IF;"
              " RETURN NEW; END $$;"
              "CREATE TRIGGER test_refuse_boom BEFORE INSERT ON public.kitchen_ticket_items"
              " FOR EACH ROW EXECUTE FUNCTION public.test_refuse_boom();");
    // Dropped in a destructor so that a failed assertion, which returns early, cannot leave the
    // trigger in place for later tests. The trigger goes before the function because it depends on
    // it.
    struct Drop {
        ~Drop() {
            db().exec("DROP TRIGGER test_refuse_boom ON public.kitchen_ticket_items; DROP FUNCTION "
                      "public.test_refuse_boom();");
        }
    } drop;

    const QString session = openSession();
    const QString product = seedProduct(w.s1, "Lẩu");
    const QString ok = addLine(session, product, "Lẩu", "1");
    const QString boom = addLine(session, product, "BOOM", "1");
    // The coroutine takes what it needs as parameters, which are copied into its frame; captures
    // would live in the lambda object instead. It also drops the round, giving a task without a
    // result.
    const Refusal r = refusalOf([](app::ban::BanRepository *repo, QStringList ids, QString s) -> QCoro::Task<> {
        const QString ticket = newId();
        const QString table = QStringLiteral("Bàn 5");
        const QString zone = QStringLiteral("Tầng 2");
        const KitchenRoundResult round = co_await repo->sendKitchenRound(ticket, s, ids, table, zone);
        Q_UNUSED(round);
    }(&alice, {ok, boom}, session));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.message, "boom");
    // The first line could have been written, but the round is all or nothing: no ticket remains
    // and both lines are still unsent, so they can be sent again.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM public.kitchen_tickets WHERE session_id = $1"), {session}),
              "0");
    EXPECT_EQ(statuses(session), "chua_gui,chua_gui");
}

// ---- the sheet's send

class RecordingPrinter : public KitchenRoundPrinter {
public:
    QList<KitchenRoundPrint> printed;
    bool fail = false;
    // Records the round before it fails, so `printed` counts attempts and not successes. The throw
    // happens inside the coroutine and reaches the caller when it awaits the task.
    QCoro::Task<> print(KitchenRoundPrint round) override {
        printed << round;
        if (fail) throw platform::AppError(QStringLiteral("máy in tắt"));
        co_return;
    }
};

class SheetSend : public Rounds {
protected:
    void SetUp() override {
        Rounds::SetUp();
        // The store id is set both in the stored preferences and in the session below. A later
        // test removes the stored one to make a send fail.
        env.fake().prefs["auth_store_id"] = w.s1.toStdString();
        app::SessionData s;
        s.userId = w.alice;
        s.userName = QStringLiteral("Alice");
        s.storeId = w.s1;
        env.container().notifier(app::sessionProvider).setSession(s);
        // The printer is installed for the whole process, not per sheet, so TearDown has to take
        // it out again.
        KitchenRoundPrinter::install(printer);
        sheet.resize(360, 600);
        sheet.show();
    }
    void TearDown() override {
        KitchenRoundPrinter::install(nullptr);
        Rounds::TearDown();
    }
    std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
    QWidget sheet;
};

TEST_F(SheetSend, SavesEditedNotesThenSendsLogsPrintsAndTellsTheWaiter) {
    const QString session = openSession();
    const QString coffee = seedProduct(w.s1, "Cà phê", QString("bep_bar"));
    const QString bread = seedProduct(w.s1, "Bánh mì");
    const QString c = addLine(session, coffee, "Cà phê", "2", "ít đá");
    const QString b = addLine(session, bread, "Bánh mì", "0.5");
    addLine(session, bread, "Bánh mì", "1", QString(), QString(), "da_gui");
    const QList<BanSessionItemModel> lines = items(session);
    // Portions are counted, not lines: 2, plus 0.5 rounded up to 1, and the line already sent adds
    // nothing.
    EXPECT_EQ(KitchenRoundSender::unsentCount(lines), 3) << "2 + a half portion rounded up";

    // Without the header to begin with, a send that set it and left it there would be noticed. It
    // is put back afterwards for the queries that follow.
    w.aliceClient->removeHeader("x-store-id");
    testsupport::LogCapture log;
    // Edited notes are keyed by line id and trimmed: "  không đá " is saved as "không đá".
    runSync(KitchenRoundSender::sendToKitchen(&sheet, {session, "Bàn 5", "Tầng 2"}, lines,
                                              {{c, QStringLiteral("  không đá ")}, {b, QStringLiteral(" ")}}));
    EXPECT_FALSE(platform::backend::hasHeader(w.aliceClient->headers(), "x-store-id"))
        << "the send leaves the client's store header alone";
    w.aliceClient->setHeader("x-store-id", w.s1.toUtf8());

    EXPECT_EQ(scalar(QStringLiteral("SELECT note FROM public.ban_session_items WHERE id = $1"), {c}), "không đá");
    // The ticket line has the edited note and not the "ít đá" it was seeded with, which shows that
    // notes are saved before the round is written.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT free_note FROM public.kitchen_ticket_items WHERE session_item_id = $1"), {c}),
        "không đá");
    EXPECT_EQ(statuses(session), "da_gui,da_gui,da_gui");
    // The message counts lines, so it says 2 where unsentCount() gave 3 portions. The log entry
    // below lists the rounded quantities, x2 and x1.
    EXPECT_EQ(platform::ui::Snack::currentText(&sheet), "🔥Đã gửi bếp Đợt 1 — 2 món");
    EXPECT_EQ(log.count("[INFO] [order] Gui bep thanh cong tai Tầng 2 - Bàn 5: Cà phê (x2), Bánh mì (x1)"), 1);

    ASSERT_EQ(printer->printed.size(), 1);
    const KitchenRoundPrint &p = printer->printed[0];
    // The code ends in the round's number, here round 1.
    EXPECT_EQ(p.code, "Bep-1");
    EXPECT_EQ(p.tableLabel, "Bàn 5");
    EXPECT_EQ(p.staffName, "Alice");
    // Just the lines of this round are printed; the Bánh mì sent earlier is not among them.
    ASSERT_EQ(p.lines.size(), 2);
    EXPECT_EQ(p.lines[0].qty, 2);
    EXPECT_EQ(p.lines[0].note, "không đá");
    EXPECT_EQ(p.lines[0].stationCode, "bep_bar");
    EXPECT_EQ(p.lines[1].qty, 1);
    EXPECT_EQ(p.lines[1].stationCode, "bep_nong");
}

TEST_F(SheetSend, AFailedPrintKeepsTheRoundAndAFailedSendIsShownInRed) {
    const QString session = openSession();
    const QString product = seedProduct(w.s1, "Cháo");
    addLine(session, product, "Cháo", "1");
    // The print comes after the round is written, so its failure must not turn the line back to
    // unsent.
    printer->fail = true;
    testsupport::LogCapture log;
    runSync(KitchenRoundSender::sendToKitchen(&sheet, {session, "Bàn 5", "Tầng 2"}, items(session), {}));
    EXPECT_EQ(statuses(session), "da_gui");
    EXPECT_EQ(log.count("[Kitchen] ❌ Lỗi in bếp qua StationPrinterDispatcher: máy in tắt"), 1);
    // The round is sent, and its print did not happen: both are said, the failure above in a window of its own.
    EXPECT_EQ(platform::ui::Snack::currentTexts(&sheet),
              QStringList({"Lỗi in phiếu bếp Bep-1 (Bàn 5): máy in tắt", "🔥Đã gửi bếp Đợt 1 — 1 món"}));
    // Clears the first send's messages so that the next check reads the second send's text.
    platform::ui::Snack::hide(&sheet);

    addLine(session, product, "Cháo", "1");
    // Takes away the stored store id and resets Prefs. The session still holds one, so the error
    // below shows that the send relies on the stored value.
    env.fake().prefs.erase("auth_store_id");
    platform::Prefs::resetForTests();
    runSync(KitchenRoundSender::sendToKitchen(&sheet, {session, "Bàn 5", "Tầng 2"}, items(session), {}));
    EXPECT_EQ(platform::ui::Snack::currentText(&sheet),
              "⚠️ Gửi bếp thất bại: storeId null — chưa đăng nhập ?");
    EXPECT_EQ(log.count("[Kitchen] ❌ _sendToKitchen crash: storeId null — chưa đăng nhập ?"), 1);
    // The first line keeps its status from the earlier send; the second stays unsent because the
    // send stopped before writing.
    EXPECT_EQ(statuses(session), "da_gui,chua_gui") << "nothing written";
}

// ---- the station printers

// The sheet's send printed by the store's station printers, the hot kitchen's and the cup labels' refusing the
// connection (a loopback address where nothing listens), the bar's working.
class StationSend : public SheetSend {
protected:
    // The base installs the recording printer, so the station printer has to be installed after it
    // or it would be replaced.
    void SetUp() override {
        SheetSend::SetUp();
        ASSERT_TRUE(bar.server.isListening()) << "loopback address unavailable";
        KitchenRoundPrinter::install(std::make_shared<app::ban::StationKitchenRoundPrinter>());
        // The port is shared by all network printers in the process, so the refusing address is
        // tried on the bar's port too. TearDown sets it back to 9100.
        StationPrinterDispatcher::thermal().port = bar.port();
        StationPrintersState s = StationPrintersState::initial();
        s.bepNong = {kRefusing, QStringLiteral("network"), true};
        s.bepBar = {QStringLiteral("127.31.4.1"), QStringLiteral("network"), true};
        s.barLabel = {kRefusing, QStringLiteral("network"), true};
        // An upsert, so it also works when the store already has a settings row under this key.
        db().query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, $2, $3)"
                                  " ON CONFLICT (store_id, key) DO UPDATE SET value = EXCLUDED.value RETURNING id"),
                   {w.s1, app::bill_printer::printerSettingsKey(), s.toJsonText()});
        env.fake().printDialogAccepts = false; // the print dialog a label falls back to is cancelled
    }
    void TearDown() override {
        StationPrinterDispatcher::thermal().port = 9100;
        db().exec(QStringLiteral("DELETE FROM public.app_settings WHERE store_id = '%1' AND key = '%2'")
                      .arg(w.s1, app::bill_printer::printerSettingsKey()));
        SheetSend::TearDown();
    }
    // Another loopback address than the bar's, so at the same port one printer answers and the
    // others refuse.
    const QString kRefusing = QStringLiteral("127.31.4.9");
    // A member, so it is listening before SetUp runs and its port can be read there.
    testsupport::LoopbackPrinter bar{QStringLiteral("127.31.4.1")};
};

TEST_F(StationSend, APrinterThatRefusesIsSaidByStationAndTheRoundIsSentOnce) {
    const QString session = openSession();
    addLine(session, seedProduct(w.s1, "Phở bò", QString("bep_nong")), "Phở bò", "1");
    // One drink goes to two printers: the bar slip, which prints, and the cup label, which is
    // refused.
    addLine(session, seedProduct(w.s1, "Trà đào", QString("bep_bar")), "Trà đào", "1");
    testsupport::LogCapture log;
    runSync(KitchenRoundSender::sendToKitchen(&sheet, {session, "Bàn 5", "Tầng 2"}, items(session), {}));

    // The address and port that close each connection failure; it occurs twice in the notice, once
    // per refusing printer.
    const QString refused = QStringLiteral(" (127.31.4.9:%1)").arg(bar.port());
    const QStringList shown = platform::ui::Snack::currentTexts(&sheet);
    // The failure and the success are separate messages, in that order.
    ASSERT_EQ(shown.size(), 2) << shown.join(" | ").toStdString();
    const QString notice = shown[0];
    EXPECT_TRUE(notice.startsWith(QStringLiteral("Lỗi in phiếu bếp Bep-1 (Bàn 5): Bếp Nóng: Không kết nối được: ")))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains(refused + QStringLiteral("; Nhãn Dán Ly: Không kết nối được: ")))
        << notice.toStdString();
    // The notice names the failures one after the other, the hot kitchen first, joined by "; ".
    // The label's part ends with the cancelled print job, whose name carries the round's code.
    EXPECT_TRUE(notice.endsWith(refused + QStringLiteral(" — đã huỷ lệnh in tem_bar_Bep-1_0"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("Bếp Bar"))) << "the bar printed";
    EXPECT_TRUE(platform::ui::Snack::current(&sheet)->isWindow());
    EXPECT_EQ(shown[1], "🔥Đã gửi bếp Đợt 1 — 2 món");
    EXPECT_EQ(log.count("[Kitchen] ❌ Lỗi in bếp qua StationPrinterDispatcher: Bếp Nóng: Không kết nối được: "), 1);
    // Waits for the bar's first connection to close, so that the received bytes are complete
    // before they are searched.
    ASSERT_TRUE(bar.closed(1));
    // The slip is printed without diacritics: "Trà đào" arrives as "Tra dao".
    EXPECT_TRUE(bar.received[0].contains("1x Tra dao"));

    // The round is written once; sending the table again finds nothing left to send.
    EXPECT_EQ(statuses(session), "da_gui,da_gui");
    // items(session) is read again and now holds sent lines alone, so the failed prints do not
    // cause a second ticket: still one ticket with two lines.
    runSync(KitchenRoundSender::sendToKitchen(&sheet, {session, "Bàn 5", "Tầng 2"}, items(session), {}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM public.kitchen_tickets WHERE session_id = $1"), {session}),
              "1");
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM public.kitchen_ticket_items i JOIN public.kitchen_tickets t"
                                    " ON t.id = i.ticket_id WHERE t.session_id = $1"),
                     {session}),
              "2");
}

} // namespace
