// /storage/v1 against a real back end: uploads, downloads, lists, removal, names, limits and who may do what.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QUuid>
#include "StorageWorld.h"

using namespace storageworld;
using testsupport::TestBackend;

namespace {

// One world serves all the tests here and nothing clears the storage between them. New tests need
// names of their own and should compare counts with a reading taken beforehand, not with fixed
// numbers.
World &w() { return World::get(); }
Client alice() { return Client::user(w().aliceToken); }
Client bob() { return Client::user(w().bobToken); }
QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
// The name inside the bucket starts with "staff-photos/" again; the store id is its second
// segment.
QString staffPath(const QString &store, const QString &file) { return QStringLiteral("staff-photos/") + store + '/' + file; }
// An ETag is a quoted string, so the quotes are part of the value compared.
QByteArray quotedMd5(const QByteArray &bytes) {
    return '"' + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() + '"';
}
// Keeps the order of the answer, so comparing the result checks the sorting as well.
QStringList entryNames(const Json &entries) {
    QStringList out;
    for (const Json &e : entries) out << QString::fromStdString(e.at("name").get<std::string>());
    return out;
}

} // namespace

TEST(StorageUploadTest, UploadServesBackBytesTypeCacheControlAndEtag) {
    const QString name = staffPath(w().s1, QStringLiteral("2025-01-02_08-00_Alice.jpg"));
    // 0xFF never occurs in valid UTF-8, so any detour through text on the way in or out would
    // change these 14 bytes.
    const QByteArray bytes = "\xff\xd8\xff jpeg bytes";
    const HttpResult up = alice().upload(QStringLiteral("staff-photos"), name, bytes);
    ASSERT_EQ(up.status, 200) << up.body.toStdString();
    const Json created = up.json();
    EXPECT_EQ(created.at("Key"), ("staff-photos/" + name).toStdString());
    EXPECT_FALSE(QUuid::fromString(QString::fromStdString(created.at("Id").get<std::string>())).isNull());

    // The same object by three ways: the public address without a token, the plain route with one,
    // and the authenticated route. Bytes and headers must agree.
    for (const HttpResult &r : {getPublic(QStringLiteral("staff-photos"), name), alice().get(QStringLiteral("staff-photos"), name),
                                alice().send("GET", "/object/authenticated/staff-photos/" + encodePath(name))}) {
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        EXPECT_EQ(r.body, bytes);
        EXPECT_EQ(r.header("content-type"), "image/jpeg");
        EXPECT_EQ(r.header("cache-control"), "max-age=3600");
        EXPECT_EQ(r.header("etag"), quotedMd5(bytes));
        EXPECT_FALSE(r.header("last-modified").isEmpty());
    }

    const HttpResult info = alice().send("GET", "/object/info/staff-photos/" + encodePath(name));
    ASSERT_EQ(info.status, 200) << info.body.toStdString();
    const Json i = info.json();
    EXPECT_EQ(i.at("name"), name.toStdString());
    // The information route answers from what was recorded at the upload; size and ETag must match
    // the bytes sent.
    EXPECT_EQ(i.at("size"), bytes.size());
    EXPECT_EQ(i.at("content_type"), "image/jpeg");
    EXPECT_EQ(i.at("cache_control"), "max-age=3600");
    EXPECT_EQ(i.at("etag"), quotedMd5(bytes).toStdString());

    // Ranges and conditional requests on the public address.
    const HttpResult part = getPublic(QStringLiteral("staff-photos"), name, {{"Range", "bytes=3-6"}});
    // Both ends of a range are included: 3-6 is four bytes, hence mid(3, 4), and the header reads
    // "bytes 3-6/14".
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, bytes.mid(3, 4));
    EXPECT_EQ(part.header("content-range"), "bytes 3-6/" + QByteArray::number(bytes.size()));
    // The caller already holds this version, so the server answers 304 instead of sending the
    // bytes again.
    EXPECT_EQ(getPublic(QStringLiteral("staff-photos"), name, {{"If-None-Match", quotedMd5(bytes)}}).status, 304);
    // The object has 14 bytes, so a range starting at 999 has nothing to give.
    const HttpResult beyond = getPublic(QStringLiteral("staff-photos"), name, {{"Range", "bytes=999-"}});
    EXPECT_EQ(beyond.status, 416);

    // Without a content type and cache-control the server's defaults are kept; PUT overwrites.
    const QString plain = staffPath(w().s1, QStringLiteral("plain.bin"));
    // Sent raw so that no header is added on the way. The name is new, so PUT also creates.
    ASSERT_EQ(rawRequest("PUT", "/storage/v1/object/staff-photos/" + encodePath(plain), "x",
                         {{"Authorization", "Bearer " + w().aliceToken}}).status, 200);
    const HttpResult p = getPublic(QStringLiteral("staff-photos"), plain);
    EXPECT_EQ(p.header("content-type"), "application/octet-stream");
    EXPECT_EQ(p.header("cache-control"), "no-cache");
    // PUT replaces the object without asking for upsert, unlike a plain upload.
    EXPECT_EQ(alice().send("PUT", "/object/staff-photos/" + encodePath(plain), "y", {{"Content-Type", "text/plain"}}).status, 200);
    EXPECT_EQ(getPublic(QStringLiteral("staff-photos"), plain).body, "y");
}

