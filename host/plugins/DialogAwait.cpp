/*
 * Turns a dialog's signals into an awaitable answer and finds the window the dialog should open
 * over. answerOf shares one AnswerState between two signal handlers and the awaiter. Whichever
 * signal comes first settles it, and a suspended caller is then resumed from the event loop, after
 * the signal's handlers have returned.
 */
#include "DialogAwait.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <coroutine>
#include <memory>
#include <utility>

namespace hostplugins {
namespace {

// The answer resumes the waiter through the application object, never through the dialog: a queued call aimed
// at a dialog deleted on close is dropped with it, and the wait would never end.
struct AnswerState {
    int result = QDialog::Rejected;
    bool done = false;
    std::coroutine_handle<> waiting;
    QMetaObject::Connection finished;
    QMetaObject::Connection destroyed;

    void settle(int value) {
        // A dialog can emit finished and later destroyed; the first answer stands and the waiter
        // is resumed once.
        if (done) return;
        done = true;
        result = value;
        QObject::disconnect(finished);
        QObject::disconnect(destroyed);
        // No waiter means the answer came before the co_await; await_ready then sees done and the
        // coroutine goes on without suspending.
        if (!waiting) return;
        const std::coroutine_handle<> h = std::exchange(waiting, {});
        QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
};

struct AnswerAwaiter {
    std::shared_ptr<AnswerState> st;
    bool await_ready() const noexcept { return st->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { st->waiting = h; }
    int await_resume() const noexcept { return st->result; }
};

bool ownWindow(const QWidget *w) {
    if (!w || !w->isVisible() || w->testAttribute(Qt::WA_DontShowOnScreen)) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

} // namespace

QWidget *dialogParent() {
    if (QWidget *active = QApplication::activeWindow(); ownWindow(active)) return active;
    QWidget *largest = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!ownWindow(w) || w->windowType() != Qt::Window) continue;
        if (qobject_cast<QMainWindow *>(w)) return w;
        // Multiplied in 64 bits so the product cannot overflow int. A 1280x800 window (1024000)
        // wins over a 400x300 one (120000).
        const auto area = [](const QWidget *x) { return qint64(x->width()) * x->height(); };
        if (!largest || area(w) > area(largest)) largest = w;
    }
    return largest;
}

QCoro::Task<int> answerOf(QDialog *dialog) {
    if (!dialog) co_return QDialog::Rejected;
    auto st = std::make_shared<AnswerState>();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // Both signals are connected before open(), so an answer given while the dialog is opening is
    // not lost.
    st->finished = QObject::connect(dialog, &QDialog::finished, [st](int result) { st->settle(result); });
    st->destroyed = QObject::connect(dialog, &QObject::destroyed, [st] { st->settle(QDialog::Rejected); });
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
    AnswerAwaiter answer{st};
    const int result = co_await answer;
    co_return result;
}

} // namespace hostplugins
