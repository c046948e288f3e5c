/*
 * Reads a service-account key from JSON and signs a short-lived JWT with its RSA private key.
 * fromMap checks that the fields needed for signing are present, while the PEM text itself is
 * parsed only when signedAssertion calls rs256. Header and claims are serialised,
 * base64url-encoded and joined with a dot, and the signature is made over exactly that text.
 * Failures in reading the key or signing are thrown as DriveError with status 0, as no HTTP answer
 * is involved.
 */
#include "core/services/photos/drive/ServiceAccountKey.h"

#include "core/services/photos/drive/DriveError.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace app {

namespace {

QByteArray base64Url(const QByteArray &bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString stringField(const Json &map, const char *name) {
    const auto it = map.find(name);
    if (it == map.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

QByteArray rs256(const QByteArray &pem, const QByteArray &input) {
    // The BIO reads straight from pem's memory without copying it, so pem must stay alive and
    // unchanged while the BIO is in use.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    if (!bio) throw DriveError(0, QStringLiteral("Không đọc được khoá của tài khoản dịch vụ"));
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    // The header written by signedAssertion names RS256, so a readable key of another kind, such
    // as an elliptic-curve key, is refused as well.
    if (!pkey || EVP_PKEY_base_id(pkey.get()) != EVP_PKEY_RSA)
        throw DriveError(0, QStringLiteral("Khoá của tài khoản dịch vụ không phải khoá RSA hợp lệ"));
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    // The first EVP_DigestSign call has no output buffer and only reports the space needed, for
    // example 256 bytes for a 2048-bit key. The second call below writes the signature.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, pkey.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(input.constData()),
                       size_t(input.size())) != 1)
        throw DriveError(0, QStringLiteral("Không ký được yêu cầu cấp quyền"));
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(input.constData()), size_t(input.size())) != 1)
        throw DriveError(0, QStringLiteral("Không ký được yêu cầu cấp quyền"));
    // The first length is an upper bound; the second call sets the real one, and surplus bytes
    // would spoil the encoded signature.
    signature.resize(qsizetype(length));
    return signature;
}

} // namespace

ServiceAccountKey ServiceAccountKey::fromMap(const Json &map) {
    if (!map.is_object()) throw DriveError(0, QStringLiteral("Khoá tài khoản dịch vụ không hợp lệ"));
    ServiceAccountKey key;
    key.clientEmail = stringField(map, "client_email");
    key.privateKeyId = stringField(map, "private_key_id");
    key.privateKeyPem = stringField(map, "private_key").toUtf8();
    key.tokenUri = stringField(map, "token_uri");
    // The key id and token address may be missing: signedAssertion then leaves out "kid", and
    // DriveClient::tokenUrlFor falls back to its fixed address.
    if (key.clientEmail.isEmpty() || key.privateKeyPem.isEmpty())
        throw DriveError(0, QStringLiteral("Khoá tài khoản dịch vụ thiếu client_email hoặc private_key"));
    return key;
}

QByteArray signedAssertion(const ServiceAccountKey &key, const QString &scope, const QString &audience,
                           const QDateTime &now) {
    Json header = Json::object();
    header["alg"] = "RS256";
    header["typ"] = "JWT";
    if (!key.privateKeyId.isEmpty()) header["kid"] = key.privateKeyId.toStdString();
    const qint64 iat = now.toSecsSinceEpoch();
    Json claims = Json::object();
    claims["iss"] = key.clientEmail.toStdString();
    claims["scope"] = scope.toStdString();
    claims["aud"] = audience.toStdString();
    claims["iat"] = iat;
    // Both times are whole seconds since the epoch: iat 1700000000 gives exp 1700003600.
    claims["exp"] = iat + 3600;
    const QByteArray input = base64Url(QByteArray::fromStdString(header.dump())) + '.' +
                             base64Url(QByteArray::fromStdString(claims.dump()));
    // The signature covers the encoded text, so the same `input` must be signed and sent;
    // serialising the JSON again could yield other bytes.
    return input + '.' + base64Url(rs256(key.privateKeyPem, input));
}

} // namespace app