TEST(StorageUploadTest, DuplicateNeedsUpsertAndOverwritingDropsTheOldBytes) {
    // A random name, so that the first upload cannot meet an object left by an earlier run.
    const QString name = QStringLiteral("purchase-invoices/") + w().s1 + '/' + uuid() + QStringLiteral(".png");
    ASSERT_EQ(alice().upload(QStringLiteral("invoices"), name, "first", "image/png").status, 200);
    // Taken after the first upload: from here on, a correct overwrite leaves the number unchanged.
    const int filesAfterFirst = filesOnDisk(QStringLiteral("invoices"));

    const HttpResult dup = alice().upload(QStringLiteral("invoices"), name, "second", "image/png");
    // Refusals by the storage rules answer with HTTP 400 and put the real code in the body as
    // text; errorOf() reads that statusCode together with the error's name. Here the line says 400
    // and the body 409.
    EXPECT_EQ(dup.status, 400);
    EXPECT_EQ(errorOf(dup), std::make_pair(std::string("409"), std::string("KeyAlreadyExists")));
    EXPECT_EQ(dup.json().value("error", ""), "Duplicate");
    // The refused upload must leave the stored bytes as they were.
    EXPECT_EQ(getPublic(QStringLiteral("invoices"), name).body, "first");

    // The last argument asks for upsert. The type changes along with the bytes, so the old one
    // must not survive.
    const HttpResult over = alice().upload(QStringLiteral("invoices"), name, "second", "image/webp", true);
    ASSERT_EQ(over.status, 200) << over.body.toStdString();
    const HttpResult now = getPublic(QStringLiteral("invoices"), name);
    EXPECT_EQ(now.body, "second");
    EXPECT_EQ(now.header("content-type"), "image/webp");
    // The overwrite reuses the object's row instead of adding a second one.
    EXPECT_EQ(objectRows(QStringLiteral("invoices"), name), 1);
    // The replaced version's file is gone; a failed upload left none behind.
    EXPECT_EQ(filesOnDisk(QStringLiteral("invoices")), filesAfterFirst);
}

