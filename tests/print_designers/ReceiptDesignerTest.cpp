// The receipt designer offscreen against a recorded back end: the two layouts, the block picker, the delete
// question, moving a block by its handle, the settings sheet (badges, the QR section, the service key kept in
// the secret store, pictures re-encoded as PNG, dismissal), and "Lưu" (history once within 10 s, the warning
// when the store's row was not written, saved when only this device's copy was not; with the back end gone, the
// 58-mm paper is not kept and a restart agrees).
#include "DesignerScreens.h"

#include "modules/bill_printer/history/BillTemplateHistoryService.h"
#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/screens/common/DesignerKit.h"
#include "modules/bill_printer/screens/receipt/BillDesignerV2.h"
#include "modules/bill_printer/screens/receipt/BlockConfigSheet.h"

#include "platform/facades/Prefs.h"
#include "platform/services/SecretStore.h"
#include "support/FakeAppSettings.h"
#include "support/Screenshot.h"
#include "support/TcpProxy.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>

using namespace app::bill_printer;
using testsupport::runSync;
using testsupport::waitUntil;
using T = BillBlockType;

namespace {

const QString kReceiptStore = QStringLiteral("store-r");

// The cases work on the widgets and then read the template from the notifier or the requests the
// back end recorded, so both the screen and its effect are checked.
class ReceiptDesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.container().notifier(app::sessionProvider).setSession(testsupport::sessionIn(kReceiptStore));
    }

    BillTemplateNotifier &bill() { return env.container().notifier(billTemplateProvider); }
    // Waits for the first load before applying the blocks, so that a late answer cannot replace
    // them. The requests made up to then are forgotten, which leaves the record to what the case
    // does itself.
    void useTemplate(QList<BillBlock> blocks) {
        runSync(env.container().future(billTemplateProvider));
        BillBlockTemplate t;
        t.blocks = std::move(blocks);
        runSync(bill().applyPreset(t));
        back.server.requests.clear();
    }
    // Needs a template with at least one block, since the first card is the sign that the page is
    // ready. It also waits for the provider, so it cannot be used while answers are held back.
    void openDesigner(int width = 701) {
        runSync(env.container().future(billTemplateProvider));
        designer = new BillDesignerV2;
        screen.open(designer, {width, 900});
        ASSERT_TRUE(screen.wait(QStringLiteral("blockCard_0")));
    }
    QStringList types() {
        QStringList out;
        for (const BillBlock &b : bill().current()->blocks) out << billBlockTypeName(b.type);
        return out;
    }
    // The number is the block's place in the template. A sheet that does not appear comes back as
    // null.
    BlockConfigSheet *openSheet(int card) {
        screen.click(QStringLiteral("blockSettings_%1").arg(card));
        return screen.wait<BlockConfigSheet>(QStringLiteral("blockConfigSheet"));
    }
    // An absent slider gives an empty text, so the comparison in the case fails with a readable
    // message instead of a crash.
    QString badge(const QString &slider) {
        QWidget *row = screen.wait(slider);
        return row ? row->findChild<QLabel *>(QStringLiteral("sliderBadge"))->text() : QString();
    }
    // Counts only writes of the receipt template's own setting, so that other settings written
    // along with it do not change the number.
    int rowWrites() {
        int n = 0;
        for (const auto &r : back.writes())
            if (r.json()["key"] == "vl_bill_template_cashier") ++n;
        return n;
    }
    // Waits for the end of the save and for a message. A message still on show from an earlier
    // save also satisfies the second half, so a case that needs the new text must hide the old one
    // first.
    void save() {
        screen.click(QStringLiteral("designerSave"));
        ASSERT_TRUE(waitUntil([&] { return !designer->isSaving() && !screen.snack().isEmpty(); }));
    }

    testsupport::FakeAppSettings back;
    testsupport::AppEnvironment env{
        {.backend = testsupport::Backend::at(back.server.url()), .theme = true, .instantMotion = true}};
    designertest::Screen screen;
    BillDesignerV2 *designer = nullptr;
};

} // namespace

