#pragma once
// Prepares a picked photo: scales it down to fit the caller's limits and re-encodes it as JPEG.
#include <QSize>
#include <QString>
#include <optional>

namespace hostplugins {

struct ImageLimits {
    std::optional<int> maxWidth;
    std::optional<int> maxHeight;
    std::optional<int> quality;  // 0–100
    bool any() const { return maxWidth || maxHeight || quality; }
};

// The size that fits `size` into the limits, keeping the aspect ratio; never larger than `size`.
QSize fittedSize(QSize size, const ImageLimits &limits);

// Writes the image at `source` into `folder` and returns the new file's path: unchanged (a copy)
// when there are no limits, otherwise scaled down and saved as JPEG at the given quality (100 when
// none is given). Transparent areas become white. Throws engine::ChannelError when `source` is
// not an image or the copy cannot be written.
QString prepareImage(const QString &source, const ImageLimits &limits, const QString &folder);

} // namespace hostplugins
