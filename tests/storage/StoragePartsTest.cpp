// Pieces of the storage service that need no server: object names, multipart bodies, byte ranges, list bodies.
#include <gtest/gtest.h>

#include "http/ApiError.h"
#include "storage/ListRequest.h"
#include "storage/Multipart.h"
#include "storage/ObjectFiles.h"
#include "storage/ObjectKey.h"
#include "storage/ObjectResponse.h"
#include "storage/UploadBody.h"

using namespace backend::storage;
using backend::http::ApiError;

namespace {

// Runs the callable and reduces its outcome to one string, so a refusal and a success can both be
// checked with a single EXPECT_EQ. An ApiError gives the "code" of its body, or an empty string
// when the body has none, which matches neither "ok" nor an expected code. Any other exception
// passes through to the test framework.
std::string codeOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const ApiError &e) {
        return e.body().value("code", std::string());
    }
    return "ok";
}

} // namespace

TEST(ObjectKeyTest, NormalisesOrRefusesNames) {
    struct Case {
        QString raw;
        // A case is a refusal exactly when this is empty, so a name that normalises to an empty
        // string cannot be expressed here.
        QString expected; // empty: InvalidKey
    };
    const QList<Case> cases = {
        {QStringLiteral("a.jpg"), QStringLiteral("a.jpg")},
        {QStringLiteral("staff-photos/s/2025-01-01_07-30_Anh_Ba.jpg"), QStringLiteral("staff-photos/s/2025-01-01_07-30_Anh_Ba.jpg")},
        {QStringLiteral("a//b/"), QStringLiteral("a/b")},
        {QStringLiteral("x y (1)!'*&$=@;:+,?-.png"), QStringLiteral("x y (1)!'*&$=@;:+,?-.png")},
        {QStringLiteral("..."), QStringLiteral("...")},
        {QStringLiteral("a..b/c"), QStringLiteral("a..b/c")},
        {QString(), QString()},
        {QStringLiteral("/"), QString()},
        {QStringLiteral("/etc/passwd"), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("../x"), QString()},
        {QStringLiteral("a/../../x"), QString()},
        {QStringLiteral("a/./b"), QString()},
        {QStringLiteral("a/.."), QString()},
        {QStringLiteral("a\\..\\b"), QString()},
        {QStringLiteral("a") + QChar(0) + QStringLiteral(".jpg"), QString()},
        {QStringLiteral("a\nb"), QString()},
        {QStringLiteral("ảnh.jpg"), QString()},
        {QStringLiteral("a#b"), QString()},
        {QStringLiteral("a%2Fb"), QString()},
        {QString(1025, QLatin1Char('x')), QString()},
    };
    // The pairs mark the edges of the rule: "a//b/" loses its empty segments and becomes "a/b",
    // "..." and "a..b" stay because no segment is exactly "." or "..", while "a/.." is refused
    // instead of being resolved.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        if (c.expected.isEmpty()) {
            EXPECT_EQ(codeOf([&] { normaliseObjectKey(c.raw); }), "InvalidKey");
        } else {
            EXPECT_EQ(normaliseObjectKey(c.raw), c.expected);
        }
    }
    // With the 1025-character case above this pins the limit: 1024 is the last accepted length.
    EXPECT_EQ(normaliseObjectKey(QString(1024, QLatin1Char('x'))).size(), 1024);
    // A prefix may start with a slash, which normaliseObjectKey refuses for a full name; here it
    // is simply dropped.
    EXPECT_EQ(normalisePrefix(QStringLiteral("/a//b/")), QStringLiteral("a/b"));
}

TEST(ObjectFilesTest, PathsComeOnlyFromBucketIdsAndVersions) {
    ObjectFiles files(QStringLiteral("/srv/objects"));
    const QString v = ObjectFiles::newVersion();
    // The first two characters of the version form a folder level: a version starting "ab" lies in
    // /srv/objects/invoices/ab/ under its full name.
    EXPECT_EQ(files.pathOf(QStringLiteral("invoices"), v), QStringLiteral("/srv/objects/invoices/") + v.left(2) + '/' + v);
    // Bucket rules are stricter than those for object names: "a..b" is refused here although
    // "a..b/c" is a valid key.
    for (const QString &bucket : {QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral(""), QStringLiteral("a..b"),
                                  QStringLiteral(".hidden")})
        EXPECT_THROW(files.pathOf(bucket, v), std::invalid_argument) << bucket.toStdString();
    // The version is checked as well as the bucket, since both become path segments.
    EXPECT_THROW(files.pathOf(QStringLiteral("invoices"), QStringLiteral("../x")), std::invalid_argument);
}

