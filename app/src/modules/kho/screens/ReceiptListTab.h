#pragma once
// `_PhieuNhapListTab`, the inventory's "Phiếu nhập" tab: the store's goods-received notes (purchaseOrdersProvider),
// newest first, with the periods "Tất cả" / "Hôm nay" / "Tuần này" / "Tháng", a supplier choice (names in order of
// first appearance), the cancelled view "Đã huỷ", and cards built as they come into view (50 ms × position,
// 250 ms, rising from 5 % below). "Tạo phiếu" runs the host's action; the supplier list and a note's detail open
// labelled stand-ins until those pages exist.
#include "modules/kho/models/PurchaseOrderModel.h"
#include "modules/kho/rules/ReceiptListRules.h"
#include "shared/widgets/TapArea.h"

#include <QDateTime>
#include <QList>
#include <QWidget>
#include <functional>

class QComboBox;
class QPushButton;
class QLabel;
class QStackedWidget;

namespace app {

class LazyCardList;
namespace cashbook {
class ChoicePill;
}

// `_PoCard`: one note.
class PoCard : public TapArea {
    Q_OBJECT
public:
    explicit PoCard(PurchaseOrderModel note, QWidget *parent = nullptr);
    const PurchaseOrderModel &note() const { return m_note; }
    QStringList texts() const;

private:
    PurchaseOrderModel m_note;
};

class ReceiptListTab : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptListTab(std::function<void()> onCreate, QWidget *parent = nullptr);

    kho::ReceiptView view() const { return m_view; }
    void setView(kho::ReceiptView view);
    QString supplier() const { return m_supplier; }
    void setSupplier(const QString &supplier);
    // The dropdown's entries after "Tất cả NCC" ("" list when the dropdown is hidden).
    QStringList supplierChoices() const;
    bool isSupplierPickerShown() const;
    // "loading", "error", "empty" or "list"; the empty state's message lines.
    QString state() const;
    QString errorText() const;
    QString emptyText() const;
    const QList<PurchaseOrderModel> &shown() const { return m_shown; }
    LazyCardList *list() const { return m_list; }

    // Tests move the clock.
    static void setClockForTests(std::function<QDateTime()> clock);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void showState(int page); // loading, error or empty, in the cards' place
    void fitState();
    void openSuppliers();
    void openDetail(const PurchaseOrderModel &note);

    std::function<void()> m_onCreate;
    kho::ReceiptView m_view = kho::ReceiptView::all;
    QString m_supplier;
    QList<PurchaseOrderModel> m_all;
    QList<PurchaseOrderModel> m_shown;
    QPushButton *m_cancelledChip;
    QWidget *m_filterBar;
    QList<cashbook::ChoicePill *> m_segments;
    QWidget *m_supplierDivider;
    QComboBox *m_supplierPicker;
    QStackedWidget *m_pages;
    QLabel *m_error;
    QLabel *m_emptyIcon;
    QLabel *m_emptyText;
    QLabel *m_emptyHint;
    LazyCardList *m_list;
};

} // namespace app
