/*
 * Decodes a photo, redraws it at its final size with a dark band and two pieces of text at the
 * foot, and returns it encoded, all in memory. The sizes come from watermarkGeometry. Counting and
 * drawing wrap the text through the same helper, so they agree when given the same width and font
 * size. The text must be laid out on an image from canvas(), whose resolution ties font points to
 * pixels.
 */
#include "modules/chamcong/ClockInWatermark.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "platform/errors/AppError.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace app::chamcong {

namespace {

// Caps both the measured height and the lines drawn; a long place that wraps further loses the
// rest.
constexpr int kMaxLines = 2;
// Images are drawn at 72 dots per inch, so a font's point size is its size in pixels.
constexpr int kDotsPerMeterAt72Dpi = 2835;

// QTextLayout does not break at a plain newline; the line separator character makes it start a new
// line.
QString stampText(const QString &timeText, const QString &placeText) {
    return QStringLiteral("⏰ ") + timeText + QChar::LineSeparator + QStringLiteral("📍 ") + placeText;
}

QFont stampFont(double fontSize) {
    QFont font(QStringLiteral("Noto Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(fontSize);
    font.setWeight(QFont::Bold);
    return AppEmoji::withFallback(font);
}

// Lays the text out on `device` for `width`; the number of lines it needs.
int layOut(QTextLayout &layout, double width) {
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++count;
    }
    layout.endLayout();
    return count;
}

// An image with a zero side is null and cannot be painted on, hence the minimum of 1. The pixels
// are not initialised here.
QImage canvas(int width, int height) {
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeterAt72Dpi);
    image.setDotsPerMeterY(kDotsPerMeterAt72Dpi);
    return image;
}

} // namespace

// A 600 × 800 photo gives 480 × 640, a band of 76.8 and a font of 16.8. A 200-px-wide photo keeps
// its size, and its font of 7 is raised to 10. A width of 0 gives height 0 instead of a division
// by zero.
WatermarkGeometry watermarkGeometry(int photoWidth, int photoHeight) {
    WatermarkGeometry g;
    g.width = photoWidth > kWatermarkMaxWidth ? kWatermarkMaxWidth : photoWidth;
    g.height = photoWidth > 0 ? double(photoHeight) * g.width / double(photoWidth) : 0;
    g.band = 0.12 * g.height;
    g.fontSize = std::clamp(0.035 * g.width, 10.0, 20.0);
    return g;
}

// Only measures; the 1 × 1 image is there for its resolution. To match the stamp, pass the
// geometry's width less 20.
int watermarkLineCount(const QString &timeText, const QString &placeText, double width, double fontSize) {
    QImage image = canvas(1, 1);
    QTextLayout layout(stampText(timeText, placeText), stampFont(fontSize), &image);
    return layOut(layout, width);
}

QByteArray _addWatermarkToImage(const QByteArray &photo, const QString &timeText, const QString &placeText) {
    QBuffer input;
    input.setData(photo);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    // Applies the orientation stored in the photo, so the width and height used below are those of
    // the upright picture.
    reader.setAutoTransform(true);
    QImage source = reader.read();
    if (source.isNull()) throw platform::AppError(QStringLiteral("Không đọc được ảnh: ") + reader.errorString());

    const WatermarkGeometry g = watermarkGeometry(source.width(), source.height());
    QImage out = canvas(int(g.width), int(g.height));
    out.fill(AppColors::color(AppColors::black));
    {
        // The painter has its own block because it must have ended before `out` is encoded.
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRectF(0, 0, g.width, g.height), source);
        p.fillRect(QRectF(0, g.height - g.band, g.width, g.band), AppColors::translucent(AppColors::black, 128));

        QTextLayout layout(stampText(timeText, placeText), stampFont(g.fontSize), &out);
        // Leaves 10 px free on either side; the lines are drawn from x = 10.
        layOut(layout, g.width - 20);
        double textHeight = 0;
        for (int i = 0; i < std::min(layout.lineCount(), kMaxLines); ++i) textHeight += layout.lineAt(i).height();
        // Centres the lines in the band: for a height of 640 and 40 px of text, 563.2 + (76.8 −
        // 40) / 2 = 581.6. Each line adds its own offset from layOut.
        const double top = (g.height - g.band) + (g.band - textHeight) / 2;
        p.setPen(AppColors::color(AppColors::white));
        for (int i = 0; i < std::min(layout.lineCount(), kMaxLines); ++i)
            layout.lineAt(i).draw(&p, QPointF(10, top));
    }
    source = QImage();

    QByteArray bytes;
    QBuffer output(&bytes);
    output.open(QIODevice::WriteOnly);
    if (!out.save(&output, "JPEG", kWatermarkJpegQuality))
        throw platform::AppError(QStringLiteral("Không lưu được ảnh chấm công"));
    return bytes;
}

} // namespace app::chamcong
