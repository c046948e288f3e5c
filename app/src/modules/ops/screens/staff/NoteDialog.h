#pragma once
// `_NoteDialog`: "Ghi chú sự cố" with one multi-line field. "Hoàn thành" answers the trimmed text (empty: no
// note), "Bỏ qua" answers no note; a tap outside or Escape answers nothing at all (the task is not completed).
//
//   std::optional<NoteAnswer> a = co_await NoteDialog::ask(this);
//   if (a) complete(log, a->notes);
#include <QWidget>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app::ops {

struct NoteAnswer {
    std::optional<QString> notes;
};

class NoteDialog {
public:
    static QCoro::Task<std::optional<NoteAnswer>> ask(QWidget *context);
};

} // namespace app::ops
