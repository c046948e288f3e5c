// Icons never show as empty boxes: every role icon, module picture and module-picker picture is in the font (or
// the line-icon set) that draws it, and the colour-emoji font really draws colour offscreen.
#include "core/modules/ModuleConfig.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "modules/staff/RoleCatalog.h"
#include "modules/staff/RoleManagerScreen.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace app;

namespace {

struct Glyph {
    QString where;  // what shows it, and the key
    QString text;
};

QList<Glyph> allGlyphs() {
    QList<Glyph> out;
    for (const QString &key : roles::iconKeys())
        out.append({QStringLiteral("role icon ") + key, roles::iconGlyph(key)});
    for (const roles::ModuleEntry &m : roles::moduleCatalogue())
        out.append({QStringLiteral("role module ") + m.key, m.glyph});
    for (const ModuleConfig &m : moduleCatalog()) out.append({QStringLiteral("module ") + m.id, m.icon});
    return out;
}

// Joiners and variation selectors are consumed when the sequence is shaped; every other code point needs a picture.
bool shapedAway(char32_t cp) { return cp == 0x200D || cp == 0xFE0E || cp == 0xFE0F; }

bool hasColour(const QImage &image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 128 && c.hsvSaturation() > 100) return true;
        }
    return false;
}

int opaquePixels(const QImage &image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).alpha() > 64;
    return n;
}

} // namespace

TEST(IconGlyphs, TheColourEmojiFontIsInstalledAndChosen) {
    EXPECT_EQ(QFontInfo(AppEmoji::font(24)).family(), QString::fromLatin1(AppEmoji::kFamily))
        << "scripts/setup installs it (fonts-noto-color-emoji)";
    // Words keep their own font; the emoji font stands behind it.
    const QFont mixed = AppEmoji::withFallback(QFont());
    ASSERT_EQ(mixed.families().size(), 2);
    EXPECT_EQ(QFontInfo(mixed).family(), QFontInfo(QFont()).family());
    EXPECT_EQ(mixed.families().last(), QString::fromLatin1(AppEmoji::kFamily));
}

TEST(IconGlyphs, EveryRoleIconAndModulePictureIsOnePictureOfTheEmojiFont) {
    // Without merging, the metrics answer for the emoji font alone (not for fonts that would stand in).
    QFont font = AppEmoji::font(24);
    font.setStyleStrategy(QFont::NoFontMerging);
    ASSERT_EQ(QFontInfo(font).family(), QString::fromLatin1(AppEmoji::kFamily));
    const QFontMetricsF metrics(font);
    ASSERT_FALSE(metrics.inFontUcs4(U'A'));
    const QList<Glyph> glyphs = allGlyphs();
    EXPECT_EQ(glyphs.size(), 48 + 12 + 14);
    for (const Glyph &g : glyphs) {
        ASSERT_FALSE(g.text.isEmpty()) << g.where.toStdString();
        const QList<uint> points = g.text.toUcs4();
        for (const uint cp : points) {
            if (shapedAway(cp)) continue;
            EXPECT_TRUE(metrics.inFontUcs4(cp))
                << g.where.toStdString() << ": U+" << QString::number(cp, 16).toStdString();
        }
        // A joined sequence the font does not know would show as its parts side by side.
        const char32_t first = points.first();
        const qreal one = metrics.horizontalAdvance(QString::fromUcs4(&first, 1));
        EXPECT_LE(metrics.horizontalAdvance(g.text), one * 1.2) << g.where.toStdString();
    }
}

TEST(IconGlyphs, PicturesAreDrawnInColour) {
    // Every picture on one page, as the role manager draws them (a look at the font offscreen).
    QWidget page;
    page.setStyleSheet(QStringLiteral("background: white;"));
    auto *grid = new QGridLayout(&page);
    const QList<Glyph> glyphs = allGlyphs();
    for (int i = 0; i < glyphs.size(); ++i) {
        auto *cell = new QLabel(glyphs[i].text, &page);
        cell->setFont(AppEmoji::font(28));
        cell->setToolTip(glyphs[i].where);
        grid->addWidget(cell, i / 12, i % 12);
    }
    page.show();
    testsupport::saveScreenshot(&page, QStringLiteral("icon_glyphs"));

    for (const Glyph &g : glyphs) {
        const QImage image = AppEmoji::pixmap(g.text, 24).toImage();
        EXPECT_GT(opaquePixels(image), 24 * 24 / 8) << g.where.toStdString();
    }
    EXPECT_TRUE(hasColour(AppEmoji::pixmap(roles::iconGlyph(QStringLiteral("kitchen")), 48).toImage()));
    EXPECT_TRUE(hasColour(AppEmoji::pixmap(roles::iconGlyph(QStringLiteral("supervisor")), 48).toImage()));
}

