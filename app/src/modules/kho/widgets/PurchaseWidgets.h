#pragma once
// Small pieces the purchasing pages share: section headings, the photo buttons and the buttons over a photo.
#include <QColor>
#include <QString>

class QPushButton;
class QToolButton;
class QWidget;

namespace app {

// `_buildSectionHeader`: a small sign in the accent colour and the heading in bold navy.
QWidget *purchaseSectionHeader(const QString &icon, const QString &title, QWidget *parent);
// A photo source button ("Chụp ảnh", "Thư viện"): a round sign over its label, `height` high, in `color`.
QToolButton *photoSourceButton(const QString &icon, const QString &label, QColor color, int height, QWidget *parent);
// The small round red button with a cross over a photo (removes it).
QPushButton *photoRemoveButton(QWidget *parent);
// The dark "Đổi ảnh" pill over a photo.
QPushButton *photoChangePill(QWidget *parent);

} // namespace app
