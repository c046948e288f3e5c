// The kitchen ticket designer: its two layouts and guidance panel, the header field (an emptied field gives
// "PHIẾU BẾP" for the bar too), the reset of one station only, the quantity discs following the slider, and
// "Lưu" with its message; after a restart, with animations on, every switch shows the stored value and a click
// turns the setting the way it shows (the switch's thumb ends where its state is).
#include "DesignerScreens.h"

#include "modules/bill_printer/preview/KitchenSampleTicket.h"
#include "modules/bill_printer/providers/KitchenTemplateProviders.h"
#include "modules/bill_printer/screens/common/DesignerKit.h"
#include "modules/bill_printer/models/TemplatePresets.h"
#include "modules/bill_printer/screens/kitchen/KitchenTicketDesigner.h"
#include "shared/widgets/ToggleSwitch.h"

#include "support/FakeAppSettings.h"
#include "support/Screenshot.h"

#include <velico/Json.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

using namespace app::bill_printer;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

const QString kKitchenStore = QStringLiteral("store-k");

class KitchenDesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.container().notifier(app::sessionProvider).setSession(testsupport::sessionIn(kKitchenStore));
    }

    // Gives the same notifier the designer works with, so a test can set a template before opening
    // the page, or read what a click changed without saving.
    KitchenTicketTemplateNotifier &cell(const char *station) {
        return env.container().notifier(kitchenTemplateProviderFor(QString::fromLatin1(station)));
    }
    // The default width is the narrowest that shows the panel and the preview side by side, so
    // most cases reach both without changing tabs. A failed ASSERT here leaves only this helper;
    // the test itself goes on.
    void openDesigner(const char *station, int width = 701) {
        designer = new KitchenTicketDesigner(QString::fromLatin1(station));
        screen.open(designer, {width, 900});
        ASSERT_TRUE(screen.wait(QStringLiteral("kitchenHeader")));
    }
    KitchenSampleView *preview() { return designer->preview(); }

    // Declared before `env`, whose initializer needs the server's address. Members are destroyed
    // in reverse, so the screen goes first, then the environment, then the back end it talks to.
    testsupport::FakeAppSettings back;
    testsupport::AppEnvironment env{
        {.backend = testsupport::Backend::at(back.server.url()), .theme = true, .instantMotion = true}};
    designertest::Screen screen;
    // Refers to the page opened last. After screen.close() it must not be used until
    // openDesigner() has set it again.
    KitchenTicketDesigner *designer = nullptr;
};

} // namespace

TEST_F(KitchenDesignerTest, LayoutsAndTheGuidancePanel) {
    // One pixel decides the layout: 700 still has tabs, 701 has none and shows the guidance panel
    // as well.
    openDesigner("bepNong", 700);
    EXPECT_TRUE(screen.find(QStringLiteral("designerTabs")));
    testsupport::saveScreenshot(screen.window.get(), QStringLiteral("designer_kitchen_700"));
    screen.close();

    openDesigner("somewhere", 701); // any word but "bepBar" is the hot kitchen
    EXPECT_EQ(designer->station(), "bepNong");
    EXPECT_FALSE(screen.find(QStringLiteral("designerTabs")));
    EXPECT_TRUE(screen.find(QStringLiteral("kitchenTipsBody")));
    EXPECT_TRUE(screen.find<QLabel>(QStringLiteral("kitchenHeaderHint"))->text().contains("\"BẾP NÓNG\""));
    testsupport::saveScreenshot(screen.window.get(), QStringLiteral("designer_kitchen_701"));
    // The panel starts open, so one click closes it. The flag and the body are both checked,
    // because the page could record the change without removing the widget.
    screen.click(QStringLiteral("kitchenTipsHeader"));
    EXPECT_FALSE(designer->tipsOpen());
    EXPECT_FALSE(screen.find(QStringLiteral("kitchenTipsBody")));
}