TEST(IconGlyphs, TheModulePickerPicturesAreLineIcons) {
    for (const ModuleTileData &tile : moduleTileRegistry())
        EXPECT_TRUE(AppIcons::has(tile.icon)) << tile.key.toStdString() << ": " << tile.icon.toStdString();
    for (const char *name : {"check", "add_chart", "arrow_back", "add", "remove"})
        EXPECT_TRUE(AppIcons::has(QString::fromLatin1(name))) << name;
}

TEST(IconGlyphs, TheRoleSheetDrawsItsPicturesWithTheEmojiFont) {
    RoleEditSheet sheet(QStringLiteral("store"), std::nullopt, {});
    const QString family = QString::fromLatin1(AppEmoji::kFamily);
    int choices = 0;
    for (QPushButton *b : sheet.findChildren<QPushButton *>()) {
        if (!b->objectName().startsWith(QStringLiteral("iconChoice_"))) continue;
        ++choices;
        EXPECT_EQ(QFontInfo(b->font()).family(), family) << b->objectName().toStdString();
    }
    EXPECT_EQ(choices, 48);
    EXPECT_EQ(QFontInfo(sheet.findChild<QLabel *>(QStringLiteral("colorPreview"))->font()).family(), family);
    for (const roles::ModuleEntry &m : roles::moduleCatalogue()) {
        auto *check = sheet.findChild<QCheckBox *>(QStringLiteral("moduleCheck_") + m.key);
        ASSERT_TRUE(check);
        EXPECT_EQ(check->text(), m.label);
        EXPECT_FALSE(check->icon().isNull()) << m.key.toStdString();
    }
}

TEST(IconGlyphs, TheRoleCardDrawsItsPicturesWithTheEmojiFont) {
    StoreRole role;
    role.id = QStringLiteral("r1");
    role.name = QStringLiteral("Barista");
    role.icon = QStringLiteral("local_cafe");
    role.color = QStringLiteral("#B45309");
    RoleCard card(role, QStringLiteral("store"), {});
    const QString family = QString::fromLatin1(AppEmoji::kFamily);
    auto *icon = card.findChild<QLabel *>(QStringLiteral("roleIcon"));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->text(), roles::iconGlyph(QStringLiteral("local_cafe")));
    EXPECT_EQ(QFontInfo(icon->font()).family(), family);
    for (const roles::ModuleEntry &m : roles::moduleCatalogue()) {
        auto *tile = card.findChild<QPushButton *>(QStringLiteral("moduleTile_") + m.key);
        ASSERT_TRUE(tile);
        bool drawn = false;
        for (QLabel *label : tile->findChildren<QLabel *>())
            if (label->text() == m.glyph) drawn = QFontInfo(label->font()).family() == family;
        EXPECT_TRUE(drawn) << m.key.toStdString();
    }
}

// A line icon's white mark (the check of "check_circle", the "!" of "error") shows on an icon drawn in white too: cut
// out of its shape, so the surface behind it (a green notice) shows through; on a dark icon the mark stays white.
TEST(IconGlyphs, AWhiteMarkShowsOnAnIconAsLightAsWhite) {
    struct Case {
        const char *name;
        QPointF mark;  // on the mark, in the 24-unit grid
        QPointF shape; // on the shape, off the mark
    } cases[] = {
        {"check_circle", {10.5, 15.3}, {12, 4}}, {"error", {12, 10}, {12, 4}}, {"warning", {12, 12}, {12, 19.5}},
        {"location", {12, 9.5}, {12, 4}},        {"shield", {10.9, 14.6}, {12, 4}},
    };
    const QColor behind(0x2E, 0x7D, 0x32);
    for (const Case &c : cases) {
        for (const QColor &tone : {QColor(Qt::white), QColor(0x1B, 0x2A, 0x4A)}) {
            SCOPED_TRACE(std::string(c.name) + " in " + tone.name().toStdString());
            QImage image(48, 48, QImage::Format_ARGB32);
            image.fill(behind);
            {
                QPainter p(&image);
                p.drawPixmap(0, 0, AppIcons::pixmap(QString::fromLatin1(c.name), tone, 48));
            }
            const auto at = [&image](QPointF point) { return image.pixelColor((point * 2).toPoint()); };
            EXPECT_EQ(at(c.shape), tone);
            EXPECT_EQ(at(c.mark), tone == Qt::white ? behind : QColor(Qt::white));
        }
    }
}
