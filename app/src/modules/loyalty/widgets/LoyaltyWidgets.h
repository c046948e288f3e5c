#pragma once
// The small pieces the loyalty tabs and sheets share: the empty view, the labelled form field, the header's
// figure pill and round icon button, the wallet's pill, the letter avatar and the side panel.
#include "modules/loyalty/models/LoyaltyStats.h"
#include "shared/widgets/TapArea.h"

#include <QColor>
#include <QFrame>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

#include <QPushButton>

namespace app::loyalty {

// `_emptyState`: the icon large in a pale grey over the centred text in muted grey (lines split on "\n").
QWidget *_emptyState(const QString &icon, const QString &text, QWidget *parent = nullptr);

// `_Field`: a filled, outlined text field with its label inside and an icon in front; `check` gives a message for
// text it does not accept (shown under the field by validate()). Two or more lines make a multi-line field.
class Field : public QFrame {
    Q_OBJECT
public:
    using Check = std::function<std::optional<QString>(const QString &)>;
    Field(const QString &label, const QString &icon, Check check = {}, int lines = 1, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QWidget *editor() const;
    QLineEdit *lineEdit() const { return m_line; }
    // Runs the check: shows its message and answers false, or hides the message and answers true.
    bool validate();
    QString errorText() const;

signals:
    void textChanged(const QString &text);

private:
    Check m_check;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    QLabel *m_error;
};

// `_StatPill`: an icon, the value large and bold and the label beneath on one line; the highlighted one in gold.
class StatPill : public QFrame {
    Q_OBJECT
public:
    StatPill(const QString &label, const QString &icon, bool highlight, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const;

private:
    QLabel *m_value;
};

// `_CircleIconBtn`: a 38-point rounded square holding the icon; a tap runs `onTap`.
class CircleIconBtn : public TapArea {
    Q_OBJECT
public:
    CircleIconBtn(const QString &icon, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {38, 38}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
};

// `_WalletChip`: the icon and label in the colour, on the colour at 12 % with a border at 30 %.
QWidget *walletChip(const QString &label, const QString &icon, const QColor &color, QWidget *parent = nullptr);

// A rounded square filled with a gradient of `color` holding the name's initial; `rank` 1–3 adds the gold, grey
// or bronze badge at its upper right corner.
class LetterAvatar : public QWidget {
    Q_OBJECT
public:
    LetterAvatar(const QString &name, const QColor &color, int size, int rank = 0, QWidget *parent = nullptr);
    QString letter() const { return m_letter; }
    int rank() const { return m_rank; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_letter;
    QColor m_color;
    int m_size;
    int m_rank;
};

// `_LoyaltyRightPanel`: one card "Tổng quan" with the customers, those with points, the active and the redeemed
// points (plain decimal form), 280 wide.
class LoyaltyRightPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    explicit LoyaltyRightPanel(QWidget *parent = nullptr);
    void setStats(const LoyaltyStats &stats);
    // The value texts of the four rows, in order.
    QStringList values() const;

private:
    QList<QLabel *> m_values;
};

// A sheet's full-width filled button: the icon and label, or while saving a small white ring (and the saving
// text, when given); disabled while saving.
class SaveButton : public QPushButton {
    Q_OBJECT
public:
    SaveButton(const QString &label, const QString &icon, const QColor &color, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    void setSaving(bool saving, const QString &savingText = {});
    bool isSaving() const { return m_saving; }

private:
    void render();
    QString m_label;
    QString m_icon;
    QString m_savingText;
    bool m_saving = false;
    QWidget *m_ring;
};

// A sheet's title row: the icon in the accent colour, the title and an optional grey line beneath.
QWidget *sheetTitle(const QString &icon, const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);

// An icon as a fixed-size label.
QLabel *iconLabel(const QString &icon, const QColor &color, int size, QWidget *parent = nullptr);

} // namespace app::loyalty
