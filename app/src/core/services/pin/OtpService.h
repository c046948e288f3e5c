#pragma once
// The PIN recovery code: six digits from a secure generator, valid for 300 s. Only its digest and expiry are
// kept, in this device's preferences ("otp_hash_temp": base64 of SHA-256 over the salt prefix and the code;
// "otp_expiry_temp": expiry in ms since the epoch); the code itself is never stored.
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace app {

enum class OtpResult { success, notConfigured, sendFailed, networkError };
enum class OtpVerifyResult { valid, invalid, expired, noOtpPending };

class OtpService {
public:
    static constexpr int validitySeconds = 300;

    // Makes a code, stores its digest and expiry, asks the mail sender to send it.
    static QCoro::Task<OtpResult> sendOtp(QString email, QString name);
    // Checks a code (trimmed); a valid or expired check removes the pending code. Throws when the preferences
    // cannot be read or written.
    static QCoro::Task<OtpVerifyResult> verifyOtp(QString code);

    static QString generateOtp();
    // Base64 of SHA-256 over the UTF-8 of BuildSettings::otpSalt() + code.
    static QString hashOtp(const QString &code);
    static QCoro::Task<> clearOtp();

    // Tests: the current time in ms since the epoch (nullptr: the real one).
    static void setClockForTests(std::function<qint64()> clock);
};

} // namespace app
