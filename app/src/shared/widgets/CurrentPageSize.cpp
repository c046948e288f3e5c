/*
 * Gives the current page its own size policy and the others Ignored, again after each page change
 * or removal.
 */
#include "shared/widgets/CurrentPageSize.h"

#include <QStackedWidget>
#include <QVariant>

namespace app {

namespace {

constexpr const char *kOwnPolicy = "ownSizePolicy";

void follow(QStackedWidget *stack) {
    for (int i = 0; i < stack->count(); ++i) {
        QWidget *page = stack->widget(i);
        // Saved only once: on later runs a page not shown already has Ignored, and saving that
        // would lose its own policy.
        if (!page->property(kOwnPolicy).isValid())
            page->setProperty(kOwnPolicy, QVariant::fromValue(page->sizePolicy()));
        const QSizePolicy own = page->property(kOwnPolicy).value<QSizePolicy>();
        page->setSizePolicy(page == stack->currentWidget() ? own
                                                           : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored));
    }
    stack->updateGeometry();
}

} // namespace

void sizeByCurrentPage(QStackedWidget *stack) {
    follow(stack);
    // A repeated call, for pages added later, applies the policies but does not connect the
    // signals twice.
    if (stack->property("sizedByCurrentPage").toBool()) return;
    stack->setProperty("sizedByCurrentPage", true);
    QObject::connect(stack, &QStackedWidget::currentChanged, stack, [stack] { follow(stack); });
    QObject::connect(stack, &QStackedWidget::widgetRemoved, stack, [stack] { follow(stack); });
}

} // namespace app
