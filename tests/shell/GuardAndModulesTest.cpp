// The permission guard (fail closed), the module picker, the module tiles and the sellable-product filter.
#include "ShellFixture.h"

#include "core/modules/ModuleConfig.h"
#include "core/permissions/PermissionGuard.h"
#include "core/providers/SharedCells.h"
#include "core/repositories/ModuleRepository.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Snack.h"
#include "screens/modules/ModulePickerScreen.h"
#include "screens/modules/ModuleTile.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/PaintedText.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace app;
using shelltest::World;
using testsupport::waitUntil;

namespace {

// Checks permission guards, the module picker and module tiles as widgets in a prepared world, and
// the rules beneath them as plain calls. For the guards, World::get().perms is the answer the key
// read will give: a set is granted as it stands, while no value makes the read fail. A test
// changes it and then signs in or invalidates the provider, as the guards learn of a change only
// through a new read. Tests that shorten the static wait times put the usual ones back at their
// end, since these are shared by the whole process.
class Guard : public shelltest::ShellFixture {};

// Sends both events to w itself at its centre. The release is needed as well, since a button
// reports a click only then.
void click(QWidget *w) {
    QTest::mousePress(w, Qt::LeftButton, {}, w->rect().center());
    QTest::mouseRelease(w, Qt::LeftButton, {}, w->rect().center());
}

} // namespace

TEST_F(Guard, RefusesWhileTheKeysLoadOrFailAndAllowsOnceTheyArrive) {
    World::get().perms.reset();  // the read fails
    signIn(shelltest::member(QStringLiteral("cashier")));
    QWidget host;
    auto *button = new QPushButton(QStringLiteral("Xóa hết"));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // The guard wraps the button and belongs to host, so a check on the button's clicks and
    // opacity shows what the guard does to its child.
    auto *guard = new PermissionGuard(QStringLiteral("pos.cancel_bill"), button, PermissionBehavior::blockWithToast,
                                      QStringLiteral("Bạn không có quyền huỷ đơn hàng"), &host);
    host.resize(300, 80);
    guard->resize(300, 80);
    host.show();
    EXPECT_FALSE(guard->allowed());  // loading: refused
    // Waiting for the error makes the next check cover a failed read and not the loading state a
    // second time.
    ASSERT_TRUE(waitUntil([&] { return container().read(userActionPermsProvider).hasError(); }));
    EXPECT_FALSE(guard->allowed());  // failed: refused
    click(button);
    // With blockWithToast the button stays visible and can be pressed; the press ends in the
    // message, and the button's own action must not run.
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(platform::ui::Snack::currentText(&host), QStringLiteral("Bạn không có quyền huỷ đơn hàng"));
    EXPECT_NEAR(platform::ui::anim::opacity(button), 0.45, 0.01);

    World::get().perms = QSet<QString>{QStringLiteral("pos.cancel_bill")};
    // The same guard object opens up after the new read; nobody has to rebuild it.
    container().invalidate(userActionPermsProvider);
    ASSERT_TRUE(waitUntil([&] { return guard->allowed(); }));
    click(button);
    EXPECT_EQ(clicks, 1);

    // Other behaviours while refused.
    World::get().perms = QSet<QString>{};
    // An empty set is not the same as no value: this read succeeds and grants nothing. The next
    // two guards ask for a key that no set in this test holds.
    auto *hidden = new PermissionGuard(QStringLiteral("kho.delete_item"), new QPushButton(QStringLiteral("Xoá")),
                                       PermissionBehavior::hide, QString(), &host);
    auto *greyed = new PermissionGuard(QStringLiteral("kho.delete_item"), new QPushButton(QStringLiteral("Xoá")),
                                       PermissionBehavior::disable, QString(), &host);
    container().invalidate(userActionPermsProvider);
    // The first guard turning to "no" is the sign that the new answer has arrived, which makes it
    // the right moment to look at the other two.
    ASSERT_TRUE(waitUntil([&] { return !guard->allowed(); }));
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(greyed->isHidden());
    // disable fades its child to 0.35, a little more than the 0.45 of blockWithToast.
    EXPECT_NEAR(platform::ui::anim::opacity(greyed->child()), 0.35, 0.01);
}

// Keys that take a moment to read, as they do right after signing in.
QCoro::Task<QSet<QString>> slowPerms() {
    // The pause guarantees a spell of loading after each sign-in, which is the state the test
    // below has to catch.
    co_await platform::delay(30);
    co_return World::get().perms.value_or(QSet<QString>{});
}
const platform::state::FutureProvider<QSet<QString>> slowPermsProvider(
    [](platform::state::Ref ref) {
        // Watching the session makes a new sign-in run the read again.
        ref.watch(app::sessionProvider);
        return slowPerms();
    },
    {.name = "slowPerms"});

