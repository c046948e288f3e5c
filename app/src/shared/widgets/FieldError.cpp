/*
 * Keeps a message label and its input's error mark in step: show() sets both and clear() removes
 * both. The edit signal connected in under() calls clear(), which takes the label's own hidden
 * state as the sign that there is nothing to undo.
 */
#include "shared/widgets/FieldError.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppTheme.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace app {

FieldError::FieldError(QWidget *input, QWidget *parent) : QLabel(parent), m_input(input) {
    setWordWrap(true);
    setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::css(AppColors::red)));
    // Hidden explicitly, so that showing the parent later does not bring up an empty line.
    QLabel::hide();
}

FieldError *FieldError::under(QWidget *input, QBoxLayout *layout, const QString &objectName) {
    auto *error = new FieldError(input, input->parentWidget());
    error->setObjectName(objectName);
    layout->addWidget(error);
    // textEdited fires only for the user's typing, while textChanged on the plain text edit also
    // fires when code sets the text.
    if (auto *line = qobject_cast<QLineEdit *>(input))
        QObject::connect(line, &QLineEdit::textEdited, error, [error] { error->clear(); });
    else if (auto *text = qobject_cast<QPlainTextEdit *>(input))
        QObject::connect(text, &QPlainTextEdit::textChanged, error, [error] { error->clear(); });
    return error;
}

void FieldError::keepRoom(QLabel *message, int lines) {
    QSizePolicy policy = message->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    message->setSizePolicy(policy);
    // Applies the style sheet's font first, since the height below is measured with it.
    message->ensurePolished();
    const QMargins m = message->contentsMargins();
    message->setMinimumHeight(lines * message->fontMetrics().lineSpacing() + m.top() + m.bottom());
}

void FieldError::show(const QString &text) {
    setText(text);
    QLabel::show();
    AppTheme::setError(m_input, true);
}

void FieldError::clear() {
    if (isHidden()) return;
    QLabel::hide();
    AppTheme::setError(m_input, false);
}

} // namespace app
