/*
 * Finds the font files bundled in the program's resources, registers them with Qt and tells which
 * family a request for Outfit really gets. The outcome is kept in static flags, so later calls
 * repeat the first answer without loading again. QFontDatabase needs the QGuiApplication to exist
 * first.
 */
#include "core/theme/AppFonts.h"

#include <QDebug>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

// The bundled fonts live in the static library's resources (empty when setup could not fetch them).
static void initFontResources() { Q_INIT_RESOURCE(outfit_fonts); }

namespace app::AppFonts {

QStringList bundledOutfitFiles() {
    initFontResources();
    QStringList files;
    const QDir dir(QStringLiteral(":/fonts/outfit"));
    for (const QString &name : dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

QString outfitFamilyShown() {
    QFont f;
    f.setFamilies({QString::fromLatin1(kOutfit)});
    return QFontInfo(f).family();
}

bool registerOutfit() {
    static bool done = false;
    static bool available = false;
    if (done) return available;
    done = true;
    for (const QString &file : bundledOutfitFiles()) {
        const int id = QFontDatabase::addApplicationFont(file);
        // addApplicationFont returns -1 for a file it cannot load. One file that carries the
        // family is enough.
        if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(QLatin1String(kOutfit))) available = true;
    }
    if (!available)
        qInfo().noquote() << "[AppFonts] Outfit is not installed (scripts/setup fetches it); texts that ask for it"
                             " use " + outfitFamilyShown();
    return available;
}

} // namespace app::AppFonts