TEST_F(KitchenDesignerTest, AnEmptiedHeaderIsPhieuBepForTheBarToo) {
    openDesigner("bepBar");
    auto *field = screen.find<QLineEdit>(QStringLiteral("kitchenHeader"));
    // The bar's own default has to be in the field before the edit begins; otherwise the deletion
    // would be tried on some other text.
    ASSERT_TRUE(waitUntil([&] { return field->text() == "PHIẾU NƯỚC"; }));
    field->setFocus();
    field->selectAll();
    // Real key presses are used because QLineEdit::setText() does not emit textEdited, so a
    // handler on that signal would not run as it does for a person typing.
    QTest::keyClick(field, Qt::Key_Backspace);
    // The fallback is the general title, not the bar's "PHIẾU NƯỚC". It goes to the state and the
    // preview only. If it were written back into the field, the letters typed next would be added
    // to it instead of standing alone as "grill".
    EXPECT_EQ(cell("bepBar").state().headerText, "PHIẾU BẾP");
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(preview()->texts().first(), "PHIẾU BẾP");
    QTest::keyClicks(field, "grill");
    EXPECT_EQ(preview()->texts().first(), "grill"); // as typed, not in capitals
    testsupport::saveScreenshot(screen.window.get(), QStringLiteral("designer_kitchen_bar"));
}

TEST_F(KitchenDesignerTest, ResetTouchesOnlyItsStation) {
    // Both stations get edits that are set but not saved, so neither has a row in the back end
    // yet. A row that appears later can only come from the reset.
    cell("bepNong").setTemplate(KitchenTicketTemplate{}.copyWith({.headerText = "NÓNG SỬA"}));
    cell("bepBar").setTemplate(KitchenTicketTemplate{}.copyWith({.headerText = "BAR SỬA", .qtyFontSize = 28}));
    openDesigner("bepBar");
    screen.click(QStringLiteral("kitchenReset"));
    // No click on "Lưu" is made: the reset stores the template by itself, and the row's arrival
    // shows that it has finished.
    ASSERT_TRUE(waitUntil([&] { return !back.row(kKitchenStore, "vl_kitchen_ticket_template_bepBar").isEmpty(); }));
    // Compared with the station's own default, whose header is "PHIẾU NƯỚC". A plain
    // KitchenTicketTemplate{} has "PHIẾU BẾP" and would be wrong for the bar.
    EXPECT_EQ(cell("bepBar").state(), KitchenTicketTemplate::stationDefault("bepBar"));
    EXPECT_EQ(screen.find<QLineEdit>(QStringLiteral("kitchenHeader"))->text(), "PHIẾU NƯỚC");
    // The other station keeps its unsaved edit, and no row is written for it.
    EXPECT_EQ(cell("bepNong").state().headerText, "NÓNG SỬA");
    EXPECT_TRUE(back.row(kKitchenStore, "vl_kitchen_ticket_template_bepNong").isEmpty());
    screen.close();

    openDesigner("bepNong");
    screen.click(QStringLiteral("kitchenReset"));
    ASSERT_TRUE(waitUntil([&] { return cell("bepNong").state().headerText == "PHIẾU BẾP"; }));
}

TEST_F(KitchenDesignerTest, QuantityDiscsFollowTheSlider) {
    openDesigner("bepNong");
    QSlider *slider = screen.find<SliderRow>(QStringLiteral("kitchenSlider_qtyFontSize"))->slider();
    // The ends are taken from the slider itself, so the case does not depend on how its positions
    // map to pixel sizes. The change arrives by a direct signal, so the state can be read on the
    // next line without a wait.
    slider->setValue(slider->maximum());
    EXPECT_EQ(cell("bepNong").state().qtyFontSize, 30);
    // The disc is 8 wider than the digits at both ends: 30 gives 38 and 14 gives 22.
    EXPECT_EQ(preview()->discDiameter(), 38);
    slider->setValue(slider->minimum());
    EXPECT_EQ(cell("bepNong").state().qtyFontSize, 14);
    EXPECT_EQ(preview()->discDiameter(), 22);
    EXPECT_EQ(screen.find<SliderRow>(QStringLiteral("kitchenSlider_qtyFontSize"))->badgeText(), "14px");
    screen.click(QStringLiteral("kitchenPaper_58mm"));
    // The product is cut to a whole number, not rounded: a viewport 333 wide gives 233.1 and so a
    // ticket of 233.
    EXPECT_EQ(preview()->ticketWidth(), int(preview()->viewport()->width() * 0.70));
    EXPECT_TRUE(screen.find<QLabel>(QStringLiteral("kitchenPaperInfo"))->text().startsWith("58mm — "));
}

