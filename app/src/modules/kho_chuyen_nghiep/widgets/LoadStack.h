#pragma once
// What a part of a recipe screen shows of a cell it reads: a ring while it loads, its error (after a prefix,
// "Lỗi: " by default) once it failed, else the content.
//
//   m_stack = new LoadStack(list, QStringLiteral("recipeListError"), this);
//   const AsyncValue<QList<RecipeModel>> value = c.read(recipesProvider);   // named: take points into it
//   if (const QList<RecipeModel> *recipes = m_stack->take(value)) { … }
#include "platform/state/AsyncValue.h"

#include <QStackedWidget>

class QLabel;

namespace app::khopro {

class LoadStack : public QStackedWidget {
    Q_OBJECT
public:
    LoadStack(QWidget *content, const QString &errorName, QWidget *parent = nullptr, int ringSize = 28,
              QString errorPrefix = QStringLiteral("Lỗi: "));

    // The value to show (the content page comes up), or nullptr while loading or after a failure.
    template <typename T>
    const T *take(const platform::state::AsyncValue<T> &value) {
        const T *v = value.valueOrNull();
        if (v) showContent();
        else if (value.hasError() && !value.isLoading()) showError(value.errorText());
        else showLoading();
        return v;
    }
    template <typename T>
    const T *take(const platform::state::AsyncValue<T> &&value) = delete;
    // "loading", "error" or "list".
    QString state() const;
    QString errorText() const;

private:
    void showLoading();
    void showError(const QString &text);
    void showContent();

    QLabel *m_error;
    QString m_prefix;
};

} // namespace app::khopro
