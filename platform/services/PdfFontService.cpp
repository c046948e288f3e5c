/*
 * Supplies font files for PDFs as bytes and, through family(), as a registered font family. load()
 * answers from memory or joins the request already running for that font; otherwise it starts
 * fetch(), which tries the cache directory, then a download, then the fonts installed on the
 * system. Waiters get the result through the Completer in the shared Pending. The base URL, cache
 * directory and system directories can be overridden until reset().
 */
#include "platform/services/PdfFontService.h"

#include "platform/async/Completer.h"
#include "platform/config/BuildSettings.h"
#include "platform/errors/AppError.h"
#include "platform/services/HttpStack.h"

#include <velico/Paths.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

namespace platform {

namespace {
// Applies to files read from disk as well as to downloads; exactly 16777216 bytes still passes.
constexpr qint64 kMaxFontBytes = 16 * 1024 * 1024;

// An empty result stands for a missing, unreadable or oversized file alike. The size is checked
// before reading, so an oversized file is not pulled into memory.
QByteArray readFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFontBytes) return {};
    return f.readAll();
}
} // namespace

struct PdfFontService::Pending {
    Completer<QByteArray> done;
};

PdfFontService &PdfFontService::instance() {
    static PdfFontService service;
    return service;
}

PdfFontService::PdfFontService() = default;
PdfFontService::~PdfFontService() { delete m_network; }

QList<PdfFont> PdfFontService::all() {
    return {PdfFont::NotoSansRegular, PdfFont::NotoSansBold, PdfFont::RobotoRegular, PdfFont::RobotoBold};
}

// The same name is used for the cache file, the download URL and the search among installed fonts.
QString PdfFontService::fileName(PdfFont font) {
    switch (font) {
    case PdfFont::NotoSansRegular:
        return QStringLiteral("NotoSans-Regular.ttf");
    case PdfFont::NotoSansBold:
        return QStringLiteral("NotoSans-Bold.ttf");
    case PdfFont::RobotoRegular:
        return QStringLiteral("Roboto-Regular.ttf");
    case PdfFont::RobotoBold:
        return QStringLiteral("Roboto-Bold.ttf");
    }
    return {};
}

bool PdfFontService::looksLikeFont(const QByteArray &data) {
    if (data.size() < 12) return false;
    const QByteArray tag = data.left(4);
    // The explicit length 4 is needed because this tag starts with a zero byte, where a plain C
    // string would end. An HTML page starting with "<htm" matches none of the tags.
    return tag == QByteArray("\x00\x01\x00\x00", 4) || tag == "OTTO" || tag == "true" || tag == "ttcf";
}

void PdfFontService::setBaseUrl(QString url) {
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    // An empty URL set here still counts as set, so it turns downloads off instead of falling back
    // to the build setting.
    m_baseUrl = url;
}
void PdfFontService::setCacheDir(QString dir) { m_cacheDir = std::move(dir); }
void PdfFontService::setSystemDirs(QStringList dirs) { m_systemDirs = std::move(dirs); }

// Running fetches are not stopped: each holds its own Pending and still answers its waiters, but
// no longer stores its result in m_loaded.
void PdfFontService::reset() {
    m_loaded.clear();
    m_families.clear();
    m_pending.clear();
    m_baseUrl.reset();
    m_cacheDir.clear();
    m_systemDirs.reset();
    m_timeoutMs = 20000;
}

QString PdfFontService::baseUrl() const { return m_baseUrl ? *m_baseUrl : BuildSettings::fontBaseUrl(); }

QString PdfFontService::cacheDir() const {
    return m_cacheDir.isEmpty() ? velico::paths::dataDir() + QStringLiteral("/fonts") : m_cacheDir;
}

QStringList PdfFontService::systemDirs() const {
    if (m_systemDirs) return *m_systemDirs;
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    dirs << QStringLiteral("/usr/share/fonts") << QStringLiteral("/usr/local/share/fonts");
    dirs.removeDuplicates();
    return dirs;
}

// Walks the directories in order, subdirectories included, and returns the first file that passes
// the font check; a damaged copy does not end the search.
QByteArray PdfFontService::readInstalled(PdfFont font) const {
    const QString name = fileName(font);
    for (const QString &dir : systemDirs()) {
        if (!QDir(dir).exists()) continue;
        QDirIterator it(dir, {name}, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QByteArray data = readFile(it.next());
            if (looksLikeFont(data)) return data;
        }
    }
    return {};
}

