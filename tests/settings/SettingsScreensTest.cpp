// The settings module's pages offscreen: the settings page and its sheets, the backup page without a store, the
// log viewer against a recording server (newest fetch wins, one store per request, store switch), and the
// feedback form. Screenshots of each.
#include "core/providers/SessionProvider.h"
#include "core/providers/StoreRolesProvider.h"
#include "main/shell/NavTabs.h"
#include "modules/settings/backup/BackupScreen.h"
#include "modules/settings/feedback/BugReportScreen.h"
#include "modules/settings/logs/LogViewerRules.h"
#include "modules/settings/logs/LogViewerScreen.h"
#include "modules/settings/screens/SettingsScreen.h"
#include "modules/settings/security/SecuritySection.h"
#include "platform/facades/FilePicker.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyButton.h"
#include "shared/widgets/LazyCardList.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/EnterStore.h"
#include "support/FixedStoreSource.h"
#include "support/HttpRecorder.h"
#include "support/LogCapture.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"
#include "support/WidgetProbe.h"

#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace app;
using testsupport::settle;
using testsupport::waitUntil;

namespace {

const QString kStoreA = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kStoreB = QStringLiteral("22222222-2222-4222-8222-222222222222");

app::SessionData owner(bool withStore) {
    app::SessionData s;
    s.userId = QStringLiteral("33333333-3333-4333-8333-333333333333");
    s.userName = QStringLiteral("Nguyễn Lan");
    s.phone = QStringLiteral("+84901234567");
    s.role = QStringLiteral("owner");
    s.isOwner = true;
    if (withStore) {
        s.storeId = kStoreA;
        s.storeName = QStringLiteral("Cà phê Lan");
        s.storeCode = QStringLiteral("VL-AB12CD");
    }
    return s;
}

Json logRow(const char *message, const char *at) {
    return Json{{"id", "1"},          {"store_id", kStoreA.toStdString()},
                {"created_at", at},   {"level", "INFO"},
                {"tag", "order"},     {"staff_name", "Lan"},
                {"message", message}, {"details", nullptr}};
}

class SettingsScreens : public ::testing::Test {
protected:
    testsupport::HttpRecorder server;
    testsupport::AppEnvironment env{
        {.backend = testsupport::Backend::at(server.url()), .theme = true, .instantMotion = true}};
};

TEST_F(SettingsScreens, SettingsPageWithAndWithoutAStore) {
    // The shop name's read never answers: the card's title is the session's store name meanwhile.
    server.onRequest = [](const testsupport::Recorded &) { return testsupport::Reply{.hold = true}; };
    const auto current = testsupport::FixedStoreSource::install(kStoreA);
    env.container().notifier(sessionProvider).setSession(owner(true));
    testsupport::NavigatorWindow window({420, 1400});
    window.nav->addRoute(QStringLiteral("/home"), [](const auto &) { return new settings::SettingsScreen; });
    window.nav->start(QStringLiteral("/home"));
    window.show();
    auto *screen = window.findChild<settings::SettingsScreen *>();
    ASSERT_TRUE(
        waitUntil([&] { return testsupport::shownChild<QLabel>(screen, QStringLiteral("storeCode")) != nullptr; }));
    EXPECT_EQ(testsupport::shownChild<QLabel>(screen, QStringLiteral("shopTitle"))->text(),
              QStringLiteral("Cà phê Lan"));
    EXPECT_EQ(testsupport::shownChild<QLabel>(screen, QStringLiteral("shopBadge"))->text(),
              QStringLiteral("V")); // "Velico"
    testsupport::saveScreenshot(&window, QStringLiteral("settings_narrow"));

    // The copy buttons: the bare code, then the invitation.
    testsupport::shownChild<QPushButton>(screen, QStringLiteral("copyCodeButton"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("VL-AB12CD"));
    testsupport::shownChild<QPushButton>(screen, QStringLiteral("copyInvitationButton"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Tải app Velico POS và nhập mã quán: VL-AB12CD để vào làm nhé! 🏪"));

    platform::ui::Snack::hide(screen);
    window.resize(900, 1200);
    testsupport::saveScreenshot(&window, QStringLiteral("settings_wide"));

    current->values.clear();
    env.container().notifier(sessionProvider).setSession(owner(false));
    ASSERT_TRUE(
        waitUntil([&] { return testsupport::shownChild<QFrame>(screen, QStringLiteral("noStoreCard")) != nullptr; }));
    EXPECT_EQ(testsupport::shownChild<QLabel>(screen, QStringLiteral("shopTitle"))->text(), QStringLiteral("Velico"));
    window.resize(420, 1400);
    testsupport::saveScreenshot(&window, QStringLiteral("settings_no_store"));
    platform::backend::setStoreIdSource(nullptr);
}

TEST_F(SettingsScreens, BadgeAndTexts) {
    EXPECT_EQ(settings::SettingsScreen::badgeLetter(QStringLiteral("đông")), QStringLiteral("Đ"));
    EXPECT_EQ(settings::SettingsScreen::badgeLetter(QString()), QStringLiteral("?"));
    EXPECT_EQ(settings::SettingsScreen::versionText(QStringLiteral("1.2.0"), QStringLiteral("7")),
              QStringLiteral("Phiên bản 1.2.0 • Build 7"));
    EXPECT_EQ(settings::BugReportScreen::reportText(QStringLiteral("ui"), QStringLiteral("  \n Nút lệch \n")),
              QStringLiteral("[ui] Nút lệch"));
}

TEST_F(SettingsScreens, ShopNameWithoutAStoreSaysSoAndLeavesSaving) {
    testsupport::FixedStoreSource::install(std::nullopt);
    testsupport::NavigatorWindow window;
    window.nav->addRoute(QStringLiteral("/home"), [](const auto &) { return new QWidget; });
    window.nav->start(QStringLiteral("/home"));
    window.show();
    auto *sheet = new settings::EditShopSheet(QStringLiteral("Quán cũ"));
    platform::ui::showBottomSheet(window.nav->currentRoute(), sheet, {.scrollControlled = true});
    QPointer<settings::EditShopSheet> guard(sheet);
    sheet->nameField()->setText(QStringLiteral("   "));
    sheet->_save();
    EXPECT_FALSE(sheet->saveButton()->isBusy()); // only spaces: nothing
    sheet->nameField()->setText(QStringLiteral("  Quán mới "));
    sheet->_save();
    ASSERT_TRUE(waitUntil([&] { return guard && sheet->errorLabel()->isVisible(); }));
    EXPECT_EQ(sheet->errorLabel()->text(), QStringLiteral("Lỗi: Chưa chọn quán"));
    EXPECT_FALSE(sheet->saveButton()->isBusy());
    platform::backend::setStoreIdSource(nullptr);
}

TEST_F(SettingsScreens, QuickPinSheetChecksItsFields) {
    testsupport::NavigatorWindow window;
    window.nav->addRoute(QStringLiteral("/home"), [](const auto &) { return new QWidget; });
    window.nav->start(QStringLiteral("/home"));
    window.show();
    auto *sheet = new settings::QuickPinSheet(false);
    platform::ui::showBottomSheet(window.nav->currentRoute(), sheet,
                                  {.scrollControlled = true, .transparentBackground = true});
    sheet->pinField()->setText(QStringLiteral("12a4"));
    sheet->confirmField()->setText(QStringLiteral("12a4"));
    sheet->_save();
    EXPECT_EQ(sheet->errorLabel()->text(), QStringLiteral("❌ Mã PIN phải là 4 chữ số"));
    sheet->pinField()->setText(QStringLiteral("1234"));
    sheet->confirmField()->setText(QStringLiteral("1235"));
    sheet->_save();
    EXPECT_EQ(sheet->errorLabel()->text(), QStringLiteral("❌ Mã PIN xác nhận không khớp"));
    EXPECT_EQ(sheet->pinField()->maxLength(), 4);
    EXPECT_EQ(sheet->pinField()->echoMode(), QLineEdit::Password);
    testsupport::saveScreenshot(&window, QStringLiteral("settings_quick_pin_sheet"));
}

TEST_F(SettingsScreens, BackupWithoutAStoreFailsEveryTarget) {
    env.container().notifier(sessionProvider).setSession(owner(false)); // the owner may export everything
    testsupport::FixedStoreSource::install(std::nullopt);
    testsupport::NavigatorWindow window;
    window.nav->addRoute(QStringLiteral("/home"), [](const auto &) { return new settings::BackupScreen; });
    window.nav->start(QStringLiteral("/home"));
    window.show();
    auto *screen = window.findChild<settings::BackupScreen *>();
    screen->exportAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return screen->shownErrors().size() == 5 && screen->exportAllButton()->isEnabled(); }));
    EXPECT_EQ(screen->shownErrors(), (QStringList{QStringLiteral("Lỗi xuất Đơn hàng: Không lấy được store_id"),
                                                  QStringLiteral("Lỗi xuất Thu Chi: Không lấy được store_id"),
                                                  QStringLiteral("Lỗi xuất Tính Lương: Không lấy được store_id"),
                                                  QStringLiteral("Lỗi xuất Tồn Kho: Không lấy được store_id"),
                                                  QStringLiteral("Lỗi xuất Nhân Viên: Không lấy được store_id")}));
    EXPECT_FALSE(screen->lastExportLabel()->isVisible());
    EXPECT_TRUE(server.requests.isEmpty());
    platform::ui::Snack::hide(screen);
    testsupport::saveScreenshot(&window, QStringLiteral("backup"));
    platform::backend::setStoreIdSource(nullptr);
}

TEST(BackupTargets, EachIsOfferedWithOneOfItsTabs) {
    const auto keys = [](const QSet<int> &tabs) {
        QStringList out;
        for (const backup::BackupTarget &t : backup::permittedTargets(tabs)) out << t.key;
        return out;
    };
    const struct {
        QSet<int> tabs;
        QStringList offered;
    } cases[] = {
        {NavTabs::allTabs(), {"orders", "finance", "payroll", "inventory", "staff"}},
        {{0, 1, 6, 7, 13}, {"orders"}}, // a cashier: the counter
        {{0, 5, 6, 13}, {"orders"}},    // the reports
        {{0, 6, 7, 8, 13}, {}},         // a waiter
        {{0, 3, 6, 12}, {"finance", "payroll"}},
        {{0, 6, 11}, {"inventory"}}, // recipes and production
        {{0, 2, 6, 9}, {"inventory", "staff"}},
    };
    for (const auto &c : cases) EXPECT_EQ(keys(c.tabs), c.offered) << c.offered.join(',').toStdString();
}

// The store's roles are read through the start-up's client.
class BackupAccess : public ::testing::Test {
protected:
    testsupport::HttpRecorder server;
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(server.url()),
                                     .theme = true,
                                     .instantMotion = true,
                                     .startService = true}};
};

