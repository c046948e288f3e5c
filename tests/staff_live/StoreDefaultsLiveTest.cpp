// A new store's default data, written once, and the default shifts of its first read.
#include "core/services/StoreAuthService.h"
#include "core/services/staff/ShiftConfigService.h"
#include "core/services/staff/StoreRoleService.h"
#include "staff_live/StaffFixture.h"

using namespace stafftest;

// Checks the rows that creating a store leaves, then damages them in two ways and seeds again each
// time. Seeding has to fill gaps only: it may neither double a row nor overwrite a value changed
// since.
TEST_F(StaffFixture, CreatedStoreHasItsDefaultsOnceEvenWhenSeededAgain) {
    // Categories and roles are joined in created_at order, so these texts fix the order of
    // creation as well as the contents. Defaults sharing one time would come back in no set order.
    const auto check = [&] {
        EXPECT_EQ(count("finance_categories"), 8);
        EXPECT_EQ(count("finance_categories", "AND is_system"), 2);
        EXPECT_EQ(sql("SELECT string_agg(name || ':' || type || ':' || icon, '|' ORDER BY created_at) "
                      "FROM public.finance_categories WHERE store_id = $1"),
                  QString::fromUtf8("Doanh thu bán hàng:income:🛒|Thu khác:income:💰|Nhập hàng:expense:📦|"
                                    "Điện - Nước:expense:💡|Thuê mặt bằng:expense:🏠|Lương nhân viên:expense:👷|"
                                    "Marketing:expense:📣|Chi khác:expense:💸"));
        EXPECT_EQ(sql("SELECT string_agg(key || '=' || value, ',' ORDER BY key) FROM public.app_settings "
                      "WHERE store_id = $1"),
                  "loyalty_rate=10000,receipt_enabled=false,tax_rate=0");
        EXPECT_EQ(sql("SELECT string_agg(name || ':' || icon || ':' || color || ':' || modules, '|' ORDER BY created_at) "
                      "FROM public.store_roles WHERE store_id = $1"),
                  QString::fromUtf8("Thu ngân:point_of_sale:#1E40AF:[\"pos\",\"ban\",\"report\",\"chamcong\"]|"
                                    "Nhân viên:person:#065F46:[\"ban\",\"chamcong\"]|"
                                    "Bếp:kitchen:#92400E:[\"kitchen\",\"ban\",\"chamcong\"]"));
    };
    check();
    // Listed as created: the first role is the one a new member's sheet offers first.
    QStringList roles;
    for (const app::StoreRole &r : testsupport::runSync(app::StoreRoleService::getRoles(storeId))) roles << r.name;
    EXPECT_EQ(roles, QString::fromUtf8("Thu ngân,Nhân viên,Bếp").split(QLatin1Char(',')));

    // A run that stopped half-way (some rows gone, a setting changed since) is completed without doubles.
    be->exec(QStringLiteral("DELETE FROM public.finance_categories WHERE store_id = '%1' AND name IN ('Marketing', "
                            "'Chi khác'); DELETE FROM public.store_roles WHERE store_id = '%1' AND name = 'Bếp'; "
                            "DELETE FROM public.app_settings WHERE store_id = '%1' AND key = 'tax_rate'; "
                            "UPDATE public.app_settings SET value = '20000' WHERE store_id = '%1' AND key = 'loyalty_rate'")
                 .arg(storeId));
    testsupport::runSync(app::StoreAuthService::seedDefaults(client, storeId));
    // Six categories were left and two are put back; of the roles, two were left and one returns.
    EXPECT_EQ(count("finance_categories"), 8);
    EXPECT_EQ(count("store_roles"), 3);
    EXPECT_EQ(sql("SELECT value FROM public.app_settings WHERE store_id = $1 AND key = 'tax_rate'"), "0");
    // The changed rate survives: a key that is already there is left alone, while the missing
    // tax_rate comes back as 0.
    EXPECT_EQ(sql("SELECT value FROM public.app_settings WHERE store_id = $1 AND key = 'loyalty_rate'"), "20000");

    // A default stored decomposed by an older device is there all the same: no second "Điện - Nước" or "Bếp".
    be->exec(QStringLiteral("UPDATE public.finance_categories SET name = normalize(name, NFD) WHERE store_id = '%1';"
                            "UPDATE public.store_roles SET name = normalize(name, NFD) WHERE store_id = '%1'")
                 .arg(storeId));
    testsupport::runSync(app::StoreAuthService::seedDefaults(client, storeId));
    // Compared code point by code point, the seven accented categories would be added again,
    // giving 15, and all three roles, giving 6. "Marketing" reads the same in both forms.
    EXPECT_EQ(count("finance_categories"), 8);
    EXPECT_EQ(count("store_roles"), 3);
}

