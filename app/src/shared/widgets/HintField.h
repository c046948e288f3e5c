#pragma once
// A line edit whose hint is its label: the hint reads whole at any width. Where the field is narrower than the hint,
// the hint wraps between its words and the field is as tall as its lines (also while text is typed, so the row does
// not jump); at its width it is the one-line field a `QLineEdit` with a placeholder is.
//
//   auto *phone = new HintField(QStringLiteral("SĐT khách hàng (tích điểm)..."), this);
#include <QLineEdit>

namespace app {

class HintField : public QLineEdit {
    Q_OBJECT
public:
    explicit HintField(const QString &hint, QWidget *parent = nullptr);

    QString hint() const { return m_hint; }
    void setHint(const QString &hint);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Where the text goes at the field's present size: inside its frame, padding and text margins, clear of its
    // action icons.
    QRect textArea() const;
    // The hint's lines' height at a text area `width` wide.
    int hintHeight(int width) const;

    QString m_hint;
};

} // namespace app