// Until the station's stored template is read, "Lưu" is not offered and a save stores nothing: the default shown
// meanwhile never replaces the store's template.
TEST_F(KitchenDesignerTest, LuuWaitsForTheStoredTemplate) {
    // The fake back end keys its rows as store, bar sign, setting name. The row is planted before
    // the page opens so that the held read has this header to deliver.
    back.rows.insert(kKitchenStore + "|vl_kitchen_ticket_template_bepBar",
                     KitchenTicketTemplate{}.copyWith({.headerText = "QUẦY"}).toJsonText());
    // Answers are kept back until releaseHeld(), which makes the short loading state last long
    // enough to examine.
    back.hold = true;
    openDesigner("bepBar");
    ASSERT_TRUE(waitUntil([&] { return !back.server.requests.isEmpty(); })); // the read is out, unanswered
    auto *save = screen.find<QPushButton>(QStringLiteral("designerSave"));
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->isVisible());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->toolTip(), "Đang tải mẫu…");
    testsupport::saveScreenshot(screen.window.get(), QStringLiteral("designer_kitchen_loading"));
    // Called on the notifier directly, since a disabled button takes no click. The refusal must be
    // in save() too: other callers do not pass through the button, and a write now would put the
    // default in place of "QUẦY".
    const SaveOutcome early = runSync(cell("bepBar").save());
    EXPECT_FALSE(early.storeWritten);
    EXPECT_EQ(early.reason, "Mẫu phiếu bếp chưa tải xong");
    EXPECT_TRUE(back.writes().isEmpty());

    // Cleared before the release, so that the requests the later save makes are answered straight
    // away and not held in turn.
    back.hold = false;
    back.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return save->isEnabled(); }));
    // The header comes from the stored row, so the button became available together with the real
    // template and not with the default.
    EXPECT_EQ(cell("bepBar").state().headerText, "QUẦY");
    screen.click(QStringLiteral("designerSave"));
    ASSERT_TRUE(waitUntil([&] { return screen.snack() == "✅ Đã lưu thiết kế phiếu bếp"; }))
        << screen.snack().toStdString();
    EXPECT_TRUE(back.row(kKitchenStore, "vl_kitchen_ticket_template_bepBar").contains("QUẦY"));
}

TEST_F(KitchenDesignerTest, SavingStoresTheStationAndSaysSo) {
    openDesigner("bepBar");
    screen.click(QStringLiteral("kitchenSwitch_showNote"));
    EXPECT_FALSE(cell("bepBar").state().showNote);
    // Note lines in the sample start with this arrow, so none may be left once the switch is off.
    // The preview follows the state at once, before anything is saved.
    for (const QString &line : preview()->texts()) EXPECT_FALSE(line.startsWith("↳ "));
    screen.click(QStringLiteral("designerSave"));
    ASSERT_TRUE(waitUntil([&] { return !screen.snack().isEmpty(); }));
    EXPECT_EQ(screen.snack(), "✅ Đã lưu thiết kế phiếu bếp");
    // The stored member is called "note", unlike the field showNote. The text is matched without
    // spaces, so the row has to be written as compact JSON.
    EXPECT_TRUE(back.row(kKitchenStore, "vl_kitchen_ticket_template_bepBar").contains(R"("note":false)"));
}

TEST(KitchenSampleTest, TheThreeVariantsDrawTheirOwnTicket) {
    KitchenTicketTemplate t;
    // The drawing is tested without a window: the result lists the texts in the order they are
    // drawn, which lets the cases below check positions as well as presence.
    const KitchenSampleDrawing settings = drawKitchenSample(t, KitchenSample::Settings);
    EXPECT_TRUE(settings.texts.contains("x2"));
    EXPECT_TRUE(settings.texts.contains("NV Order: An Bình"));
    EXPECT_EQ(settings.texts.last(), "Velico POS");
    // One of the three sample dishes carries a note, so a count of 1 also shows that it is not
    // repeated under the others.
    EXPECT_EQ(settings.texts.count("↳ Ghi chú: Không rau mùi"), 1);
    const KitchenSampleDrawing gallery = drawKitchenSample(t, KitchenSample::Gallery);
    EXPECT_TRUE(gallery.texts.contains("#018"));
    EXPECT_TRUE(gallery.texts.contains("Bún Bò Huế"));
    EXPECT_EQ(gallery.discDiameter, 28);
    // The waiter's name is missing although the same template has it switched on: the gallery
    // variant draws a shorter ticket of its own.
    EXPECT_FALSE(gallery.texts.contains("NV Order: An Bình"));

    // Everything off: header, the three dishes without notes, and the footer.
    const KitchenTicketTemplate bare = t.copyWith({.showOrderNumber = false,
                                                   .showDateTime = false,
                                                   .showTableName = false,
                                                   .showNote = false,
                                                   .showDivider = false,
                                                   .showWaiterName = false});
    // The full list is compared, so an extra line would fail too. Each dish is followed by its
    // quantity, and the header, dishes and "Velico POS" footer stay because none of these switches
    // governs them.
    EXPECT_EQ(
        drawKitchenSample(bare, KitchenSample::Settings).texts,
        (QStringList{"PHIẾU BẾP", "Phở Bò Đặc Biệt", "x2", "Cơm Gà Xối Mỡ", "x1", "Bánh Mì Thịt", "x3", "Velico POS"}));
    // Only the order number: it stands alone (at the left).
    const QStringList onlyNumber =
        drawKitchenSample(t.copyWith({.showTableName = false}), KitchenSample::Settings).texts;
    // Without a table name the order number is drawn directly after the header, as the second
    // text.
    EXPECT_EQ(onlyNumber.mid(0, 2), (QStringList{"PHIẾU BẾP", "#VL-018"}));
    EXPECT_DOUBLE_EQ(kitchenSampleShare("58mm", KitchenSample::Settings), 0.70);
    // The share depends on the variant: the settings view uses 0.70, the factor behind
    // ticketWidth() in the slider case, and the gallery 0.90, asked for here with the paper name
    // in capitals.
    EXPECT_DOUBLE_EQ(kitchenSampleShare("58MM", KitchenSample::Gallery), 0.90);
}