TEST(StorageUploadTest, MultipartUploadKeepsThePartTypeAndCacheControlField) {
    const QByteArray boundary = "velico-test-boundary";
    // Holds a CRLF and a "--" right after a newline, the two things a multipart parser looks for.
    // Only CRLF, "--" and the boundary together may end the part, so a looser parser would cut
    // these bytes short.
    const QByteArray bytes = "\x89PNG\r\n\x1a\n-- body with a dash line";
    // The cache time comes as a form field before the file, and the file's own part has an empty
    // name. The CRLF in front of the closing boundary belongs to the boundary, not to the file.
    const QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n120\r\n" +
                            "--" + boundary + "\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n" +
                            "Content-Type: image/png\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
    const QString name = uuid() + QStringLiteral(".png");
    const HttpResult up = alice().send("POST", "/object/bug-screenshots/" + encodePath(name), body,
                                       {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
    ASSERT_EQ(up.status, 200) << up.body.toStdString();
    const HttpResult r = getPublic(QStringLiteral("bug-screenshots"), name);
    EXPECT_EQ(r.body, bytes);
    // The type is that of the file's part; the request's own type is multipart/form-data.
    EXPECT_EQ(r.header("content-type"), "image/png");
    // The field carried a bare 120, which the server turns into max-age=120.
    EXPECT_EQ(r.header("cache-control"), "max-age=120");
}

TEST(StorageNamesTest, NamesAreNormalisedAndEscapesRefused) {
    const QString s1 = w().s1;
    // Bucket first, then the object name, which starts with the same word.
    const QByteArray base = "/storage/v1/object/staff-photos/staff-photos/" + s1.toUtf8() + "/";
    const Headers auth = {{"Authorization", "Bearer " + w().aliceToken}, {"Content-Type", "image/jpeg"}};
    // Counted over all buckets, so an object that landed under some unexpected name would show up
    // too.
    const int rowsBefore = TestBackend::instance().scalar(QStringLiteral("SELECT count(*) FROM storage.objects")).toInt();

    // Sent byte for byte (no client clean-up): each is refused before anything is stored.
    const QList<QByteArray> escapes = {
        base + "../../../../etc/passwd",
        base + "..%2F..%2Fescape.jpg",
        base + "%2e%2e/%2e%2e/escape.jpg",
        base + "a/./b.jpg",
        base + "a%5C..%5Cb.jpg",
        base + "nul%00.jpg",
        base + "line%0Abreak.jpg",
        base + "%E1%BA%A3nh.jpg",                       // "ảnh.jpg": outside the key alphabet
        "/storage/v1/object/staff-photos//etc/passwd", // absolute
        "/storage/v1/object/staff-photos/" + QByteArray(1100, 'k'),
    };
    // The percent forms decode to a slash (%2F), dot (%2e), backslash (%5C), NUL (%00) and newline
    // (%0A), so the name has to be judged after decoding. The last target uses only a permitted
    // letter and fails by its length alone.
    for (const QByteArray &target : escapes) {
        SCOPED_TRACE(target.toStdString());
        const HttpResult r = rawRequest("POST", target, "x", auth);
        // EXPECT and not ASSERT, so one accepted target does not hide the results of the others.
        EXPECT_EQ(r.status, 400) << r.body.toStdString();
        EXPECT_EQ(errorOf(r), std::make_pair(std::string("400"), std::string("InvalidKey")));
    }
    EXPECT_EQ(TestBackend::instance().scalar(QStringLiteral("SELECT count(*) FROM storage.objects")).toInt(), rowsBefore);

    // Empty segments are dropped; the key alphabet's punctuation is kept.
    const HttpResult ok = rawRequest("POST", base + "sub//x%20y(1)!.jpg/", "x", auth);
    ASSERT_EQ(ok.status, 200) << ok.body.toStdString();
    EXPECT_EQ(ok.json().at("Key"), ("staff-photos/" + staffPath(s1, QStringLiteral("sub/x y(1)!.jpg"))).toStdString());
    // The object is found under the cleaned name, not the one that was sent.
    EXPECT_EQ(getPublic(QStringLiteral("staff-photos"), staffPath(s1, QStringLiteral("sub/x y(1)!.jpg"))).body, "x");
}

TEST(StorageAccessTest, MembersWriteOnlyUnderTheirStore) {
    const QString mine = staffPath(w().s1, QStringLiteral("2025-02-01_a.jpg"));
    // Alice's own object is the target of Bob's attempts below.
    ASSERT_EQ(alice().upload(QStringLiteral("staff-photos"), mine, "a").status, 200);

    // bob is no member of S1: not directly, not below another folder, not by overwriting, not by removing.
    for (const QString &name : {staffPath(w().s1, QStringLiteral("intruder.jpg")),
                                QStringLiteral("staff-photos/junk/") + w().s1 + QStringLiteral("/intruder.jpg"),
                                QStringLiteral("ops_proofs/") + uuid() + QStringLiteral("/x.jpg")}) {
        SCOPED_TRACE(name.toStdString());
        // In turn: directly in S1's folder, S1's id below a folder that is no store, and the id of
        // a store that does not exist.
        const HttpResult r = bob().upload(QStringLiteral("staff-photos"), name, "b");
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(errorOf(r).first, "403");
        EXPECT_EQ(objectRows(QStringLiteral("staff-photos"), name), 0);
    }
    // Upsert is set so that the refusal is about access; without it the taken name could be the
    // reason.
    const HttpResult over = bob().upload(QStringLiteral("staff-photos"), mine, "b", "image/jpeg", true);
    EXPECT_EQ(errorOf(over).first, "403");
    EXPECT_EQ(bob().send("PUT", "/object/staff-photos/" + encodePath(mine), "b").json().value("statusCode", ""), "403");
    // Removal by a list of names passes over what the caller may not touch: an empty array and no
    // error.
    EXPECT_EQ(bob().remove(QStringLiteral("staff-photos"), {mine}).json(), Json::array());
    // A single delete does report, but as 404, the same answer as for a name that does not exist.
    EXPECT_EQ(errorOf(bob().send("DELETE", "/object/staff-photos/" + encodePath(mine))).first, "404");
    // The signed-in route hides the object from Bob although the public address serves it to
    // anyone.
    EXPECT_EQ(errorOf(bob().get(QStringLiteral("staff-photos"), mine)).first, "404");
    EXPECT_EQ(bob().list(QStringLiteral("staff-photos"), {{"prefix", ("staff-photos/" + w().s1).toStdString()}}).json(),
              Json::array());
    // After all of Bob's attempts the object still holds Alice's bytes.
    EXPECT_EQ(getPublic(QStringLiteral("staff-photos"), mine).body, "a");

    // A member may overwrite and remove what another member of the store wrote; the header grants nothing.
    const HttpResult headerTrick =
        bob().with("x-store-id", w().s1.toUtf8()).upload(QStringLiteral("staff-photos"), staffPath(w().s1, "h.jpg"), "b");
    EXPECT_EQ(errorOf(headerTrick).first, "403");
    // The same user and bucket under his own store succeed, so the refusals above were about the
    // store.
    ASSERT_EQ(bob().upload(QStringLiteral("staff-photos"), staffPath(w().s2, QStringLiteral("b.jpg")), "b").status, 200);
}

TEST(StorageAccessTest, TheFirstStoreFolderDecidesAndLaterIdsAreOnlyNames) {
    // S2's id below S1's folder names nothing of S2: the object is S1's, for S1's members only
    const QString nested = staffPath(w().s1, w().s2 + QStringLiteral("/x.jpg"));
    // The name reads staff-photos/S1/S2/x.jpg, and Bob is a member of S2 only.
    ASSERT_EQ(alice().upload(QStringLiteral("staff-photos"), nested, "a").status, 200);
    EXPECT_EQ(alice().get(QStringLiteral("staff-photos"), nested).body, "a");
    EXPECT_EQ(errorOf(bob().get(QStringLiteral("staff-photos"), nested)).first, "404");
    // Upsert again, so that 403 and not a duplicate is the answer.
    EXPECT_EQ(errorOf(bob().upload(QStringLiteral("staff-photos"), nested, "b", "image/jpeg", true)).first, "403");
    // Even a prefix that ends in his own store's id shows Bob nothing here.
    EXPECT_EQ(bob().list(QStringLiteral("staff-photos"), {{"prefix", ("staff-photos/" + w().s1 + "/" + w().s2).toStdString()}}).json(),
              Json::array());
    EXPECT_EQ(bob().remove(QStringLiteral("staff-photos"), {nested}).json(), Json::array());
}

TEST(StorageAccessTest, PathsWithoutAStoreBelongToTheirCreator) {
    const QString image = uuid() + QStringLiteral(".jpg");
    ASSERT_EQ(alice().upload(QStringLiteral("bug-screenshots"), image, "a").status, 200);
    // Anyone signed in may create in this bucket, so Bob's only obstacle is the taken name: 409.
    EXPECT_EQ(errorOf(bob().upload(QStringLiteral("bug-screenshots"), image, "b")).first, "409");
    // With upsert the same call would overwrite, and that is the creator's right: now it is 403.
    EXPECT_EQ(errorOf(bob().upload(QStringLiteral("bug-screenshots"), image, "b", "image/jpeg", true)).first, "403");
    EXPECT_EQ(bob().remove(QStringLiteral("bug-screenshots"), {image}).json(), Json::array());
    EXPECT_EQ(getPublic(QStringLiteral("bug-screenshots"), image).body, "a");

    // Anyone signed in may create their own; the creator may overwrite and remove it.
    const QString report = QStringLiteral("reports/bug_") + QString::number(QDateTime::currentMSecsSinceEpoch()) + ".jpg";
    // Upsert on a free name simply creates. The milliseconds in the name keep runs apart.
    ASSERT_EQ(bob().upload(QStringLiteral("bug-screenshots"), report, "1", "image/jpeg", true).status, 200);
    ASSERT_EQ(bob().upload(QStringLiteral("bug-screenshots"), report, "2", "image/jpeg", true).status, 200);
    EXPECT_EQ(getPublic(QStringLiteral("bug-screenshots"), report).body, "2");
    const Json removed = alice().remove(QStringLiteral("bug-screenshots"), {image}).json();
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].at("name"), image.toStdString());
}