TEST_F(Guard, AWatchingAnswerTurnsTrueWhenTheKeysArrive) {
    // The override comes before the sign-in, so that even the first read of the keys goes through
    // the slow provider.
    container().overrideWith(userActionPermsProvider, slowPermsProvider);
    World::get().perms = QSet<QString>{QStringLiteral("kho.edit_quantity")};
    signIn(shelltest::member(QStringLiteral("stock")));
    QObject screen;
    QList<bool> answers;
    // The callback runs once during this call, with the answer as it stands, and afterwards when
    // the answer changes. answers must therefore be declared before it.
    PermissionRef::watchCanDo(&screen, QStringLiteral("kho.edit_quantity"), [&](bool allowed) { answers << allowed; });
    // asked while the keys load: "no" for now, then "yes" once they are read, without asking again
    EXPECT_EQ(answers, QList<bool>{false});
    EXPECT_FALSE(PermissionRef::canDo(QStringLiteral("kho.edit_quantity")));
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (QList<bool>{false, true}));
    // a change that keeps the answer says nothing; one that changes it is heard
    World::get().perms = QSet<QString>{QStringLiteral("kho.edit_quantity"), QStringLiteral("report.view")};
    container().invalidate(userActionPermsProvider);
    World::get().perms = QSet<QString>{};
    signIn(shelltest::member(QStringLiteral("waiter")));
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers.last(), false);
}

TEST(UserActionPerms, OwnersGetEveryKeyWithoutAReadOthersWithoutStoreOrRoleNone) {
    // No client is installed: an owner's keys must not need the back end.
    platform::state::ProviderContainer::Scope scope;
    // The role alone, "waiter", would not give all ten keys; the owner flag does, and without a
    // read.
    const QSet<QString> owner = testsupport::runSync(readUserActionPerms(shelltest::member(QStringLiteral("waiter"), true)));
    EXPECT_EQ(owner.size(), 10);
    EXPECT_TRUE(owner.contains(QStringLiteral("report.view")));
    EXPECT_TRUE(testsupport::runSync(readUserActionPerms(std::nullopt)).isEmpty());  // signed out: refused
    // Signed in but with an empty role: there is nothing to look keys up by, so none are granted.
    EXPECT_TRUE(testsupport::runSync(readUserActionPerms(shelltest::member(QString()))).isEmpty());
    SessionData noStore = shelltest::member(QStringLiteral("cashier"));
    noStore.storeId.reset();
    EXPECT_TRUE(testsupport::runSync(readUserActionPerms(noStore)).isEmpty());
    using V = platform::state::AsyncValue<QSet<QString>>;
    EXPECT_FALSE(PermissionRef::canDo(V::loading(), QStringLiteral("pos.checkout")));
    // A reload still carries the old keys, yet they don't count. Keys read for one person could
    // otherwise serve the next until the new answer arrives.
    EXPECT_FALSE(PermissionRef::canDo(V::reloading(V::data({QStringLiteral("pos.checkout")})), QStringLiteral("pos.checkout")));
    EXPECT_TRUE(PermissionRef::canDo(V::data({QStringLiteral("pos.checkout")}), QStringLiteral("pos.checkout")));
}

