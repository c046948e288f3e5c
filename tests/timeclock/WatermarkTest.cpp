// The clock-in photo's stamp: size, band, type size, wrapping, and bytes that are not a picture.
#include "modules/chamcong/ClockInWatermark.h"
#include "platform/errors/AppError.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>

using namespace app::chamcong;

namespace {

// Encodes a plain picture in memory. Quality 95 keeps the colour close to the one filled in, which
// the grey limits in the pixel checks depend on.
QByteArray jpeg(int w, int h, QColor color = Qt::white) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

const QString kTime = QStringLiteral("07:05 03/02/2026");
const QString kPlace = QStringLiteral("10.762600, 106.660200");

} // namespace

TEST(Watermark, GeometryFollowsThePhotoWidth) {
    // The width is capped at 480 and the height follows the photo's ratio; a smaller photo is not
    // enlarged. The band is 12% of the output height, the type 3.5% of the output width but at
    // least 10. So 600 × 800 gives 480 × 640 with a band of 76.8 and type of 16.8, while a width
    // of 200 would give 7 and is raised to 10.
    struct Case {
        int w, h;
        double outW, outH, band, font;
    } cases[] = {
        {600, 800, 480, 640, 76.8, 16.8},
        {300, 400, 300, 400, 48, 10.5},
        {200, 300, 200, 300, 36, 10},     // smallest type
        {1200, 600, 480, 240, 28.8, 16.8},
        {480, 480, 480, 480, 57.6, 16.8},
    };
    for (const Case &c : cases) {
        const WatermarkGeometry g = watermarkGeometry(c.w, c.h);
        EXPECT_DOUBLE_EQ(g.width, c.outW) << c.w;
        EXPECT_DOUBLE_EQ(g.height, c.outH) << c.w;
        EXPECT_NEAR(g.band, c.band, 1e-9) << c.w;
        EXPECT_NEAR(g.fontSize, c.font, 1e-9) << c.w;
    }
    // The band of a 640 high picture starts at 563.2; the pixel rows used in the tests below are
    // chosen around this line.
    EXPECT_NEAR(watermarkGeometry(600, 800).height - watermarkGeometry(600, 800).band, 563.2, 1e-9);
    EXPECT_DOUBLE_EQ(watermarkGeometry(1000, 1000).fontSize, 16.8);  // 480 × 0.035, under the 20 limit
}

TEST(Watermark, StampedJpegHasTheOutputSizeAndADarkBandOnlyAtTheBottom) {
    const QByteArray out = _addWatermarkToImage(jpeg(600, 800), kTime, kPlace);
    ASSERT_TRUE(out.startsWith("\xFF\xD8"));  // JPEG
    const QString shots = qEnvironmentVariable("VELICO_SCREENSHOT_DIR");
    // Runs only when the variable names a folder; the checks don't depend on it.
    if (!shots.isEmpty() && QDir().mkpath(shots))  // for review
        QImage::fromData(out).save(shots + QStringLiteral("/timeclock_stamped_photo.png"));
    QImage stamped;
    ASSERT_TRUE(stamped.loadFromData(out));
    EXPECT_EQ(stamped.size(), QSize(480, 640));
    // Above the band the white photo is untouched; at the band's right end (no text) it is half dark.
    EXPECT_GT(qGray(stamped.pixel(240, 300)), 240);
    // Row 560 is just above the band's start at 563.2, row 600 well inside it.
    EXPECT_GT(qGray(stamped.pixel(470, 560)), 240);
    const int band = qGray(stamped.pixel(470, 600));
    // Half black over white gives a grey near 127; the margin on both sides allows for JPEG loss.
    EXPECT_GT(band, 110);
    EXPECT_LT(band, 145);
    // Some white text inside the band, left of its end.
    int bright = 0;
    // The bare band stays under 145, so a pixel above 220 in this area can only come from the
    // text.
    for (int x = 10; x < 300; ++x)
        for (int y = 570; y < 636; ++y)
            if (qGray(stamped.pixel(x, y)) > 220) ++bright;
    EXPECT_GT(bright, 50);

    QImage small;
    ASSERT_TRUE(small.loadFromData(_addWatermarkToImage(jpeg(300, 400), kTime, kPlace)));
    EXPECT_EQ(small.size(), QSize(300, 400));
    // The band is 48 high here and starts at row 352: row 354 has to be dark and row 349 still
    // white.
    EXPECT_GT(qGray(small.pixel(295, 400 - 48 + 2)), 100);
    EXPECT_LT(qGray(small.pixel(295, 400 - 48 + 2)), 150);
    EXPECT_GT(qGray(small.pixel(295, 400 - 48 - 3)), 240);
}

TEST(Watermark, ALongPlaceWrapsAndOnlyTwoLinesAreDrawn) {
    const WatermarkGeometry g = watermarkGeometry(600, 800);
    // The text has 20 less than the picture's width, 460 here, and each of the two texts fits on
    // one line of it.
    EXPECT_EQ(watermarkLineCount(kTime, kPlace, g.width - 20, g.fontSize), 2);
    const QString longPlace = QStringLiteral("Không xác định vị trí ") + QString(QStringLiteral("rất xa ")).repeated(30);
    EXPECT_GT(watermarkLineCount(kTime, longPlace, g.width - 20, g.fontSize), 2);

    // Whatever does not fit stays out of the picture: nothing is drawn above the band.
    QImage stamped;
    ASSERT_TRUE(stamped.loadFromData(_addWatermarkToImage(jpeg(600, 800), kTime, longPlace)));
    // Row 555 lies 8 pixels above the band; samples every 7 pixels across the width would meet
    // text that had grown upwards.
    for (int x = 0; x < 480; x += 7) EXPECT_GT(qGray(stamped.pixel(x, 555)), 235) << x;
}

TEST(Watermark, BytesThatAreNotAPictureFail) {
    // Unreadable and empty bytes both throw, so the caller never receives an unstamped or empty
    // photo in place of a stamped one.
    EXPECT_THROW(_addWatermarkToImage(QByteArray("not a picture"), kTime, kPlace), platform::AppError);
    EXPECT_THROW(_addWatermarkToImage(QByteArray(), kTime, kPlace), platform::AppError);
}