TEST(StorageAccessTest, AnonymousAndBadTokensAreRefused) {
    const QString name = staffPath(w().s1, QStringLiteral("anon.jpg"));
    // No sign-in at all and the application's public key count the same: writing is refused, while
    // listing answers with an empty array and no error.
    for (const Client &c : {Client::nobody(), Client::anonKey()}) {
        const HttpResult r = c.upload(QStringLiteral("staff-photos"), name, "x");
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(errorOf(r).first, "403");
        EXPECT_EQ(c.list(QStringLiteral("staff-photos"), {{"prefix", ""}}).json(), Json::array());
    }
    // A token that cannot be read is an error of its own and does not fall back to anonymous
    // access; the name InvalidJWT tells it from a missing right.
    const HttpResult bad = Client::user("not.a.token").upload(QStringLiteral("staff-photos"), name, "x");
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(errorOf(bad), std::make_pair(std::string("403"), std::string("InvalidJWT")));
    // Has to stay before the service upload, which uses the same name without upsert and so
    // succeeds only if none of the refused calls stored anything.
    EXPECT_EQ(objectRows(QStringLiteral("staff-photos"), name), 0);

    // The service key may write anywhere.
    ASSERT_EQ(Client::service().upload(QStringLiteral("staff-photos"), name, "svc").status, 200);
    EXPECT_EQ(getPublic(QStringLiteral("staff-photos"), name).body, "svc");
}

