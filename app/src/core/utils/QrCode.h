#pragma once
// A QR code as a square of modules (libqrencode, 8-bit data).
//
//   QrMatrix m = QrMatrix::encode(payload);   // low error correction
//   if (!m.isEmpty()) painter.fillPath(m.path(QRectF(x, y, 90, 90)), Qt::black);
#include <QByteArray>
#include <QPainterPath>
#include <QRectF>
#include <vector>

namespace app {

class QrMatrix {
public:
    enum class Level { L, M, Q, H };

    // The smallest code that holds the UTF-8 of `text`; empty when it cannot be made (too long).
    static QrMatrix encode(const QString &text, Level level = Level::L);

    bool isEmpty() const { return m_size == 0; }
    int size() const { return m_size; } // modules per side
    bool dark(int x, int y) const { return m_dark[std::size_t(y) * std::size_t(m_size) + std::size_t(x)]; }
    // The dark modules as one path filling `square` (no quiet zone).
    QPainterPath path(const QRectF &square) const;

private:
    int m_size = 0;
    std::vector<bool> m_dark;
};

} // namespace app
