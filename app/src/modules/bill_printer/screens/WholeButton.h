#pragma once
// A push button as large as its text and icon need. The theme's style sheet gives buttons a small "min-height",
// put back each time the button is polished (when it or a parent comes under another style sheet), so a layout
// short of room, such as a scroll area's content at its smallest, would make a plain button lower than what it
// shows.
#include <QPushButton>

namespace app::bill_printer {

class WholeButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent *event) override;
};

} // namespace app::bill_printer