TEST(StorageListTest, ListsOneLevelBelowThePrefixFoldersFirst) {
    // The exact lists below hold only while no other test writes to S2's folder in this bucket.
    const QString store = w().s2;
    const QString root = QStringLiteral("ops_proofs/") + store;
    // b-file.jpg goes up before a-file.jpg on purpose: sorting by creation time then differs from
    // sorting by name.
    for (const QString &n : {root + "/2025-01-01/a.jpg", root + "/2025-01-01/b.jpg", root + "/2025-01-03/c.jpg",
                             root + "/b-file.jpg", root + "/a-file.jpg"})
        ASSERT_EQ(bob().upload(QStringLiteral("ops-photos"), n, "x").status, 200) << n.toStdString();

    // By default entries are sorted by name, ascending, with folders before files. The two files
    // in 2025-01-01 make one folder entry.
    const Json asc = bob().list(QStringLiteral("ops-photos"), {{"prefix", root.toStdString()}}).json();
    EXPECT_EQ(entryNames(asc), (QStringList{"2025-01-01", "2025-01-03", "a-file.jpg", "b-file.jpg"}));
    // A folder is no stored object but is derived from the names below it, so it has neither id
    // nor metadata.
    EXPECT_TRUE(asc[0].at("id").is_null());
    EXPECT_TRUE(asc[0].at("metadata").is_null());
    // The first entry after the two folders: a-file.jpg, one byte long.
    const Json file = asc[2];
    EXPECT_FALSE(file.at("id").is_null());
    EXPECT_FALSE(file.at("created_at").is_null());
    EXPECT_EQ(file.at("metadata").at("mimetype"), "image/jpeg");
    EXPECT_EQ(file.at("metadata").at("size"), 1);
    EXPECT_EQ(file.at("metadata").at("cacheControl"), "max-age=3600");

    struct Case {
        Json body;
        QStringList names;
    };
    const std::string p = root.toStdString();
    // Descending order turns folders and files round separately, so folders still lead. Limit and
    // offset count both kinds: of 2025-01-01, 2025-01-03, a-file.jpg, b-file.jpg, offset 1 and
    // limit 2 leave the second and third. The search ignores case and drops the folders that do
    // not match. A prefix without a slash at the end still means the folder, and one that matches
    // nothing gives an empty list. By creation time, b-file.jpg comes first.
    const QList<Case> cases = {
        {{{"prefix", p + "/"}, {"sortBy", {{"column", "name"}, {"order", "desc"}}}},
         {"2025-01-03", "2025-01-01", "b-file.jpg", "a-file.jpg"}},
        {{{"prefix", p}, {"limit", 2}, {"offset", 1}}, {"2025-01-03", "a-file.jpg"}},
        {{{"prefix", p}, {"search", "A-F"}}, {"a-file.jpg"}},
        {{{"prefix", p + "/2025-01-01"}}, {"a.jpg", "b.jpg"}},
        {{{"prefix", "ops_proofs"}}, {store}},
        {{{"prefix", p + "/nothing"}}, {}},
        {{{"prefix", p}, {"sortBy", {{"column", "created_at"}, {"order", "asc"}}}},
         {"2025-01-01", "2025-01-03", "b-file.jpg", "a-file.jpg"}},
    };
    for (const Case &c : cases) {
        // Adds the request to any failure message, as the cases share the checks below.
        SCOPED_TRACE(c.body.dump());
        const HttpResult r = bob().list(QStringLiteral("ops-photos"), c.body);
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        EXPECT_EQ(entryNames(r.json()), c.names);
    }

    // Only certain columns may be sorted by; another one is refused, not ignored.
    const HttpResult bad = bob().list(QStringLiteral("ops-photos"), {{"sortBy", {{"column", "size"}}}});
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(errorOf(bad).second, "InvalidRequest");
    EXPECT_EQ(errorOf(bob().list(QStringLiteral("no-such-bucket"), Json::object())).first, "404");
}