TEST_F(ReceiptDesignerTest, SideBySideAbove700TabsUpTo700) {
    openDesigner(700);
    EXPECT_TRUE(screen.find(QStringLiteral("designerTabs")));
    EXPECT_FALSE(designer->isWide());
    testsupport::saveScreenshot(screen.window.get(), QStringLiteral("designer_receipt_700"));
    // Tab 1 is the preview. With tabs only one side exists at a time, so the block cards must be
    // gone once it shows.
    screen.window->nav->findChild<QTabBar *>(QStringLiteral("designerTabs"))->setCurrentIndex(1);
    EXPECT_TRUE(screen.wait(QStringLiteral("billPreview")));
    EXPECT_FALSE(screen.find(QStringLiteral("blockCard_0")));
    screen.close();

    openDesigner(701);
    EXPECT_FALSE(screen.find(QStringLiteral("designerTabs")));
    EXPECT_EQ(screen.find(QStringLiteral("blocksPanel"))->width(), DesignerPage::kPanelWidth);
    EXPECT_TRUE(screen.find(QStringLiteral("billPreview")));
    testsupport::saveScreenshot(screen.window.get(), QStringLiteral("designer_receipt_701"));
}

TEST_F(ReceiptDesignerTest, ThePickerOffersWhatTheTemplateLacksAndRepeatables) {
    useTemplate({BillBlock::create(T::shopHeader), BillBlock::create(T::divider), BillBlock::create(T::totals)});
    openDesigner();
    screen.click(QStringLiteral("addBlock"));
    ASSERT_TRUE(screen.wait(QStringLiteral("blockPicker")));
    testsupport::saveScreenshot(screen.window.get(), QStringLiteral("designer_picker"));
    struct Row {
        const char *type;
        bool taken;
    };
    // The divider is in the template and still on offer, because it may be repeated; shopHeader
    // and totals are there and taken. The other three are absent and so free.
    for (const Row &r : {Row{"shopHeader", true}, Row{"divider", false}, Row{"totals", true}, Row{"itemsList", false},
                         Row{"customText", false}, Row{"qrCode", false}}) {
        QWidget *row = screen.find(QStringLiteral("pickerRow_") + r.type);
        ASSERT_TRUE(row) << r.type;
        EXPECT_EQ(row->property("taken").toBool(), r.taken) << r.type;
        // The mark and the enabled state are checked separately: a row could look taken and still
        // accept a click.
        EXPECT_EQ(row->isEnabled(), !r.taken) << r.type;
    }
    screen.click(QStringLiteral("pickerRow_divider"));
    ASSERT_TRUE(screen.gone(QStringLiteral("blockPicker")));
    // The new block goes to the end, behind totals, and not next to the first divider.
    EXPECT_EQ(types(), (QStringList{"shopHeader", "divider", "totals", "divider"}));
    screen.click(QStringLiteral("addBlock"));
    screen.click(QStringLiteral("pickerRow_qrCode"));
    ASSERT_TRUE(waitUntil([&] { return types().size() == 5; }));
    screen.click(QStringLiteral("addBlock"));
    // The QR block was free while absent and is taken after one has been added, so the picker
    // reads the template anew each time it opens.
    EXPECT_FALSE(screen.wait(QStringLiteral("pickerRow_qrCode"))->isEnabled());
    screen.back(); // dismissed: nothing added
    ASSERT_TRUE(screen.gone(QStringLiteral("blockPicker")));
    EXPECT_EQ(types().size(), 5);
}

TEST_F(ReceiptDesignerTest, DeletingAsksFirstAndLockedBlocksHaveNoButtons) {
    useTemplate({BillBlock::create(T::shopHeader), BillBlock::create(T::itemsList)});
    openDesigner();
    // The items list is locked: it has a lock mark in place of the delete button, while the shop
    // header beside it can be deleted.
    EXPECT_FALSE(screen.find(QStringLiteral("blockDelete_1")));
    EXPECT_TRUE(screen.find(QStringLiteral("blockLocked_1")));
    screen.click(QStringLiteral("blockDelete_0"));
    EXPECT_EQ(screen.dialog()->titleLabel()->text(), QStringLiteral("Xóa 🏪 Tên quán?"));
    EXPECT_EQ(screen.dialog()->messageLabel()->text(), QStringLiteral("Block này sẽ bị xóa khỏi hoá đơn."));
    // Declining has to leave the template as it was, so the same block can be asked about again
    // below.
    screen.answer(QStringLiteral("Huỷ"));
    EXPECT_EQ(types().size(), 2);
    screen.click(QStringLiteral("blockDelete_0"));
    screen.answer(QStringLiteral("Xóa"));
    // The answer is handled after the dialog closes, so the list is polled and not read at once.
    EXPECT_TRUE(waitUntil([&] { return types() == QStringList{"itemsList"}; })) << types().join(',').toStdString();
}

