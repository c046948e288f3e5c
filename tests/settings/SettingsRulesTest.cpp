// The pure rules of the settings module: CSV fields and timestamps, quick-PIN input, the log window, staff
// choices, copy lines and the secret redaction.
#include "core/utils/SecretRedaction.h"
#include "modules/settings/backup/BackupCsv.h"
#include "modules/settings/logs/LogViewerRules.h"
#include "modules/settings/security/SecurityRules.h"

#include <gtest/gtest.h>

using namespace app;

namespace {
Json parsed(const char *text) { return Json::parse(text); }
} // namespace

TEST(BackupCsv, FieldsAreQuotedAndValuesWrittenAsSent) {
    struct Case {
        Json value;
        QString field;
    };
    const QList<Case> cases{
        {Json("a\"b"), QStringLiteral("\"a\"\"b\"")},
        {Json("x,y"), QStringLiteral("\"x,y\"")},
        {Json("dòng 1\ndòng 2"), QStringLiteral("\"dòng 1\ndòng 2\"")},
        {Json(nullptr), QStringLiteral("\"\"")},
        {Json(true), QStringLiteral("\"true\"")},
        {Json(false), QStringLiteral("\"false\"")},
        {parsed("35000.00"), QStringLiteral("\"35000.0\"")},
        {parsed("12.50"), QStringLiteral("\"12.5\"")},
        {parsed("35000"), QStringLiteral("\"35000\"")},
        {parsed("-35000"), QStringLiteral("\"-35000\"")},
        {parsed("-2.5"), QStringLiteral("\"-2.5\"")},
        {Json("=1+1"), QStringLiteral("\"'=1+1\"")},
        {Json("+84901234567"), QStringLiteral("\"'+84901234567\"")},
        {Json("-giảm giá"), QStringLiteral("\"'-giảm giá\"")},
        {Json("@x"), QStringLiteral("\"'@x\"")},
        {Json("\tcmd"), QStringLiteral("\"'\tcmd\"")},
        {Json("\rcmd"), QStringLiteral("\"'\rcmd\"")},
        {Json("Cà phê"), QStringLiteral("\"Cà phê\"")},
    };
    for (const Case &c : cases) EXPECT_EQ(backup::_csvRow({c.value}), c.field) << c.value.dump();
    EXPECT_EQ(backup::csvText({QStringLiteral("A"), QStringLiteral("B")}, {{Json(1), Json(nullptr)}}),
              QStringLiteral("\"A\",\"B\"\n\"1\",\"\"\n"));
    EXPECT_EQ(backup::csvText({QStringLiteral("A")}, {}), QStringLiteral("\"A\"\n"));
}

TEST(BackupCsv, TimestampsInLocalTime) {
    // Tests run at Asia/Ho_Chi_Minh (UTC+7).
    EXPECT_EQ(backup::_fmtTs(Json("2025-03-04T17:30:00+00:00")), QStringLiteral("05/03/2025 00:30"));
    EXPECT_EQ(backup::_fmtTs(Json("2025-03-04T17:30:00.123456+00:00")), QStringLiteral("05/03/2025 00:30"));
    EXPECT_EQ(backup::_fmtTs(Json("2025-03-04T17:30:59.999999Z")), QStringLiteral("05/03/2025 00:30"));
    EXPECT_EQ(backup::_fmtTs(Json("2025-03-04T17:30:00")), QStringLiteral("04/03/2025 17:30")); // no offset: local
    EXPECT_EQ(backup::_fmtTs(Json("hôm qua")), QStringLiteral("hôm qua"));
    EXPECT_EQ(backup::_fmtTs(Json(nullptr)), QString());
}

TEST(QuickPin, OnlyFourAsciiDigits) {
    struct Case {
        QString pin, confirmation;
        std::optional<QString> error;
    };
    const QString notFour = QStringLiteral("❌ Mã PIN phải là 4 chữ số");
    const QString mismatch = QStringLiteral("❌ Mã PIN xác nhận không khớp");
    const QList<Case> cases{
        {QStringLiteral("1234"), QStringLiteral("1234"), std::nullopt},
        {QStringLiteral("0000"), QStringLiteral("0000"), std::nullopt},
        {QStringLiteral("123"), QStringLiteral("123"), notFour},
        {QStringLiteral("12a4"), QStringLiteral("12a4"), notFour},
        {QStringLiteral("+123"), QStringLiteral("+123"), notFour},
        {QStringLiteral("-123"), QStringLiteral("-123"), notFour},
        {QStringLiteral("١٢٣٤"), QStringLiteral("١٢٣٤"), notFour}, // Arabic-Indic digits
        {QStringLiteral("１２３４"), QStringLiteral("１２３４"), notFour}, // full-width digits
        {QStringLiteral("12345"), QStringLiteral("12345"), notFour},
        {QStringLiteral("1234"), QStringLiteral("1235"), mismatch},
    };
    for (const Case &c : cases) EXPECT_EQ(security::quickPinError(c.pin, c.confirmation), c.error) << c.pin.toStdString();
}

