#pragma once
// `_TableSessionSheet`: one occupied table at 85 % of the height: its rows grouped by product, price, note,
// options and kitchen state, with status and options; note field and quick notes for unsent rows (a sent row shows
// its note read-only; the back end refuses another note for it, migration 0164; a line another device sends while
// a note is typed for it here says "Món đã gửi bếp: không sửa được ghi chú."); steppers and delete for unsent
// rows (back-end steps of ±1 on one stored row, so taps from several devices all count); minus and cancel for sent
// rows (reason, approval, one back-end transaction); the total, "Thêm món", the kitchen send and "Thanh toán"
// (TableCheckoutFlow); "Chuyển" and "Huỷ bàn" in the header. The rows are kept by key (a shown row's first stored
// id) and changed in place: a re-read after a write, another device's change or the poll keeps the rows, the footer
// and the row in view; a re-read in progress shows what was read last. A note field follows the stored note unless
// typed into since it was last saved. The rows keep room for two of them whole with their notes: a low sheet lets
// its header scroll with them and puts its footer's buttons side by side (`kLowSheet`).
#include "modules/ban/models/BanSessionItemModel.h"
#include "modules/ban/models/BanSessionModel.h"
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/models/BanZoneModel.h"
#include "modules/ban/rules/SessionRows.h"
#include "shared/widgets/ReflowBox.h"

#include <QFrame>
#include <QHash>
#include <QSet>
#include <QPointer>
#include <exception>
#include <memory>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QResizeEvent;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace app {
class KeyedRows;
}

namespace app::ban {

class BusyVeil;
class SendKitchenButton;
class TableCheckoutFlow;

class TableSessionSheet : public QFrame {
    Q_OBJECT
public:
    // Opens the sheet over `context` and waits for it to close. `addAtStart`: the add-items sheet opens at once.
    static QCoro::Task<> open(QWidget *context, BanTableModel table, BanSessionModel session, BanZoneModel zone,
                              bool addAtStart);
    // The add-items step (tests and the stand-in swap it).
    static std::function<QCoro::Task<>(QWidget *sheet, BanSessionModel session)> &addItemsStep();

    TableSessionSheet(BanTableModel table, BanSessionModel session, BanZoneModel zone, QWidget *parent = nullptr);
    ~TableSessionSheet() override;

    const QList<ShownRow> &rows() const { return m_rows; }
    double total() const { return m_total; }
    QString totalText() const;
    bool isEmptyStateShown() const { return m_emptyShown; }
    QPushButton *payButton() const { return m_pay; }
    SendKitchenButton *sendButton() const { return m_send; }
    TableCheckoutFlow *checkoutFlow() const { return m_checkout; }
    // The note field of a shown unsent row (by its first stored id); nullptr for a sent row.
    QLineEdit *noteField(const QString &rowId) const;

    // The row operations (public for the tests).
    QCoro::Task<> stepQuantity(ShownRow row, int delta);
    QCoro::Task<> removeRow(ShownRow row);
    QCoro::Task<> saveNote(QString rowId, QString text);
    void toggleQuickNote(const ShownRow &row, const QString &chip);
    QCoro::Task<> addItems();
    QCoro::Task<> cancelTable();
    QCoro::Task<> transfer();
    bool isCancelling() const { return m_cancelling; }

    // Below this height the header scrolls with the lines and the footer's buttons stand side by side, so the lines
    // keep room for two of them whole, each with its note.
    static constexpr int kLowSheet = 620;
    bool isLow() const { return m_low; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setLow(bool low);
    // `items` null: still loading (`error` null) or failed.
    void render(const QList<BanSessionItemModel> *items, std::exception_ptr error);
    void showState(QWidget *state);
    void reportOvertakenNotes();
    QWidget *buildRow(const ShownRow &row);
    bool updateRow(QWidget *card, const ShownRow &row);
    void followNote(const QString &rowId, const BanSessionItemModel &item);
    void paintQuickNotes(QWidget *card, const QString &note);
    const ShownRow *shownRow(const QString &rowId) const;
    void showError(const QString &text, int durationMs);
    void setCancelling(bool cancelling);

    BanTableModel m_table;
    BanSessionModel m_session;
    BanZoneModel m_zone;
    QList<BanSessionItemModel> m_items;
    QList<ShownRow> m_rows;
    double m_total = 0;
    bool m_emptyShown = false;
    QString m_signature; // what the list shows: "" (nothing yet), "loading", "failed: …", "empty" or its rows
    QHash<QString, QString> m_noteTexts;  // row id → the field's text
    QHash<QString, QString> m_savedNotes; // row id → the note as stored (or being written)
    QSet<QString> m_pendingNotes;         // rows whose note is being written
    QSet<QString> m_editedNotes;          // rows whose field was typed into since its text was last saved
    QHash<QString, QString> m_queuedNotes; // row id → the text to write after the one on its way
    QSet<QString> m_refusedNotes;          // rows whose last note write was refused (and said so)
    QSet<QString> m_overtakenNotes;        // rows sent while their note field was on the sheet
    QHash<QString, QPointer<QLineEdit>> m_noteFields;
    ReflowBox *m_header;
    QWidget *m_rule;
    QVBoxLayout *m_contentCol; // the list's page: (the header on a low sheet,) the state or the rows
    ReflowBox *m_actions;      // the total, "Thêm món", the kitchen send and "Thanh toán"
    QList<ReflowBox::Arrangement> m_tallFooter;
    QList<ReflowBox::Arrangement> m_lowFooter;
    bool m_low = false;
    QVBoxLayout *m_stateBox;            // the progress, the error or the empty state
    QWidget *m_rowsHost;
    std::unique_ptr<KeyedRows> m_list; // the shown rows, by their first stored id
    QPointer<QWidget> m_state;
    QScrollArea *m_scroll;
    QLabel *m_totalLabel;
    SendKitchenButton *m_send;
    QPushButton *m_pay;
    TableCheckoutFlow *m_checkout;
    QWidget *m_footer;
    bool m_cancelling = false;
    BusyVeil *m_veil;
};

} // namespace app::ban
