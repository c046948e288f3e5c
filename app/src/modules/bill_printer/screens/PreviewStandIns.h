#pragma once
// Labelled stand-ins for the on-screen previews and the designer pages, which come with the designers: the
// receipt preview shows the state of the stored receipt template, the kitchen preview the station's ticket
// settings, the designers and the gallery a page that says they are not built yet. The cup-label mock is final.
#include <QFrame>
#include <QString>

namespace app::bill_printer {

// Watches billTemplateProvider: a spinner while it loads, "Lỗi tải mẫu: " + error, else the stand-in text.
class BillPreviewStandIn : public QFrame {
    Q_OBJECT
public:
    explicit BillPreviewStandIn(QWidget *parent = nullptr);
    QString text() const;

private:
    class QLabel *m_label;
};

// Watches the station's kitchen template cell ("bepBar" or the hot kitchen's).
class KitchenTicketPreviewStandIn : public QFrame {
    Q_OBJECT
public:
    explicit KitchenTicketPreviewStandIn(const QString &station, QWidget *parent = nullptr);
};

// A fixed sample cup label, 220 × 140.
QWidget *stickerMockPreview(QWidget *parent);

// The page of a designer or the gallery until they are built ("<title> — đang xây dựng").
QWidget *designerStandInPage(const QString &title);

} // namespace app::bill_printer
