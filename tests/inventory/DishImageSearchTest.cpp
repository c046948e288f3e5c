// The dish-image search against a recording server on 127.0.0.1: the request form, every kind of answer, the
// picture download with its host, size and decode checks, and no configured address (nothing sent).
#include "core/services/products/DishImageSearch.h"
#include "core/utils/ImageBytes.h"
#include "platform/errors/AppError.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace app;
using testsupport::Recorded;
using testsupport::Reply;

namespace {

// Encodes a real picture in memory, so a download has something that decodes and can be compared
// byte for byte.
QByteArray pngBytes() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs the task to its end and returns the text of the exception it threw, or an empty string when
// it finished. An empty expected text in a table therefore means success.
template <typename T>
QString failureOf(QCoro::Task<T> task) {
    try {
        testsupport::runSync(std::move(task));
    } catch (const std::exception &e) {
        return platform::errorText(e);
    }
    return QString();
}

class DishSearch : public ::testing::Test {
protected:
    DishSearch() {
        search.setBaseUrl(server.url().toString());
        // Generous, so a busy machine never turns an answer into a time-out; the held answers set a short one.
        search.searchTimeoutMs = 60000;
        search.downloadTimeoutMs = 60000;
    }
    // Declared before search, so it is built first and destroyed last.
    testsupport::HttpRecorder server;
    DishImageSearch search;
};

} // namespace

TEST_F(DishSearch, SendsTheEncodedNameAndReadsNameAndImage) {
    server.onRequest = [](const Recorded &) {
        // One full entry, one without a name and one that is not an object: the first two come
        // back, the last is dropped.
        return Reply::json(Json::array({Json{{"name", "Phở bò"}, {"image", "/img/pho.png"}, {"id", 7}},
                                        Json{{"image", "http://127.0.0.1:9/x.jpg"}}, Json("not an object")}));
    };
    const QList<DishImageResult> results = testsupport::runSync(search.search(QString::fromUtf8("Bún bò & chả")));
    ASSERT_EQ(server.requests.size(), 1);
    const Recorded &r = server.requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, QStringLiteral("/api/recipes/"));
    // "&" and the spaces travel encoded, so the service reads one name.
    EXPECT_EQ(r.rawQuery, QStringLiteral("action=search&q=B%C3%BAn%20b%C3%B2%20%26%20ch%E1%BA%A3&limit=9"));
    EXPECT_EQ(r.header("accept"), "application/json");
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].name, QString::fromUtf8("Phở bò"));
    EXPECT_EQ(results[1].name, QString());
}

TEST_F(DishSearch, AnswersThatAreNotAListOfResults) {
    // An empty list is a valid answer with no error. A list wrapped in an object is refused just
    // like HTML sent with status 200, while a 500 reads as a failed connection.
    struct Case {
        Reply reply;
        const char *error;
    } cases[] = {
        {Reply::json(Json::array()), ""},
        {Reply{500, "oops", "text/plain"}, "Không kết nối được Recipo"},
        {Reply::json(Json{{"results", Json::array()}}), "Kết quả tìm ảnh không hợp lệ"},
        {Reply{200, "<html>", "text/html"}, "Kết quả tìm ảnh không hợp lệ"},
        {Reply{.hold = true}, "Hết thời gian chờ (1 giây)"},
    };
    for (const Case &c : cases) {
        // The handler keeps a reference to c, which holds because failureOf finishes the request
        // within the same pass.
        server.onRequest = [&c](const Recorded &) { return c.reply; };
        // Only the held answer gets the short limit. Its 200 ms still read as "1 giây" in the
        // message, not as zero seconds.
        search.searchTimeoutMs = c.reply.hold ? 200 : 60000;
        EXPECT_EQ(failureOf(search.search(QStringLiteral("Phở"))), QString::fromUtf8(c.error)) << c.error;
    }
}

