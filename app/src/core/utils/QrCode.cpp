/*
 * Encodes text through libqrencode into a square grid of dark flags, then turns the grid into a
 * painter path. An empty matrix stands for both empty text and a failed encode, and its path is
 * empty too.
 */
#include "core/utils/QrCode.h"

#include <QString>
#include <qrencode.h>

namespace app {

QrMatrix QrMatrix::encode(const QString &text, Level level) {
    QrMatrix m;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty()) return m;
    const QRecLevel lv = level == Level::L   ? QR_ECLEVEL_L
                         : level == Level::M ? QR_ECLEVEL_M
                         : level == Level::Q ? QR_ECLEVEL_Q
                                             : QR_ECLEVEL_H;
    // Version 0 lets the library choose the size. The result belongs to this function until
    // QRcode_free, so the modules are copied out first.
    QRcode *code =
        QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()), 0, lv);
    if (!code) return m;
    m.m_size = code->width;
    m.m_dark.resize(std::size_t(code->width) * std::size_t(code->width));
    // Only the lowest bit of a module byte says dark or light.
    for (std::size_t i = 0; i < m.m_dark.size(); ++i) m.m_dark[i] = code->data[i] & 1;
    QRcode_free(code);
    return m;
}

QPainterPath QrMatrix::path(const QRectF &square) const {
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    if (isEmpty()) return p;
    // The width alone sets the cell size, for rows as well as columns.
    const qreal cell = square.width() / m_size;
    for (int y = 0; y < m_size; ++y) {
        // Runs of dark modules in a row become one rectangle.
        int x = 0;
        while (x < m_size) {
            if (!dark(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < m_size && dark(end, y)) ++end;
            // A run from x = 0 to 6 has end = 7 and gives one rectangle seven cells wide.
            p.addRect(QRectF(square.left() + x * cell, square.top() + y * cell, (end - x) * cell, cell));
            x = end;
        }
    }
    return p;
}

} // namespace app
