// The salary configuration screen and its edit sheet, offscreen.
#include "PayrollScreenLive.h"

#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/screens/SalaryConfigEditSheet.h"
#include "modules/tinhluong/screens/StaffSalaryConfigScreen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace payrolllive;
using namespace app::tinhluong;
using testsupport::waitUntil;

namespace {

// Drives the real widgets by object name and checks the outcome in the table. A test acts as Lan
// with a session, opens the screen, opens a sheet, picks a member or edits fields, saves, and then
// polls the database or the snack, since saving finishes later than the click.
class SalaryConfigLive : public PayrollScreenLive {
protected:
    StaffSalaryConfigScreen *openScreen() {
        auto *screen = show(new StaffSalaryConfigScreen);
        // Waits just for the loading widget to go. An empty list and a failed read also end the
        // loading, so the caller checks which state it got.
        EXPECT_TRUE(waitUntil([&] { return !find<QWidget>(QStringLiteral("salaryConfigLoading")); }));
        return screen;
    }
    SalaryConfigEditSheet *openSheet(StaffSalaryConfigScreen *screen, const std::optional<StaffSalaryConfig> &config) {
        screen->openEditor(config);
        QApplication::processEvents();
        SalaryConfigEditSheet *sheet = nullptr;
        // Sheets closed earlier may still be children of the window, so the visible one is taken.
        for (auto *s : window->findChildren<SalaryConfigEditSheet *>())
            if (s->isVisible()) sheet = s;
        // ASSERT macros need a void function, so a missing sheet is recorded here and the wait
        // below guards against the null pointer.
        EXPECT_TRUE(sheet);
        EXPECT_TRUE(waitUntil([&] { return sheet && !sheet->isLoadingStaff(); }));
        return sheet;
    }
    QLineEdit *field(SalaryConfigEditSheet *sheet, const char *name) {
        // Gives null for an unknown name, and the callers use the result directly, so names must
        // match the sheet's object names.
        return sheet->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // Returns the position in staffOptions, which also serves as the picker's item index. With
    // equal names the first one wins.
    int pick(SalaryConfigEditSheet *sheet, const QString &name) {
        for (int i = 0; i < sheet->staffOptions().size(); ++i)
            if (sheet->staffOptions()[i].displayName == name) {
                sheet->chooseMember(i);
                return i;
            }
        ADD_FAILURE() << "no option " << name.toStdString();
        return -1;
    }
    Json configOf(const QString &user) {
        const Json rows = db().query(QStringLiteral("SELECT * FROM public.staff_salary_configs WHERE store_id = $1"
                                                    " AND user_id = $2"),
                                     {store, user});
        // Null until the row exists, so a test can poll for the first save of a member.
        return rows.empty() ? Json(nullptr) : rows.at(0);
    }
    void save(SalaryConfigEditSheet *sheet) { click(sheet->findChild<QPushButton *>(QStringLiteral("salarySave"))); }
};

} // namespace

TEST_F(SalaryConfigLive, AddingConfigurationsFromAnEmptyList) {
    const QString nameless = testsupport::newUuid();
    // No display_name is given, which is the case that the sheet lists as "Không tên". The phone
    // takes part of the id to differ between runs.
    db().query(QStringLiteral("INSERT INTO public.user_accounts (id, phone) VALUES ($1, $2) RETURNING id"),
               {nameless, QStringLiteral("+8493") + nameless.left(8)});
    db().query(QStringLiteral(
                   "INSERT INTO public.store_members (user_id, store_id, role) VALUES ($1, $2, 'Bếp') RETURNING id"),
               {nameless, store});
    // SetUp acted without a session; this repeats it with one, before the screen is built.
    actAs(p.lan, store, true);
    StaffSalaryConfigScreen *screen = openScreen();
    ASSERT_TRUE(find<QLabel>(QStringLiteral("salaryConfigEmpty")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("salaryConfigEmptyHint"))->text(),
              "Bấm \"Thêm cấu hình\" để thiết lập\nchế độ lương cho từng nhân viên");
    EXPECT_EQ(find<QLabel>(QStringLiteral("salaryConfigEmptyInfo"))->text(),
              "💡 Cấu hình ở đây sẽ được dùng khi \"Tạo bảng lương tự động\" trong kỳ lương.");
    shot(QStringLiteral("payroll_salary_config_empty"));

    SalaryConfigEditSheet *sheet = openSheet(screen, std::nullopt);
    QStringList names;
    for (const StaffOption &o : sheet->staffOptions()) names << o.displayName;
    EXPECT_EQ(names, (QStringList{"Bình", "Chi", "Không tên", "Quang", "Thu"})); // no owner; code unit order
    // Index -1 means nothing is preselected, so a save without a choice can be told apart and
    // refused.
    EXPECT_EQ(sheet->findChild<QComboBox *>(QStringLiteral("salaryStaffPicker"))->currentIndex(), -1);
    EXPECT_EQ(field(sheet, "salaryHourlyField")->text(), "25,000");
    // A new configuration starts in M1, which shows the hourly rate and hides the base salary.
    EXPECT_FALSE(field(sheet, "salaryBaseField")->isVisible());

    // Nothing picked: refused, nothing written.
    save(sheet);
    EXPECT_EQ(snack(), "Vui lòng chọn nhân viên");
    // Picked and saved untouched: the defaults and the member's store role.
    pick(sheet, QStringLiteral("Bình"));
    // The role is filled in from the membership row that newStore wrote for Bình.
    EXPECT_EQ(field(sheet, "salaryRoleField")->text(), "Phục vụ");
    shot(QStringLiteral("payroll_salary_config_sheet"));
    save(sheet);
    // The text differs from the refusal shown before, so the old snack cannot end this wait.
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Đã lưu cấu hình lương ✅"); }));
    const Json binh = configOf(p.binh);
    EXPECT_EQ(binh.at("salary_mode"), "M1");
    EXPECT_EQ(binh.at("hourly_rate").get<qint64>(), 25000);
    // Amounts that M1 does not use are still written, as 0 rather than null.
    EXPECT_EQ(binh.at("base_salary").get<qint64>(), 0);
    EXPECT_EQ(binh.at("daily_rate").get<qint64>(), 0);
    EXPECT_EQ(binh.at("expected_days").get<int>(), 26);
    EXPECT_EQ(binh.at("deduction_per_late").get<qint64>(), 50000);
    EXPECT_EQ(binh.at("ot_threshold_hours").get<double>(), 8.0);
    EXPECT_EQ(binh.at("ot_multiplier").get<double>(), 1.5);
    EXPECT_EQ(binh.at("role"), "Phục vụ");
    EXPECT_EQ(binh.at("staff_name"), "Bình");

    // Chi on M2 with only a base salary; the day count cleared; a threshold with two decimal points refused.
    sheet = openSheet(screen, std::nullopt);
    pick(sheet, QStringLiteral("Chi"));
    click(sheet->findChild<QPushButton *>(QStringLiteral("salaryMode_M2")));
    EXPECT_TRUE(field(sheet, "salaryBaseField")->isVisible());
    EXPECT_FALSE(field(sheet, "salaryHourlyField")->isVisible());
    // In a money field the dots group thousands, so this is 7 500 000.
    field(sheet, "salaryBaseField")->setText(QStringLiteral("7.500.000"));
    // An emptied day count falls back to 26 on saving, as checked below.
    field(sheet, "salaryDaysField")->clear();
    field(sheet, "salaryThresholdField")->setText(QStringLiteral("8.0.1"));
    save(sheet);
    EXPECT_EQ(snack(), "Ngưỡng OT không hợp lệ");
    // The row is missing at this point anyway, so the pause gives a write sent by mistake time to
    // land before the check.
    testsupport::settle(100);
    EXPECT_TRUE(configOf(p.chi).is_null());
    // In the threshold a comma is the decimal sign: "8,5" is stored as 8.5.
    field(sheet, "salaryThresholdField")->setText(QStringLiteral("8,5"));
    save(sheet);
    ASSERT_TRUE(waitUntil([&] { return !configOf(p.chi).is_null(); }));
    const Json chi = configOf(p.chi);
    EXPECT_EQ(chi.at("hourly_rate").get<qint64>(), 25000); // hidden by the mode, saved as it stands
    EXPECT_EQ(chi.at("base_salary").get<qint64>(), 7500000);
    EXPECT_EQ(chi.at("expected_days").get<int>(), 26);
    EXPECT_EQ(chi.at("ot_threshold_hours").get<double>(), 8.5);

    // The nameless member is saved as "Không tên".
    sheet = openSheet(screen, std::nullopt);
    pick(sheet, QStringLiteral("Không tên"));
    save(sheet);
    ASSERT_TRUE(waitUntil([&] { return !configOf(nameless).is_null(); }));
    EXPECT_EQ(configOf(nameless).at("staff_name"), "Không tên");
    // "Bếp" comes from the member's store role, as nothing was typed into the role field.
    EXPECT_EQ(configOf(nameless).at("role"), "Bếp");

    // The list, names Z to A, with each mode's rate.
    ASSERT_TRUE(waitUntil([&] { return window->findChildren<ConfigCard *>().size() == 3; }));
    QStringList order, rates;
    // findChildren returns the cards in child order, which is taken here as the order of the list.
    for (ConfigCard *card : window->findChildren<ConfigCard *>()) {
        order << card->config().staffName;
        rates << card->findChild<QLabel *>(QStringLiteral("salaryConfigRate"))->text();
    }
    EXPECT_EQ(order, (QStringList{"Không tên", "Chi", "Bình"}));
    // Rates are shown in thousands: 25 000 becomes "25K" per hour and 7 500 000 becomes "7500K"
    // per month.
    EXPECT_EQ(rates, (QStringList{"25K/giờ", "7500K/tháng", "25K/giờ"}));
    shot(QStringLiteral("payroll_salary_config_list"));

    // Saving a configured member again replaces the row; "30000" typed over the selected "25,000" is 30 000.
    sheet = openSheet(screen, std::nullopt);
    pick(sheet, QStringLiteral("Bình"));
    field(sheet, "salaryHourlyField")->selectAll();
    // Real key presses are needed to exercise the grouping while typing: 30000 turns into
    // "30,000".
    QTest::keyClicks(field(sheet, "salaryHourlyField"), QStringLiteral("30000"));
    EXPECT_EQ(field(sheet, "salaryHourlyField")->text(), "30,000");
    save(sheet);
    // Bình's row already exists, so the wait is for the new value and not for a row.
    ASSERT_TRUE(waitUntil([&] { return configOf(p.binh).at("hourly_rate").get<qint64>() == 30000; }));
    // Bình, Chi and the nameless member; a second row for Bình would make it 4.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.staff_salary_configs WHERE store_id = $1"), {store}),
              3);
}