TEST_F(Guard, ModulePickerOffersTheInactiveTilesInRegistryOrder) {
    // The picker waits twice between the tap on a card and closing; both waits are cut to 1 ms
    // here and set back to 80 and 350 at the end.
    ModulePickerScreen::firstWaitMs() = 1;
    ModulePickerScreen::secondWaitMs() = 1;
    root = new testsupport::NavigatorWindow;
    nav = root->nav;
    // A page underneath gives the picker something to return to when it closes.
    nav->addRoute(QStringLiteral("/"), [](const platform::ui::RouteSettings &) -> QWidget * { return new QWidget; });
    nav->start(QStringLiteral("/"));
    root->show();
    // These four keys are the modules already active. The picker leaves them out and offers the
    // other ten.
    auto *picker = new ModulePickerScreen({QStringLiteral("pos"), QStringLiteral("chamcong"), QStringLiteral("tinhluong"),
                                           QStringLiteral("log_viewer")});
    std::optional<std::any> result;
    // A coroutine copies its parameters into its own frame, while captures live in the lambda
    // object, so everything is passed in. out is filled only when the page is popped, which makes
    // result the sign that the picker has closed.
    auto run = [](platform::ui::Navigator *n, QWidget *page, std::optional<std::any> *out) -> QCoro::Task<> {
        *out = co_await n->push(page);
    };
    run(nav, picker, &result);
    // Columns and header are worked out from the page's width, so they are read only once the page
    // is as wide as the navigator.
    ASSERT_TRUE(waitUntil([&] { return picker->isVisible() && picker->width() == nav->width(); }));  // laid out
    QStringList keys;
    for (PickerCard *c : picker->cards()) keys << c->tile().key;
    EXPECT_EQ(keys, (QStringList{"kho", "finance", "report", "loyalty", "table", "kitchen", "staff", "kho_pro",
                                 "tarq_ops", "bill_printer"}));
    EXPECT_EQ(picker->countText(), QStringLiteral("10 tính năng có thể thêm"));
    EXPECT_EQ(picker->columns(), 2);
    EXPECT_EQ(picker->header()->height(), PickerHeader::kOpen);
    testsupport::saveScreenshot(root, QStringLiteral("module_picker"));
    // scrolling the grid collapses the header to 56 px
    QScrollBar *bar = picker->scrollArea()->verticalScrollBar();
    // Each pixel scrolled takes one off the header until it is closed: 30 px down leaves kOpen -
    // 30.
    bar->setValue(30);
    EXPECT_EQ(picker->header()->height(), PickerHeader::kOpen - 30);
    bar->setValue(bar->maximum());
    // The grid has to scroll further than the header can shrink, or the closed height could not be
    // reached and the next check would mean nothing.
    ASSERT_GT(bar->maximum(), PickerHeader::kOpen - PickerHeader::kClosed);
    EXPECT_EQ(picker->header()->height(), PickerHeader::kClosed);
    EXPECT_DOUBLE_EQ(picker->header()->collapse(), 1.0);
    testsupport::saveScreenshot(root, QStringLiteral("module_picker_header_collapsed"));
    bar->setValue(0);
    EXPECT_EQ(picker->header()->height(), PickerHeader::kOpen);

    // Without a store the activation does nothing and the page closes with the key; a second card is ignored.
    click(picker->card(QStringLiteral("finance")));
    click(picker->card(QStringLiteral("kho")));
    EXPECT_TRUE(picker->card(QStringLiteral("finance"))->isAdded());
    EXPECT_FALSE(picker->card(QStringLiteral("kho"))->isAdded());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(platform::ui::resultAs<QString>(*result), QStringLiteral("finance"));

    // With every registered key already active there is nothing to offer, so the notice takes the
    // place of the grid.
    QStringList all;
    for (const ModuleTileData &t : moduleTileRegistry()) all << t.key;
    ModulePickerScreen full(all);
    EXPECT_TRUE(full.showsEmptyNotice());
    EXPECT_EQ(full.countText(), QStringLiteral("0 tính năng có thể thêm"));
    ModulePickerScreen::firstWaitMs() = 80;
    ModulePickerScreen::secondWaitMs() = 350;
}

TEST(ModulePicker, ColumnsByWindowWidth) {
    // Each limit belongs to the smaller step: 1201 gives six columns but 1200 five, 901 five but
    // 900 four, 601 four but 600 two.
    const QList<QPair<int, int>> cases = {{1300, 6}, {1201, 6}, {1200, 5}, {901, 5}, {900, 4}, {800, 4}, {601, 4},
                                          {600, 2}, {420, 2}};
    for (const auto &c : cases) EXPECT_EQ(ModulePickerScreen::columnsFor(c.first), c.second) << c.first;
    // Each channel times 0.75, rounded: 234 gives 175.5 and so 176, 88 gives 66, 12 gives 9.
    EXPECT_EQ(PickerCard::darker75(QColor(0xEA580C)), QColor(176, 66, 9));
}

