/*
 * Builds a line edit with a clear button laid inside its right end; a text change shows or hides
 * the button, and its click empties the field, which hides it again.
 */
#include "shared/widgets/SearchField.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace app {

QLineEdit *makeSearchField(QWidget *parent, const QString &objectName, const QString &placeholder) {
    auto *search = new QLineEdit(parent);
    search->setObjectName(objectName);
    search->setPlaceholderText(placeholder);
    search->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::color(AppColors::mutedGrey)),
                      QLineEdit::LeadingPosition);
    search->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 14px;"
                                         " padding: 8px 10px; font-size: 14px; }")
                              .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
    auto *clear = new QToolButton(search);
    clear->setObjectName(QStringLiteral("clearSearch"));
    clear->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::color(AppColors::mutedGrey), 16));
    clear->setAutoRaise(true);
    clear->setCursor(Qt::PointingHandCursor);
    // A new field is empty and has sent no textChanged yet, so the button starts hidden.
    clear->hide();
    auto *inner = new QHBoxLayout(search);
    // The layout only places the button: it sets no minimum or maximum size on the field.
    inner->setSizeConstraint(QLayout::SetNoConstraint);
    inner->setContentsMargins(0, 0, 6, 0);
    inner->addStretch(1);
    inner->addWidget(clear);
    QObject::connect(clear, &QToolButton::clicked, search, &QLineEdit::clear);
    // textChanged also comes for text set by code, so the button follows that as well as typing.
    QObject::connect(search, &QLineEdit::textChanged, clear,
                     [clear](const QString &text) { clear->setVisible(!text.isEmpty()); });
    return search;
}

} // namespace app
