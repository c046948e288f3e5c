#pragma once
// Settings of a deployment, fixed at build time, each with an environment override for development and tests.
#include <QString>

namespace platform {

struct BuildSettings {
    static QString backendUrl();      // VELICO_BACKEND_URL
    static QString backendAnonKey();  // VELICO_BACKEND_ANON_KEY
    static QString credentialSalt();  // VELICO_CREDENTIAL_SALT
    static QString demoPhone();       // VELICO_DEMO_PHONE; empty: no demo account
    static QString demoPassword();    // VELICO_DEMO_PASSWORD
    static QString demoUserId();      // VELICO_DEMO_USER_ID; the rest of the demo account and its one store
    static QString demoName();        // VELICO_DEMO_NAME
    static QString demoStoreId();     // VELICO_DEMO_STORE_ID
    static QString demoStoreName();   // VELICO_DEMO_STORE_NAME
    static QString demoStoreCode();   // VELICO_DEMO_STORE_CODE
    static QString vietQrBaseUrl();   // VELICO_VIETQR_URL; the VietQR image service, without a trailing "/"
    static QString fontBaseUrl();     // VELICO_FONT_URL; the web-font source of the PDF fonts, without a trailing "/";
                                      // empty: none (the installed fonts serve)
    static QString driveApiUrl();     // VELICO_DRIVE_API_URL; the photo drive's REST address, without a trailing "/"
    static QString driveTokenUrl();   // VELICO_DRIVE_TOKEN_URL; empty: the token_uri of the service-account key
    static QString otpSalt();         // VELICO_OTP_SALT; salt prefix of the PIN recovery code digest
    static QString dishImageUrl();    // VELICO_DISH_IMAGE_URL; the dish-image search service, without a trailing "/";
                                      // empty: not configured (the search sends nothing)
    static QString appVersion();
    static int buildNumber();

    enum class Setting {
        BackendUrl, BackendAnonKey, CredentialSalt, DemoPhone, DemoPassword, DemoUserId, DemoName, DemoStoreId,
        DemoStoreName, DemoStoreCode, VietQrUrl, FontUrl, DriveApiUrl, DriveTokenUrl, OtpSalt, DishImageUrl, AppVersion,
        BuildNumber
    };
    // The value fixed at build time (before any environment override).
    static const char *builtIn(Setting setting);
};

} // namespace platform