// Calls the back end's function directly, so the refusal tested is its own and not one made by a
// service on the device.
TEST_F(StaffFixture, SeedingIsRefusedToMembersWhoDoNotManageTheStore) {
    const livetest::Account waiter = member(QStringLiteral("Bồi"), QStringLiteral("waiter"));
    be->exec(QStringLiteral("DELETE FROM public.store_roles WHERE store_id = '%1'").arg(storeId));
    client->setAccessToken(waiter.token);
    EXPECT_THROW(testsupport::runSync(client->rpc(QStringLiteral("seed_store_defaults"),
                                                  Json{{"p_store_id", storeId.toStdString()}})
                                          .execute()),
                 platform::backend::BackendError);
    // The roles were deleted beforehand for this check: with all three in place, a seeding that
    // was allowed by mistake would add nothing and go unnoticed.
    EXPECT_EQ(count("store_roles"), 0);
}

TEST_F(StaffFixture, FirstShiftReadSeedsThreeDefaultsOnceAndAgainWhenAllAreHidden) {
    // Two devices reading at the same moment still seed once.
    auto first = app::ShiftConfigService::getShifts(storeId);
    // Both reads are made before either is waited for, so they can overlap and both find the store
    // without shifts.
    auto second = app::ShiftConfigService::getShifts(storeId);
    const QList<app::ShiftConfig> a = testsupport::runSync(std::move(first));
    const QList<app::ShiftConfig> b = testsupport::runSync(std::move(second));
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(b.size(), 3);
    // Three and not six: the overlapping reads ended up with one set.
    EXPECT_EQ(count("store_shift_configs"), 3);
    // Highest sort order first: the defaults are 0, 1, 2.
    EXPECT_EQ(a[0].name, QString::fromUtf8("Ca tối"));
    // With sort orders 2, 1 and 0 the evening shift leads and the morning shift comes last.
    EXPECT_EQ(a[1].name, QString::fromUtf8("Ca chiều"));
    EXPECT_EQ(a[2].name, QString::fromUtf8("Ca sáng"));
    // The end lies on the next day; the label just shows both times, hours padded to two digits.
    EXPECT_EQ(a[0].timeLabel(), QString::fromUtf8("22:00 – 06:00"));
    EXPECT_EQ(a[0].color, "#8B5CF6");

    // Shifts added later (sort order 99) come before the defaults; shifts of one sort order in the order they
    // were made.
    const app::ShiftConfig late = testsupport::runSync(
        app::ShiftConfigService::createShift(QStringLiteral(" Ca gãy "), 10, 30, 13, 0, "#123456", storeId));
    const app::ShiftConfig later = testsupport::runSync(
        app::ShiftConfigService::createShift(QStringLiteral("Ca khuya"), 23, 0, 2, 0, "#654321", storeId));
    // Spaces around the name are cut off when the shift is created.
    EXPECT_EQ(late.name, QString::fromUtf8("Ca gãy"));
    QStringList names;
    for (const app::ShiftConfig &s : testsupport::runSync(app::ShiftConfigService::getShifts(storeId))) names << s.name;
    EXPECT_EQ(names, QString::fromUtf8("Ca gãy,Ca khuya,Ca tối,Ca chiều,Ca sáng").split(QLatin1Char(',')));
    // Gives Ca khuya the same sort order as Ca chiều, to test how a tie is settled.
    be->exec(QStringLiteral("UPDATE public.store_shift_configs SET sort_order = 1 WHERE id = '%1'").arg(later.id));
    names.clear();
    for (const app::ShiftConfig &s : testsupport::runSync(app::ShiftConfigService::getShifts(storeId))) names << s.name;
    // By sort order: 99 Ca gãy, 2 Ca tối, 1 Ca chiều, 1 Ca khuya, 0 Ca sáng. Ca chiều was made
    // first and so leads the tie.
    EXPECT_EQ(names, QString::fromUtf8("Ca gãy,Ca tối,Ca chiều,Ca khuya,Ca sáng").split(QLatin1Char(',')));

    for (const app::ShiftConfig &s : testsupport::runSync(app::ShiftConfigService::getShifts(storeId)))
        testsupport::runSync(app::ShiftConfigService::deleteShift(s.id));
    // With all five deleted the read finds nothing to show and seeds the three defaults anew.
    EXPECT_EQ(testsupport::runSync(app::ShiftConfigService::getShifts(storeId)).size(), 3);
    // Five hidden and three new rows: deleteShift keeps the row and only takes it out of the list.
    EXPECT_EQ(count("store_shift_configs"), 8);
}
