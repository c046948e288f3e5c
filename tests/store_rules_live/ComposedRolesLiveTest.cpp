// A role is one name however its accents were typed: the back end's rights read a member's role text, a store
// role's name and a role's stored action keys composed, so old rows written with combining marks keep their rights.
#include "StoreRulesWorld.h"

#include "support/Async.h"
#include "support/MemberClient.h"

#include <gtest/gtest.h>

using namespace storerules;
using testsupport::runSync;

namespace {

QString nfd(const QString &text) { return text.normalized(QString::NormalizationForm_D); }

QCoro::Task<Json> call(platform::backend::BackendClient *client, QString function, Json args) {
    co_return co_await client->rpc(function, std::move(args)).execute();
}

} // namespace

TEST(ComposedRoles, RightsFollowARoleHoweverItsAccentsWereTyped) {
    const World &w = World::get();
    const QString store = testsupport::newStoreOf(w.owner.id, w.cashier.id, QStringLiteral("Quán dấu tổ hợp"));
    const std::string st = store.toStdString();
    // The store's roles and action keys as old rows hold them (superuser SQL), one writing or the other.
    db().query(QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES"
                              " ($1, $2, '[\"kitchen\"]'), ($1, $3, '[\"finance\"]') RETURNING id"),
               {store, QString::fromUtf8("Pha chế"), nfd(QString::fromUtf8("Thủ quỹ"))});
    db().query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES"
                              " ($1, $2, '[\"ban.manage_structure\"]') RETURNING id"),
               {store, QString::fromUtf8("action_perms_Phục vụ tầng")});

    const struct {
        const char *role; // stored on the membership with combining marks
        const char *function;
        const char *module;
        bool expected;
    } cases[] = {
        {"Pha chế", "can_open_module", "kitchen", true}, // the store role, composed
        {"Pha chế", "can_open_module", "finance", false},
        {"Thủ quỹ", "can_open_module", "finance", true},     // both decomposed
        {"Quản lý ca", "can_manage_staff", nullptr, true},   // maps to manager
        {"Phục vụ tầng", "can_manage_floor", nullptr, true}, // the stored action keys, composed
        {"Giám sát", "can_manage_floor", nullptr, true},     // a manager's words, without stored keys
        {"Phục vụ", "can_manage_floor", nullptr, false},
    };
    for (const auto &c : cases) {
        const QString role = nfd(QString::fromUtf8(c.role));
        const testsupport::JoinedMember member = testsupport::memberWithRole(store, QStringLiteral("Nhân viên"), role);
        ASSERT_EQ(db().scalar(QStringLiteral("SELECT role FROM public.store_members WHERE user_id = $1"), {member.id}),
                  role);
        Json args = c.module ? Json{{"p_store_id", st}, {"p_module", c.module}} : Json{{"store", st}};
        const Json answer = runSync(call(member.client.get(), QString::fromLatin1(c.function), std::move(args)));
        EXPECT_EQ(answer, Json(c.expected)) << c.role << " / " << c.function << " " << (c.module ? c.module : "");
    }
}