TEST(MultipartTest, ReadsFieldsAndTheFilePart) {
    // The payload holds a CRLF followed by dashes, then a NUL byte: a parser that splits on
    // "\r\n--" alone or treats the data as a C string would cut it short.
    static const char raw[] = "\x89PNG\r\n--not-the-boundary\r\n\x00\x01";
    // The length comes from sizeof because of the embedded NUL; minus one drops the literal's own
    // terminator.
    const QByteArray payload(raw, sizeof(raw) - 1);
    const QByteArray boundary = "----formdata-undici-0123";
    const QByteArray body = "--" + boundary + "\r\n"
                            "Content-Disposition: form-data; name=\"cacheControl\"\r\n\r\n"
                            "3600\r\n"
                            "--" + boundary + "\r\n"
                            "Content-Disposition: form-data; name=\"metadata\"\r\n\r\n"
                            "{\"by\":\"test\"}\r\n"
                            "--" + boundary + "\r\n"
                            "Content-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
                            "Content-Type: image/png\r\n\r\n"
                            + payload + "\r\n--" + boundary + "--\r\n";
    // The quoted and the bare form of the parameter must give the same boundary, and another media
    // type gives an empty one.
    EXPECT_EQ(multipartBoundary("multipart/form-data; boundary=" + boundary), boundary);
    EXPECT_EQ(multipartBoundary("multipart/form-data; boundary=\"" + boundary + "\""), boundary);
    EXPECT_EQ(multipartBoundary("application/json"), QByteArray());

    backend::http::HttpRequest req;
    req.headers = {{"content-type", "multipart/form-data; boundary=" + boundary}};
    req.body = body;
    const UploadBody up = parseUploadBody(req);
    // Compares every byte, so the CRLF before the closing delimiter must not be counted as part of
    // the file.
    EXPECT_EQ(up.bytes, payload);
    EXPECT_EQ(up.contentType, "image/png");
    // The form field carries bare seconds; the parser turns "3600" into a complete directive.
    EXPECT_EQ(up.cacheControl, "max-age=3600");
    EXPECT_EQ(up.userMetadata, Json({{"by", "test"}}));

    // A field value that would break out of the Cache-Control header it is served back in.
    req.body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n60\r\nSet-Cookie: a=b\r\n--" +
               boundary + "\r\nContent-Disposition: form-data; name=\"\"; filename=\"f\"\r\n\r\nx\r\n--" + boundary + "--";
    // This body does have a file part, so the refusal can only come from the field value.
    EXPECT_EQ(codeOf([&] { parseUploadBody(req); }), "InvalidRequest");
    // Truncated body; no file part.
    req.body = body.left(body.size() - 20);
    // The closing delimiter line is 30 bytes long, so cutting 20 leaves "------form": the file
    // part has begun but is never terminated.
    EXPECT_EQ(codeOf([&] { parseUploadBody(req); }), "InvalidRequest");
    req.body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n60\r\n--" + boundary + "--";
    // The field is valid and the closing delimiter is present; only the file is lacking.
    EXPECT_EQ(codeOf([&] { parseUploadBody(req); }), "InvalidRequest");
}

TEST(ObjectResponseTest, ByteRanges) {
    struct Case {
        const char *header;
        ByteRange::Kind kind;
        // Both ends are inclusive offsets. The pair 0, -1 is a filler for the kinds that carry no
        // range.
        qint64 first, last;
    };
    // All cases assume 10 bytes. A suffix counts from the end, so "-3" gives 7 to 9, and "-30" is
    // clamped to 0 to 9. A start at the size, or a suffix of zero, is Unsatisfiable. Reversed,
    // multiple, malformed or non-byte ranges are ignored and give Whole.
    const Case cases[] = {
        {"bytes=0-3", ByteRange::Kind::Part, 0, 3},     {"bytes=5-", ByteRange::Kind::Part, 5, 9},
        {"bytes=-3", ByteRange::Kind::Part, 7, 9},      {"bytes=8-100", ByteRange::Kind::Part, 8, 9},
        {"bytes=-30", ByteRange::Kind::Part, 0, 9},     {"bytes=10-", ByteRange::Kind::Unsatisfiable, 0, -1},
        {"bytes=-0", ByteRange::Kind::Unsatisfiable, 0, -1}, {"bytes=3-1", ByteRange::Kind::Whole, 0, -1},
        {"bytes=0-1,4-5", ByteRange::Kind::Whole, 0, -1}, {"items=0-1", ByteRange::Kind::Whole, 0, -1},
        {"bytes=a-b", ByteRange::Kind::Whole, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        const ByteRange r = parseRange(c.header, 10);
        EXPECT_EQ(r.kind, c.kind);
        // For the other kinds the offsets are left unchecked, so parseRange may fill them as it
        // likes.
        if (c.kind == ByteRange::Kind::Part) {
            EXPECT_EQ(r.first, c.first);
            EXPECT_EQ(r.last, c.last);
        }
    }
    // Milliseconds are dropped and the weekday is worked out from the date.
    EXPECT_EQ(httpDate(QStringLiteral("2025-11-03T09:32:55.123Z")), "Mon, 03 Nov 2025 09:32:55 GMT");
}

TEST(ListRequestTest, ParsesDefaultsAndRefusesBadBodies) {
    const ListRequest d = ListRequest::parse("{\"prefix\":\"/staff-photos/s1/\"}");
    // Outer slashes are stripped, as normalisePrefix does.
    EXPECT_EQ(d.prefix, QStringLiteral("staff-photos/s1"));
    EXPECT_EQ(d.limit, 100);
    EXPECT_EQ(d.offset, 0);
    EXPECT_EQ(d.sortColumn, "name");
    EXPECT_TRUE(d.ascending);
    // A limit that is too large is lowered to 1500, whereas zero is refused below.
    EXPECT_EQ(ListRequest::parse("{\"limit\":100000}").limit, 1500);
    const ListRequest s = ListRequest::parse(R"({"sortBy":{"column":"created_at","order":"desc"}})");
    EXPECT_EQ(s.sortColumn, "created_at");
    EXPECT_FALSE(s.ascending);
    // Each body breaks one rule: root type, field type, lower bound of limit, negative offset,
    // number sent as text, unknown column, unknown order, and cut-off JSON.
    for (const char *bad : {"[]", "{\"prefix\":1}", "{\"limit\":0}", "{\"offset\":-1}", "{\"limit\":\"5\"}",
                            R"({"sortBy":{"column":"name; DROP TABLE x"}})", R"({"sortBy":{"order":"sideways"}})", "{"})
        EXPECT_EQ(codeOf([&] { ListRequest::parse(bad); }), "InvalidRequest") << bad;
}
