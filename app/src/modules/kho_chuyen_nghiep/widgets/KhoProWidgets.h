#pragma once
// Small pieces the recipe screens share: the navy page bar, labels, section titles, white cards, tinted chips,
// the painted bars (the food-cost bar of a card, the two-part bar of the profit card) and the ⋮ menu.
//
//   auto *bar = new KhoProAppBar(QStringLiteral("Tạo công thức"), this);   // back closes the page
//   QVBoxLayout *col = nullptr;
//   QFrame *card = whiteCard(this, &col, QStringLiteral("infoCard"));
//   col->addWidget(chip(QStringLiteral("Còn"), palette::green, card));
#include "shared/widgets/ShareBar.h"
#include <QFrame>
#include <QList>
#include <QPair>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace app::khopro {

// A label in `color` of `px` pixels and `weight`.
QLabel *textLabel(const QString &text, int px, int weight, QRgb color, QWidget *parent, const QString &name = {});
// The same for a name in a card: whole, a long one goes on over more lines.
QLabel *nameLabel(const QString &text, int px, int weight, QRgb color, QWidget *parent, const QString &name = {});
// A small pill: text in `color` on a pale tint of it.
QLabel *chip(const QString &text, QRgb color, QWidget *parent, const QString &name = {});
// An icon and a bold title above a section's card.
QWidget *sectionTitle(const QString &icon, const QString &text, QWidget *parent, const QString &name = {});
// A row of chips in a horizontal scroller (wheel or drag, no bar), 40 px high.
QWidget *chipScroller(QWidget *row, QWidget *parent);
// A round filter chip: filled purple when `on`, outlined otherwise.
void styleFilterChip(QPushButton *chip, bool on);
// A white rounded card with the faint section shadow; `column` receives its layout.
QFrame *whiteCard(QWidget *parent, QVBoxLayout **column, const QString &name = {});

// The navy bar of a pushed page: the back arrow (closes the page without a result) and the title; widgets added
// at the right.
class KhoProAppBar : public QFrame {
    Q_OBJECT
public:
    explicit KhoProAppBar(const QString &title, QWidget *parent = nullptr);
    void addWidget(QWidget *widget);
    QPushButton *backButton() const { return m_back; }
    QLabel *title() const { return m_title; }

private:
    QHBoxLayout *m_row;
    QPushButton *m_back;
    QLabel *m_title;
};

// A tab page pushed on its own: `content` under a KhoProAppBar with `title`.
QWidget *pageWithBar(const QString &title, QWidget *content, const QString &name = {});

// Two segments side by side whose lengths are in the ratio first : second.
class SplitBar : public QWidget {
    Q_OBJECT
public:
    SplitBar(int first, int second, QColor firstColor, QColor secondColor, QWidget *parent = nullptr);
    QPair<int, int> parts() const { return {m_first, m_second}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_first;
    int m_second;
    QColor m_firstColor;
    QColor m_secondColor;
};

// The ⋮ menu: a small popup under `anchor` with one row per entry; a tap closes it and runs the entry's action.
struct MenuEntry {
    QString name; // object name of the row
    QString text;
    QRgb color = 0;
    std::function<void()> action;
};
class MoreMenu : public QFrame {
    Q_OBJECT
public:
    static MoreMenu *popup(QWidget *anchor, QList<MenuEntry> entries);
    // Runs the entry named `name` as a tap does (closes first).
    bool trigger(const QString &name);

private:
    explicit MoreMenu(QList<MenuEntry> entries, QWidget *parent);
    QList<MenuEntry> m_entries;
};

} // namespace app::khopro

class QComboBox;
class QPlainTextEdit;

namespace app::khopro {

// A drop-down in the stock screens' input look; `hint` shows while nothing is chosen (index −1).
QComboBox *khoCombo(const QStringList &entries, const QString &hint, QWidget *parent, const QString &name = {});
// A multi-line field in the same look.
QPlainTextEdit *khoTextArea(const QString &hint, int lines, QWidget *parent, const QString &name = {});
// A small red line under a field; hidden while `text` is empty.
QLabel *fieldError(QWidget *parent, const QString &name = {});
void setFieldError(QLabel *label, const std::optional<QString> &text);

} // namespace app::khopro
