/*
 * Builds the bar as a frame whose horizontal layout holds the back button and then the title, so a
 * caller can append its own widgets behind the title through that layout.
 */
#include "modules/bill_printer/screens/PrintingAppBar.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "platform/ui/Navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace app::bill_printer {

QFrame *printingAppBar(QWidget *page, const QString &title) {
    auto *bar = new QFrame(page);
    AppTheme::setRole(bar, AppTheme::Role::AppBar);
    auto *h = new QHBoxLayout(bar);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("printingBack"));
    back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), AppColors::color(AppColors::white)));
    back->setFlat(true);
    back->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 36px; }"));
    back->setFixedWidth(44);
    // The navigator is looked up at the click, not while the bar is built, so the page may be put
    // into one later. Without a navigator the click does nothing.
    QObject::connect(back, &QPushButton::clicked, page, [page] {
        if (auto *nav = platform::ui::Navigator::of(page)) nav->maybePop();
    });
    h->addWidget(back);
    auto *label = new QLabel(title, bar);
    AppTheme::setRole(label, AppTheme::Role::AppBarTitle);
    // The stretch gives the title the spare width, which pushes widgets added later to the right
    // edge.
    h->addWidget(label, 1);
    return bar;
}

} // namespace app::bill_printer
