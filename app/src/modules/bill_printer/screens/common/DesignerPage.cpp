/*
 * Gives the designers a page with a coloured bar and, below it, either a settings panel with its
 * preview or one single widget. setPanels() and each resize lead to arrange(), which puts the two
 * panels side by side on a wide page and into a tabbed stack on a narrow one. setContent()
 * replaces both with one widget until setPanels() is called again. The page deletes the widgets it
 * replaces. The saving and ready flags both feed renderSave(), which draws the save button and
 * spinner.
 */
#include "modules/bill_printer/screens/common/DesignerPage.h"

#include "modules/bill_printer/screens/PrintingAppBar.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "shared/widgets/BusyRing.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace app::bill_printer {

using AppColors::css;

DesignerPage::DesignerPage(const QString &title, QRgb barColor, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("designerPage"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_bar = new QFrame(this);
    AppTheme::setRole(m_bar, AppTheme::Role::AppBar);
    m_bar->setStyleSheet(QStringLiteral("QWidget[themeRole=\"appBar\"] { background: %1; }").arg(css(barColor)));
    auto *barCol = new QVBoxLayout(m_bar);
    barCol->setContentsMargins(0, 0, 0, 0);
    barCol->setSpacing(0);
    QFrame *top = printingAppBar(m_bar, title);
    // The inner bar has the same role as the outer one and would paint the theme's colour over it.
    // Made transparent, it lets barColor show through, so title and tabs share one background.
    top->setStyleSheet(QStringLiteral("QWidget[themeRole=\"appBar\"] { background: transparent; }"));
    barCol->addWidget(top);
    // Relies on printingAppBar() using a QHBoxLayout. With another kind of layout there the cast
    // gives null, and the calls on m_actions below would crash.
    m_actions = qobject_cast<QHBoxLayout *>(top->layout());

    m_spinner = new BusyRing(Qt::white, 20, top);
    m_spinner->setObjectName(QStringLiteral("designerSaving"));
    m_spinner->hide();
    m_actions->addWidget(m_spinner);
    m_save = new QPushButton(AppIcons::icon(QStringLiteral("save"), Qt::white), QStringLiteral("Lưu"), top);
    m_save->setObjectName(QStringLiteral("designerSave"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: white; font-weight: bold;"
                                         " border: none; min-height: 36px; padding: 0 10px; font-size: 16px; }"
                                         " QPushButton:disabled { color: %1; }")
                              .arg(css(AppColors::white, 0.5)));
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The saving flag is checked here as well, because click() called from code still works on
        // a button that is merely hidden, as this one is during a save.
        if (m_ready && !m_saving && onSave) onSave();
    });
    m_actions->addWidget(m_save);
    // Needs both the spinner and the button, so it comes after the two are made.
    renderSave();

    m_tabs = new QTabBar(m_bar);
    m_tabs->setObjectName(QStringLiteral("designerTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(true);
    m_tabs->addTab(QStringLiteral("Cấu hình"));
    m_tabs->addTab(QStringLiteral("Xem trước"));
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { background: transparent; color: %1; padding: 10px 16px;"
                                         " border: none; } QTabBar::tab:selected { color: white; font-weight: bold;"
                                         " border-bottom: 3px solid white; }")
                              .arg(css(AppColors::white, 0.7)));
    m_tabs->hide();
    barCol->addWidget(m_tabs);
    root->addWidget(m_bar);

    m_body = new QWidget(this);
    m_row = new QHBoxLayout(m_body);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_stack = new QStackedWidget(m_body);
    m_divider = AppTheme::makeDivider(m_body, true);
    m_row->addWidget(m_stack, 1);
    root->addWidget(m_body, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_stack, &QStackedWidget::setCurrentIndex);
}

QPushButton *DesignerPage::addBarButton(const QString &name, const QString &icon, const QString &tooltip) {
    auto *button = new QPushButton(m_bar);
    button->setObjectName(name);
    button->setIcon(AppIcons::icon(icon, Qt::white));
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; padding: 0; min-height: 36px; }"));
    button->setFixedWidth(40);
    // Inserted just before the spinner, so added buttons stand left of spinner and save button in
    // the order they were added. The layout makes the button a child of the inner bar.
    m_actions->insertWidget(m_actions->indexOf(m_spinner), button);
    return button;
}

