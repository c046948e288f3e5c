#pragma once
// What the report screen's loading tabs share: the period controls on top (they stay through loading and errors),
// then a body showing a ring while loading, the tab's content, or an error view with "Thử lại".
//
// A tab derives from ReportTab, puts its controls in controlsLayout(), and in reload() starts its read and hands
// the task to load():
//
//   void reload() override {
//       load(fetchRows(m_selection.range()), [this](const QList<Row> &rows) { show(rows); });
//   }
//
// Each load() supersedes the ones before it: only the answer of the latest is applied (an older, slower answer
// is dropped), and a failure of the latest shows the error view ("Lỗi: " + the error's text, or the tab's own view
// from setErrorView). "Thử lại" calls reload(). The screen calls reload() once when it shows the tab and again
// after a store switch, and refresh() when the store's sales change (followsSales()).
#include "platform/errors/AppError.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace app {

class ReportTab : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, content, error };

    explicit ReportTab(QWidget *parent = nullptr);

    // Reads the tab's data for its current selection (through load()).
    virtual void reload() = 0;
    // Reads again in the background, for the same selection (the store's figures changed): what is shown stays on
    // view until the answer replaces it in place, without the ring or the content's entrance motion.
    void refresh();
    // The tab's rows come from the store's sales or voids: the screen refreshes it when they change.
    virtual bool followsSales() const { return false; }

    State state() const { return m_state; }
    // The error text shown (empty unless in the error state).
    QString errorMessage() const { return m_error; }
    QVBoxLayout *controlsLayout() const { return m_controls; }
    QWidget *controlsArea() const { return m_controlsArea; }
    QPushButton *retryButton() const { return m_retry; }
    // The part below the controls (loading ring, content or error view).
    QWidget *bodyArea() const;

    // Starts a read; `apply` runs with its value only if no later load() started meanwhile.
    template <class T>
    void load(QCoro::Task<T> task, std::function<void(T)> apply) {
        const quint64 ticket = begin();
        awaitLatest<T>(QPointer<ReportTab>(this), ticket, std::move(task), std::move(apply));
    }

    // Inside reload(): this read is a refresh(). While a read's answer is applied: the latest read was one.
    bool inRefresh() const { return m_quiet; }
    bool latestIsRefresh() const { return m_latestQuiet; }

    // Tickets for a tab that awaits its reads itself: begin() supersedes earlier reads and shows the ring;
    // isLatest(ticket) tells whether a read may still apply its answer.
    quint64 begin();
    bool isLatest(quint64 ticket) const { return ticket == m_ticket; }
    // Shows the content (after the latest read succeeded) or the error view.
    void showContent();
    void showError(const QString &message);

signals:
    void stateChanged(app::ReportTab::State state);

protected:
    // The widget the body shows once a read succeeded; the body takes it (a replaced one is deleted).
    void setContent(QWidget *content);
    // A tab's own error view instead of the default text and "Thử lại"; `onError` fills it with the message.
    void setErrorView(QWidget *view, std::function<void(const QString &)> onError);
    // A tab's own view while loading instead of the centred ring.
    void setLoadingView(QWidget *view);
    // Once content was shown, a reload keeps it on view (the tab marks its own waiting part) instead of the ring.
    void setKeepsContentWhileLoading(bool keep) { m_keepContent = keep; }
    // reload(), then waits until that read has answered (a pull-to-refresh's task).
    static QCoro::Task<> reloadAndWait(QPointer<ReportTab> tab);

private:
    template <class T>
    static QCoro::Task<> awaitLatest(QPointer<ReportTab> self, quint64 ticket, QCoro::Task<T> task,
                                     std::function<void(T)> apply) {
        std::exception_ptr failure;
        try {
            T value = co_await std::move(task);
            if (!self || !self->isLatest(ticket)) co_return;
            self->showContent();
            apply(std::move(value));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && self && self->isLatest(ticket)) self->failWith(failure);
    }
    void failWith(std::exception_ptr failure);

    QVBoxLayout *m_controls = nullptr;
    QWidget *m_controlsArea = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_contentPage = nullptr;
    QWidget *m_defaultError = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    std::function<void(const QString &)> m_onError;
    State m_state = State::loading;
    QString m_error;
    quint64 m_ticket = 0;
    bool m_keepContent = false;
    bool m_contentShown = false;
    bool m_quiet = false;
    bool m_latestQuiet = false;
};

} // namespace app