TEST_F(SalaryConfigLive, EditingAFormerMemberAndSavingWithoutAStore) {
    // This id gets no account and no membership, so the person exists in the salary table alone.
    const QString former = testsupport::newUuid();
    db().query(
        QStringLiteral("INSERT INTO public.staff_salary_configs (store_id, user_id, staff_name, role, salary_mode,"
                       " daily_rate) VALUES ($1, $2, 'Cũ', 'Bảo vệ', 'M4', 300000) RETURNING id"),
        {store, former});
    // Quang's row has no role and a mode with no rate to show, to see what the card does with
    // both.
    db().query(QStringLiteral("INSERT INTO public.staff_salary_configs (store_id, user_id, staff_name, salary_mode)"
                              " VALUES ($1, $2, 'Tạm', 'M7') RETURNING id"),
               {store, p.quang});
    actAs(p.lan, store, true);
    StaffSalaryConfigScreen *screen = openScreen();
    ASSERT_TRUE(waitUntil([&] { return window->findChildren<ConfigCard *>().size() == 2; }));
    // Names run from Z to A, so "Tạm" is the first card and "Cũ" the last.
    ConfigCard *other = window->findChildren<ConfigCard *>().first();
    EXPECT_EQ(other->findChild<QLabel *>(QStringLiteral("salaryConfigMode"))->text(), "M7");
    EXPECT_EQ(other->findChild<QLabel *>(QStringLiteral("salaryConfigRate"))->text(), "");
    // With no role stored, the card falls back to "Nhân viên" and does not take Quang's store
    // role.
    EXPECT_EQ(other->findChild<QLabel *>(QStringLiteral("salaryConfigRole"))->text(), "Nhân viên");

    // Held by value, because the cards may be rebuilt after a save. It keeps the daily rate of 300
    // 000 when it is used again below.
    const StaffSalaryConfig formerConfig = window->findChildren<ConfigCard *>().last()->config();
    SalaryConfigEditSheet *sheet = openSheet(screen, formerConfig);
    // A former member is not among the options, so nothing is selected, yet the configuration can
    // still be edited and saved.
    EXPECT_EQ(sheet->findChild<QComboBox *>(QStringLiteral("salaryStaffPicker"))->currentIndex(), -1);
    EXPECT_EQ(sheet->mode(), "M4");
    EXPECT_EQ(field(sheet, "salaryDailyField")->text(), "300,000");
    // Stays blank when editing; the 25,000 suggestion belongs to a new configuration.
    EXPECT_EQ(field(sheet, "salaryHourlyField")->text(), "");
    EXPECT_EQ(field(sheet, "salaryThresholdField")->text(), "8.0");
    shot(QStringLiteral("payroll_salary_config_edit"));
    field(sheet, "salaryDailyField")->setText(QStringLiteral("320000"));
    save(sheet);
    ASSERT_TRUE(waitUntil([&] { return configOf(former).at("daily_rate").get<qint64>() == 320000; }));
    // Name and role are carried over from the edited configuration, since no member was picked to
    // supply them.
    EXPECT_EQ(configOf(former).at("staff_name"), "Cũ");
    EXPECT_EQ(configOf(former).at("role"), "Bảo vệ");

    // No store chosen: the save fails, the sheet and its values stay.
    actAs(p.lan, std::nullopt);
    // The session from the first actAs is still set; what is gone is the store in the client's
    // header, the store source and the preferences.
    sheet = openSheet(screen, formerConfig);
    field(sheet, "salaryDailyField")->setText(QStringLiteral("999000"));
    save(sheet);
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Lỗi: Chưa chọn quán"); }));
    EXPECT_TRUE(sheet->isVisible());
    // No longer busy, so the user can try again with the values kept in the sheet.
    EXPECT_FALSE(sheet->isBusy());
    // No comma here, because setText puts the text in as given, unlike typed keys.
    EXPECT_EQ(field(sheet, "salaryDailyField")->text(), "999000");
    // Still the 320 000 of the earlier save, so the failed one wrote nothing.
    EXPECT_EQ(configOf(former).at("daily_rate").get<qint64>(), 320000);
}