TEST_F(BackupAccess, ACashierIsOfferedOnlyWhatTheirRoleOpens) {
    Json roles = Json::array({{{"id", "r1"},
                               {"store_id", kStoreA.toStdString()},
                               {"name", "Thu ngân"},
                               {"modules", R"(["pos","ban","report"])"}}});
    int status = 200;
    server.onRequest = [&](const testsupport::Recorded &r) {
        if (r.path.endsWith(QStringLiteral("/store_roles")))
            return status == 200 ? testsupport::Reply::json(roles)
                                 : testsupport::Reply::json({{"code", "XX000"}, {"message", "Máy chủ bận"}}, status);
        return testsupport::Reply{.hold = true};
    };
    testsupport::enterStore(env.container(),
                            {QStringLiteral("44444444-4444-4444-8444-444444444444"), QStringLiteral("Mai"),
                             QStringLiteral("Thu ngân"), false},
                            kStoreA);
    testsupport::NavigatorWindow window({420, 860});
    window.nav->addRoute(QStringLiteral("/home"), [](const auto &) { return new settings::BackupScreen; });
    window.nav->start(QStringLiteral("/home"));
    window.show();
    auto *screen = window.findChild<settings::BackupScreen *>();
    ASSERT_TRUE(waitUntil([&] { return screen->shownTargets() == QStringList{QStringLiteral("orders")}; }));
    EXPECT_EQ(screen->accessNote(), QString());
    EXPECT_EQ(screen->card(QStringLiteral("finance")), nullptr);
    EXPECT_TRUE(screen->exportAllButton()->isVisible());
    testsupport::saveScreenshot(&window, QStringLiteral("backup_cashier"));

    // The owner gives the role the cash book and payroll: the page follows once the roles are read again.
    roles[0]["modules"] = R"(["pos","finance","tinhluong"])";
    env.container().invalidate(storeRolesProvider);
    ASSERT_TRUE(waitUntil([&] {
        return screen->shownTargets() ==
               QStringList{QStringLiteral("orders"), QStringLiteral("finance"), QStringLiteral("payroll")};
    }));

    // Roles that cannot be read: the error, no card (never the fallback of a guessed role).
    status = 500;
    env.container().invalidate(storeRolesProvider);
    ASSERT_TRUE(waitUntil([&] { return screen->accessNote().startsWith(QStringLiteral("Lỗi: ")); }));
    EXPECT_TRUE(screen->shownTargets().isEmpty());
    EXPECT_FALSE(screen->exportAllButton()->isVisible());

    // A role that opens nothing to export says so.
    status = 200;
    roles[0]["modules"] = R"(["ban","kitchen"])";
    env.container().invalidate(storeRolesProvider);
    ASSERT_TRUE(
        waitUntil([&] { return screen->accessNote() == QStringLiteral("Bạn không có dữ liệu nào được phép xuất"); }));
    testsupport::saveScreenshot(&window, QStringLiteral("backup_nothing_to_export"));
}

