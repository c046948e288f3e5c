// The application's own storage client against the real storage API: the calls the screens make
// (upload with cache-control 3600, public address, list of a store folder, removal in one request).
#include <gtest/gtest.h>

#include "StorageWorld.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendError.h"
#include "support/Async.h"

using namespace storageworld;
using platform::backend::BackendClient;
using platform::backend::FileOptions;
using platform::backend::StorageError;

TEST(AppStorageClientTest, UploadListPublicUrlAndRemove) {
    auto &be = testsupport::TestBackend::instance();
    // A client of its own, built from address and key, so the test does not depend on the shared
    // instance.
    BackendClient client(QUrl(be.baseUrl()), QString::fromUtf8(be.anonKey()));
    client.setAccessToken(QString::fromUtf8(World::get().aliceToken));
    const auto bucket = client.storage().from(QStringLiteral("staff-photos"));
    // Object names repeat the bucket's name as their first folder; the store id after it decides
    // who may write.
    const QString folder = QStringLiteral("staff-photos/") + World::get().s1 + QStringLiteral("/app");

    FileOptions jpeg;
    jpeg.contentType = QStringLiteral("image/jpeg");
    // Lets the second upload to the same name replace the first instead of being refused as a
    // duplicate.
    jpeg.upsert = true;
    const QString key = testsupport::runSync(bucket.upload(folder + "/2025-01-01_07-00_A.jpg", "one", jpeg));
    // The returned key is the bucket plus the object name, so "staff-photos/" stands in it twice.
    EXPECT_EQ(key, QStringLiteral("staff-photos/") + folder + "/2025-01-01_07-00_A.jpg");
    testsupport::runSync(bucket.upload(folder + "/2025-01-01_07-00_A.jpg", "two", jpeg));
    testsupport::runSync(bucket.upload(folder + "/2025-03-01_07-00_B.jpg", "three", jpeg));

    const HttpResult pub = testsupport::httpRequest("GET", bucket.getPublicUrl(folder + "/2025-01-01_07-00_A.jpg").toUtf8());
    // "two" shows that the second upload replaced the first.
    EXPECT_EQ(pub.body, "two");
    // No cache time was set in `jpeg`, so 3600 is what the client sends by itself.
    EXPECT_EQ(pub.header("cache-control"), "max-age=3600");
    EXPECT_EQ(testsupport::runSync(bucket.download(folder + "/2025-03-01_07-00_B.jpg")), "three");

    const Json entries = testsupport::runSync(bucket.list(folder));
    // Three uploads under two names leave two entries, named relative to the folder and sorted,
    // January before March.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].at("name"), "2025-01-01_07-00_A.jpg");

    const Json removed = testsupport::runSync(
        bucket.remove({folder + "/2025-01-01_07-00_A.jpg", folder + "/2025-03-01_07-00_B.jpg"}));
    EXPECT_EQ(removed.size(), 2u);
    // A folder exists only through its objects: once they are gone, its list is empty and not an
    // error.
    EXPECT_EQ(testsupport::runSync(bucket.list(folder)), Json::array());

    // A refusal reaches the caller as a StorageError with the server's statusCode.
    FileOptions once;
    once.contentType = QStringLiteral("image/png");
    // Alice is no member of S2, so this upload has to be refused.
    const QString name = QStringLiteral("staff-photos/") + World::get().s2 + QStringLiteral("/x.png");
    try {
        testsupport::runSync(bucket.upload(name, "x", once));
        // Reached only when nothing was thrown; an exception of another type passes the handler
        // and fails the test too.
        FAIL() << "an upload into another store was accepted";
    } catch (const StorageError &e) {
        EXPECT_EQ(e.statusCode(), QStringLiteral("403"));
    }
}
