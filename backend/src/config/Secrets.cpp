/*
 * Loads or creates the deployment's secrets, each kept in its own file. The JWT secret must come
 * before the API keys, which are signed with it: after the secret changes, the stored keys no
 * longer verify and are signed anew. New values reach the disk through writeFileWithMode, which
 * fills a temporary file and renames it into place.
 */
#include "config/Secrets.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include "auth/Jwt.h"

namespace backend::config {

namespace {

constexpr qint64 kKeyLifetimeSecs = 10LL * 365 * 24 * 3600;
constexpr qint64 kRenewBeforeSecs = 30LL * 24 * 3600;

std::runtime_error failure(const QString &text) { return std::runtime_error(text.toStdString()); }

bool readFile(const QString &path, QByteArray &out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Drops the newline that the writers below append, which would otherwise become part of the
    // secret.
    out = f.readAll().trimmed();
    return true;
}

void tightenMode(const QString &path) {
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    // 077 masks the group and other bits: 0640 leaves 040 and is tightened, while 0400 leaves 0
    // and stays as it is.
    if (::stat(p.constData(), &st) == 0 && (st.st_mode & 077) != 0) {
        ::chmod(p.constData(), 0600);
        qWarning().noquote() << "[Backend] made" << path << "readable by its owner only";
    }
}

// An API key for `role`, reused while it verifies with the secret and is far from expiring.
QByteArray apiKey(const QString &path, const char *role, const QByteArray &secret, int mode) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QByteArray key;
    if (readFile(path, key)) {
        // Checking as if it were 30 days later, with no leeway, replaces a key with 29 days left
        // and keeps one with 31.
        const auto r = auth::verifyJwt(key, secret, now + kRenewBeforeSecs, 0);
        if (r.ok() && r.claims.value("role", std::string()) == role) {
            if (mode == 0600) tightenMode(path);
            return key;
        }
    }
    key = auth::signJwt(Json{{"iss", "velico"}, {"role", role}, {"iat", now}, {"exp", now + kKeyLifetimeSecs}}, secret);
    writeFileWithMode(path, key + '\n', mode);
    return key;
}

QByteArray privateValue(const QString &path, int minLength) {
    QByteArray v;
    if (readFile(path, v)) {
        // A short value is an error and is not replaced, so a secret someone supplied is never
        // silently overwritten for its length. Generated values have 64 hex characters.
        if (v.size() < minLength)
            throw failure(QStringLiteral("%1 holds fewer than %2 characters").arg(path, QString::number(minLength)));
        tightenMode(path);
        return v;
    }
    v = randomHex(32);
    writeFileWithMode(path, v + '\n', 0600);
    return v;
}

} // namespace

QByteArray randomHex(int bytes) {
    QByteArray raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(raw.data()), bytes) != 1)
        throw failure(QStringLiteral("no secure random source"));
    return raw.toHex();
}

void writeFileWithMode(const QString &path, const QByteArray &data, int mode) {
    const QByteArray tmp = QFile::encodeName(path + QStringLiteral(".tmp"));
    ::unlink(tmp.constData());
    // O_EXCL guarantees a newly made file, and the fchmod below restores mode bits the umask
    // removed, such as those of 0644 under umask 077.
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) throw failure(QStringLiteral("cannot write %1").arg(path));
    ::fchmod(fd, mode_t(mode));
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.constData());
            throw failure(QStringLiteral("cannot write %1").arg(path));
        }
        done += n;
    }
    ::fsync(fd);
    ::close(fd);
    // Readers see either the old file or the complete new one; the fsync before it puts the
    // contents on disk ahead of the name.
    if (::rename(tmp.constData(), QFile::encodeName(path).constData()) != 0)
        throw failure(QStringLiteral("cannot write %1").arg(path));
}

Secrets Secrets::loadOrCreate(const QString &dataDir, const QString &jwtSecretFile) {
    QDir().mkpath(dataDir);
    Secrets s;
    s.jwtSecret = privateValue(jwtSecretFile, 32);
    s.authenticatorPassword = privateValue(dataDir + QStringLiteral("/authenticator_password"), 32);
    s.anonKey = apiKey(dataDir + QStringLiteral("/anon_key"), "anon", s.jwtSecret, 0644);
    s.serviceKey = apiKey(dataDir + QStringLiteral("/service_key"), "service_role", s.jwtSecret, 0600);
    return s;
}

} // namespace backend::config