TEST_F(SettingsScreens, LogViewerTheNewestFetchWinsAndEachRequestNamesItsStore) {
    int fetches = 0;
    server.onRequest = [&](const testsupport::Recorded &r) {
        if (r.path.endsWith(QStringLiteral("/rpc/app_log_staff_names")))
            return testsupport::Reply::json(Json::array({"Bếp", "Thu ngân", "quản lý"}));
        ++fetches;
        if (fetches == 1) {
            testsupport::Reply slow =
                testsupport::Reply::json(Json::array({logRow("cũ", "2025-03-05T07:00:00+00:00")}));
            slow.delayMs = 600;
            return slow;
        }
        return testsupport::Reply::json(Json::array({logRow("mới", "2025-03-05T07:02:33.120456+00:00")}));
    };
    testsupport::enterStore(
        env.container(),
        {QStringLiteral("33333333-3333-4333-8333-333333333333"), QStringLiteral("Lan"), QStringLiteral("owner"), true},
        kStoreA);
    testsupport::NavigatorWindow window({420, 860});
    window.nav->addRoute(QStringLiteral("/home"), [](const auto &) { return new logs::LogViewerScreen; });
    window.nav->start(QStringLiteral("/home"));
    window.show();
    auto *screen = window.findChild<logs::LogViewerScreen *>();
    ASSERT_TRUE(waitUntil([&] { return screen->staffChoicesShown().size() == 4; }));
    EXPECT_EQ(screen->staffChoicesShown(), (QStringList{QStringLiteral("Bếp"), QStringLiteral("Thu ngân"),
                                                        QStringLiteral("Tất cả"), QStringLiteral("quản lý")}));
    testsupport::saveScreenshot(&window, QStringLiteral("log_viewer_narrow"));

    screen->_fetchLogs();
    ASSERT_TRUE(waitUntil([&] { return fetches == 1; }));
    screen->_fetchLogs();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    ASSERT_EQ(screen->entries().size(), 1);
    EXPECT_EQ(logs::text(screen->entries().first(), "message"), QStringLiteral("mới"));
    settle(900); // the held first answer arrives and changes nothing
    EXPECT_EQ(logs::text(screen->entries().first(), "message"), QStringLiteral("mới"));
    for (const testsupport::Recorded &r : server.requests)
        EXPECT_EQ(r.header("x-store-id"), kStoreA.toUtf8()) << r.path.toStdString();
    const testsupport::Recorded &last = server.requests.last();
    EXPECT_TRUE(last.query.contains(QStringLiteral("created_at=lte.")) &&
                last.query.contains(QStringLiteral(":59.999Z")))
        << last.query.toStdString();
    EXPECT_TRUE(last.query.contains(QStringLiteral("limit=1000")));

    screen->_copyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("[2025-03-05 14:02:33.120456] [INFO] [Lan] [order] mới\n"));
    window.resize(900, 860);
    ASSERT_TRUE(waitUntil([&] { return screen->list()->builtCount() == 1; }));
    platform::ui::Snack::hide(screen);
    testsupport::saveSettledScreenshot(&window, QStringLiteral("log_viewer_wide"));

    // Another store: the old entries and choices go.
    testsupport::enterStore(
        env.container(),
        {QStringLiteral("33333333-3333-4333-8333-333333333333"), QStringLiteral("Lan"), QStringLiteral("owner"), true},
        kStoreB);
    EXPECT_TRUE(screen->entries().isEmpty());
    EXPECT_FALSE(screen->hasSearched());
    ASSERT_TRUE(waitUntil([&] { return server.requests.last().header("x-store-id") == kStoreB.toUtf8(); }));
}

