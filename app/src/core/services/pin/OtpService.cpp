/*
 * Creates a one-time code, keeps its salted digest and expiry in the preferences and checks an
 * entered code against them. sendOtp writes both values before it asks for the mail, and verifyOtp
 * needs both to find a pending code. There is one pair of keys, so a new code replaces the
 * previous one. Sending and checking take the time from the same replaceable clock.
 */
#include "core/services/pin/OtpService.h"

#include "core/services/BrevoService.h"
#include "platform/config/BuildSettings.h"
#include "platform/facades/Prefs.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

namespace app {

namespace {

const QString kHashKey = QStringLiteral("otp_hash_temp");
const QString kExpiryKey = QStringLiteral("otp_expiry_temp");

std::function<qint64()> &otpClock() {
    static std::function<qint64()> c;
    return c;
}

// An empty function means the system clock, so passing nullptr to setClockForTests restores real
// time.
qint64 nowMs() { return otpClock() ? otpClock()() : QDateTime::currentMSecsSinceEpoch(); }

// The loop collects differences over the whole text instead of stopping at the first one, so its
// duration does not tell how many leading characters matched.
bool sameText(const QString &a, const QString &b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    if (x.size() != y.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i) diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}

} // namespace

void OtpService::setClockForTests(std::function<qint64()> c) { otpClock() = std::move(c); }

QString OtpService::generateOtp() {
    // The upper bound is exclusive: results run from 100000 to 999999, so there are always six
    // digits and no leading zero to lose in number().
    return QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
}

QString OtpService::hashOtp(const QString &code) {
    const QByteArray input = (platform::BuildSettings::otpSalt() + code).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toBase64());
}

QCoro::Task<> OtpService::clearOtp() {
    platform::Prefs *prefs = co_await platform::Prefs::instance();
    co_await prefs->remove(kHashKey);
    co_await prefs->remove(kExpiryKey);
}

QCoro::Task<OtpResult> OtpService::sendOtp(QString email, QString name) {
    bool sent = false;
    try {
        const QString code = generateOtp();
        // With the 300 s validity, a code made at 1000000 ms expires at 1300000 ms.
        const qint64 expiry = nowMs() + qint64(validitySeconds) * 1000;
        platform::Prefs *prefs = co_await platform::Prefs::instance();
        co_await prefs->setString(kHashKey, hashOtp(code));
        co_await prefs->setInt(kExpiryKey, expiry);
        sent = co_await BrevoService::sendOtpEmail(code, email, name);
    } catch (...) {
        // An exception from the preferences is reported this way too, not only one from the mail
        // request.
        co_return OtpResult::networkError;
    }
    co_return sent ? OtpResult::success : OtpResult::notConfigured;
}

QCoro::Task<OtpVerifyResult> OtpService::verifyOtp(QString code) {
    platform::Prefs *prefs = co_await platform::Prefs::instance();
    const std::optional<QString> stored = prefs->getString(kHashKey);
    const std::optional<qint64> expiry = prefs->getInt(kExpiryKey);
    if (!stored || !expiry) co_return OtpVerifyResult::noOtpPending;
    // A code is still accepted in the very millisecond of its expiry and refused from the next one
    // on.
    if (*expiry < nowMs()) {
        co_await clearOtp();
        co_return OtpVerifyResult::expired;
    }
    if (!sameText(hashOtp(code.trimmed()), *stored)) co_return OtpVerifyResult::invalid;
    // Cleared before success is reported, so a code works once; if the removal throws, the caller
    // does not get `valid`.
    co_await clearOtp();
    co_return OtpVerifyResult::valid;
}

} // namespace app