TEST(QuickPin, TileForOwnersAndManagersOnly) {
    const auto session = [](QString role, bool owner) {
        SessionData s;
        s.userId = QStringLiteral("u");
        s.role = std::move(role);
        s.isOwner = owner;
        return std::optional<SessionData>(s);
    };
    EXPECT_TRUE(security::isOwnerOrManager(session(QStringLiteral("waiter"), true)));
    EXPECT_TRUE(security::isOwnerOrManager(session(QStringLiteral("quản lý ca"), false)));
    EXPECT_FALSE(security::isOwnerOrManager(session(QStringLiteral("owner"), false))) << "the text is not the flag";
    EXPECT_FALSE(security::isOwnerOrManager(session(QStringLiteral("waiter"), false)));
    EXPECT_FALSE(security::isOwnerOrManager(std::nullopt));
}

TEST(RecoveryEmail, TrimmedAtSignCheckedEmptyClears) {
    EXPECT_EQ(security::recoveryEmailToSave(QStringLiteral("  lan@quan.vn  ")), QStringLiteral("lan@quan.vn"));
    EXPECT_EQ(security::recoveryEmailToSave(QStringLiteral("   ")), QString());
    EXPECT_EQ(security::recoveryEmailToSave(QStringLiteral("lan.quan.vn")), std::nullopt);
}

TEST(LogViewerRules, WindowCoversTheLastMinute) {
    // Local UTC+7: 00:00 → 17:00 the day before; 23:59 → up to 16:59:59.999 UTC.
    const auto [from, to] = logs::logWindow(QDate(2025, 3, 5), QDate(2025, 3, 5), QTime(0, 0), QTime(23, 59));
    EXPECT_EQ(from, QStringLiteral("2025-03-04T17:00:00.000Z"));
    EXPECT_EQ(to, QStringLiteral("2025-03-05T16:59:59.999Z"));
    const auto [from2, to2] = logs::logWindow(QDate(2025, 3, 1), QDate(2025, 3, 5), QTime(8, 30), QTime(9, 15));
    EXPECT_EQ(from2, QStringLiteral("2025-03-01T01:30:00.000Z"));
    EXPECT_EQ(to2, QStringLiteral("2025-03-05T02:15:59.999Z"));
}

TEST(LogViewerRules, StaffChoicesInCodeUnitOrder) {
    const QStringList names{QStringLiteral("quản lý"), QStringLiteral("Bếp"), QStringLiteral("Thu ngân"),
                            QStringLiteral("Bếp"), QString()};
    EXPECT_EQ(logs::staffChoices(names), (QStringList{QStringLiteral("Bếp"), QStringLiteral("Thu ngân"),
                                                      QStringLiteral("Tất cả"), QStringLiteral("quản lý")}));
    EXPECT_EQ(logs::staffChoices({}), QStringList{QStringLiteral("Tất cả")});
}

TEST(LogViewerRules, CopyLinesKeepMicrosecondsAndDetails) {
    const QList<Json> entries{
        Json{{"created_at", "2025-03-05T07:02:33.120456+00:00"}, {"level", "INFO"}, {"staff_name", "Lan"},
             {"tag", "order"}, {"message", "Gửi bếp bàn 5"}, {"details", nullptr}},
        Json{{"created_at", "2025-03-05T07:02:33.12+00:00"}, {"level", "ERROR"}, {"staff_name", nullptr},
             {"tag", "printer"}, {"message", "Máy in lỗi"}, {"details", "timeout"}},
    };
    EXPECT_EQ(logs::copyText(entries),
              QStringLiteral("[2025-03-05 14:02:33.120456] [INFO] [Lan] [order] Gửi bếp bàn 5\n"
                             "[2025-03-05 14:02:33.120] [ERROR] [] [printer] Máy in lỗi\n"
                             "Details: timeout\n"));
    EXPECT_EQ(logs::listTime(Json("2025-03-05T07:02:33.120456+00:00")), QStringLiteral("14:02:33 - 05/03/2025"));
    EXPECT_EQ(logs::_getTranslatedLevel(QStringLiteral("WARNING")), QStringLiteral("Cảnh báo"));
    EXPECT_EQ(logs::_getTranslatedLevel(QStringLiteral("TRACE")), QStringLiteral("TRACE"));
    EXPECT_EQ(logs::_getIconForTag(QStringLiteral("kho")), QStringLiteral("info"));
}

TEST(SecretRedaction, HidesTokensKeysAndDigests) {
    const QString jwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1MSJ9.c2lnbmF0dXJlX2J5dGVz");
    const QString pem = QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBg\n-----END PRIVATE KEY-----");
    const QString digest =
        QStringLiteral("sha256$0123456789abcdef0123456789abcdef$") + QString(64, QLatin1Char('a'));
    const QString text = QStringLiteral("token ") + jwt + QStringLiteral(" key ") + pem +
                         QStringLiteral(" {\"private_key\": \"abc\\\"def\", \"x\": 1} pin ") + digest;
    const QString out = redactSecrets(text);
    for (const QString &secret : {jwt, pem, digest, QStringLiteral("abc"), QStringLiteral("MIIEvQ")})
        EXPECT_FALSE(out.contains(secret)) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\"x\": 1")));
    EXPECT_TRUE(out.startsWith(QStringLiteral("token [đã ẩn] key [đã ẩn]")));
    EXPECT_EQ(redactSecrets(QStringLiteral("Thanh toán bàn 5: 120.000 đ")), QStringLiteral("Thanh toán bàn 5: 120.000 đ"));
}