TEST_F(SettingsScreens, LogViewerAnExpandedRowReadsWholeAtEveryWidth) {
    Json rows = Json::array();
    const auto add = [&](const char *id, const char *staff, const char *level, const char *message, Json details) {
        rows.push_back({{"id", id},
                        {"store_id", kStoreA.toStdString()},
                        {"created_at", "2025-03-05T07:02:33+00:00"},
                        {"level", level},
                        {"tag", "checkout"},
                        {"staff_name", staff},
                        {"message", message},
                        {"details", details}});
    };
    add("1", "Chủ quán", "INFO", "Đăng nhập", nullptr);
    add("2", "Nguyễn Thị Thanh Hương Quản lý ca tối chi nhánh Quận Bình Thạnh", "WARNING",
        "Thanh toán hoá đơn VL-20250305-001 bàn Sân thượng 12 bằng chuyển khoản, khách thành viên được cộng điểm "
        "thưởng và dùng mã giảm giá GIOVANG cho đơn trên ba trăm nghìn đồng",
        "Máy in Thu Ngân không trả lời sau ba lần thử, hoá đơn được in lại bằng máy in Bếp Nóng");
    add("3", "Chủ quán", "ERROR",
        "Không lưu được phiếu nhập kho của nhà cung cấp Công ty TNHH Thực phẩm Sạch Miền Nam vì mất kết nối", nullptr);
    server.onRequest = [&](const testsupport::Recorded &r) {
        if (r.path.endsWith(QStringLiteral("/rpc/app_log_staff_names"))) return testsupport::Reply::json(Json::array());
        return testsupport::Reply::json(rows);
    };
    testsupport::enterStore(
        env.container(),
        {QStringLiteral("33333333-3333-4333-8333-333333333333"), QStringLiteral("Lan"), QStringLiteral("owner"), true},
        kStoreA);
    testsupport::NavigatorWindow window({500, 900});
    window.nav->addRoute(QStringLiteral("/home"), [](const auto &) { return new logs::LogViewerScreen; });
    window.nav->start(QStringLiteral("/home"));
    window.show();
    auto *screen = window.findChild<logs::LogViewerScreen *>();
    screen->_fetchLogs();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->list()->builtCount() == 3; }));
    for (int i = 0; i < 3; ++i) {
        QWidget *card = screen->list()->cardAt(i);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 12));
        const auto detailsShown = [card] {
            for (QLabel *l : card->findChildren<QLabel *>())
                if (l->isVisible() && (l->text() == QStringLiteral("Chi tiết kỹ thuật (Technical Details):") ||
                                       l->text() == QStringLiteral("Không có thông tin kỹ thuật bổ sung.")))
                    return true;
            return false;
        };
        EXPECT_TRUE(detailsShown()) << "row " << i << " expanded";
    }
    for (const int width : {500, 560, 640, 760, 1024, 1366}) {
        SCOPED_TRACE(width);
        window.resize(width, 900);
        QList<testsupport::FitProblem> problems;
        EXPECT_TRUE(waitUntil([&] {
            problems = testsupport::textFitProblems(&window);
            return problems.isEmpty();
        })) << testsupport::describe(problems).toStdString();
        if (width == 500) testsupport::saveScreenshot(&window, QStringLiteral("log_viewer_expanded"));
    }
}