namespace {

// The designer as a person opens it after a restart: animations on, the templates read from the store.
class KitchenSwitchesAfterReload : public ::testing::Test {
protected:
    void SetUp() override { signIn(); }
    // Kept apart from SetUp because a restart needs it again: the templates belong to a store, and
    // the session says which one.
    void signIn() { env.container().notifier(app::sessionProvider).setSession(testsupport::sessionIn(kKitchenStore)); }
    KitchenTicketTemplateNotifier &cell(const QString &station) {
        return env.container().notifier(kitchenTemplateProviderFor(station));
    }
    // Uses the real save, so what is read after the restart was written by the same path a
    // person's click takes. Checking storeWritten stops a failed save from being mistaken later
    // for a switch showing the wrong value.
    void store(const QString &station, const KitchenTicketTemplate &templ) {
        cell(station).setTemplate(templ);
        ASSERT_TRUE(runSync(cell(station).save()).storeWritten);
    }
    // Closes the designer, starts the application again and opens the station's designer once it has loaded.
    void reload(const QString &station) {
        // The order matters: the page goes before the application it reads from is restarted, and
        // the session is set before the new designer asks for its store's template.
        screen.close();
        env.restart();
        signIn();
        designer = new KitchenTicketDesigner(station);
        screen.open(designer, {701, 900});
        ASSERT_TRUE(screen.wait(QStringLiteral("kitchenHeader")));
    }
    // Looked up by name on each call and null while the switch does not exist, so no pointer is
    // kept across a reload.
    SwitchRow *row(const char *field) {
        return screen.find<SwitchRow>(QStringLiteral("kitchenSwitch_") + QString::fromLatin1(field));
    }
    // Every switch at rest where the template says.
    void expectShown(const KitchenTicketTemplate &t, const char *what) {
        SCOPED_TRACE(what);
        // Pairs the end of each switch's object name with the value it must show. A switch added
        // to the designer is not checked until it has a line here.
        const QList<std::pair<const char *, bool>> fields{
            {"showTableName", t.showTableName},  {"showOrderNumber", t.showOrderNumber},
            {"showDateTime", t.showDateTime},    {"showNote", t.showNote},
            {"showDivider", t.showDivider},      {"boldItemName", t.boldItemName},
            {"showWaiterName", t.showWaiterName}};
        // Animations run in this fixture, so a thumb may be anywhere between 0.0 and 1.0 for a
        // while. The wait ends when all the rows exist and none is sliding; only then is a
        // position worth comparing.
        ASSERT_TRUE(waitUntil([&] {
            for (const auto &f : fields)
                if (!row(f.first) || row(f.first)->toggle()->isSliding()) return false;
            return true;
        }));
        for (const auto &[name, stored] : fields) {
            EXPECT_EQ(row(name)->toggle()->isChecked(), stored) << name;
            // Position is checked besides isChecked() because the two can part: a switch may be
            // off, yet draw its thumb at the "on" end. A stored false needs unchecked and 0.0.
            EXPECT_EQ(row(name)->toggle()->position(), stored ? 1.0 : 0.0) << name;
        }
    }

