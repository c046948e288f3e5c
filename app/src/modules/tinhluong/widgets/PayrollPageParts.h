#pragma once
// Pieces the payroll pages and sheets share: the navy page bar, section headings with a rule, amount rows,
// figure cells, note boxes and cards.
//
//   auto *bar = new PayrollPageBar(QStringLiteral("recordBack"), this);   // back closes the page
//   bar->setTitles(record.staffName, period.name);
//   QPushButton *pdf = bar->addAction(QStringLiteral("pdf"), QStringLiteral("exportPdf"), QStringLiteral("Xuất PDF"));
#include <QColor>
#include <QFrame>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace app::tinhluong {

class PayrollPageBar : public QFrame {
    Q_OBJECT
public:
    // `backName`: object name of the back button, which closes the page ("Quay lại").
    explicit PayrollPageBar(const QString &backName, QWidget *parent = nullptr);
    void setTitles(const QString &title, const QString &subtitle = QString());
    // A white icon button at the right.
    QPushButton *addAction(const QString &icon, const QString &name, const QString &tooltip);
    // Any widget at the right (a text button …).
    void addWidget(QWidget *widget);
    QLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }
    QPushButton *back() const { return m_back; }

private:
    QHBoxLayout *m_row;
    QPushButton *m_back;
    QLabel *m_title;
    QLabel *m_subtitle;
};

// A card (white, rounded) that reports a tap.
class TapCard : public QFrame {
    Q_OBJECT
public:
    explicit TapCard(QWidget *parent = nullptr);
    std::function<void()> onTap;
};

// A section title followed by a rule across the rest of the line.
QWidget *sectionHeader(const QString &title, QWidget *parent);
// A row: the label at the left, the value at the right in `color` (bold when asked).
QWidget *amountRow(const QString &label, const QString &value, const QColor &color, QWidget *parent, bool bold = false,
                   int valuePixelSize = 14, const QString &valueName = QString());
// A value over its caption, centred.
QWidget *figureCell(const QString &value, const QString &caption, QWidget *parent, const QString &valueName = QString(),
                    const QColor &color = QColor());
// A pale box holding a text (notes, hints).
QLabel *noteBox(const QString &text, QWidget *parent);
// A white rounded card with its column layout.
QFrame *payrollCard(QWidget *parent, QVBoxLayout **column, const QString &name = QString());
// A text button shaped as a small pill in `color`.
QPushButton *pillButton(const QString &text, const QColor &color, QWidget *parent, const QString &name = QString());

} // namespace app::tinhluong
