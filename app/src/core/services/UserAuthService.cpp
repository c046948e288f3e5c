/*
 * Signs accounts in and out and keeps the resulting session on the device. Login and registration
 * normalise the phone, hash it with the password, ask the back end, and then store the token
 * followed by the session keys. Login first compares the input with a configured demo account,
 * which is settled without a back-end call. The preferences and the access token on the shared
 * client are the common state: restoreAccessToken copies the stored token to the client, while
 * logout and dropExpiredSession clear it in both places. A phone has to be normalised before it is
 * hashed, since the digest depends on its exact text.
 */
#include "core/services/UserAuthService.h"

#include "core/services/AuthErrors.h"
#include "core/services/SupabaseService.h"
#include "core/utils/AppLogger.h"
#include "core/utils/PhoneText.h"
#include "platform/backend/BackendClient.h"
#include "platform/config/BuildSettings.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QRandomGenerator>

namespace app {

using platform::Prefs;
using platform::backend::BackendClient;
using platform::backend::BackendError;
using platform::backend::NetworkError;

namespace {

const QString &kNoServer = SupabaseService::kNoServerMessage;

// Strict reader for fields a sign-in cannot do without: a missing, null or non-string value
// throws, and the last handler of login or register_ turns that into an error result.
QString text(const Json &obj, const char *key) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        throw std::runtime_error(std::string("thiếu trường ") + key);
    return QString::fromStdString(it->get<std::string>());
}

// Expects a phone already passed through _normalizePhone and compares it with two forms of the
// configured one. A demo phone 0901234567 gives +84901234567 and 901234567. Typing 0901234567
// arrives as the first form, and typing 901234567 is left unchanged by the normaliser and matches
// the second.
std::optional<StoreMembership> demoMembershipFor(const QString &phone, const QString &password) {
    const QString demoPhone = platform::BuildSettings::demoPhone();
    // An empty setting turns the demo account off. Without this return, an empty typed phone would
    // equal the empty demo phone and only the password comparison would remain.
    if (demoPhone.isEmpty()) return std::nullopt;
    const QString normalised = UserAuthService::_normalizePhone(demoPhone);
    QString national = normalised;
    if (national.startsWith(QLatin1String("+84"))) national = national.mid(3);
    if (phone != normalised && phone != national) return std::nullopt;
    if (password != platform::BuildSettings::demoPassword()) return std::nullopt;
    return StoreMembership{platform::BuildSettings::demoStoreId(), platform::BuildSettings::demoStoreName(),
                           platform::BuildSettings::demoStoreCode(), QStringLiteral("owner"), true};
}

// Besides the auth_ keys written by _saveFullSession, this fills the store_ keys and device_role,
// which the ordinary login does not write. The phone is saved in whichever of the two accepted
// forms it arrived.
QCoro::Task<AuthResult> demoLogin(StoreMembership store, QString phone) {
    const QString userId = platform::BuildSettings::demoUserId();
    const QString name = platform::BuildSettings::demoName();
    co_await UserAuthService::_saveFullSession(store, name, phone, userId);
    Prefs *prefs = co_await Prefs::instance();
    co_await prefs->setString(QStringLiteral("store_id"), store.storeId);
    co_await prefs->setString(QStringLiteral("store_code"), store.storeCode);
    co_await prefs->setString(QStringLiteral("store_name"), store.name);
    co_await prefs->setString(QStringLiteral("device_role"), QStringLiteral("owner"));
    co_return AuthResult::success(userId, phone, name, {store}, store);
}

// The token of a signed-in user: on the shared client at once, kept in the preferences for the next start.
QCoro::Task<> keepToken(BackendClient *db, QString token) {
    db->setAccessToken(token);
    Prefs *prefs = co_await Prefs::instance();
    co_await prefs->setString(UserAuthService::kAccessTokenKey, token);
}

} // namespace

// The prefix carries meaning: dropExpiredSession removes only the keys here that begin with auth_,
// so nine of these fourteen go when a token expires and five stay. Name a new key accordingly. A
// key missing from this list survives logout.
QStringList UserAuthService::sessionKeys() {
    return {QStringLiteral("auth_user_id"),    QStringLiteral("auth_user_phone"), QStringLiteral("auth_user_name"),
            QStringLiteral("auth_store_id"),   QStringLiteral("auth_store_name"), QStringLiteral("auth_store_code"),
            QStringLiteral("auth_role"),       QStringLiteral("auth_is_owner"),   QStringLiteral("store_id"),
            QStringLiteral("store_code"),      QStringLiteral("store_name"),      QStringLiteral("device_id"),
            QStringLiteral("device_role"),     kAccessTokenKey};
}

BackendClient *UserAuthService::_db() { return SupabaseService::client(); }

// Drops spaces, hyphens and parentheses and turns a leading 0 into +84, so "(090) 123-4567"
// becomes +84901234567. Other characters pass through, which is why login and register_ still
// check the result with PhoneText. A normalised number begins with +, so a second pass leaves it
// unchanged.
QString UserAuthService::_normalizePhone(const QString &input) {
    QString out;
    const QString trimmed = input.trimmed();
    out.reserve(trimmed.size() + 2);
    for (const QChar c : trimmed) {
        if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')')) continue;
        out.append(c);
    }
    if (out.startsWith(QLatin1Char('0'))) out = QStringLiteral("+84") + out.mid(1);
    return out;
}

