#pragma once
// Pieces of the login and registration screen on its dark background: the two-part tab switch
// (_TabBtn), the labelled input with an icon and a hint, and the wide action button with its busy ring
// (_ActionBtn).
#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QVariantAnimation;

namespace app {

class ProgressRing;

// One half of the switch: bold when selected (the switch draws the filled pill behind it).
class TabBtn : public QPushButton {
    Q_OBJECT
public:
    TabBtn(const QString &label, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

private:
    bool m_selected = false;
};

// Two TabBtns over an accent pill that slides to the selected one in 200 ms.
class TabSwitch : public QWidget {
    Q_OBJECT
public:
    TabSwitch(const QString &first, const QString &second, QWidget *parent = nullptr);
    int current() const { return m_current; }
    void setCurrent(int index);
    TabBtn *button(int index) const { return index == 0 ? m_first : m_second; }

signals:
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TabBtn *m_first;
    TabBtn *m_second;
    int m_current = 0;
    double m_pos = 0;  // 0 = first, 1 = second
    QVariantAnimation *m_anim;
};

// Label above, icon in front, hint inside, a message under it when set; password fields hide their text behind
// "•". A phone field takes only what a phone number is written with and says so under it when given anything else.
class AuthField : public QWidget {
    Q_OBJECT
public:
    AuthField(const QString &label, const QString &hint, const QString &icon, QWidget *parent = nullptr);
    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setPassword(bool hidden);
    void setPhoneInput();
    // The red message under the field; empty hides it. Editing the field clears it.
    void setMessage(const QString &text);
    QString message() const;
    // An eye button at the end that emits eyeToggled.
    void addEyeButton();
    void setEyeOpen(bool open);

signals:
    void eyeToggled();

private:
    QLabel *m_label;
    QLineEdit *m_edit;
    QLabel *m_message;
    QAction *m_eye = nullptr;
};

// The form's wide button: a small progress ring instead of the label while busy, and not pressable.
class ActionBtn : public QPushButton {
    Q_OBJECT
public:
    ActionBtn(const QString &label, QColor color, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QString m_label;
    bool m_busy = false;
    ProgressRing *m_ring;
};

// The red box under the form: an error icon and the text; hidden while the text is empty.
class ErrorBox : public QFrame {
    Q_OBJECT
public:
    explicit ErrorBox(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;

private:
    QLabel *m_text;
};

} // namespace app