TEST_F(SettingsScreens, FeedbackRefusesAnEmptyDescription) {
    server.onRequest = [](const testsupport::Recorded &) { return testsupport::Reply{.hold = true}; };
    testsupport::NavigatorWindow window({420, 900});
    window.nav->addRoute(QStringLiteral("/home"), [](const auto &) { return new settings::BugReportScreen; });
    window.nav->start(QStringLiteral("/home"));
    window.show();
    auto *screen = window.findChild<settings::BugReportScreen *>();
    screen->descriptionField()->setPlainText(QStringLiteral("  \n  \n"));
    screen->_submit();
    EXPECT_EQ(platform::ui::Snack::currentText(screen), QStringLiteral("Vui lòng mô tả vấn đề bạn gặp phải"));
    EXPECT_FALSE(screen->isSending());
    screen->descriptionField()->setPlainText(QString(600, QLatin1Char('x')));
    EXPECT_EQ(screen->descriptionField()->toPlainText().size(), 500);
    screen->selectKind(QStringLiteral("ui"));
    EXPECT_EQ(screen->kind(), QStringLiteral("ui"));
    platform::ui::Snack::hide(screen);
    screen->descriptionField()->setPlainText(QStringLiteral("Nút \"In bill\" bị lệch khi màn hình hẹp."));
    testsupport::saveScreenshot(&window, QStringLiteral("feedback"));
    EXPECT_TRUE(server.requests.isEmpty());
}

} // namespace

