#pragma once
// The counter's note sheets: `_ItemNoteSheet` (one cart line; 8 quick-note chips appended with ", ") and
// `_OrderNoteSheet` (the whole order). "Lưu ghi chú" saves the trimmed text (empty: no note); "Xóa", shown only
// when a note was there at opening, clears it. The cart rows open them through `CartNoteSheets`.
#include <QFrame>
#include <functional>
#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace app::pos {

class PosNoteSheet : public QFrame {
    Q_OBJECT
public:
    using Save = std::function<void(QString)>;

    // Item sheet: chips and the product name; order sheet: no chips.
    PosNoteSheet(bool forItem, QString subtitle, QString note, Save save, QWidget *parent = nullptr);

    static const QStringList &quickNotes();
    static void openForLine(QWidget *context, const QString &lineId, const QString &productName,
                            std::optional<QString> note);
    static void openForOrder(QWidget *context, std::optional<QString> note);
    // Installs both into the cart rows' hooks.
    static void install();

    QPlainTextEdit *field() const { return m_field; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *chip(const QString &text) const;
    void appendChip(const QString &text);

private:
    Save m_save;
    QPlainTextEdit *m_field;
    QPushButton *m_saveButton;
    QPushButton *m_clear = nullptr;
};

} // namespace app::pos
