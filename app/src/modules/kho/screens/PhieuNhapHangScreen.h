#pragma once
// `PhieuNhapHangScreen`: a goods-received note being entered. Products come from the picker (each once), with
// their quantities and unit costs; the supplier (chips of the store's suppliers, "Quản lý →" opens the supplier
// list), the day of receipt (today by default: then the moment the page opened; a picked day: its 00:00), a
// note and the invoice photo are optional. Saving hands it all to KhoRepository::createPurchaseOrder, marks the
// note list and the stock summary stale and closes the page with true.
//
// The note's id is made when the page opens: the top bar shows the number it will be saved under ("PO-" + day of
// receipt + the id's first 4 characters). The id is kept while an attempt's outcome is unknown (the band
// "saveNotice" says so, whatever is edited next), so a note whose answer was lost is never written twice. When the
// id already holds another note, the page stays open with its input, says what that note holds and takes a new
// id (and number): saving again writes a new note. Nothing is written before the save; closing discards the input.
#include "core/repositories/KeptSave.h"
#include "modules/kho/repository/KhoRepository.h"
#include "modules/kho/rules/PurchaseEntryRules.h"
#include "platform/facades/FilePicker.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace app {

class KhoChip;
class KhoPageBar;
class PhotoView;
class PoLineCard;
class TapArea;

class PhieuNhapHangScreen : public QWidget {
    Q_OBJECT
public:
    explicit PhieuNhapHangScreen(QWidget *parent = nullptr);

    // The page's note id and the number in the top bar.
    QString noteId() const { return m_noteId.id(); }
    QString numberShown() const;
    QDateTime receiptDate() const { return m_date; }
    bool isSaving() const { return m_saving; }
    std::optional<QString> supplierId() const { return m_supplierId; }
    std::optional<QString> invoicePath() const { return m_invoicePath; }
    QList<PoLineCard *> lineCards() const;
    QList<KhoChip *> supplierChips() const;
    double total() const;

    // What the buttons start.
    void pickProduct();
    void pickDate();
    void pickInvoice(platform::ImageSource source);
    void submit();
    void chooseSupplier(const std::optional<QString> &id, const std::optional<QString> &name);
    void setReceiptDay(const QDate &day);
    void setInvoice(const std::optional<QString> &path);
    void setSaving(bool saving);
    // What a save came to (the page's own flow; public for its coroutine).
    void settle(const PurchaseOrderReceipt &receipt, int lines);
    void fail(std::exception_ptr error);

private:
    void renderSuppliers();
    void markSuppliers();
    void renderDate();
    void renderLines();
    void renderInvoice();
    void renderFooter();
    void addLine(const StockItem &item);
    void removeLine(PoLineCard *card);

    rows::KeptSaveId m_noteId;
    QDateTime m_date;
    std::optional<QString> m_supplierId;
    std::optional<QString> m_supplierName;
    std::optional<QString> m_invoicePath;
    bool m_saving = false;
    QList<std::shared_ptr<kho::PoLine>> m_lines;

    KhoPageBar *m_bar;
    QPushButton *m_confirmTop;
    QWidget *m_supplierCard;
    QLabel *m_supplierSign;
    QLabel *m_supplierName_;
    QLabel *m_noSuppliers;
    QWidget *m_chipBox;
    TapArea *m_dateCard;
    QLabel *m_dateSign;
    QLabel *m_dateValue;
    QLabel *m_dateChevron;
    QWidget *m_linesLoading;
    QLabel *m_linesError;
    QWidget *m_linesBox;
    QVBoxLayout *m_cards;
    QPlainTextEdit *m_note;
    QWidget *m_photoButtons;
    PhotoView *m_photo;
    QLabel *m_total;
    QLabel *m_notice;
    QPushButton *m_submit;
    QWidget *m_submitRing;
};

} // namespace app
