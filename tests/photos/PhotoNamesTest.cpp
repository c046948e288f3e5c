// Names of proof photos and bucket object paths built from people's text.
#include "core/services/photos/PhotoNames.h"
#include "core/services/photos/SupabaseStorageFallback.h"
#include "platform/errors/AppError.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace app;

// The character class alone would let ".." and "//" through, so both are refused separately. The
// slash is allowed because whole bucket paths are checked here too; an empty string fails because
// at least one character is required.
bool safeKey(const QString &s) {
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9._/-]+$"));
    return ok.match(s).hasMatch() && !s.contains(QStringLiteral("..")) && !s.contains(QStringLiteral("//"));
}

// The name is made of the minute, the cleaned user name and the first eight characters of the id,
// joined by "_". "../" turns into three underscores, which with the joining one gives the four
// before "Ba". An empty user still yields one underscore, hence three in a row.
TEST(PhotoNames, AttendancePhotoOfAMemberWithAnUnsafeName) {
    const QDateTime at(QDate(2025, 3, 1), QTime(8, 5));
    struct Case {
        const char *user;
        const char *expected;
    };
    const Case cases[] = {
        {"Nguyễn Văn An", "2025-03-01_08-05_Nguyen_Van_An_7b1e0c42.jpg"},  // spaces become "_"
        {"../Bà Tư/x", "2025-03-01_08-05____Ba_Tu_x_7b1e0c42.jpg"},
        {"Đỗ Thúy\tLinh\n", "2025-03-01_08-05_Do_ThuyLinh_7b1e0c42.jpg"},   // control characters dropped
        {"王小明", "2025-03-01_08-05_____7b1e0c42.jpg"},
        {"", "2025-03-01_08-05___7b1e0c42.jpg"},
    };
    for (const Case &c : cases) {
        const QString name = PhotoNames::attendancePhoto(at, QString::fromUtf8(c.user),
                                                         QStringLiteral("7b1e0c42-9d7f-4c1e-8a55-0f3b2c1d4e5f"));
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.user;
        EXPECT_TRUE(safeKey(name)) << name.toStdString();
        // safeKey accepts slashes, but a file name must not open a folder of its own.
        EXPECT_FALSE(name.contains('/'));
    }
    EXPECT_EQ(PhotoNames::monthFolder(at), "2025-03");
    EXPECT_EQ(PhotoNames::opsProofPhoto(QDate(2025, 3, 9), QStringLiteral("7b1e")), "ops_proof_2025-03-09_7b1e.jpg");
    EXPECT_EQ(PhotoNames::opsProofFolder(QDate(2025, 3, 9)), "ops_proofs/2025-03");
}

// The store id selects the folder and the file name is cleaned to remain inside it.
// "../../other/x.jpg" becomes "_._other_x.jpg": no slash, no leading dot and no double dot is
// left. A name of dots alone becomes "_", so the path does not end in an empty name.
TEST(PhotoNames, BucketPathsStayInTheStoreFolder) {
    const QString store = QStringLiteral("6f1c2a9e-4b7d-4c1e-9a55-0d3b2f7e8a11");
    struct Case {
        const char *file;
        const char *expected;
    };
    const Case cases[] = {
        {"2025-01-05_08-00_An.jpg", "2025-01-05_08-00_An.jpg"},  // the usual names are kept as they are
        {"../../other/x.jpg", "_._other_x.jpg"},
        {"..", "_"},
        {".hidden.jpg", "hidden.jpg"},
        {"2025-01-05_08-00_Bà Tư.jpg", "2025-01-05_08-00_Ba_Tu.jpg"},
        {"a\\b\x01.jpg", "a_b.jpg"},
    };
    for (const Case &c : cases) {
        const QString path = SupabaseStorageFallback::objectPath(store, QString::fromUtf8(c.file));
        EXPECT_EQ(path, "staff-photos/" + store + "/" + QString::fromUtf8(c.expected)) << c.file;
        EXPECT_TRUE(safeKey(path)) << path.toStdString();
    }
    // Unlike the file name, a bad store id is not repaired but refused with an error. The braced
    // form is listed because QUuid would parse it, so being parseable is not enough.
    for (const char *bad : {"", "x", "../6f1c2a9e-4b7d-4c1e-9a55-0d3b2f7e8a11",
                            "6f1c2a9e-4b7d-4c1e-9a55-0d3b2f7e8a11/..", "{6f1c2a9e-4b7d-4c1e-9a55-0d3b2f7e8a11}"})
        EXPECT_THROW(SupabaseStorageFallback::objectPath(QString::fromLatin1(bad), QStringLiteral("a.jpg")),
                     platform::AppError)
            << bad;
}

} // namespace