TEST_F(SalaryConfigLive, TheDefaultRoleShowsItsVietnameseName) {
    // A member who joined by code keeps the default role word; an older configuration stored it as it was.
    const QString joined = testsupport::newUuid();
    db().query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES ($1, $2, 'Mới')"
                              " RETURNING id"),
               {joined, QStringLiteral("+8494") + joined.left(8)});
    db().query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role) VALUES ($1, $2, 'waiter')"
                              " RETURNING id"),
               {joined, store});
    // Quang's store role is "Quản lý", so a card reading "Phục vụ" must have translated the word
    // stored in this row.
    db().query(QStringLiteral("INSERT INTO public.staff_salary_configs (store_id, user_id, staff_name, role,"
                              " salary_mode) VALUES ($1, $2, 'Quang', 'waiter', 'M1') RETURNING id"),
               {store, p.quang});
    actAs(p.lan, store, true);
    StaffSalaryConfigScreen *screen = openScreen();
    ASSERT_TRUE(waitUntil([&] { return window->findChildren<ConfigCard *>().size() == 1; }));
    ConfigCard *card = window->findChildren<ConfigCard *>().first();
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("salaryConfigRole"))->text(), "Phục vụ");

    SalaryConfigEditSheet *sheet = openSheet(screen, std::nullopt);
    const int index = pick(sheet, QStringLiteral("Mới"));
    // Stops the test when the member was not offered, as -1 is no valid item index.
    ASSERT_GE(index, 0);
    EXPECT_EQ(sheet->findChild<QComboBox *>(QStringLiteral("salaryStaffPicker"))->itemText(index),
              QStringLiteral("Mới  ·  Phục vụ"));
    EXPECT_EQ(field(sheet, "salaryRoleField")->text(), "Phục vụ");
    shot(QStringLiteral("payroll_salary_config_default_role"));
    save(sheet);
    ASSERT_TRUE(waitUntil([&] { return !configOf(joined).is_null(); }));
    // The translated name is what gets saved, not the word "waiter" from the membership.
    EXPECT_EQ(configOf(joined).at("role"), "Phục vụ");
}

