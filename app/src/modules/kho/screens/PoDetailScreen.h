#pragma once
// `PoDetailScreen`: one goods-received note: number and date, status, value, supplier, note, lines and invoice
// photo. The note is read again when the page opens (a change made elsewhere shows); a failed read shows
// "Lỗi: …" with "Thử lại". A note not cancelled can be edited (PoEditSheet) and cancelled (a reason of at most
// 200 characters); a cancellation closes the page with true. Its refusals (the stock check) are shown as they
// come, without "Lỗi: ".
#include "modules/kho/models/PurchaseOrderModel.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace app {

class KhoPageBar;
class PhotoView;

class PoDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit PoDetailScreen(PurchaseOrderModel po, QWidget *parent = nullptr);

    const PurchaseOrderModel &po() const { return m_po; }
    bool isLoading() const { return m_loading; }
    bool isCancelling() const { return m_cancelling; }
    bool isSaving() const { return m_saving; }
    QLabel *statusChip() const { return m_status; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *cancelButton() const { return m_cancel; }
    PhotoView *invoicePhoto() const { return m_photo; }
    // The lines on show: product name and second row.
    QStringList lineTexts() const;
    QString itemsMessage() const; // "Không có sản phẩm", "Lỗi: …" or "" (lines shown / loading)

    // `_loadItems`, `_confirmCancel`, `_showEditSheet`.
    void load();
    void confirmCancel();
    void showEditSheet();

    // The edit sheet's effect on the page.
    void setSaving(bool saving);
    void applyEdit(const std::optional<QString> &note, const std::optional<QString> &supplierName,
                   const std::optional<QString> &invoiceUrl);
    void setLoaded(std::optional<PurchaseOrderModel> po, QList<PurchaseItemModel> items, QString error);
    void setCancelling(bool cancelling);
    void markCancelled();

private:
    void render();
    QWidget *itemsView();

    PurchaseOrderModel m_po;
    QList<PurchaseItemModel> m_items;
    bool m_loading = true;
    QString m_loadError;
    bool m_cancelling = false;
    bool m_saving = false;

    KhoPageBar *m_bar;
    QLabel *m_status;
    QPushButton *m_edit;
    QVBoxLayout *m_content;
    QWidget *m_body;
    PhotoView *m_photo = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_itemsMessage = nullptr;
};

} // namespace app
