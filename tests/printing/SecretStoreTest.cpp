// Secrets kept encrypted in owner-only files of the data folder.
#include "platform/services/SecretStore.h"

#include "platform/errors/AppError.h"
#include "support/AppEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using platform::SecretStore;

TEST(SecretStore, KeepsValuesPerScopeEncryptedInOwnerOnlyFiles) {
    testsupport::AppEnvironment env;
    const SecretStore a(QStringLiteral("0b6c3f5e-1111-4a4a-9c9c-000000000001"));
    const SecretStore b(QStringLiteral("0b6c3f5e-1111-4a4a-9c9c-000000000002"));
    EXPECT_EQ(a.get("sepayApiKey"), std::nullopt);
    a.set("sepayApiKey", "sk_live_ÁBC_123");
    b.set("sepayApiKey", "sk_other");
    EXPECT_EQ(a.get("sepayApiKey"), "sk_live_ÁBC_123");
    EXPECT_EQ(b.get("sepayApiKey"), "sk_other");

    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString key = SecretStore::folder() + "/device.key";
    EXPECT_EQ(QFile(key).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              0);
    // Comparing with the whole mask needs both owner bits to be set; a test for non-zero would
    // pass with just one of them.
    EXPECT_EQ(QFile(key).permissions() & ownerOnly, ownerOnly);
    EXPECT_EQ(QFile(a.file()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(QFile(SecretStore::folder()).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
    QFile file(a.file());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("sk_live"));
    // The path may come back absolute or just as the environment spells its folder, so either
    // prefix will do.
    EXPECT_TRUE(a.file().startsWith(QDir(env.dataDir()).absolutePath()) || a.file().startsWith(env.dataDir()));

    // A value copied into another scope does not open there.
    file.seek(0);
    // The search above read to the end of the file, so without the seek this would be empty and
    // b's file would receive nothing.
    const QByteArray aValues = file.readAll();
    file.close();
    QFile bFile(b.file());
    ASSERT_TRUE(bFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bFile.write(aValues);
    bFile.close();
    // The name is present but its value cannot be opened, and that throws, whereas a name that was
    // not set gives nullopt.
    EXPECT_THROW(b.get("sepayApiKey"), platform::AppError);

    a.set("sepayApiKey", ""); // an empty value removes it
    EXPECT_EQ(a.get("sepayApiKey"), std::nullopt);
    const SecretStore device{QString()};
    device.set("k", "v");
    EXPECT_EQ(device.get("k"), "v");
    EXPECT_TRUE(device.file().endsWith("/device.json"));
    // The dots and slash of the scope do not reach the file name as they are: it keeps the letter
    // and adds the bytes of "../x" in hex, 2e 2e 2f 78.
    EXPECT_TRUE(SecretStore(QStringLiteral("../x")).file().endsWith("/x_2e2e2f78.json"));
}