TEST_F(Guard, ModuleTilesTapRockAndRemove) {
    // The tap is reported after this delay, which leaves the flash time to show. It is cut to 5 ms
    // here and set back to 160 at the end.
    ModuleTile::tapDelayMs() = 5;
    QWidget host;
    host.resize(460, 300);
    auto *even = new ModuleTile(*moduleTile(QStringLiteral("pos")), false, true, &host);
    auto *odd = new ModuleTile(*moduleTile(QStringLiteral("kho")), false, false, &host);
    even->setGeometry(0, 0, 200, 180);
    odd->setGeometry(220, 0, 200, 180);
    host.show();
    int taps = 0, removes = 0;
    QObject::connect(even, &ModuleTile::tapped, [&] { ++taps; });
    QObject::connect(even, &ModuleTile::removeRequested, [&] { ++removes; });
    click(even);
    ASSERT_TRUE(waitUntil([&] { return taps == 1; }));

    // A press that slides off runs nothing and clears the flash.
    QTest::mousePress(even, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(even->flashShown());
    // Built by hand so that it says the left button is still held: a move has no button of its
    // own, hence NoButton first and LeftButton in the list of held ones. The point 400, 400 lies
    // outside the tile of 200 by 180.
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 400), even->mapToGlobal(QPointF(400, 400)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(even, &move);
    EXPECT_FALSE(even->flashShown());
    QTest::mouseRelease(even, Qt::LeftButton, {}, QPoint(400, 400));
    // Six times the tap delay, so a tap that was still on its way would have been counted by now.
    testsupport::settle(30);
    EXPECT_EQ(taps, 1);

    even->setEditing(true);
    odd->setEditing(true);
    EXPECT_DOUBLE_EQ(even->jiggleValue(), 0.0);
    EXPECT_DOUBLE_EQ(odd->jiggleValue(), 0.5);  // half a cycle apart
    click(even);
    testsupport::settle(30);
    EXPECT_EQ(taps, 1);  // the body ignores taps in edit mode
    // The badge is a widget of its own and keeps working while the tile's body ignores taps.
    click(even->removeBadge());
    EXPECT_EQ(removes, 1);
    testsupport::saveScreenshot(&host, QStringLiteral("module_tiles_editing"));
    even->setEditing(false);
    EXPECT_FALSE(even->removeBadge()->isVisible());
    // When editing ends the jiggle runs to the nearer end of its cycle: 0.3 goes back to 0, 0.8 on
    // to 1.
    EXPECT_DOUBLE_EQ(ModuleTile::settleTarget(0.3), 0.0);
    EXPECT_DOUBLE_EQ(ModuleTile::settleTarget(0.8), 1.0);
    // The large form starts at 450 itself, not above it.
    EXPECT_FALSE(ModuleTile::largeFor(449));
    EXPECT_TRUE(ModuleTile::largeFor(450));
    ModuleTile::tapDelayMs() = 160;
}

// Every module's title is whole inside its tile's coloured shape on the tiles the home makes at the edges of its
// grids: a phone's two columns, the least tile of three columns, the two columns beside the side panel of an
// 800-px window, the three of a 1024-px one. A title wider than its line takes a smaller font, then more lines,
// broken between words; it never ends in "…".
TEST_F(Guard, EveryModuleTitleIsWholeInsideItsTile) {
    // These pairs are written out and not asked of the home's grid, so a change to how the grid
    // sizes its tiles means changing them here too.
    const struct {
        int window;
        QSize tile;
    } cases[] = {{360, {158, 137}}, {449, {194, 169}}, {640, {150, 97}}, {800, {186, 162}}, {1024, {195, 126}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        QWidget host;
        const QList<ModuleTileData> &modules = moduleTileRegistry();
        host.resize(c.window, c.tile.height() * int(modules.size()));
        QList<ModuleTile *> tiles;
        for (const ModuleTileData &data : modules) {
            auto *tile = new ModuleTile(data, false, true, &host);
            // The tile is placed before it joins the list, so the list's size is its index: in the
            // first case the tops are 0, 137, 274 and so on, with no tile over another.
            tile->setGeometry(QRect(QPoint(0, c.tile.height() * int(tiles.size())), c.tile));
            tiles << tile;
        }
        host.show();
        for (ModuleTile *tile : tiles) {
            SCOPED_TRACE(tile->data().title.toStdString());
            QLabel *title = tile->titleLabel();
            EXPECT_TRUE(title->isVisible());
            EXPECT_EQ(title->text(), tile->data().title);
            EXPECT_TRUE(title->property("identifies").toBool());
            // Neither way of shortening a title may be in use, the label's own property or the
            // ElidedLabel type. A title that doesn't fit has to wrap or shrink.
            EXPECT_FALSE(title->property("elides").toBool());
            EXPECT_FALSE(qobject_cast<ElidedLabel *>(title));
            // Inside the coloured shape's padding, above the subtitle when it shows, and tall enough for its lines.
            const ModuleTile::TitleLayout &layout = tile->titleLayout();
            EXPECT_TRUE(layout.fits);
            EXPECT_TRUE(layout.content.contains(title->geometry())) << layout.content.top() << " " << title->y();
            // heightForWidth gives the height the wrapped text needs at this width; a lower label
            // would cut off its last line.
            EXPECT_GE(title->height(), title->heightForWidth(title->width()));
            // QRect::bottom() is the last row inside the box, so "less than" already means that
            // the title and the subtitle share no row.
            if (layout.subtitle) { EXPECT_LT(title->geometry().bottom(), layout.subtitleBox.top()); }
            EXPECT_TRUE(tile->toolTip().isEmpty());
        }
        // Looks at all texts under host by its own means, so it can also catch what the tile's own
        // layout figures don't show.
        const auto problems = testsupport::textFitProblems(&host);
        EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
        testsupport::saveScreenshot(&host, QStringLiteral("module_tile_titles_%1").arg(c.window));
    }
}

// The "+" tile paints "Thêm" whole inside itself however short the grid makes it (its square shrinks, then the plus
// stands beside the word).
TEST_F(Guard, TheAddTileSaysThemWholeAtEveryHeight) {
    for (const QSize size : {QSize(200, 180), QSize(147, 95), QSize(120, 77), QSize(120, 60)}) {
        SCOPED_TRACE(size.height());
        AddModuleTile add;
        add.resize(size);
        // Text painted by hand leaves no label to ask, so it is recorded while it is painted.
        // Recording has to be on before grab(), which paints the tile without showing it, and it
        // goes off again for the other tests.
        PaintedText::setRecording(true);
        PaintedText::clear();
        (void)add.grab();
        const QList<PaintedText::Record> records = PaintedText::records(&add);
        PaintedText::setRecording(false);
        // ASSERT, as the lines below read records[0].
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].drawn, QStringLiteral("Thêm"));
        EXPECT_FALSE(records[0].shortened);
        EXPECT_FALSE(records[0].clipped);
        EXPECT_TRUE(QRectF(add.rect()).contains(records[0].drawnBox));
    }
}

