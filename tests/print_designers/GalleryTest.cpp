// The template gallery: first presets selected on opening, selections kept per tab, 2 or 4 columns, applying a
// receipt preset (the store's row, the cell, the replaced template in the history, the page closed) and a kitchen
// preset to the bar only.
#include "DesignerScreens.h"

#include "modules/bill_printer/history/BillTemplateHistoryService.h"
#include "modules/bill_printer/preview/KitchenSampleTicket.h"
#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/providers/KitchenTemplateProviders.h"
#include "modules/bill_printer/screens/gallery/GalleryTab.h"
#include "modules/bill_printer/screens/gallery/TemplateGalleryScreen.h"

#include "support/FakeAppSettings.h"
#include "support/Screenshot.h"

#include <QTabBar>

using namespace app::bill_printer;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

const QString kGalleryStore = QStringLiteral("store-g");

// The fake back end is declared before `env`, which takes its address, and so it also outlives it.
// The gallery is held in a `QPointer` because applying a preset closes the page, and the pointer
// turns null if the widget is deleted.
class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.container().notifier(app::sessionProvider).setSession(testsupport::sessionIn(kGalleryStore));
    }

    // The gallery pushed over a plain page, as the hub pushes it.
    void openGallery(int width = 701) {
        // The plain page underneath is what remains when the gallery closes, so a depth of 1 in
        // `galleryClosed` means that the gallery is gone. The default width of 701 is the
        // narrowest that gives four columns.
        screen.open(new QWidget, {width, 1000});
        gallery = new TemplateGalleryScreen;
        screen.window->nav->push(gallery);
        ASSERT_TRUE(screen.wait(QStringLiteral("templateGallery")));
    }
    bool galleryClosed() {
        return waitUntil([&] { return screen.window->nav->depth() == 1; });
    }

    testsupport::FakeAppSettings back;
    testsupport::AppEnvironment env{
        {.backend = testsupport::Backend::at(back.server.url()), .theme = true, .instantMotion = true}};
    designertest::Screen screen;
    QPointer<TemplateGalleryScreen> gallery;
};

} // namespace

TEST_F(GalleryTest, OpensOnTheFirstPresetsInTwoOrFourColumns) {
    // The two widths sit on either side of the limit: 700 still gives two columns and 701 gives
    // four.
    for (const int width : {700, 701}) {
        openGallery(width);
        EXPECT_EQ(gallery->selectedId(0), "minimal_58");
        EXPECT_EQ(gallery->selectedId(1), "standard_kitchen");
        EXPECT_EQ(gallery->selectedId(2), "standard_kitchen");
        EXPECT_EQ(screen.find<QLabel>(QStringLiteral("galleryCount"))->text(), "10 mẫu hoá đơn có sẵn");
        EXPECT_EQ(screen.find<QLabel>(QStringLiteral("previewTitle"))->text(), "Tối Giản");
        EXPECT_EQ(gallery->tab(0)->columns(), width > 700 ? 4 : 2) << width;
        testsupport::saveScreenshot(screen.window.get(), QStringLiteral("designer_gallery_%1").arg(width));
        // The window goes before the next round, which builds a new one at the other width.
        screen.close();
    }
}

TEST_F(GalleryTest, EachTabKeepsItsOwnSelectionAndNothingIsStored) {
    openGallery();
    gallery->tabBar()->setCurrentIndex(1);
    // The kitchen and bar tabs offer presets with the same ids. `click` takes only a widget that
    // is visible, so the card of the tab just selected is the one hit.
    screen.click(QStringLiteral("presetCard_compact_kitchen_58"));
    EXPECT_EQ(gallery->selectedId(1), "compact_kitchen_58");
    EXPECT_EQ(gallery->selectedId(2), "standard_kitchen");
    auto *sample = qobject_cast<KitchenSampleView *>(gallery->tab(1)->previewContent());
    ASSERT_TRUE(sample);
    // The ticket takes 72 percent of the viewport, cut to a whole number, so a viewport of 500
    // gives 360. The test waits because the width may settle only after the layout has run.
    EXPECT_TRUE(waitUntil([&] { return sample->ticketWidth() == int(sample->viewport()->width() * 0.72); }));
    testsupport::saveScreenshot(screen.window.get(), QStringLiteral("designer_gallery_kitchen"));
    gallery->tabBar()->setCurrentIndex(0);
    screen.click(QStringLiteral("presetCard_elegant_a4"));
    gallery->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(gallery->selectedId(1), "compact_kitchen_58");
    EXPECT_EQ(gallery->selectedId(0), "elegant_a4");
    // Choosing a card only changes the selection and the preview; nothing is written until a
    // preset is applied.
    EXPECT_TRUE(back.writes().isEmpty());
}

TEST_F(GalleryTest, ApplyingAReceiptPresetStoresItAndKeepsTheOldOneInTheHistory) {
    runSync(env.container().future(billTemplateProvider));
    BillBlockTemplate before = BillBlockTemplate::defaultTemplate();
    before.paperSize = QStringLiteral("58mm");
    // Makes a 58mm template the current one, so that the history entry checked below can be told
    // from the default.
    runSync(env.container().notifier(billTemplateProvider).applyPreset(before));
    back.server.requests.clear();
    openGallery();
    screen.click(QStringLiteral("presetCard_qr_80"));
    screen.click(QStringLiteral("galleryApply"));
    ASSERT_TRUE(galleryClosed());
    EXPECT_EQ(screen.snack(), "✅ Đã áp dụng mẫu \"QR Thanh Toán\"");
    const BillBlockTemplate *now = env.container().notifier(billTemplateProvider).current();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->blocks.size(), 13);
    // The row holds exactly the text of the template now in memory, so the store and the screen
    // agree.
    EXPECT_EQ(back.row(kGalleryStore, "vl_bill_template_cashier"), now->toJsonText());
    const QList<BillTemplateSnapshot> history = runSync(BillTemplateHistoryService::load(kGalleryStore));
    // Two presets were applied but only one entry exists: the notifier call above records nothing,
    // and the gallery adds the template it replaces.
    ASSERT_EQ(history.size(), 1);
    EXPECT_TRUE(history[0].label.startsWith("Trước khi áp dụng mẫu "));
    EXPECT_EQ(history[0].templ, before);
}

TEST_F(GalleryTest, AKitchenPresetOnTheBarTabWritesOnlyTheBar) {
    openGallery();
    gallery->tabBar()->setCurrentIndex(2);
    screen.click(QStringLiteral("presetCard_minimal_kitchen"));
    screen.click(QStringLiteral("galleryApply"));
    ASSERT_TRUE(galleryClosed());
    EXPECT_EQ(screen.snack(), "✅ Đã áp dụng mẫu \"Tối Giản Bếp\" cho Bếp Bar (Nước)");
    // The preset is looked up by position, so the sixth kitchen preset has to remain
    // `minimal_kitchen`.
    EXPECT_EQ(env.container().read(kitchenTicketTemplateBepBarProvider), kitchenPresets()[5].templ);
    QStringList keys;
    // Lists the key of each write in order. Comparing the whole list shows that the bar's row was
    // written once and that neither the other kitchen's nor the receipt's was touched.
    for (const auto &r : back.writes()) keys << QString::fromStdString(r.json()["key"].get<std::string>());
    EXPECT_EQ(keys, QStringList{"vl_kitchen_ticket_template_bepBar"});
}
