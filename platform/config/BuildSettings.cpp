/*
 * Gives out a deployment's settings, looked up afresh at each call because nothing is cached. The
 * getters for addresses, salts and the demo account go through one lookup that prefers an
 * environment variable over the value compiled in for its Setting. Service base addresses are also
 * trimmed and lose their trailing slashes, so callers can append "/path" to them. The version and
 * build number come from the compiled values alone.
 */
#include "platform/config/BuildSettings.h"

namespace platform {
namespace {
QString envOr(const char *name, const char *fallback) {
    const QString v = qEnvironmentVariable(name);
    // An unset variable and one set to nothing both read as empty, so an override can replace a
    // built-in value but not blank it.
    return v.isEmpty() ? QString::fromUtf8(fallback) : v;
}
} // namespace

QString BuildSettings::backendUrl() { return envOr("VELICO_BACKEND_URL", builtIn(Setting::BackendUrl)); }
QString BuildSettings::backendAnonKey() { return envOr("VELICO_BACKEND_ANON_KEY", builtIn(Setting::BackendAnonKey)); }
QString BuildSettings::credentialSalt() { return envOr("VELICO_CREDENTIAL_SALT", builtIn(Setting::CredentialSalt)); }
QString BuildSettings::demoPhone() { return envOr("VELICO_DEMO_PHONE", builtIn(Setting::DemoPhone)); }
QString BuildSettings::demoPassword() { return envOr("VELICO_DEMO_PASSWORD", builtIn(Setting::DemoPassword)); }
QString BuildSettings::demoUserId() { return envOr("VELICO_DEMO_USER_ID", builtIn(Setting::DemoUserId)); }
QString BuildSettings::demoName() { return envOr("VELICO_DEMO_NAME", builtIn(Setting::DemoName)); }
QString BuildSettings::demoStoreId() { return envOr("VELICO_DEMO_STORE_ID", builtIn(Setting::DemoStoreId)); }
QString BuildSettings::demoStoreName() { return envOr("VELICO_DEMO_STORE_NAME", builtIn(Setting::DemoStoreName)); }
QString BuildSettings::demoStoreCode() { return envOr("VELICO_DEMO_STORE_CODE", builtIn(Setting::DemoStoreCode)); }
QString BuildSettings::vietQrBaseUrl() {
    // Trimming comes first because a space at the end would hide the slashes from the loop:
    // "host/api// " becomes "host/api".
    QString url = envOr("VELICO_VIETQR_URL", builtIn(Setting::VietQrUrl)).trimmed();
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}
QString BuildSettings::fontBaseUrl() {
    QString url = envOr("VELICO_FONT_URL", builtIn(Setting::FontUrl)).trimmed();
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}
QString BuildSettings::driveApiUrl() {
    QString url = envOr("VELICO_DRIVE_API_URL", builtIn(Setting::DriveApiUrl)).trimmed();
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}
// Only trimmed: unlike the base addresses, this one keeps a trailing slash.
QString BuildSettings::driveTokenUrl() { return envOr("VELICO_DRIVE_TOKEN_URL", builtIn(Setting::DriveTokenUrl)).trimmed(); }
QString BuildSettings::dishImageUrl() {
    QString url = envOr("VELICO_DISH_IMAGE_URL", builtIn(Setting::DishImageUrl)).trimmed();
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}
QString BuildSettings::otpSalt() { return envOr("VELICO_OTP_SALT", builtIn(Setting::OtpSalt)); }
QString BuildSettings::appVersion() { return QString::fromUtf8(builtIn(Setting::AppVersion)); }
// Text that is not a whole number gives 0.
int BuildSettings::buildNumber() { return QString::fromUtf8(builtIn(Setting::BuildNumber)).toInt(); }

} // namespace platform
