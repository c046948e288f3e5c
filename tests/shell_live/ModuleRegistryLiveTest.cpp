// The store's active modules in the settings table: first read, legacy move, always-on modules, activation,
// removal, an unreadable stored list, and two activations at the same moment.
#include "ShellLiveFixture.h"

#include "core/repositories/ModuleRepository.h"

using app::ModuleConfig;
using app::ModuleRepository;
using testsupport::runSync;

namespace {

// Runs the repository against a real database and compares what it returns with the row it leaves
// in the settings table.
class ModulesLive : public shelllive::LiveShell {
protected:
    // Reads the row directly, past the repository, so that the modules getAll adds on its own
    // cannot hide what was really stored.
    QString stored(const QString &store) {
        return be->scalar(QStringLiteral("SELECT value FROM public.app_settings WHERE store_id = $1 AND key = 'module_config_v2'"),
                          {store});
    }
    // Keeps the order of the list it is given, so the tests can check positions as well as
    // membership.
    QStringList activeKeys(const QList<ModuleConfig> &all) {
        QStringList keys;
        for (const ModuleConfig &m : all)
            if (m.isActive) keys << m.id;
        return keys;
    }
    ModuleRepository repo;
};

} // namespace

TEST_F(ModulesLive, AFirstReadStoresTheAlwaysActiveModules) {
    const QString store = newStore();
    useStore(store);
    const QList<ModuleConfig> all = runSync(repo.getAll());
    EXPECT_EQ(stored(store), QStringLiteral(R"(["pos","chamcong","tinhluong","log_viewer"])"));
    ASSERT_EQ(all.size(), 14);
    QList<QPair<QString, int>> orders;
    for (const ModuleConfig &m : all) orders << qMakePair(m.id, m.order);
    // Active modules are numbered by their place in the stored list, 0 to 3. The inactive ones
    // have numbers above 100, which keeps them behind however many are active; the gap between 109
    // and 112 is expected.
    const QList<QPair<QString, int>> expected = {
        {"pos", 0},      {"chamcong", 1}, {"tinhluong", 2}, {"log_viewer", 3}, {"table", 101},   {"kitchen", 102},
        {"bill_printer", 103}, {"kho", 104}, {"kho_pro", 105}, {"finance", 106}, {"loyalty", 107}, {"staff", 108},
        {"report", 109}, {"tarq_ops", 112}};
    EXPECT_EQ(orders, expected);
}

TEST_F(ModulesLive, TheLegacyListMovesOnceThenActivationAndRemoval) {
    const QString store = newStore();
    useStore(store);
    fake->prefs["module_configs_v1"] =
        R"([{"id":"kho","is_active":true},{"id":"pos","is_active":true},{"id":"finance","is_active":false}])";
    // The legacy list comes first and in its own order, without finance, which it marks as
    // inactive. The always-on modules it lacks are added at the end, and pos is not repeated.
    EXPECT_EQ(activeKeys(runSync(repo.getAll())), (QStringList{"kho", "pos", "chamcong", "tinhluong", "log_viewer"}));
    // The old key is deleted after the move, so a later read cannot bring the legacy list back
    // over newer choices.
    EXPECT_FALSE(fake->prefs.contains("module_configs_v1"));

    runSync(repo.activate(QStringLiteral("finance")));
    // Activating twice must not list the module twice.
    runSync(repo.activate(QStringLiteral("finance")));
    EXPECT_EQ(stored(store), QStringLiteral(R"(["kho","pos","chamcong","tinhluong","log_viewer","finance"])"));

    runSync(repo.deactivate(QStringLiteral("chamcong")));
    EXPECT_EQ(stored(store), QStringLiteral(R"(["kho","pos","tinhluong","log_viewer","finance"])"));
    // The stored list no longer has chamcong, yet the read still reports it as active, now at the
    // end. Removing an always-on module changes its place, not its state.
    EXPECT_EQ(activeKeys(runSync(repo.getAll())), (QStringList{"kho", "pos", "tinhluong", "log_viewer", "finance", "chamcong"}));
}

TEST_F(ModulesLive, AnUnreadableListIsAnErrorAndIsNeverOverwritten) {
    const QString store = newStore();
    useStore(store);
    // Written straight to the table, since the repository itself would not store a value that is
    // not a list.
    be->query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, 'module_config_v2', $2)"
                             " RETURNING id"),
              {store, QStringLiteral("{not a list")});
    EXPECT_ANY_THROW(runSync(repo.getAll()));
    EXPECT_ANY_THROW(runSync(repo.activate(QStringLiteral("kho"))));
    EXPECT_EQ(stored(store), QStringLiteral("{not a list"));

    // The back-end change refuses such a list as well.
    Json args = {{"p_store_id", store.toStdString()}, {"p_key", "kho"}, {"p_active", true}};
    // Calls the database function without the repository in between, so the refusal has to come
    // from the back end.
    EXPECT_ANY_THROW(runSync(client->rpc(QStringLiteral("change_active_module"), args).execute()));
    EXPECT_EQ(stored(store), QStringLiteral("{not a list"));

    // A failed request is an error too, and writes nothing.
    actAs(QByteArray("not-a-token"));
    EXPECT_ANY_THROW(runSync(repo.getAll()));
}

TEST_F(ModulesLive, ActivationsAtTheSameMomentAreAllKept) {
    const QString store = newStore();
    useStore(store);
    // The first read stores the default list, so the three activations below all change an
    // existing row.
    runSync(repo.getAll());
    // A QCoro task starts running when it is called, so all three requests are under way before
    // the first is waited for. If each rewrote the whole list from its own earlier copy, the last
    // to finish would drop the others.
    auto a = repo.activate(QStringLiteral("kho"));
    auto b = repo.activate(QStringLiteral("finance"));
    auto c = repo.activate(QStringLiteral("report"));
    runSync(std::move(a));
    runSync(std::move(b));
    runSync(std::move(c));
    const QStringList keys = ModuleRepository::decodeKeys(stored(store));
    // Only membership is checked, as the order depends on which request the back end handled
    // first.
    for (const char *k : {"kho", "finance", "report", "pos"}) EXPECT_TRUE(keys.contains(QString::fromLatin1(k))) << k;

    // Without a store: the catalogue's defaults, and no change anywhere.
    fake->prefs.erase("auth_store_id");
    // The preferences are reset after the store id is erased, so that the repository does not go
    // on with the id it had before.
    platform::Prefs::resetForTests();
    EXPECT_EQ(activeKeys(runSync(repo.getAll())), (QStringList{"pos", "chamcong", "tinhluong", "log_viewer"}));
    // Completes without an error but changes nothing; the row of the store used before is read to
    // prove it.
    runSync(repo.activate(QStringLiteral("staff")));
    EXPECT_FALSE(ModuleRepository::decodeKeys(stored(store)).contains(QStringLiteral("staff")));

    // Someone outside the store cannot change its list.
    actAs(people->hoaToken);
    Json args = {{"p_store_id", store.toStdString()}, {"p_key", "staff"}, {"p_active", true}};
    // The arguments name a valid store and module, so what is refused here is the caller, who is
    // not one of its members.
    EXPECT_ANY_THROW(runSync(client->rpc(QStringLiteral("change_active_module"), args).execute()));
}