TEST_F(ReceiptDesignerTest, AHandleDropsItsBlockIntoTheGap) {
    useTemplate({BillBlock::create(T::shopHeader), BillBlock::create(T::divider), BillBlock::create(T::totals),
                 BillBlock::create(T::footer)});
    openDesigner();
    QWidget *handle = screen.wait(QStringLiteral("dragHandle_0"));
    QWidget *third = screen.find(QStringLiteral("blockCard_2"));
    // Below the middle of the third card: the gap after it (3).
    const QPoint target = handle->mapFromGlobal(third->mapToGlobal(QPoint(20, third->height() * 3 / 4)));
    // Press, move and release all go to the handle, because Qt keeps sending mouse events to the
    // widget that was pressed. That is why the target, a point on another card, was converted to
    // the handle's coordinates.
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    QTest::mouseMove(handle, target);
    EXPECT_TRUE(screen.find(QStringLiteral("blockDropLine")));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, target);
    // Gaps are counted before the block is taken out. Gap 3 lies between totals and footer;
    // removing the header from place 0 moves the rest up by one, so it lands at index 2.
    EXPECT_EQ(types(), (QStringList{"divider", "totals", "shopHeader", "footer"}));
}

TEST_F(ReceiptDesignerTest, SlidersShowTheStoredValueRoundedAndKeepTheKnobInRange) {
    BillBlock thin = BillBlock::create(T::divider);
    thin.config["thickness"] = 0.5;
    BillBlock big = BillBlock::create(T::shopAddress);
    big.config["fontSize"] = 30;
    // make() takes the configuration as given, unlike create(), which fills in the defaults. An
    // empty object stands for a stored block that lacks the setting.
    BillBlock bare = BillBlock::make(T::tableInfo, Json::object());
    useTemplate({thin, big, bare});
    openDesigner();
    openSheet(0);
    // The stored 0.5 is rounded for the badge only.
    EXPECT_EQ(badge(QStringLiteral("slider_thickness")), "1px");
    auto *row = screen.find<SliderRow>(QStringLiteral("slider_thickness"));
    EXPECT_EQ(row->steps(), 3);
    // Positions on this slider are not whole pixels: the first step is 1.3333, which is why the
    // badge has to round.
    EXPECT_NEAR(row->valueAt(1), 1.3333, 0.001);
    screen.back();
    ASSERT_TRUE(screen.gone(QStringLiteral("blockConfigSheet")));

    openSheet(1);
    // 30 lies beyond the slider's range. The badge shows the stored value truthfully while the
    // knob stops at its maximum.
    EXPECT_EQ(badge(QStringLiteral("slider_fontSize")), "30pt");
    QSlider *slider = screen.find<SliderRow>(QStringLiteral("slider_fontSize"))->slider();
    EXPECT_EQ(slider->value(), slider->maximum());
    // The slider counts steps from its minimum of 8, so position 2 means 10 pt.
    slider->setValue(2); // 10
    EXPECT_EQ(badge(QStringLiteral("slider_fontSize")), "10pt");
    screen.click(QStringLiteral("sheetDone"));
    ASSERT_TRUE(screen.gone(QStringLiteral("blockConfigSheet")));
    // Edits reach the template only through the "done" button; until then they live in the sheet's
    // working copy.
    EXPECT_EQ(bill().current()->blocks[1].config["fontSize"], Json(10));

    openSheet(2); // no fontSize: the minimum, nothing written
    EXPECT_EQ(badge(QStringLiteral("slider_fontSize")), "8pt");
    screen.click(QStringLiteral("sheetDone"));
    ASSERT_TRUE(screen.gone(QStringLiteral("blockConfigSheet")));
    EXPECT_FALSE(bill().current()->blocks[2].config.contains("fontSize"));
}

