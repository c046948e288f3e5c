#pragma once
// The form of a sheet of a fixed height, scrolling above its actions: the rows go into the layout this returns,
// inside a scroll area that takes the room the sheet's height leaves under what `outer` holds so far; what the caller
// adds to `outer` after it (the save button, the actions' row) stays in view, however long the form.
//
//   auto *outer = new QVBoxLayout(this);
//   outer->addWidget(title);
//   QVBoxLayout *form = addScrollingBody(outer, this, 12);
//   form->addWidget(nameField);  …
//   outer->addWidget(saveButton);
//
// `addFittingBody` is the same for a sheet or dialog as tall as its content: the body asks for the whole height of
// its rows at its width (so the sheet grows for them), and gives way, scrolling, only where the window leaves less.
// What stands outside it should not wrap (a wrapped label there makes the panel scroll as a whole again).
class QVBoxLayout;
class QWidget;

namespace app {

QVBoxLayout *addScrollingBody(QVBoxLayout *outer, QWidget *owner, int spacing);
QVBoxLayout *addFittingBody(QVBoxLayout *outer, QWidget *owner, int spacing);

} // namespace app
