#pragma once
// Small controls of the counter: the quantity button of the cart rows, the stock label of the product cards, the
// labelled field of the quick product sheet and the counter's chips.
#include "modules/finance/widgets/FinanceWidgets.h"
#include "shared/widgets/TapArea.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;

namespace app::pos {

// `_QBtn`: a small rounded square tinted with the colour, the icon in the colour; a tap runs the action.
class QtyButton : public TapArea {
    Q_OBJECT
public:
    QtyButton(QString icon, QColor color, std::function<void()> action, QWidget *parent = nullptr);
    QString iconName() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QColor m_color;
};

// `_StockBadge`: a small rounded label in small bold type.
class StockBadge : public QLabel {
    Q_OBJECT
public:
    StockBadge(const QString &text, QColor textColor, QColor background, QWidget *parent = nullptr);
};

// `_FormField`: a filled field with a label above, an icon in the accent colour before the text and the
// validation message under it.
class FormField : public QFrame {
    Q_OBJECT
public:
    using Validator = std::function<QString(const QString &)>; // empty: valid
    FormField(const QString &label, const QString &icon, QColor accent, Validator validator = {},
              QWidget *parent = nullptr);
    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    // Runs the validation and shows its message; whether the field is valid.
    bool validate();
    QString errorText() const;

private:
    QLineEdit *m_edit;
    QLabel *m_error;
    Validator m_validator;
};

// A label at a pixel size and CSS weight (500 … 900) in a colour; `wrap` lets it wrap.
QLabel *textLabel(const QString &text, int px, int weight, const QColor &color, QWidget *parent, bool wrap = false);

// A rounded chip that is chosen or not (categories of the counter, units and categories of the quick sheet).
cashbook::ChoicePill *chip(const QString &label, QColor color, QWidget *parent = nullptr);

} // namespace app::pos
