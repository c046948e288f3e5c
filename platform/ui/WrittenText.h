#pragma once
// Texts shown as written. Buttons, tool buttons, check boxes, radio buttons, group boxes, tabs, menus and actions
// read a single "&" in their text as a shortcut mark, which this app never uses: "Trà & Trà sữa" would read
// "Trà _Trà sữa". A text from the store's data (a name, a category, a note) or any label holding an "&" goes into
// such a widget through these; a label gets it as plain text, so "<…>" and "&amp;" read as written too.
//
//   auto *chip = platform::ui::writtenButton(category, strip);      // a new QPushButton
//   auto *check = platform::ui::writtenButton<QCheckBox>(name, box);
//   platform::ui::setWritten(button, name);                          // a button that exists
//   platform::ui::addWrittenTab(tabs, page, zone.name);
//   platform::ui::writtenText(button)                                // what it reads ("Trà & Trà sữa")
//   platform::ui::setWrittenToolTip(card, item.name);                // a tool tip that reads "Size <b>" as written
#include <QPushButton>
#include <QString>

class QAbstractButton;
class QAction;
class QGroupBox;
class QLabel;
class QTabBar;
class QTabWidget;
class QWidget;

namespace platform::ui {

// The label a shortcut-reading widget shows as `text`: every "&" doubled.
QString shortcutFree(const QString &text);
// The reverse: what such a label reads ("&&" is one "&", a lone "&" shows nothing).
QString readAs(const QString &label);

void setWritten(QAbstractButton *button, const QString &text);
void setWritten(QGroupBox *box, const QString &title);
void setWritten(QAction *action, const QString &text);
void setWritten(QLabel *label, const QString &text);
int addWrittenTab(QTabBar *bar, const QString &text);
int addWrittenTab(QTabWidget *tabs, QWidget *page, const QString &text);
void setWrittenTab(QTabBar *bar, int index, const QString &text);

QString writtenText(const QAbstractButton *button);
QString writtenTabText(const QTabBar *bar, int index);

// A tool tip that reads `text` as written. Qt shows a tool tip as markup where its text looks like some ("<b>",
// "Size <S>", "&lt;"): such a text goes in escaped, in a paragraph that keeps its spaces and line breaks; any other
// stays plain, as it is.
QString writtenToolTip(const QString &text);
void setWrittenToolTip(QWidget *widget, const QString &text);
// What a tool tip shows: its text, or the text of its markup where Qt reads it as markup.
QString readToolTip(const QString &toolTip);

template <typename Button = QPushButton>
Button *writtenButton(const QString &text, QWidget *parent = nullptr) {
    auto *button = new Button(parent);
    setWritten(button, text);
    return button;
}

} // namespace platform::ui
