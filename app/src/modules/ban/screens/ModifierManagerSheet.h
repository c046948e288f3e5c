#pragma once
// `ModifierManagerSheet` ("Cài đặt tùy chọn món"): the quick options of one product (`product_modifiers`), read
// by group name then position, both descending, and shown in blocks by group (no group: "Mặc định"). Adds an
// option (group, name, price change typed as money: "15.000" = 15000, "-5000" kept, other text refused under the
// bar), switches one on or off, deletes one for good. A failed read shows "Lỗi: …" with a retry; a failed write a
// floating "Lỗi: …" (the list stays as it was, the typed option stays in the bar).
#include "core/repositories/KeptSave.h"
#include "core/models/ProductModel.h"

#include <velico/Json.h>

#include <QFrame>
#include <QList>
#include <QPointer>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace app {

class ModifierManagerSheet : public QFrame {
    Q_OBJECT
public:
    explicit ModifierManagerSheet(ProductModel product, QWidget *parent = nullptr);
    // A resizable sheet: 75 % of the height, dragged between 40 % and 95 %.
    static QCoro::Task<> open(QWidget *context, ProductModel product);

    // The three example lines of the empty view, joined by line breaks.
    static QString exampleText();
    // "Thêm Mực  +15.000 đ" (the price only when above 0).
    static QString optionText(const Json &row);

    QLineEdit *groupField() const { return m_group; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *priceField() const { return m_price; }
    QPushButton *addButton() const { return m_add; }
    // "loading", "error", "empty" or "list".
    QString state() const;
    QString errorText() const;
    QString priceError() const;
    QLabel *saveNotice() const { return m_saveNotice; }
    const QList<Json> &rows() const { return m_rows; }
    // Groups in order, each "<group>: <option>, <option>…" (inactive options marked "(tắt)").
    QStringList groupTexts() const;
    bool isBusy() const { return m_busy; }

    void reload();
    void addModifier();
    void toggleModifier(const Json &row);
    void deleteModifier(const Json &row);

private:
    void render();
    static QCoro::Task<> load(QPointer<ModifierManagerSheet> self);
    static QCoro::Task<> insert(QPointer<ModifierManagerSheet> self, Json row);
    static QCoro::Task<> change(QPointer<ModifierManagerSheet> self, QString id, std::optional<bool> active);

    ProductModel m_product;
    QList<Json> m_rows;
    bool m_loaded = false;
    QString m_error;
    bool m_busy = false;
    QStackedWidget *m_pages;
    QLabel *m_errorLabel;
    QVBoxLayout *m_list;
    QLineEdit *m_group;
    QLineEdit *m_name;
    QLineEdit *m_price;
    QLabel *m_priceError;
    QPushButton *m_add;
    QWidget *m_spinner;
    QLabel *m_saveNotice;
    rows::KeptSaveId m_kept;
};

} // namespace app
