#pragma once
// "Lịch Sử Thiết Kế": the store's receipt template history on this device, newest first. A tap opens a card
// (one at a time) with a preview, "Xoá" (at once) and "Khôi phục mẫu này" (after a question: the current
// template is recorded as "Trước khôi phục …" unless it equals the newest entry, then the entry's template
// replaces it and is stored; the sheet closes).
//
//   co_await showBillHistorySheet(this);   // completes when the sheet closes
#include "modules/bill_printer/models/BillTemplateSnapshot.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace app::bill_printer {

QCoro::Task<> showBillHistorySheet(QWidget *context);

class BillHistorySheet : public QWidget {
    Q_OBJECT
public:
    explicit BillHistorySheet(std::optional<QString> store, QWidget *parent = nullptr);

    const QList<BillTemplateSnapshot> &snapshots() const { return m_list; }
    bool isLoaded() const { return m_loaded; }
    QString expandedId() const { return m_expanded; }

private:
    void reload();
    void render();
    QWidget *card(const BillTemplateSnapshot &snapshot);
    static QCoro::Task<> load(QPointer<BillHistorySheet> self);
    static QCoro::Task<> remove(QPointer<BillHistorySheet> self, QString id);
    static QCoro::Task<> restore(QPointer<BillHistorySheet> self, BillTemplateSnapshot snapshot);

    std::optional<QString> m_store;
    QList<BillTemplateSnapshot> m_list;
    bool m_loaded = false;
    quint64 m_loads = 0;
    QString m_expanded;
    QVBoxLayout *m_listLayout;
};

} // namespace app::bill_printer
