#pragma once
// The form of a sheet that scrolls above its actions: the rows go into the layout these return, inside a scroll area;
// what the caller adds to `outer` after it (the save button, the actions' row) stays in view, however long the form.
//
//   auto *outer = new QVBoxLayout(this);
//   outer->addWidget(title);
//   QVBoxLayout *form = addScrollingBody(outer, this, 12);
//   form->addWidget(nameField);  …
//   outer->addWidget(saveButton);
//
// `addScrollingBody` is for a sheet of a fixed height: the form takes the room the sheet's height leaves under what
// `outer` holds. `addFittingBody` is for a sheet as tall as its content: the form is as tall as its rows, up to the
// room the most its sheet may take leaves it, so the sheet grows with its rows and never scrolls as a whole where
// the window holds it; `owner` must be the sheet's content.
class QVBoxLayout;
class QWidget;

namespace app {

QVBoxLayout *addScrollingBody(QVBoxLayout *outer, QWidget *owner, int spacing);
QVBoxLayout *addFittingBody(QVBoxLayout *outer, QWidget *owner, int spacing);

} // namespace app