namespace {

class FeedbackPage : public SettingsScreens {
protected:
    // The page pushed over a home page; answers uploads with `uploadStatus` and inserts with `insertStatus`.
    settings::BugReportScreen *open(int uploadStatus, int insertStatus) {
        server.onRequest = [this, uploadStatus, insertStatus](const testsupport::Recorded &r) {
            if (r.path.startsWith(QStringLiteral("/storage/")))
                return testsupport::Reply::json(Json{{"Key", "bug-screenshots/x"}}, uploadStatus);
            if (r.path.endsWith(QStringLiteral("/bug_reports")))
                return testsupport::Reply{insertStatus,
                                          insertStatus < 300 ? QByteArray() : QByteArray(R"({"message":"lỗi"})")};
            return testsupport::Reply{.hold = true};
        };
        window.nav->addRoute(QStringLiteral("/home"), [](const auto &) { return new QWidget; });
        window.nav->start(QStringLiteral("/home"));
        window.show();
        window.nav->push(new settings::BugReportScreen);
        auto *screen = window.findChild<settings::BugReportScreen *>();
        screen->descriptionField()->setPlainText(QStringLiteral("  Máy in không chạy  "));
        return screen;
    }
    Json insertBody() const {
        for (const testsupport::Recorded &r : server.requests)
            if (r.path.endsWith(QStringLiteral("/bug_reports"))) return r.json();
        return Json();
    }
    QString picture() {
        const QString path = env.dataDir() + QStringLiteral("/shot.jpg");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path, "JPEG");
        return path;
    }
    testsupport::NavigatorWindow window{{420, 900}};
};

TEST_F(FeedbackPage, PickingSendingAndFailing) {
    auto *screen = open(200, 201);
    testsupport::LogCapture log;
    env.fake().cameraAvailable = false;
    testsupport::runSync(settings::BugReportScreen::_pickImage(screen, platform::ImageSource::Camera));
    EXPECT_EQ(log.count(QStringLiteral("[BugReport] Pick image error: ")), 1);
    EXPECT_FALSE(screen->picture().has_value());
    env.fake().nextImage = picture();
    testsupport::runSync(settings::BugReportScreen::_pickImage(screen, platform::ImageSource::Gallery));
    ASSERT_TRUE(screen->picture().has_value());
    screen->selectKind(QStringLiteral("ui"));
    QPointer<settings::BugReportScreen> alive(screen);
    screen->_submit();
    ASSERT_TRUE(waitUntil([&] { return !alive; })); // closed on success
    const Json row = insertBody();
    EXPECT_EQ(row["description"], "[ui] Máy in không chạy");
    EXPECT_TRUE(
        QString::fromStdString(row["screenshot_url"].get<std::string>()).contains(QStringLiteral("/reports/bug_")));
    EXPECT_TRUE(row["store_id"].is_null());
    EXPECT_FALSE(row.contains("user_id")); // the back end takes the signed-in user
    EXPECT_EQ(row["status"], "open");
    EXPECT_EQ(platform::ui::Snack::currentText(&window),
              QStringLiteral("Cảm ơn bạn! Phản hồi đã được gửi thành công ✅"));
}

