#include "core/theme/AppEmoji.h"

#include "core/theme/AppFonts.h"

#include <QDebug>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>

namespace app::AppEmoji {

namespace {

// Names no font file carries: Qt's stand-ins for fontconfig's aliases and the generic names of style sheets. Qt
// draws such a name with the first family of its fallback list, which the substitutes head: they name the family
// it stood for first.
const char *const kStandInNames[] = {"Sans Serif", "Serif", "Monospace", "sans-serif", "serif", "monospace"};

// The family name without the foundry Qt adds where two foundries share it ("Nimbus Sans [urw]").
QString bareFamily(const QString &family) {
    const qsizetype bracket = family.indexOf(QLatin1String(" ["));
    return (bracket > 0 ? family.left(bracket) : family).trimmed();
}

bool sameFamily(const QString &a, const QString &b) {
    return bareFamily(a).compare(bareFamily(b), Qt::CaseInsensitive) == 0;
}

QString shownFamily(const QString &name) {
    QFont f;
    f.setFamilies({name});
    return QFontInfo(f).family();
}

QStringList &substituted() {
    static QStringList names;
    return names;
}

} // namespace

void installFallback() {
    for (const QString &name : std::as_const(substituted())) QFont::removeSubstitutions(name);
    substituted().clear();
    const QString emoji = QString::fromLatin1(kFamily);
    if (!QFontDatabase::hasFamily(emoji)) {
        static bool told = false;
        if (!told)
            qInfo().noquote() << "[AppEmoji] " + emoji + " is not installed (scripts/setup installs it): emoji show as"
                                 " the installed fonts draw them";
        told = true;
        return;
    }

    // What each stand-in name shows today, read before any substitution is in place.
    QStringList standIns;
    for (const char *name : kStandInNames) standIns << QString::fromLatin1(name);
    standIns << QGuiApplication::font().families() << QString::fromLatin1(AppFonts::kOutfit);
    standIns.removeDuplicates();
    QList<std::pair<QString, QString>> shown;
    for (const QString &name : std::as_const(standIns)) shown.append({name, shownFamily(name)});

    const auto isStandIn = [&](const QString &family) {
        return std::any_of(standIns.cbegin(), standIns.cend(), [&](const QString &n) { return sameFamily(n, family); });
    };
    for (const QString &family : QFontDatabase::families()) {
        if (sameFamily(family, emoji) || isStandIn(family)) continue;
        // Asked for with its foundry or, as texts do, without.
        for (const QString &name : {family, bareFamily(family)}) {
            QFont::insertSubstitution(name, emoji);
            substituted() << name;
        }
    }
    for (const auto &[name, family] : shown) {
        if (sameFamily(family, emoji)) continue;
        QStringList behind;
        if (!sameFamily(family, name)) behind << family;
        behind << emoji;
        QFont::insertSubstitutions(name, behind);
        substituted() << name;
    }
}

QFont font(int pixelSize) {
    QFont f;
    f.setFamilies({QString::fromLatin1(kFamily)});
    f.setPixelSize(pixelSize);
    return f;
}

QFont withFallback(const QFont &base) {
    QFont f = base;
    // An alias such as "Sans Serif" is no family of its own: a list headed by it would start at the emoji font.
    const QString own = QFontInfo(base).family();
    if (own != QLatin1String(kFamily)) f.setFamilies({own, QString::fromLatin1(kFamily)});
    return f;
}

QPixmap pixmap(const QString &glyph, int size, qreal dpr) {
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    // The font's pictures are a little wider than its pixel size: fit the advance into the square.
    QFont f = font(size);
    const qreal advance = QFontMetricsF(f).horizontalAdvance(glyph);
    if (advance > size) f.setPixelSize(qMax(1, int(size * size / advance)));
    QPainter p(&pm);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setFont(f);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, glyph);
    return pm;
}

QIcon icon(const QString &glyph, int size) {
    QIcon icon;
    icon.addPixmap(pixmap(glyph, size, 1.0));
    icon.addPixmap(pixmap(glyph, size, 2.0));
    return icon;
}

} // namespace app::AppEmoji
