#pragma once
// The pages a loyalty tab shows for its cell, in one stack: a ring while it loads, the error after a failure,
// its empty view and its scrolling list of items (each in an animation box).
#include "platform/state/AsyncValue.h"
#include "platform/ui/Motion.h"

#include <QList>
#include <QStackedWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace app::loyalty {

class TabPages : public QStackedWidget {
    Q_OBJECT
public:
    // `empty` (owned from now on) is the empty page; `errorPage` replaces the plain centred error text, with
    // `errorLabel` the label inside it that shows the text.
    explicit TabPages(QWidget *empty, QWidget *parent = nullptr, QWidget *errorPage = nullptr,
                      QLabel *errorLabel = nullptr);

    // For a cell without its value: `errorPrefix` and the error after a failure, else the ring. Answers whether
    // the value is missing.
    template <typename T>
    bool showPending(const platform::state::AsyncValue<T> &value,
                     const QString &errorPrefix = QStringLiteral("Lỗi: ")) {
        if (value.hasValue()) return false;
        if (value.hasError() && !value.isLoading())
            showError(errorPrefix + value.errorText());
        else
            showLoading();
        return true;
    }
    void showLoading();
    void showError(const QString &text);
    void showEmpty();
    // Empties the list and shows it; answers whether it was not on show before (cards then fade in).
    bool showList();
    // "loading", "error", "empty" or "list".
    QString state() const;
    QString errorText() const;
    QVBoxLayout *items() const { return m_items; }
    QScrollArea *scroll() const { return m_scroll; }
    // Adds `widget` to the list in an animation box; with `delayMs` ≥ 0 it fades in (sliding from `from`).
    void addItem(QWidget *widget, int delayMs = -1, QPointF from = {});
    // Ends the list with room under its last item.
    void endList(int room = 80);
    // The list's items of type T, in order.
    template <typename T>
    QList<T *> itemsOf() const {
        QList<T *> out;
        for (QWidget *w : boxedItems())
            if (auto *t = qobject_cast<T *>(w)) out << t;
        return out;
    }

private:
    QList<QWidget *> boxedItems() const;

    QLabel *m_error;
    QScrollArea *m_scroll;
    QVBoxLayout *m_items;
};

// A centred progress ring in the loyalty purple.
QWidget *loadingPage(QWidget *parent = nullptr);

} // namespace app::loyalty