QCoro::Task<QByteArray> PdfFontService::load(PdfFont font) {
    const int key = int(font);
    if (m_loaded.contains(key)) co_return QByteArray(m_loaded.value(key));
    std::shared_ptr<Pending> pending = m_pending.value(key);
    if (!pending) {
        pending = std::make_shared<Pending>();
        // Inserted before fetch() starts: QCoro tasks run at once, and with a cached file fetch()
        // can finish before it returns, when it must already find its own entry here.
        m_pending.insert(key, pending);
        fetch(this, font, pending);
    }
    const Completer<QByteArray> done = pending->done;
    QByteArray data = co_await done.future();
    co_return data;
}

QCoro::Task<QByteArray> PdfFontService::fetch(PdfFontService *self, PdfFont font, std::shared_ptr<Pending> pending) {
    const int key = int(font);
    const QString name = fileName(font);
    QByteArray data;
    try {
        const QString cached = self->cacheDir() + QLatin1Char('/') + name;
        data = readFile(cached);
        if (!data.isEmpty() && !looksLikeFont(data)) {
            // Removing the damaged file lets a later run start clean instead of meeting it again.
            QFile::remove(cached);
            data.clear();
        }
        const QString base = self->baseUrl();
        if (data.isEmpty() && !base.isEmpty()) {
            const QString url = base + QLatin1Char('/') + name;
            QByteArray fetched = co_await self->download(url);
            if (looksLikeFont(fetched)) {
                data = fetched;
                QDir().mkpath(self->cacheDir());
                // QSaveFile replaces the target only on commit, so an interrupted write leaves no
                // half font in the cache. A failed write is ignored, as the bytes in memory are
                // still good.
                QSaveFile out(cached);
                if (out.open(QIODevice::WriteOnly)) {
                    out.write(data);
                    out.commit();
                }
            }
        }
    } catch (...) {
        data.clear();
    }
    if (data.isEmpty()) data = self->readInstalled(font);

    // The service may have been reset while this ran; only the current request publishes.
    const bool current = self->m_pending.value(key) == pending;
    // Removed on failure too, so the next load() tries again. A fetch from before a reset must
    // leave the entry of a newer request alone.
    if (current) self->m_pending.remove(key);
    if (data.isEmpty()) {
        pending->done.completeError(
            std::make_exception_ptr(AppError(QStringLiteral("Không tải được phông chữ ") + name)));
        co_return QByteArray();
    }
    // Stored before completing, so code resumed by the completion already finds the font in
    // memory.
    if (current) self->m_loaded.insert(key, data);
    pending->done.complete(data);
    co_return data;
}

// Failures such as an unusable URL, a network error or a status other than 200 give empty bytes,
// which sends fetch() on to the installed fonts.
QCoro::Task<QByteArray> PdfFontService::download(QString url) {
    const QUrl target(url);
    if (!target.isValid() || !(target.scheme() == QLatin1String("https") || target.scheme() == QLatin1String("http")))
        co_return QByteArray();
    if (!m_network) m_network = platform::newHttpStack();
    QNetworkRequest request(target);
    request.setTransferTimeout(m_timeoutMs);
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QPointer<QNetworkReply> reply = m_network->get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [r = reply.data()](qint64 got, qint64) {
        // Aborting puts the reply in error, so the check after the wait discards what has arrived.
        if (got > kMaxFontBytes) r->abort();
    });
    co_await reply.data();
    // The reply is a child of the network stack and goes with it if the stack is deleted during
    // the wait.
    if (!reply) co_return QByteArray();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) co_return QByteArray();
    QByteArray body = reply->readAll();
    co_return body;
}

QCoro::Task<QString> PdfFontService::family(PdfFont font) {
    const int key = int(font);
    if (m_families.contains(key)) co_return QString(m_families.value(key));
    const QByteArray data = co_await load(font);
    // Checked again because another caller may have registered the font during the wait; without
    // this, two callers at once would register it twice.
    if (m_families.contains(key)) co_return QString(m_families.value(key));
    const int id = QFontDatabase::addApplicationFontFromData(data);
    // A negative id means the font was refused; the empty list then leads to the error below.
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) throw AppError(QStringLiteral("Không tải được phông chữ ") + fileName(font));
    m_families.insert(key, families.first());
    co_return QString(families.first());
}

namespace {
// Errors are swallowed because preloading is optional; a later load() tries again and reports its
// own failure.
QCoro::Task<> preloadOne(PdfFont font) {
    try {
        co_await PdfFontService::instance().load(font);
    } catch (...) {
    }
}
} // namespace

void PdfFontService::preloadAll() {
    // From the event loop, so the caller (start-up) never waits, not even for a look at the disk.
    QTimer::singleShot(0, [] {
        // Each call returns at its first real wait, so the downloads overlap instead of queueing.
        for (PdfFont font : all()) preloadOne(font);
    });
}

} // namespace platform