    testsupport::FakeAppSettings back;
    // Unlike the other fixture this one leaves out instantMotion, since the sliding itself is
    // under test.
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(back.server.url()), .theme = true}};
    designertest::Screen screen;
    KitchenTicketDesigner *designer = nullptr;
};

} // namespace

TEST_F(KitchenSwitchesAfterReload, EachSwitchShowsTheStoredValueAndAClickTurnsItThatWay) {
    const KitchenTicketTemplate hot = KitchenTicketTemplate{}.copyWith({.showOrderNumber = false});
    KitchenTicketTemplate bar;
    for (const KitchenPreset &p : kitchenPresets())
        if (p.name == "Bar Nước") bar = p.templ;
    // If no preset has that name, `bar` stays the plain template with both settings on. These
    // checks then stop the case before it can pass with values that prove little.
    ASSERT_FALSE(bar.showDateTime);
    ASSERT_FALSE(bar.showNote);
    store("bepNong", hot);
    store("bepBar", bar);

    reload("bepBar");
    // The header field can be there before the stored template has been read, so the state must
    // match first. Checking the switches earlier would compare them with the default.
    ASSERT_TRUE(waitUntil([&] { return cell("bepBar").state() == bar; }));
    expectShown(bar, "after the Bar Nước preset");

    reload("bepNong");
    ASSERT_TRUE(waitUntil([&] { return cell("bepNong").state() == hot; }));
    expectShown(hot, "Số thứ tự đơn saved off");
    // A click turns the setting the way the switch shows, and the save stores that.
    screen.click(QStringLiteral("kitchenSwitch_showOrderNumber"));
    // The stored value was off, so one click has to turn it on. A switch wrongly drawn as on would
    // make the same click look like switching off.
    EXPECT_TRUE(cell("bepNong").state().showOrderNumber);
    expectShown(hot.copyWith({.showOrderNumber = true}), "after the click");
    screen.click(QStringLiteral("kitchenSwitch_showDateTime"));
    EXPECT_FALSE(cell("bepNong").state().showDateTime);
    screen.click(QStringLiteral("designerSave"));
    ASSERT_TRUE(waitUntil([&] { return screen.snack() == "✅ Đã lưu thiết kế phiếu bếp"; }));
    const Json row = velico::parseJson(back.row(kKitchenStore, "vl_kitchen_ticket_template_bepNong").toUtf8());
    // The fallbacks are the opposite of what is expected: a member missing from the row gives
    // false here and true below, so both checks fail instead of passing by chance.
    EXPECT_TRUE(row.value("orderNo", false));
    EXPECT_FALSE(row.value("datetime", true));
}

TEST(ToggleSwitchTest, TheThumbEndsWhereTheStateIs) {
    // Created before the window so that it outlives it. It is given no options, so slides take
    // their normal time.
    testsupport::AppEnvironment env;
    QWidget window;
    window.resize(120, 60);
    // Owned by the window through the parent argument, so it needs no delete.
    auto *sw = new app::ToggleSwitch(Qt::darkBlue, &window);
    window.show();
    // The switch must really be visible: while hidden it jumps to its end without sliding, as the
    // last lines show, and the check for a running slide would fail.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A slide on its way to "on" when the state is set back to off without a signal (a panel showing the
    // stored value): the thumb ends off.
    sw->setChecked(true);
    EXPECT_TRUE(sw->isSliding());
    {
        // Blocked signals mean toggled is not emitted. A thumb that moved only on that signal
        // would carry on to "on" while the state is off.
        const QSignalBlocker quiet(sw);
        sw->setChecked(false);
    }
    // Checked now and again once nothing slides: the first shows the thumb is put back at once,
    // the second that the earlier slide does not carry it to 1.0 afterwards.
    EXPECT_EQ(sw->position(), 0.0);
    ASSERT_TRUE(waitUntil([&] { return !sw->isSliding(); }));
    EXPECT_EQ(sw->position(), 0.0);
    // A click slides it to on; a state given while hidden is shown at once.
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_TRUE(sw->isChecked());
    ASSERT_TRUE(waitUntil([&] { return !sw->isSliding(); }));
    EXPECT_EQ(sw->position(), 1.0);
    window.hide();
    sw->setChecked(false);
    EXPECT_FALSE(sw->isSliding());
    EXPECT_EQ(sw->position(), 0.0);
}