TEST_F(ReceiptDesignerTest, TheQrSectionFollowsItsChipsAndTheKeyStaysSecret) {
    useTemplate(
        {BillBlock::make(T::qrCode, {{"size", "medium"}, {"label", "Quét để thanh toán"}, {"showLabel", true}})});
    openDesigner();
    BlockConfigSheet *sheet = openSheet(0);
    // The block names neither a source nor a mode, so the sheet has to fall back to "vietqr" and
    // "static".
    EXPECT_TRUE(screen.find(QStringLiteral("chip_qrSource_vietqr"))->property("selected").toBool());
    EXPECT_TRUE(screen.find(QStringLiteral("chip_mode_static"))->property("selected").toBool());
    QTest::keyClicks(screen.find(QStringLiteral("field_accountNo")), "0123456789");
    testsupport::saveScreenshot(screen.window.get(), QStringLiteral("designer_sheet_qr"));

    screen.click(QStringLiteral("chip_mode_sepay"));
    // The account fields belong to the static mode and disappear with it. The number typed above
    // is looked for again at the end, to show that hiding a field does not clear it.
    EXPECT_FALSE(screen.find(QStringLiteral("field_accountNo")));
    EXPECT_FALSE(screen.find(QStringLiteral("bankBin")));
    auto *key = screen.find<QLineEdit>(QStringLiteral("field_sepayApiKey"));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    QTest::keyClicks(key, "sk_live_123");

    screen.click(QStringLiteral("chip_qrSource_custom_image"));
    EXPECT_FALSE(screen.find(QStringLiteral("field_sepayApiKey")));
    EXPECT_TRUE(screen.find(QStringLiteral("pick_qrImagePath")));
    // A picture of any kind comes back as a PNG at most 500 wide.
    QImage photo(640, 320, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    const QString path = QDir(env.dataDir()).filePath(QStringLiteral("qr.jpg"));
    ASSERT_TRUE(photo.save(path, "JPEG"));
    // The fake platform hands this path back when the page asks for a picture, so no file dialog
    // opens.
    env.fake().nextImage = path;
    screen.click(QStringLiteral("pick_qrImagePath"));
    // Reading and encoding end some time after the click. The sheet's working copy is watched
    // because the template itself does not change before the sheet is confirmed.
    ASSERT_TRUE(waitUntil([&] { return sheet->workingCopy().contains("qrImagePath"); }));
    const QString uri = QString::fromStdString(sheet->workingCopy()["qrImagePath"].get<std::string>());
    ASSERT_TRUE(uri.startsWith("data:image/png;base64,"));
    // The prefix "data:image/png;base64," is 22 characters long; what follows is the encoded
    // picture.
    const QImage decoded = QImage::fromData(QByteArray::fromBase64(uri.mid(22).toLatin1()), "PNG");
    // The width is brought down from 640 to 500 and the height keeps the proportion: 320 × 500 /
    // 640 = 250.
    EXPECT_EQ(decoded.size(), QSize(500, 250));
    EXPECT_EQ(screen.find<QLabel>(QStringLiteral("pictureStatus_qrImagePath"))->text(), "Đã chọn ảnh QR tải lên");
    screen.click(QStringLiteral("chip_qrSource_vietqr"));

    screen.click(QStringLiteral("sheetDone"));
    ASSERT_TRUE(screen.gone(QStringLiteral("blockConfigSheet")));
    const Json config = bill().current()->blocks[0].config;
    // The mode chosen earlier has survived the trip to the picture source and back.
    EXPECT_EQ(config["mode"], "sepay");
    EXPECT_EQ(config["accountNo"], "0123456789"); // hidden fields are kept
    EXPECT_TRUE(config.contains("qrImagePath"));
    // The member may be missing or empty; either way the typed key is not in the template, which
    // is sent to the back end.
    EXPECT_FALSE(config.contains("sepayApiKey") && config["sepayApiKey"] != "");
    EXPECT_EQ(platform::SecretStore(kReceiptStore).get(QStringLiteral("sepayApiKey")), QStringLiteral("sk_live_123"));
    save();
    // The key must be neither in a request body nor, on the next line, in the preferences of the
    // device. The check comes after a full save because that is when both are written.
    for (const auto &r : back.writes()) EXPECT_FALSE(r.body.contains("sk_live_123"));
    EXPECT_FALSE(QString::fromStdString(env.fake().prefs.dump()).contains("sk_live_123"));

    openSheet(0); // the field shows the stored key again
    EXPECT_EQ(screen.find<QLineEdit>(QStringLiteral("field_sepayApiKey"))->text(), "sk_live_123");
}

TEST_F(ReceiptDesignerTest, ClosingTheSheetOtherwiseDropsItsEdits) {
    useTemplate({BillBlock::create(T::shopHeader)});
    openDesigner();
    openSheet(0);
    QTest::keyClicks(screen.find(QStringLiteral("field_shopName")), "Quan Moi");
    screen.click(QStringLiteral("chip_align_right"));
    screen.back();
    ASSERT_TRUE(screen.gone(QStringLiteral("blockConfigSheet")));
    // Both kinds of edit, typed text and a chosen chip, are compared at once, since the whole
    // configuration must still equal the default.
    EXPECT_EQ(bill().current()->blocks[0].config, defaultConfig(T::shopHeader));
}

TEST_F(ReceiptDesignerTest, SavingTwiceWithinTenSecondsStoresTwiceAndRecordsOnce) {
    openDesigner();
    save();
    EXPECT_EQ(screen.snack(), "✅ Đã lưu thiết kế hoá đơn");
    // The paper is changed between the saves so that the stored row can show which of the two came
    // last.
    bill().setPaperSize("58mm");
    save();
    EXPECT_EQ(rowWrites(), 2);
    EXPECT_TRUE(back.row(kReceiptStore, "vl_bill_template_cashier").contains(R"("paper":"58mm")"));
    // Two rows were written but one history entry was made. No test clock is set here, so this
    // relies on both saves ending within ten real seconds.
    EXPECT_EQ(runSync(BillTemplateHistoryService::load(kReceiptStore)).size(), 1);
}

// While the template is read the designer shows it loading and "Lưu" is not offered; a save then says why nothing
// was stored.
TEST_F(ReceiptDesignerTest, LuuWaitsForTheTemplate) {
    back.hold = true;
    // Opened by hand because openDesigner() waits for the template, which cannot arrive while
    // answers are held.
    designer = new BillDesignerV2;
    screen.open(designer, {701, 900});
    ASSERT_TRUE(waitUntil([&] { return !back.server.requests.isEmpty(); })); // the read is out, unanswered
    auto *luu = screen.find<QPushButton>(QStringLiteral("designerSave"));
    ASSERT_TRUE(luu);
    EXPECT_TRUE(luu->isVisible());
    EXPECT_FALSE(luu->isEnabled());
    // No cards are drawn while loading, so a person cannot edit blocks that the stored template is
    // about to replace.
    EXPECT_FALSE(screen.find(QStringLiteral("blockCard_0")));
    // Goes past the disabled button to show that the notifier refuses as well and gives a reason.
    const SaveOutcome early = runSync(bill().save());
    EXPECT_FALSE(early.storeWritten);
    EXPECT_EQ(early.reason, "Mẫu hoá đơn chưa tải xong");
    EXPECT_TRUE(back.writes().isEmpty());

    back.hold = false;
    back.server.releaseHeld();
    ASSERT_TRUE(screen.wait(QStringLiteral("blockCard_0")));
    // The same button object becomes usable when the answer arrives, without opening the page
    // again.
    EXPECT_TRUE(luu->isEnabled());
    save();
    EXPECT_EQ(screen.snack(), "✅ Đã lưu thiết kế hoá đơn");
}

TEST_F(ReceiptDesignerTest, ASaveThatDidNotReachTheStoreSaysSo) {
    openDesigner();
    // Set after the page has opened, so that loading succeeds and only the save meets the error.
    back.failStatus = 500;
    save();
    EXPECT_TRUE(screen.snack().startsWith("⚠️ Chưa lưu: máy chủ lỗi")) << screen.snack().toStdString();
    EXPECT_TRUE(screen.snack().endsWith(". Vẫn dùng bản đã lưu trước đó.")) << screen.snack().toStdString();
    EXPECT_TRUE(screen.find(QStringLiteral("designerSave")));

    // The store's row is the record: a save it took is saved, also when this device's copy cannot be written.
    platform::ui::Snack::hide(screen.window.get());
    // The warning had to be hidden first: save() is content with whatever message is on show and
    // could otherwise return with the old one.
    back.failStatus = 0;
    // Now only the device's copy fails. The message must still report success, because the row in
    // the back end was written.
    env.fake().prefsWriteFails = true;
    save();
    EXPECT_EQ(screen.snack(), "✅ Đã lưu thiết kế hoá đơn");
    EXPECT_FALSE(back.row(kReceiptStore, "vl_bill_template_cashier").isEmpty());
}

TEST(ReceiptSavedWhileAway, The58mmPaperIsNotKeptAndARestartAgrees) {
    testsupport::FakeAppSettings back;
    // The application reaches the back end only through this proxy. The connection can thus be cut
    // while `back` keeps its rows and can still be read directly by the test.
    testsupport::TcpProxy proxy(quint16(back.server.url().port()));
    testsupport::AppEnvironment env{
        {.backend = testsupport::Backend::at(QUrl(proxy.url())), .theme = true, .instantMotion = true}};
    const auto enter = [&] {
        env.container().notifier(app::sessionProvider).setSession(testsupport::sessionIn(kReceiptStore));
    };
    // Asks the container anew on each call and waits for the load, so the same lambda gives the
    // fresh value after a restart.
    const auto paper = [&] { return runSync(env.container().future(billTemplateProvider)).paperSize; };
    const QString key = QStringLiteral("vl_bill_template_cashier");
    // Planted before signing in, so that the first load finds 80 mm and the device has a known
    // starting point.
    back.rows.insert(kReceiptStore + "|" + key, BillBlockTemplate::defaultTemplate().toJsonText());
    enter();
    ASSERT_EQ(paper(), "80mm");

    designertest::Screen screen;
    auto *designer = new BillDesignerV2;
    screen.open(designer, {701, 900});
    screen.click(QStringLiteral("paperChip_58mm"));
    // The edit is in the notifier's state only; nothing has been stored yet.
    ASSERT_EQ(env.container().notifier(billTemplateProvider).current()->paperSize, "58mm");
    proxy.setRefusing(true); // the back end is gone
    // Refusing stops new connections, but one already open could still carry the save, so the open
    // ones are cut as well.
    proxy.dropAll();
    screen.click(QStringLiteral("designerSave"));
    ASSERT_TRUE(waitUntil([&] { return !designer->isSaving() && !screen.snack().isEmpty(); }));
    EXPECT_TRUE(screen.snack().startsWith("⚠️ Chưa lưu: ")) << screen.snack().toStdString();
    EXPECT_TRUE(screen.snack().endsWith(". Vẫn dùng bản đã lưu trước đó.")) << screen.snack().toStdString();
    // Nothing changed anywhere: what prints is still the stored 80 mm.
    EXPECT_TRUE(back.row(kReceiptStore, key).contains(R"("paper":"80mm")"));
    // Loads past the provider, which still holds the unsaved edit. With the back end away, the
    // answer shows what the device itself has kept.
    EXPECT_EQ(runSync(BillBlockTemplate::load(kReceiptStore)).paperSize, "80mm");

    // A restart, the back end still away, then back: 80 mm both times, as the message said.
    screen.close();
    env.restart();
    enter();
    // Had the failed save left 58 mm on the device, this would differ from the last check, where
    // the back end's row can be read again. The two restarts have to give the same paper.
    EXPECT_EQ(paper(), "80mm");
    proxy.setRefusing(false);
    env.restart();
    enter();
    EXPECT_EQ(paper(), "80mm");
}