TEST_F(SalaryConfigLive, AFailedListReadOffersARetry) {
    // Seeded before the read is blocked, so that the retry has one card to show.
    config(p.binh, QStringLiteral("Bình"), QStringLiteral("M1"), 0, 30000);
    actAs(p.lan, store, true);
    // A failed ASSERT inside the lambda leaves just the lambda, so the privilege is granted back
    // in that case too.
    withoutGrant(QStringLiteral("SELECT"), QStringLiteral("public.staff_salary_configs"), [&] {
        openScreen();
        ASSERT_TRUE(waitUntil([&] { return find<QLabel>(QStringLiteral("salaryConfigError")); }));
        EXPECT_TRUE(find<QLabel>(QStringLiteral("salaryConfigError"))->text().startsWith(QStringLiteral("Lỗi: ")));
        // A failed read must not look like a store without configurations.
        EXPECT_FALSE(find<QLabel>(QStringLiteral("salaryConfigEmpty")));
        shot(QStringLiteral("payroll_salary_config_error"));
    });
    // Clicked after the privilege is back. The window belongs to the fixture, so the page opened
    // inside the lambda is still there.
    click(find<QPushButton>(QStringLiteral("salaryConfigRetry")));
    ASSERT_TRUE(waitUntil([&] { return window->findChildren<ConfigCard *>().size() == 1; }));
}
