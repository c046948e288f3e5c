#pragma once
// "In Hoá Đơn", the printing module's entry page (route "/bill_printer"): five cards opening the printer
// settings, the receipt designer, the two kitchen-ticket designers and the template gallery, a quick preview of
// the receipt template (unsaved edits included) and its reset (the replaced template goes to the history).
// Wider than 700: the cards in 3 columns (width:height 2.2), else 2 (1.6); a card is never lower than its content.
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QGridLayout;
class QVBoxLayout;

namespace app::bill_printer {

class BillPrinterHub : public QWidget {
    Q_OBJECT
public:
    explicit BillPrinterHub(QWidget *parent = nullptr);

    static constexpr int kWideAbove = 700;
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void layoutCards();
    static QCoro::Task<> confirmReset(QPointer<BillPrinterHub> self);

    QVBoxLayout *m_root = nullptr;
    QPointer<QWidget> m_body;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_cards;
    int m_columns = 0;
};

} // namespace app::bill_printer
