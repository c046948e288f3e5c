#include "platform/config/BuildSettings.h"

namespace platform {
namespace {
QString envOr(const char *name, const char *fallback) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromUtf8(fallback) : v;
}
} // namespace

QString BuildSettings::backendUrl() { return envOr("VELICO_BACKEND_URL", VELICO_BACKEND_URL_DEFAULT); }
QString BuildSettings::backendAnonKey() { return envOr("VELICO_BACKEND_ANON_KEY", VELICO_BACKEND_ANON_KEY_DEFAULT); }
QString BuildSettings::credentialSalt() { return envOr("VELICO_CREDENTIAL_SALT", VELICO_CREDENTIAL_SALT_DEFAULT); }
QString BuildSettings::demoPhone() { return envOr("VELICO_DEMO_PHONE", VELICO_DEMO_PHONE_DEFAULT); }
QString BuildSettings::demoPassword() { return envOr("VELICO_DEMO_PASSWORD", VELICO_DEMO_PASSWORD_DEFAULT); }
QString BuildSettings::demoUserId() { return envOr("VELICO_DEMO_USER_ID", VELICO_DEMO_USER_ID_DEFAULT); }
QString BuildSettings::demoName() { return envOr("VELICO_DEMO_NAME", VELICO_DEMO_NAME_DEFAULT); }
QString BuildSettings::demoStoreId() { return envOr("VELICO_DEMO_STORE_ID", VELICO_DEMO_STORE_ID_DEFAULT); }
QString BuildSettings::demoStoreName() { return envOr("VELICO_DEMO_STORE_NAME", VELICO_DEMO_STORE_NAME_DEFAULT); }
QString BuildSettings::demoStoreCode() { return envOr("VELICO_DEMO_STORE_CODE", VELICO_DEMO_STORE_CODE_DEFAULT); }
QString BuildSettings::vietQrBaseUrl() {
    QString url = envOr("VELICO_VIETQR_URL", VELICO_VIETQR_URL_DEFAULT).trimmed();
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}
QString BuildSettings::fontBaseUrl() {
    QString url = envOr("VELICO_FONT_URL", VELICO_FONT_URL_DEFAULT).trimmed();
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}
QString BuildSettings::driveApiUrl() {
    QString url = envOr("VELICO_DRIVE_API_URL", VELICO_DRIVE_API_URL_DEFAULT).trimmed();
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}
QString BuildSettings::driveTokenUrl() { return envOr("VELICO_DRIVE_TOKEN_URL", VELICO_DRIVE_TOKEN_URL_DEFAULT).trimmed(); }
QString BuildSettings::otpSalt() { return envOr("VELICO_OTP_SALT", VELICO_OTP_SALT_DEFAULT); }
QString BuildSettings::appVersion() { return QStringLiteral(VELICO_VERSION); }
int BuildSettings::buildNumber() { return QStringLiteral(VELICO_BUILD_NUMBER).toInt(); }

} // namespace platform
