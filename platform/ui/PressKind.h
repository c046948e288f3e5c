#pragma once
// What a second press within the double-click interval does on a control that stayed under it. Most controls act
// once per double click (save, send, pay, print, open a page, sheet or row, switch a toggle): the second press does
// nothing, even when the first one's action has already finished. A control that counts acts on every press however
// fast: a stepper's "+" and "−", a product card, a keypad key, a step arrow of a date or a period. Text fields keep
// their own double click (a word is selected); spin boxes and scroll bars count.
//
//   platform::ui::setCounts(plusButton);        // where the control is made
//   platform::ui::counts(widget)                // what the press guard asks
//
// The kind is the control's own: it is not inherited by its children (a card that counts and a button on it that
// does not are two controls).
class QWidget;

namespace platform::ui {

void setCounts(QWidget *control, bool counts = true);
bool counts(const QWidget *control);

// A keypad's key counts, and a press inside it is always its own: a double tap's second press that drifted from the
// key beside it enters this key, not the first one.
void setKeypadKey(QWidget *control);
bool isKeypadKey(const QWidget *control);

} // namespace platform::ui
