// The bundled Outfit typeface (registered at start, or the fallback named once) and the soft shadows painted
// under tiles (offset, blur and a negative spread).
#include "TextSupport.h"
#include "core/theme/AppFonts.h"
#include "platform/ui/Shadow.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

TEST(Typeface, OutfitIsRegisteredWhenBundledElseTheFallbackIsNamedOnce) {
    testsupport::LogCapture log;
    const bool available = app::AppFonts::registerOutfit();
    app::AppFonts::registerOutfit();  // a second call does nothing more
    if (app::AppFonts::bundledOutfitFiles().isEmpty()) {
        // built without the fetched files (offline set-up): the fallback is named, once
        EXPECT_FALSE(available);
        EXPECT_LE(log.count(QStringLiteral("[AppFonts] Outfit is not installed")), 1);
        return;
    }
    EXPECT_TRUE(available);
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Outfit")));
    EXPECT_EQ(app::AppFonts::outfitFamilyShown(), QStringLiteral("Outfit"));
    EXPECT_EQ(log.count(QStringLiteral("[AppFonts]")), 0);
    // every weight the screens ask for is there
    for (const int weight : {400, 500, 600, 700, 800, 900}) {
        QFont f(QStringLiteral("Outfit"));
        f.setWeight(QFont::Weight(weight));
        EXPECT_EQ(QFontInfo(f).weight(), weight) << weight;
    }
}

TEST(SoftShadow, OffsetBlurAndSpread) {
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainterPath box;
    box.addRoundedRect(QRectF(50, 50, 100, 100), 26, 26);
    {
        QPainter p(&image);
        platform::ui::paintShadow(p, box, QColor(0, 0, 0, 107), QPointF(0, 7), 18, -4);  // 42 %
    }
    auto alpha = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
    EXPECT_GT(alpha(100, 100), 90);           // dark under the middle
    EXPECT_GT(alpha(100, 160), alpha(100, 50));  // more below than above: moved 7 px down
    EXPECT_GT(alpha(100, 50), 0);             // the blur reaches past the shape …
    EXPECT_EQ(alpha(100, 5), 0);              // … but not far
    EXPECT_EQ(alpha(5, 100), 0);
    EXPECT_LT(alpha(52, 100), alpha(100, 100) / 2);  // the spread −4 keeps the edge soft inside the shape
}
