// Error bodies of the REST and storage services, and the errors' readable text.
#include "Printers.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"

#include <gtest/gtest.h>

using namespace platform::backend;

namespace {

// Each case pairs a response with the fields expected from it. A field the body lacks gives an
// empty code, or null for details and hint. A body that isn't JSON becomes the message unchanged,
// and an empty body leaves the message empty.
TEST(ErrorParsing, RestBodies) {
    const struct {
        int status;
        const char *body;
        const char *code;
        const char *message;
        // Kept as Json because the value isn't always a string: the 300 case carries an array of
        // objects, which has to come through with its structure.
        Json details;
        Json hint;
        // True only for the 23505 case.
        bool duplicate;
    } cases[] = {
        {409, R"~({"code":"23505","message":"duplicate key value violates unique constraint \"stores_code_key\"","details":"Key (code)=(VL-AB12) already exists.","hint":null})~",
         "23505", "duplicate key value violates unique constraint \"stores_code_key\"", "Key (code)=(VL-AB12) already exists.",
         nullptr, true},
        {406, R"~({"code":"PGRST116","message":"Cannot coerce the result to a single JSON object","details":"The result contains 0 rows","hint":null})~",
         "PGRST116", "Cannot coerce the result to a single JSON object", "The result contains 0 rows", nullptr, false},
        {300, R"~({"code":"PGRST201","message":"Could not embed","details":[{"a":1}],"hint":"Try 'x!fk'"})~", "PGRST201",
         "Could not embed", Json::array({{{"a", 1}}}), "Try 'x!fk'", false},
        {401, R"~({"message":"Invalid API key","hint":"Double check your key."})~", "", "Invalid API key", nullptr,
         "Double check your key.", false},
        {502, "<html>Bad Gateway</html>", "", "<html>Bad Gateway</html>", nullptr, nullptr, false},
        {500, "", "", "", nullptr, nullptr, false},
    };
    for (const auto &c : cases) {
        // All cases run in one test, so the checks on text print the body to show which case
        // failed.
        const auto e = BackendError::fromResponse(c.status, QByteArray(c.body));
        EXPECT_EQ(e.status(), c.status);
        EXPECT_EQ(e.code(), QString::fromUtf8(c.code)) << c.body;
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.body;
        EXPECT_EQ(e.details(), c.details) << c.body;
        EXPECT_EQ(e.hint(), c.hint) << c.body;
        EXPECT_EQ(e.isDuplicate(), c.duplicate);
    }
}

// The text is the message, then the details after a dash, then code and HTTP status in brackets.
// With an empty body there is no message to show, so a general sentence with the status takes its
// place.
TEST(ErrorParsing, TextsAreReadable) {
    const auto dup = BackendError::fromResponse(
        409, R"~({"code":"23505","message":"duplicate key","details":"Key (id)=(1) already exists.","hint":null})~");
    EXPECT_EQ(platform::errorText(dup), QStringLiteral("duplicate key — Key (id)=(1) already exists. (23505, HTTP 409)"));
    EXPECT_EQ(platform::errorText(BackendError::fromResponse(500, "")), QStringLiteral("Máy chủ trả lỗi HTTP 500"));

    // No response arrived, so the text is the message alone, without a code or status in brackets.
    const NetworkError timeout(NetworkError::Kind::Timeout, QStringLiteral("Máy chủ không phản hồi sau 30 giây"));
    EXPECT_TRUE(timeout.isTimeout());
    EXPECT_EQ(platform::errorText(timeout), QStringLiteral("Máy chủ không phản hồi sau 30 giây"));
    // Every client failure is catchable as BackendError.
    try {
        throw timeout;
    } catch (const BackendError &e) {
        // Zero marks an error without an HTTP response. If NetworkError stopped deriving from
        // BackendError, the exception would pass this handler and fail the test.
        EXPECT_EQ(e.status(), 0);
    }
    EXPECT_EQ(platform::errorText(ClientUnavailable()), QStringLiteral("Chưa khởi tạo kết nối máy chủ"));
}

// The statusCode in the body can differ from the HTTP status: the first case arrives as 400 but
// says "404", and both are kept. The error field does not fill the code; it serves as the message
// when there is none, as with "InvalidKey". For a body that isn't JSON, the HTTP status becomes
// the text, so 500 gives "500".
TEST(ErrorParsing, StorageBodiesKeepTheirStatusCodeText) {
    const struct {
        int status;
        const char *body;
        const char *statusCode;
        const char *code;
        const char *message;
    } cases[] = {
        {400, R"~({"statusCode":"404","code":"NoSuchKey","error":"not_found","message":"Object not found"})~", "404",
         "NoSuchKey", "Object not found"},
        {400, R"~({"statusCode":"409","error":"Duplicate","message":"The resource already exists"})~", "409", "",
         "The resource already exists"},
        {400, R"~({"statusCode":"403","error":"Unauthorized","message":"new row violates row-level security policy"})~",
         "403", "", "new row violates row-level security policy"},
        {400, R"~({"statusCode":"400","error":"InvalidKey"})~", "400", "", "InvalidKey"},
        {500, "oops", "500", "", "oops"},
    };
    for (const auto &c : cases) {
        const auto e = StorageError::fromResponse(c.status, QByteArray(c.body));
        EXPECT_EQ(e.status(), c.status);
        EXPECT_EQ(e.statusCode(), QString::fromUtf8(c.statusCode)) << c.body;
        EXPECT_EQ(e.code(), QString::fromUtf8(c.code)) << c.body;
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.body;
    }
    // The brackets show the body's 404 beside the HTTP 400, and the code NoSuchKey is left out.
    EXPECT_EQ(platform::errorText(StorageError::fromResponse(400, cases[0].body)),
              QStringLiteral("Object not found (404, HTTP 400)"));
}

} // namespace
