/*
 * Keeps named secrets in one JSON file per scope, each value sealed on its own under a device key
 * that all scopes share. Setting a value reads the scope's file, replaces one entry and writes the
 * file back; getting one reads the file again and unseals that entry, so the object holds nothing
 * but its scope. The functions seal and unseal must agree on the size constants and the byte
 * layout, and changing either makes values already on disk unreadable.
 */
#include "platform/services/SecretStore.h"

#include "platform/errors/AppError.h"

#include <velico/Json.h>
#include <velico/Paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace platform {

namespace {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Being noreturn lets readValues end in a call to it without returning a value.
[[noreturn]] void fail(const QString &what) { throw AppError(QStringLiteral("Kho khoá bí mật: ") + what); }

// A file name for the scope: the scope itself when it is made of letters, digits, "-" and "_" (store ids are
// UUIDs), else its UTF-8 in hexadecimal; "device" for the empty scope.
QString scopeFileName(const QString &scope) {
    if (scope.isEmpty()) return QStringLiteral("device");
    bool plain = scope.size() <= 64;
    for (const QChar c : scope)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            plain = false;
    // The prefixes keep the three forms apart: "shop-1" gives "s_shop-1", "a/b" gives "x_612f62",
    // and a scope called "device" gives "s_device", which differs from the name of the empty
    // scope. Changing this mapping would orphan existing files.
    return plain ? QStringLiteral("s_") + scope : QStringLiteral("x_") + QString::fromLatin1(scope.toUtf8().toHex());
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("không đọc được ") + QFileInfo(path).fileName());
    return f.readAll();
}

void writeOwnerOnly(const QString &path, const QByteArray &data) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) fail(QStringLiteral("không ghi được ") + QFileInfo(path).fileName());
    // Set before the data is written, so the temporary file does not hold it under wider
    // permissions.
    f.setPermissions(kOwnerOnly);
    f.write(data);
    // QSaveFile replaces the target only here, and commit also reports an earlier failed write,
    // which is why the result of write is not tested. On failure the previous file stays as it
    // was.
    if (!f.commit()) fail(QStringLiteral("không ghi được ") + QFileInfo(path).fileName());
    QFile::setPermissions(path, kOwnerOnly);
}

// The device key, made on first use with the operating system's random source.
QByteArray deviceKey() {
    const QString path = SecretStore::folder() + QStringLiteral("/device.key");
    if (QFile::exists(path)) {
        const QByteArray key = readAll(path);
        // A key of the wrong size is an error rather than a reason to make a new one, since values
        // sealed under the old key could not be opened with another.
        if (key.size() != kKeyBytes) fail(QStringLiteral("khoá của máy bị hỏng"));
        return key;
    }
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeyBytes) != 1)
        fail(QStringLiteral("không tạo được khoá ngẫu nhiên"));
    // NewOnly makes the open fail if a key file has appeared since the check above, so an existing
    // key is not overwritten.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly) || f.write(key) != kKeyBytes)
        fail(QStringLiteral("không ghi được khoá của máy"));
    return key;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The smart pointer frees the context on every way out of seal and unseal, including when fail
// throws.
CipherCtx newCtx() {
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) fail(QStringLiteral("không khởi tạo được bộ mã hoá"));
    return ctx;
}

const unsigned char *bytes(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }
unsigned char *bytes(QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); }

QByteArray seal(const QByteArray &key, const QByteArray &aad, const QByteArray &plain) {
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    // GCM requires a different nonce for each message under the same key, so a new one is drawn
    // for every value, even when the same name is set again.
    if (RAND_bytes(bytes(nonce), kNonceBytes) != 1) fail(QStringLiteral("không tạo được số ngẫu nhiên"));
    CipherCtx ctx = newCtx();
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    QByteArray tag(kTagBytes, Qt::Uninitialized);
    int len = 0;
    int total = 0;
    // The order matters: choose the cipher, set the nonce length, then give key and nonce. The
    // update without an output buffer feeds in aad, which is authenticated but not stored, and
    // must come before the plaintext.
    bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), bytes(out), &len, bytes(plain), int(plain.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), bytes(out) + total, &len) == 1;
    total += len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, bytes(tag)) == 1;
    if (!ok) fail(QStringLiteral("mã hoá thất bại"));
    out.resize(total);
    // GCM keeps the length of the plaintext, so a 5-byte value becomes 12 + 5 + 16 = 33 bytes.
    return nonce + out + tag;
}