void DesignerPage::setSaving(bool saving) {
    m_saving = saving;
    renderSave();
}

void DesignerPage::setReady(bool ready) {
    m_ready = ready;
    renderSave();
}

// Works everything out from the two flags, so setSaving() and setReady() may come in either order.
// While saving, the spinner takes the button's place; while not ready, the button is disabled and
// its tooltip says why.
void DesignerPage::renderSave() {
    m_save->setVisible(!m_saving);
    m_save->setEnabled(m_ready);
    m_save->setToolTip(m_ready ? QString() : QStringLiteral("Đang tải mẫu…"));
    m_spinner->setVisible(m_saving);
}

void DesignerPage::setPanels(QWidget *config, QWidget *preview) {
    drop(m_content);
    // A panel passed in again is kept, and one that is replaced is deleted.
    if (m_config != config) drop(m_config);
    if (m_preview != preview) drop(m_preview);
    m_config = config;
    m_preview = preview;
    // Forces arrange() to place the new panels even when the page is as wide or narrow as before.
    m_arranged = -1;
    arrange();
}

void DesignerPage::setContent(QWidget *content) {
    // Dropping both panels clears their pointers, so arrange() returns early on later resizes and
    // leaves the single widget alone.
    drop(m_config);
    drop(m_preview);
    if (m_content != content) drop(m_content);
    m_content = content;
    m_tabs->hide();
    m_divider->hide();
    m_stack->hide();
    m_row->addWidget(content, 1);
    m_arranged = -1;
}

// Clears the caller's pointer through the reference. The widget may be in the stack or in the row,
// so it is taken out of both, and it is hidden at once because the deletion waits for the event
// loop.
void DesignerPage::drop(QPointer<QWidget> &widget) {
    if (!widget) return;
    m_stack->removeWidget(widget);
    m_row->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
    widget = nullptr;
}

void DesignerPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange();
}

void DesignerPage::arrange() {
    if (!m_config || !m_preview) return;
    const int wide = isWide() ? 1 : 0;
    // m_arranged is 1 for wide, 0 for narrow and -1 for not yet placed. Resizes that stay on the
    // same side of the limit stop here and move nothing.
    if (wide == m_arranged) return;
    m_arranged = wide;
    if (wide) {
        m_stack->removeWidget(m_config);
        m_stack->removeWidget(m_preview);
        m_stack->hide();
        m_tabs->hide();
        // Taken out of the stack, the panels are still its children and would stay invisible with
        // it. setParent() also hides a widget, hence the show() calls below.
        m_config->setParent(m_body);
        m_preview->setParent(m_body);
        m_config->setFixedWidth(kPanelWidth);
        m_row->insertWidget(0, m_config);
        m_row->insertWidget(1, m_divider);
        m_row->insertWidget(2, m_preview, 1);
        m_config->show();
        m_divider->show();
        m_preview->show();
    } else {
        m_row->removeWidget(m_config);
        m_row->removeWidget(m_divider);
        m_row->removeWidget(m_preview);
        m_divider->hide();
        // Undoes setFixedWidth(), which sets both minimum and maximum; otherwise the panel would
        // keep its side width inside the tab.
        m_config->setMinimumWidth(0);
        m_config->setMaximumWidth(QWIDGETSIZE_MAX);
        // After setPanels() with the same widgets on a narrow page they are still in the stack,
        // and the check avoids adding them twice.
        if (m_stack->indexOf(m_config) < 0) m_stack->addWidget(m_config);
        if (m_stack->indexOf(m_preview) < 0) m_stack->addWidget(m_preview);
        // The tab bar was merely hidden while the page was wide and has kept its index, so the
        // refilled stack follows the tab chosen before.
        m_stack->setCurrentIndex(m_tabs->currentIndex());
        m_stack->show();
        m_tabs->show();
    }
}

} // namespace app::bill_printer

#include "moc_DesignerPage.cpp"