TEST_F(DishSearch, PicturesStayOnTheServiceOrAreAbsolute) {
    const QString base = server.url().toString();
    EXPECT_EQ(search.imageUrl(QStringLiteral("/img/a.png")), base + QStringLiteral("/img/a.png"));
    // A missing leading slash is added, so both spellings give one address.
    EXPECT_EQ(search.imageUrl(QStringLiteral("img/a.png")), base + QStringLiteral("/img/a.png"));
    EXPECT_EQ(search.imageUrl(QStringLiteral("http://127.0.0.1:9/a.png")), QStringLiteral("http://127.0.0.1:9/a.png"));
    // The scheme is recognised in either case, and the address comes back as it was typed.
    EXPECT_EQ(search.imageUrl(QStringLiteral("HTTPS://127.0.0.1:9/a.png")), QStringLiteral("HTTPS://127.0.0.1:9/a.png"));
    // A path never leaves the service's host; addresses that are not web addresses give none.
    for (const char *tricky : {"@127.0.0.2/a.png", ":1@localhost/a.png", "//127.0.0.2/a.png", "../../a.png",
                               "file:///etc/passwd"}) {
        const std::optional<QString> url = search.imageUrl(QString::fromLatin1(tricky));
        ASSERT_TRUE(url.has_value()) << tricky;
        EXPECT_EQ(QUrl(*url).host(), server.url().host()) << tricky;
        EXPECT_EQ(QUrl(*url).port(), server.url().port()) << tricky;
    }
    // A web scheme alone is not enough: without a usable host there is no address.
    for (const char *bad : {"", "http://", "http://a b/x.png", "https://:80/x"})
        EXPECT_FALSE(search.imageUrl(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST_F(DishSearch, DownloadsCheckStatusSizeAndBytes) {
    const QByteArray png = pngBytes();
    server.onRequest = [&](const Recorded &r) -> Reply {
        if (r.path == QLatin1String("/ok.png")) return Reply{200, png, "image/jpeg"}; // the stated type plays no part
        if (r.path == QLatin1String("/missing.png")) return Reply{404, "no", "text/plain"};
        if (r.path == QLatin1String("/text.png")) return Reply{200, "hello", "image/png"};
        // These bytes are no picture either, yet the case below expects the size message, so the
        // size has to be judged before the decoding.
        if (r.path == QLatin1String("/big.png")) return Reply{200, QByteArray(kMaxImageBytes + 10, 'x'), "image/png"};
        if (r.path == QLatin1String("/slow.png")) return Reply{.hold = true};
        return Reply{404, "", "text/plain"};
    };
    EXPECT_EQ(testsupport::runSync(search.download(QStringLiteral("/ok.png"))), png);
    // A full address on the same server must fetch the same bytes as the bare path.
    EXPECT_EQ(testsupport::runSync(search.download(server.url().toString() + QStringLiteral("/ok.png"))), png);
    const std::pair<const char *, const char *> cases[] = {
        {"/missing.png", "Không tải được ảnh"},
        {"/text.png", "Tệp không phải ảnh JPEG, PNG hoặc WebP"},
        {"/big.png", "Ảnh quá lớn (tối đa 5 MB)"},
        {"/slow.png", "Hết thời gian chờ (1 giây)"},
        {"http://", "Địa chỉ ảnh không hợp lệ"},
    };
    for (const auto &[path, error] : cases) {
        // qstrcmp compares the characters; == on two const char pointers would compare addresses.
        search.downloadTimeoutMs = qstrcmp(path, "/slow.png") == 0 ? 200 : 60000;
        EXPECT_EQ(failureOf(search.download(QString::fromLatin1(path))), QString::fromUtf8(error)) << path;
    }
}

TEST_F(DishSearch, WithoutAnAddressNothingIsSent) {
    // A separate object, because the fixture has already given its own search the server's
    // address.
    DishImageSearch off;
    off.setBaseUrl(QString());
    EXPECT_FALSE(off.isConfigured());
    // The missing configuration has its own message, distinct from a failed connection.
    EXPECT_EQ(failureOf(off.search(QStringLiteral("Phở"))), QString::fromUtf8("Chưa cấu hình dịch vụ tìm ảnh món"));
    EXPECT_FALSE(off.imageUrl(QStringLiteral("/a.png")).has_value());
    EXPECT_TRUE(server.requests.isEmpty());
}