TEST_F(FeedbackPage, AFailedUploadSendsWithoutAPictureAndAFailedInsertKeepsEverything) {
    auto *screen = open(400, 500);
    env.fake().nextImage = picture();
    testsupport::runSync(settings::BugReportScreen::_pickImage(screen, platform::ImageSource::Gallery));
    screen->_submit();
    ASSERT_TRUE(waitUntil([&] { return !screen->isSending(); }));
    EXPECT_TRUE(insertBody()["screenshot_url"].is_null());
    EXPECT_EQ(platform::ui::Snack::currentText(screen),
              QStringLiteral("Không gửi được. Kiểm tra kết nối mạng và thử lại"));
    EXPECT_EQ(screen->descriptionField()->toPlainText(), QStringLiteral("  Máy in không chạy  "));
    EXPECT_TRUE(screen->picture().has_value());
}

} // namespace

namespace {

TEST_F(SettingsScreens, UpdateCheckAndResetSayWhatHappened) {
    server.onRequest = [](const testsupport::Recorded &r) {
        if (r.path.endsWith(QStringLiteral("/app_versions"))) return testsupport::Reply::json(Json::array());
        return testsupport::Reply{.hold = true};
    };
    env.container().notifier(sessionProvider).setSession(owner(true));
    testsupport::NavigatorWindow window({420, 1400});
    window.nav->addRoute(QStringLiteral("/home"), [](const auto &) { return new settings::SettingsScreen; });
    window.nav->start(QStringLiteral("/home"));
    window.show();
    auto *screen = window.findChild<settings::SettingsScreen *>();
    emit testsupport::shownChild<settings::SettingsTile>(screen, QStringLiteral("updateTile"))->tapped();
    ASSERT_TRUE(waitUntil([&] { return !platform::ui::Snack::currentText(screen).isEmpty(); }));
    EXPECT_EQ(platform::ui::Snack::currentText(screen), QStringLiteral("Bạn đang dùng phiên bản mới nhất"));

    emit testsupport::shownChild<settings::SettingsTile>(screen, QStringLiteral("resetTile"))->tapped();
    QPushButton *wipe = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (wipe = testsupport::buttonWithText(&window, QStringLiteral("Xoá tất cả"))) != nullptr; }));
    wipe->click();
    ASSERT_TRUE(waitUntil([&] {
        return platform::ui::Snack::currentText(screen) == QStringLiteral("💡 Tính năng đang phát triển — sắp ra mắt!");
    }));
    for (const testsupport::Recorded &r : server.requests)
        EXPECT_NE(r.method, QByteArray("DELETE")) << r.path.toStdString();
}

} // namespace

namespace {

TEST_F(SettingsScreens, RecoveryEmailWithoutAStoreSaysSoAndStaysOpen) {
    server.onRequest = [](const testsupport::Recorded &) { return testsupport::Reply{.hold = true}; };
    testsupport::FixedStoreSource::install(std::nullopt);
    testsupport::NavigatorWindow window;
    window.nav->addRoute(QStringLiteral("/home"), [](const auto &) { return new settings::RecoveryEmailTile; });
    window.nav->start(QStringLiteral("/home"));
    window.show();
    auto *tile = window.findChild<settings::RecoveryEmailTile *>();
    emit tile->tile()->tapped();
    QLineEdit *field = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (field = testsupport::newestVisible<QLineEdit>(&window, QStringLiteral("recoveryEmailField"))) !=
               nullptr;
    }));
    field->setText(QStringLiteral("lan@quan.vn"));
    testsupport::newestVisible<QPushButton>(&window, QStringLiteral("recoveryEmailSave"))->click();
    ASSERT_TRUE(waitUntil([&] { return !platform::ui::Snack::currentText(&window).isEmpty(); }));
    EXPECT_EQ(platform::ui::Snack::currentText(&window), QStringLiteral("Lỗi: Chưa chọn quán"));
    EXPECT_TRUE(testsupport::newestVisible<QLineEdit>(&window, QStringLiteral("recoveryEmailField")));
    EXPECT_EQ(tile->address(), QString());
    platform::backend::setStoreIdSource(nullptr);
}

} // namespace
