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
class QVBoxLayout;
class QWidget;

namespace app {

QVBoxLayout *addScrollingBody(QVBoxLayout *outer, QWidget *owner, int spacing);

} // namespace app