std::optional<QByteArray> unseal(const QByteArray &key, const QByteArray &aad, const QByteArray &sealed) {
    // Anything under 28 bytes cannot hold both nonce and tag; exactly 28 would be an empty value.
    if (sealed.size() < kNonceBytes + kTagBytes) return std::nullopt;
    const QByteArray nonce = sealed.left(kNonceBytes);
    QByteArray tag = sealed.right(kTagBytes);
    const QByteArray cipher = sealed.mid(kNonceBytes, sealed.size() - kNonceBytes - kTagBytes);
    CipherCtx ctx = newCtx();
    QByteArray out(cipher.size() + 16, Qt::Uninitialized);
    int len = 0;
    int total = 0;
    bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), bytes(out), &len, bytes(cipher), int(cipher.size())) == 1;
    total = len;
    // The tag has to be set before the final call, which checks it. Until that succeeds the bytes
    // in out are unverified, so a mismatch (another key, scope or name, or altered data) returns
    // nullopt and no plaintext.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, bytes(tag)) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), bytes(out) + total, &len) == 1;
    if (!ok) return std::nullopt;
    out.resize(total + len);
    return out;
}

// A missing file counts as an empty set of values, but one that does not parse or is not an object
// throws. As set and remove read through here first, they do not replace a damaged file with a
// nearly empty one.
Json readValues(const QString &path) {
    if (!QFile::exists(path)) return Json::object();
    try {
        Json values = velico::parseJson(readAll(path));
        if (values.is_object()) return values;
    } catch (const std::exception &) {
    }
    fail(QStringLiteral("tệp khoá bị hỏng"));
}

} // namespace

SecretStore::SecretStore(QString scope) : m_scope(std::move(scope)) {}

QString SecretStore::folder() {
    const QString dir = velico::paths::dataDir() + QStringLiteral("/secrets");
    if (!QDir().mkpath(dir)) fail(QStringLiteral("không tạo được thư mục"));
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

QString SecretStore::file() const {
    return folder() + QLatin1Char('/') + scopeFileName(m_scope) + QStringLiteral(".json");
}

std::optional<QString> SecretStore::get(const QString &name) const {
    const Json values = readValues(file());
    const auto it = values.find(name.toStdString());
    if (it == values.end() || !it->is_string()) return std::nullopt;
    const QByteArray sealed = QByteArray::fromBase64(QByteArray::fromStdString(it->get<std::string>()));
    // The text authenticated here must match the one in set byte for byte: scope "s1" and name "k"
    // give "s1", a newline and "k". An absent name has already returned nullopt, so failing to
    // open is reported as an error instead.
    const std::optional<QByteArray> plain = unseal(deviceKey(), (m_scope + QLatin1Char('\n') + name).toUtf8(), sealed);
    if (!plain) fail(QStringLiteral("không mở được khoá đã lưu"));
    return QString::fromUtf8(*plain);
}

void SecretStore::set(const QString &name, const QString &value) const {
    if (value.isEmpty()) return remove(name);
    const QString path = file();
    Json values = readValues(path);
    const QByteArray sealed = seal(deviceKey(), (m_scope + QLatin1Char('\n') + name).toUtf8(), value.toUtf8());
    values[name.toStdString()] = sealed.toBase64().toStdString();
    writeOwnerOnly(path, velico::dumpJson(values));
}

void SecretStore::remove(const QString &name) const {
    const QString path = file();
    Json values = readValues(path);
    // An unknown name leaves the file untouched, and no file is created for a scope that has none.
    if (values.erase(name.toStdString()) == 0) return;
    writeOwnerOnly(path, velico::dumpJson(values));
}

} // namespace platform