TEST(StorageRemoveTest, RemovesExactNamesAndTheirFiles) {
    const QString a = staffPath(w().s1, QStringLiteral("rm/a.jpg")), b = staffPath(w().s1, QStringLiteral("rm/b.jpg"));
    ASSERT_EQ(alice().upload(QStringLiteral("staff-photos"), a, "a").status, 200);
    ASSERT_EQ(alice().upload(QStringLiteral("staff-photos"), b, "b").status, 200);
    // Taken with both objects stored, so each removal below must lower it by exactly one.
    const int files = filesOnDisk(QStringLiteral("staff-photos"));

    // A folder name is not a prefix: only exact names go; missing ones are skipped.
    const HttpResult r = alice().remove(QStringLiteral("staff-photos"), {a, staffPath(w().s1, "rm"), staffPath(w().s1, "missing.jpg")});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Json rows = r.json();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("name"), a.toStdString());
    EXPECT_EQ(rows[0].at("bucket_id"), "staff-photos");
    // The owner is the user who uploaded the object, not the store.
    EXPECT_EQ(rows[0].at("owner"), w().alice.toStdString());
    EXPECT_EQ(errorOf(getPublic(QStringLiteral("staff-photos"), a)), std::make_pair(std::string("404"), std::string("NoSuchKey")));
    // The file has to go together with the row, or the disk would fill with bytes nobody can
    // reach.
    EXPECT_EQ(filesOnDisk(QStringLiteral("staff-photos")), files - 1);

    // The route for a single object answers with a message instead of the removed rows.
    const HttpResult one = alice().send("DELETE", "/object/staff-photos/" + encodePath(b));
    ASSERT_EQ(one.status, 200) << one.body.toStdString();
    EXPECT_EQ(one.json().at("message"), "Successfully deleted");
    // Deleting the same name again is an error here, whereas the list form skips missing names.
    EXPECT_EQ(errorOf(alice().send("DELETE", "/object/staff-photos/" + encodePath(b))).first, "404");
    EXPECT_EQ(filesOnDisk(QStringLiteral("staff-photos")), files - 2);

    // An empty list, no list at all, a body that is no object, and a name that is no string: each
    // is a malformed request, not a removal of nothing.
    for (const QByteArray &body : {QByteArray("{\"prefixes\":[]}"), QByteArray("{}"), QByteArray("[1]"), QByteArray("{\"prefixes\":[1]}")}) {
        const HttpResult bad = alice().send("DELETE", "/object/staff-photos", body, {{"Content-Type", "application/json"}});
        EXPECT_EQ(bad.status, 400) << body.toStdString();
        EXPECT_EQ(errorOf(bad).second, "InvalidRequest");
    }
}

