#pragma once
// The two read-only sheets of the stock journal. `_HistorySheet` (70 % of the height): every movement of one
// product, newest first ("+12 kg", its note or "Nhập hàng"/"Xuất kho", the local time "d/M HH:mm").
// `_RecentMovementsSheet` (75 %): the store's 50 newest movements with the product's name ("Không rõ" when it is
// not among the products), the reason label and "+12"/"-3". Both follow their live lists while open.
#include "modules/kho/models/StockItem.h"
#include "modules/kho/models/StockMovementModel.h"

#include <QFrame>
#include <QHash>
#include <qcoro/qcorotask.h>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace app {

// What both sheets share: the frame, the list states and the rows' container.
class MovementSheetFrame : public QFrame {
    Q_OBJECT
public:
    // "loading", "error", "empty" or "list".
    QString state() const;
    QString errorText() const;
    // The rows' texts, one string per row (its labels joined by " | "), in order.
    QStringList rowTexts() const;

protected:
    explicit MovementSheetFrame(QWidget *parent);
    QVBoxLayout *frameColumn() const { return m_column; }
    void addList();
    // Shows the value's state; true when the rows are to be drawn (then `rows` is emptied).
    template <typename T>
    bool showState(const T &value);
    void showRows();
    QVBoxLayout *rows() const { return m_rows; }

private:
    QVBoxLayout *m_column;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_error = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

class HistorySheet : public MovementSheetFrame {
    Q_OBJECT
public:
    explicit HistorySheet(StockItem item, QWidget *parent = nullptr);
    static QCoro::Task<> open(QWidget *context, StockItem item);

private:
    void render();
    StockItem m_item;
};

class RecentMovementsSheet : public MovementSheetFrame {
    Q_OBJECT
public:
    explicit RecentMovementsSheet(QWidget *parent = nullptr);
    static QCoro::Task<> open(QWidget *context);

private:
    void render();
    QHash<QString, QString> m_names;
};

} // namespace app
