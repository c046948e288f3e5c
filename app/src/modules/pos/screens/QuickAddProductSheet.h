#pragma once
// `_QuickAddProductSheet`: a new menu product from the counter: name, sale and cost price (typed money: "25.000"
// is 25,000 đ), one of five categories (or none) and one of seven units. The save action is the opener's; the
// sheet waits for it and stays open (with everything typed) when it fails.
#include <QFrame>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace app::cashbook {
class ChoicePill;
}

namespace app::pos {

class FormField;

// What the sheet hands to the save action.
struct QuickProduct {
    QString name;
    double sellPrice = 0;
    double costPrice = 0;
    QString category; // empty: none
    QString unit;
};

class QuickAddProductSheet : public QFrame {
    Q_OBJECT
public:
    using SaveAction = std::function<QCoro::Task<bool>(QuickProduct)>; // true: saved (the action closed the sheet)
    QuickAddProductSheet(QString initialName, SaveAction save, QWidget *parent = nullptr);

    static const QStringList &categories();
    static const QStringList &units();

    FormField *nameField() const { return m_name; }
    FormField *priceField() const { return m_price; }
    FormField *costField() const { return m_cost; }
    QPushButton *saveButton() const { return m_save; }
    QString previewText() const; // the header badge, empty when hidden
    QString category() const { return m_category; }
    QString unit() const { return m_unit; }
    void chooseCategory(const QString &category);
    void chooseUnit(const QString &unit);
    bool isSaving() const { return m_saving; }

    void _save();
    void setSaving(bool saving);

private:
    void renderChips();

    SaveAction m_action;
    FormField *m_name;
    FormField *m_price;
    FormField *m_cost;
    QLabel *m_preview;
    QList<cashbook::ChoicePill *> m_categoryChips;
    QList<cashbook::ChoicePill *> m_unitChips;
    QString m_category;
    QString m_unit = QStringLiteral("phần");
    QPushButton *m_save;
    bool m_saving = false;
};

} // namespace app::pos