TEST(StorageLimitTest, ObjectsAboveTheSizeLimitAreRefused) {
    // 10485760 bytes. The limit itself is still allowed; the first refused size is 10485761.
    const qint64 limit = 10 * 1024 * 1024;
    const QString atLimit = staffPath(w().s1, QStringLiteral("big.bin"));
    ASSERT_EQ(alice().upload(QStringLiteral("staff-photos"), atLimit, QByteArray(limit, 'a')).status, 200);
    // Just above the limit and 2 MiB above it; both must end in the same error.
    for (const qint64 size : {limit + 1, limit + 2 * 1024 * 1024}) {
        const HttpResult r = alice().upload(QStringLiteral("staff-photos"), staffPath(w().s1, QStringLiteral("too-big.bin")),
                                            QByteArray(size, 'a'));
        EXPECT_EQ(r.status, 400) << size;
        EXPECT_EQ(errorOf(r), std::make_pair(std::string("413"), std::string("EntityTooLarge"))) << size;
    }
    EXPECT_EQ(objectRows(QStringLiteral("staff-photos"), staffPath(w().s1, QStringLiteral("too-big.bin"))), 0);

    // A bucket may set a smaller limit of its own.
    auto &be = TestBackend::instance();
    // Four bytes: "12345" is refused and "1234" fits. Both use one name without upsert, so the
    // second also shows that the first left nothing behind.
    be.exec(QStringLiteral("UPDATE storage.buckets SET file_size_limit = 4 WHERE id = 'bug-screenshots'"));
    EXPECT_EQ(errorOf(alice().upload(QStringLiteral("bug-screenshots"), QStringLiteral("reports/l.jpg"), "12345")).first, "413");
    EXPECT_EQ(alice().upload(QStringLiteral("bug-screenshots"), QStringLiteral("reports/l.jpg"), "1234").status, 200);
    // Back to no limit of its own, since other tests write to this bucket too. The two checks
    // above are EXPECTs because an ASSERT would return before this line.
    be.exec(QStringLiteral("UPDATE storage.buckets SET file_size_limit = NULL WHERE id = 'bug-screenshots'"));
}

TEST(StorageErrorsTest, UnknownBucketsObjectsAndRoutes) {
    EXPECT_EQ(errorOf(alice().upload(QStringLiteral("nope"), QStringLiteral("a.jpg"), "x")),
              std::make_pair(std::string("404"), std::string("NoSuchBucket")));
    const HttpResult missing = getPublic(QStringLiteral("staff-photos"), QStringLiteral("missing.jpg"));
    // A missing object answers 400 with 404 in the body, as the other refusals do; an unknown
    // route, checked below, gives a plain HTTP 404.
    EXPECT_EQ(missing.status, 400);
    const Json m = missing.json();
    EXPECT_EQ(m.at("statusCode"), "404");
    EXPECT_EQ(m.at("error"), "not_found");
    EXPECT_EQ(m.at("message"), "Object not found");
    EXPECT_EQ(alice().send("GET", "/nothing").status, 404);

    const HttpResult buckets = alice().send("GET", "/bucket");
    ASSERT_EQ(buckets.status, 200);
    QStringList ids;
    for (const Json &b : buckets.json()) {
        ids << QString::fromStdString(b.at("id").get<std::string>());
        // Every bucket is public, which is why getPublic() can read them all without a token.
        EXPECT_TRUE(b.at("public").get<bool>());
    }
    // The complete list in alphabetical order: adding or renaming a bucket means changing this
    // line.
    EXPECT_EQ(ids, (QStringList{"bug-screenshots", "invoices", "ops-photos", "product-images", "staff-photos"}));
}
