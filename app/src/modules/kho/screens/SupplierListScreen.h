#pragma once
// `SupplierListScreen`: the store's suppliers (Z→A), one card each with its avatar, tags and contact lines, a ⋮
// menu to edit or delete, and "Thêm NCC" to add. It follows suppliersProvider and reloads it whenever the form
// closes and after a deletion, so the pickers that opened it show the change.
#include "modules/kho/models/SupplierModel.h"

#include <QFrame>
#include <QWidget>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace app {

// `_SupplierCard`: avatar, name, tag pills, the ⋮ menu ("Sửa thông tin", "Xoá") and the detail box.
class SupplierCard : public QFrame {
    Q_OBJECT
public:
    SupplierCard(SupplierModel supplier, QWidget *parent = nullptr);

    std::function<void()> onEdit;
    std::function<void()> onDelete;

    const SupplierModel &supplier() const { return m_supplier; }
    QMenu *menu() const { return m_menu; }
    QColor avatarColor() const;
    QStringList tagTexts() const;
    // The detail box's lines ("" list when it is hidden).
    QStringList detailTexts() const;

private:
    SupplierModel m_supplier;
    QMenu *m_menu;
};

class SupplierListScreen : public QWidget {
    Q_OBJECT
public:
    explicit SupplierListScreen(QWidget *parent = nullptr);

    QLabel *countLine() const { return m_count; }
    QPushButton *addButton() const { return m_add; }
    QList<SupplierCard *> cards() const;

    // `_openForm` (none: add) and `_confirmDelete`.
    void openForm(const std::optional<SupplierModel> &supplier);
    void confirmDelete(const SupplierModel &supplier);

private:
    void render();
    QWidget *emptyState();

    QFrame *m_header;
    QLabel *m_count;
    QScrollArea *m_scroll;
    QWidget *m_listBody;
    QVBoxLayout *m_list;
    QWidget *m_state = nullptr; // the loading / error / empty view
    QVBoxLayout *m_col;
    QPushButton *m_add;
};

} // namespace app