// Used for passwords and quick PINs alike, giving 64 lower-case hex digits. Changing the order,
// the colons, the salt or the phone's format changes every digest, and values stored earlier would
// no longer match.
QString UserAuthService::_hashPassword(const QString &phone, const QString &secret) {
    const QString material = phone + QLatin1Char(':') + secret + QLatin1Char(':') + platform::BuildSettings::credentialSalt();
    return QString::fromLatin1(QCryptographicHash::hash(material.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The alphabet has 32 characters, leaving out I, O, 0 and 1, which are easily misread. Four draws
// give 32^4 = 1,048,576 codes, so a repeat is possible and uniqueness is not checked here. The
// code is all upper case, as joinStoreByCode expects.
QString UserAuthService::_generateCode() {
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString code = QStringLiteral("VL-");
    QRandomGenerator *rng = QRandomGenerator::system();
    // bounded excludes its upper limit, so the index runs from 0 to 31 and stays inside the
    // alphabet.
    for (int i = 0; i < 4; ++i) code.append(alphabet.at(int(rng->bounded(quint32(alphabet.size())))));
    return code;
}

// Writes only who the user is; the store keys are left as they are.
QCoro::Task<> UserAuthService::_saveSession(QString displayName, QString phone, QString userId) {
    Prefs *prefs = co_await Prefs::instance();
    co_await prefs->setString(QStringLiteral("auth_user_id"), userId);
    co_await prefs->setString(QStringLiteral("auth_user_phone"), phone);
    co_await prefs->setString(QStringLiteral("auth_user_name"), displayName);
}

// Arguments are taken by value because a coroutine can suspend, and a reference to a caller's
// temporary might not outlive that.
QCoro::Task<> UserAuthService::_saveFullSession(StoreMembership membership, QString displayName, QString phone,
                                                QString userId) {
    co_await _saveSession(displayName, phone, userId);
    Prefs *prefs = co_await Prefs::instance();
    co_await _applyMembershipToPrefs(prefs, membership);
}

// A key added here also belongs in sessionKeys and forgetStore, otherwise it would outlive a
// logout or a forgotten store.
QCoro::Task<> UserAuthService::_applyMembershipToPrefs(Prefs *prefs, StoreMembership m) {
    co_await prefs->setString(QStringLiteral("auth_store_id"), m.storeId);
    co_await prefs->setString(QStringLiteral("auth_store_name"), m.name);
    co_await prefs->setString(QStringLiteral("auth_store_code"), m.storeCode);
    co_await prefs->setString(QStringLiteral("auth_role"), m.role);
    co_await prefs->setBool(QStringLiteral("auth_is_owner"), m.isOwner);
}

QCoro::Task<AuthResult> UserAuthService::login(QString phoneInput, QString password) {
    const QString phone = _normalizePhone(phoneInput);
    // Comes before the client check, so the demo account works even when no back-end client
    // exists.
    if (std::optional<StoreMembership> demo = demoMembershipFor(phone, password)) {
        AuthResult r = co_await demoLogin(*demo, phone);
        co_return r;
    }
    BackendClient *db = _db();
    if (!db) co_return AuthResult::error(kNoServer);
    // An empty phone is asked for like any other (not registered); text that is no phone number is not.
    if (!phone.isEmpty() && !PhoneText::isPhoneNumber(phone))
        co_return AuthResult::error(QStringLiteral("Số điện thoại không hợp lệ."));
    try {
        const Json args = {{"p_phone", phone.toStdString()},
                           {"p_password_hash", _hashPassword(phone, password).toStdString()}};
        const Json answer = co_await db->rpc(QStringLiteral("login_check"), args).execute();
        const QString result = velico::jsonString(answer, "result");
        if (result == QLatin1String("not_registered"))
            co_return AuthResult::error(QStringLiteral("Số điện thoại chưa được đăng ký."));
        if (result == QLatin1String("wrong_password"))
            co_return AuthResult::error(QStringLiteral("Mật khẩu không đúng."));
        // Any other result is treated as a malformed answer and ends in the last handler, before
        // anything has been saved.
        if (result != QLatin1String("ok")) throw std::runtime_error("câu trả lời đăng nhập không hợp lệ");

        // All required fields and the store list are read before the first write, so an answer
        // that lacks one of them leaves the token and preferences untouched.
        const QString userId = text(answer, "id");
        const QString name = text(answer, "display_name");
        const QString token = text(answer, "access_token");
        // A missing stores field means an account without stores, while a field that is present
        // but not an array throws.
        QList<StoreMembership> stores = membershipsFromJson(answer.value("stores", Json::array()));

        co_await keepToken(db, token);
        std::optional<StoreMembership> selected;
        // A single store is selected without asking. With none or several, selected stays empty
        // and only the user keys are written; the choice is then left to a later step such as
        // selectStore.
        if (stores.size() == 1) {
            selected = stores.front();
            co_await _saveFullSession(*selected, name, phone, userId);
        } else {
            co_await _saveSession(name, phone, userId);
        }
        AppLogger::info(QStringLiteral("auth"), QStringLiteral("Dang nhap he thong thanh cong."));
        co_return AuthResult::success(userId, phone, name, stores, selected);
    } catch (const NetworkError &) {
        co_return AuthResult::error(kNoServer);
    } catch (const BackendError &e) {
        if (isTooManyAttempts(e)) co_return AuthResult::error(tooManyAttemptsText(e));
        co_return AuthResult::error(QStringLiteral("Lỗi kết nối: ") + e.message());
    } catch (const std::exception &e) {
        co_return AuthResult::error(QStringLiteral("Lỗi không xác định: ") + platform::errorText(e));
    }
}

// The trailing underscore is needed because register is a reserved word in C++.
QCoro::Task<AuthResult> UserAuthService::register_(QString displayName, QString phoneInput, QString password) {
    BackendClient *db = _db();
    if (!db) co_return AuthResult::error(kNoServer);
    const QString phone = _normalizePhone(phoneInput);
    // The length is counted after normalisation, so +84 is included: 012345 becomes +8412345,
    // which is 8 characters and passes this half of the test.
    if (phone.size() < 8 || !PhoneText::isPhoneNumber(phone))
        co_return AuthResult::error(QStringLiteral("Số điện thoại không hợp lệ."));
    // The length has to be checked here because the call carries only the digest, which is equally
    // long for every password.
    if (password.size() < 6) co_return AuthResult::error(QStringLiteral("Mật khẩu phải từ 6 ký tự trở lên."));
    const QString name = displayName.trimmed();
    if (name.isEmpty()) co_return AuthResult::error(QStringLiteral("Vui lòng nhập tên của bạn."));
    try {
        // The back end refuses a phone that exists (23505): there is no separate look-up, since accounts are
        // not readable before signing in.
        const Json args = {{"p_phone", phone.toStdString()},
                           {"p_password_hash", _hashPassword(phone, password).toStdString()},
                           {"p_display_name", name.toStdString()}};
        const Json row = co_await db->rpc(QStringLiteral("register_account"), args).execute();
        const QString userId = text(row, "id");
        const QString token = text(row, "access_token");
        // The back end's version of the name wins; the typed one is the fallback.
        const QString storedName = velico::jsonString(row, "display_name", name);
        co_await keepToken(db, token);
        co_await _saveSession(storedName, phone, userId);
        // The store list is empty because registration only creates the account; createStore or
        // joinStoreByCode adds a membership later.
        co_return AuthResult::success(userId, phone, storedName, {});
    } catch (const NetworkError &) {
        co_return AuthResult::error(kNoServer);
    } catch (const BackendError &e) {
        // A taken phone is an expected outcome, so it gets a text that sends the user to the login
        // instead of the general error.
        if (e.isDuplicate()) co_return AuthResult::error(QStringLiteral("Số điện thoại đã tồn tại. Vui lòng đăng nhập."));
        if (isTooManyAttempts(e)) co_return AuthResult::error(tooManyAttemptsText(e));
        co_return AuthResult::error(QStringLiteral("Lỗi: ") + e.message());
    } catch (const std::exception &e) {
        co_return AuthResult::error(QStringLiteral("Lỗi không xác định: ") + platform::errorText(e));
    }
}

// Reads the preferences only. A session returned here says nothing about whether the back end
// still accepts its token.
QCoro::Task<std::optional<SessionData>> UserAuthService::getCurrentSession() {
    const Prefs *prefs = co_await Prefs::instance();
    co_return storedSession(*prefs);
}

QCoro::Task<> UserAuthService::logout() {
    AppLogger::info(QStringLiteral("auth"), QStringLiteral("Dang xuat khoi he thong."));
    Prefs *prefs = co_await Prefs::instance();
    // Goes through the whole list, so the device keys and store_ keys are removed too, unlike in
    // dropExpiredSession.
    for (const QString &key : sessionKeys()) co_await prefs->remove(key);
    if (BackendClient *db = _db()) db->setAccessToken(QString());
}

QCoro::Task<bool> UserAuthService::restoreAccessToken() {
    const Prefs *prefs = co_await Prefs::instance();
    const QString token = prefs->getString(kAccessTokenKey).value_or(QString());
    // The client is updated even when nothing is stored, so that it does not go on using a token
    // set earlier.
    if (BackendClient *db = _db()) db->setAccessToken(token);
    co_return !token.isEmpty();
}

// The client's token is cleared before the keys are removed one by one, so requests made during
// those awaits no longer carry the refused token.
QCoro::Task<> UserAuthService::dropExpiredSession() {
    if (BackendClient *db = _db()) db->setAccessToken(QString());
    Prefs *prefs = co_await Prefs::instance();
    for (const QString &key : sessionKeys())
        if (key.startsWith(QLatin1String("auth_"))) co_await prefs->remove(key);
}

} // namespace app
