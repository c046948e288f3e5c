/*
 * Builds the replacement providers that the dashboard tests put in place of the application's own.
 * Each body reads World, or answers a constant, at the moment its provider is built, so World has
 * to be filled before that. Those that watch the session are built again on every sign-in and pick
 * up World's current values then.
 */
#include "DashboardFixture.h"

namespace dashtest {

namespace {

// A copy: co_return of an lvalue moves from it.
QCoro::Task<QList<app::ModuleConfig>> fakeCatalog() { co_return QList<app::ModuleConfig>(World::get().catalog); }
// Loading holds the answer back for 60 seconds, far longer than a test waits, so the page sees a
// shift still being read.
QCoro::Task<app::OpenShift> fakeShift() {
    if (World::get().shift == Shift::Loading) {
        co_await platform::delay(60000);
        co_return std::nullopt;
    }
    if (World::get().shift == Shift::Open) co_return app::OpenShift(Json{{"id", "s1"}, {"clock_in", "2026-12-14T01:00:00Z"}});
    co_return std::nullopt;
}
QCoro::Task<QString> fakeShopName() { co_return QStringLiteral("Velico"); }
QCoro::Task<QList<app::StoreRole>> noRoles() { co_return QList<app::StoreRole>{}; }
QCoro::Task<QSet<QString>> noKeys() { co_return QSet<QString>{}; }

} // namespace

const platform::state::FutureProvider<QList<app::ModuleConfig>> fakeCatalogProvider(
    [](platform::state::Ref ref) {
        ref.watch(app::sessionProvider);
        return fakeCatalog();
    },
    {.name = "fakeCatalog"});
const platform::state::FutureProvider<app::OpenShift> fakeShiftProvider(
    [](platform::state::Ref ref) {
        ref.watch(app::sessionProvider);
        return fakeShift();
    },
    {.name = "fakeShift", .autoDispose = true});
const platform::state::FutureProvider<QString> fakeShopNameProvider([](platform::state::Ref) { return fakeShopName(); },
                                                                            {.name = "fakeShopName"});
// Emits the list once and does not watch the session: a later change to World's list goes unseen
// until the provider is rebuilt.
const platform::state::StreamProvider<QList<app::StockItem>> fakeLowStockProvider(
    [](platform::state::Ref) {
        return platform::Stream<QList<app::StockItem>>::single(World::get().lowStock);
    },
    {.name = "fakeLowStock"});

const platform::state::FutureProvider<QList<app::StoreRole>> noStoreRolesProvider(
    [](platform::state::Ref ref) {
        ref.watch(app::sessionProvider);
        return noRoles();
    },
    {.name = "noStoreRoles"});
const platform::state::FutureProvider<QSet<QString>> noActionKeysProvider(
    [](platform::state::Ref ref) {
        ref.watch(app::sessionProvider);
        return noKeys();
    },
    {.name = "noActionKeys"});

} // namespace dashtest
