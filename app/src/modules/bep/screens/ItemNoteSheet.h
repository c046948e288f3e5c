#pragma once
// `_ItemNoteSheet`: the kitchen's own note on one dish, saved into the line's kitchen note (trimmed; empty
// clears it). A failed save keeps the sheet open with "Lỗi: …".
#include "core/models/KitchenTicketModel.h"

#include <QFrame>
#include <QPointer>
#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace app::bep {

class ItemNoteSheet : public QFrame {
    Q_OBJECT
public:
    explicit ItemNoteSheet(KitchenTicketItemModel item, QWidget *parent = nullptr);

    static void open(QWidget *context, KitchenTicketItemModel item);

    QPlainTextEdit *field() const { return m_field; }
    QPushButton *saveButton() const { return m_save; }
    QString errorText() const;

private:
    static QCoro::Task<> save(QPointer<ItemNoteSheet> sheet, QString itemId, std::optional<QString> note);

    KitchenTicketItemModel m_item;
    QPlainTextEdit *m_field;
    QPushButton *m_save;
    QLabel *m_error;
};

} // namespace app::bep