TEST(SharedCells, SellableProducts) {
    // A product that passes every rule. Each variant below changes one field of it, so a refusal
    // can only come from that field.
    ProductModel base;
    base.isActive = true;
    base.isAvailable = true;
    base.productType = QStringLiteral("finished");
    EXPECT_TRUE(isSellableProduct(base));
    ProductModel ingredientCategory = base;
    ingredientCategory.category = QStringLiteral("Nguyên liệu");
    ProductModel ingredientType = base;
    ingredientType.productType = QStringLiteral("ingredient");
    ProductModel unavailable = base;
    unavailable.isAvailable = false;
    ProductModel inactive = base;
    inactive.isActive = false;
    ProductModel drink = base;
    // Having a category is no reason for refusal; only the ingredient one above is.
    drink.category = QStringLiteral("Đồ uống");
    for (const ProductModel &p : {ingredientCategory, ingredientType, unavailable, inactive}) EXPECT_FALSE(isSellableProduct(p));
    EXPECT_TRUE(isSellableProduct(drink));
}

TEST(ModuleRegistry, AnswerForAStoredList) {
    // Unknown keys are skipped but keep their position; the rest follow in catalogue order + 100.
    const QList<ModuleConfig> answer = ModuleRepository::buildAnswer({"pos", "nope", "kho"});
    ASSERT_EQ(answer.size(), 14);
    EXPECT_EQ(answer[0].id, "pos");
    EXPECT_EQ(answer[0].order, 0);
    EXPECT_EQ(answer[1].id, "kho");
    EXPECT_EQ(answer[1].order, 2);
    EXPECT_TRUE(answer[1].isActive);
    EXPECT_EQ(answer[2].id, "table");
    // "table" stands first in the catalogue: 1 + 100. The added 100 puts modules that are not
    // stored behind the stored ones.
    EXPECT_EQ(answer[2].order, 101);
    EXPECT_FALSE(answer[2].isActive);
    EXPECT_EQ(answer.back().id, "log_viewer");
    EXPECT_EQ(answer.back().order, 114);
    EXPECT_EQ(ModuleRepository::encodeKeys({"pos", "chamcong"}), QStringLiteral(R"(["pos","chamcong"])"));
    // Not a list, a number as key, no JSON at all, and a null beside a good key. One bad element
    // refuses the whole list, whereas an unknown key is merely skipped.
    for (const char *bad : {"{}", "[1]", "not json", "[\"pos\", null]"})
        EXPECT_THROW(ModuleRepository::decodeKeys(QString::fromLatin1(bad)), std::exception) << bad;
    EXPECT_EQ(catalogModule("bill_printer")->icon, QStringLiteral("🖨️"));
    // The last module's catalogue order, which gives the 114 above.
    EXPECT_EQ(catalogModule("log_viewer")->order, 14);
}
