#pragma once
// The four fonts of the PDF documents (Noto Sans and Roboto, regular and bold).
//
//   QByteArray ttf = co_await PdfFontService::instance().load(PdfFont::NotoSansBold);
//   QString family = co_await PdfFontService::instance().family(PdfFont::RobotoRegular);   // for QPainter
//
// A font comes from, in this order: memory (loaded before in this run), the disk cache
// (<data folder>/fonts), the web-font source (BuildSettings::fontBaseUrl() + "/" + file name; saved to the
// cache), the installed copy (fonts-noto-core, fonts-roboto). Start-up calls preloadAll() and ignores failures;
// PDF work asks again when it needs a font.
#include <QByteArray>
#include <QHash>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform {

enum class PdfFont { NotoSansRegular, NotoSansBold, RobotoRegular, RobotoBold };

class PdfFontService {
public:
    static PdfFontService &instance();
    PdfFontService();
    ~PdfFontService();

    // The font file. Throws AppError when no source has it.
    QCoro::Task<QByteArray> load(PdfFont font);
    // The family name under which the font is registered with the application's font database.
    QCoro::Task<QString> family(PdfFont font);
    // Starts loading all four fonts in the background; failures are ignored.
    void preloadAll();

    static QString fileName(PdfFont font);   // "NotoSans-Regular.ttf" …
    static QList<PdfFont> all();
    // True for TrueType / OpenType data.
    static bool looksLikeFont(const QByteArray &data);

    // Settings; defaults from BuildSettings and Paths, read when a load starts.
    void setBaseUrl(QString url);            // empty: no web source
    void setCacheDir(QString dir);           // empty: <data folder>/fonts
    void setSystemDirs(QStringList dirs);    // folders searched (recursively) for the installed copy
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Forgets what was loaded and the settings (tests).
    void reset();

private:
    struct Pending;
    static QCoro::Task<QByteArray> fetch(PdfFontService *self, PdfFont font, std::shared_ptr<Pending> pending);
    QCoro::Task<QByteArray> download(QString url);
    QString baseUrl() const;
    QString cacheDir() const;
    QStringList systemDirs() const;
    QByteArray readInstalled(PdfFont font) const;

    QHash<int, QByteArray> m_loaded;
    QHash<int, QString> m_families;
    QHash<int, std::shared_ptr<Pending>> m_pending;
    std::optional<QString> m_baseUrl;
    QString m_cacheDir;
    std::optional<QStringList> m_systemDirs;
    int m_timeoutMs = 20000;
    QPointer<QNetworkAccessManager> m_network;
};

} // namespace platform
