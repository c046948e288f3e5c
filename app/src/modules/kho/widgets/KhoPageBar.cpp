/*
 * Lays out a page's top bar as one row: the leading button, the titles, then whatever the page
 * adds. The titles take all spare width, so added widgets line up at the right in the order of the
 * calls. The bar acts by itself only on the leading button, which asks the enclosing navigator to
 * pop; pages connect the buttons they get back from the add methods.
 */
#include "modules/kho/widgets/KhoPageBar.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/WrittenText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Shared by the leading button and addIconButton, so both have the same width and height and stay
// transparent when disabled.
QPushButton *iconButton(const QString &icon, QWidget *parent) {
    auto *b = new QPushButton(parent);
    b->setIcon(AppIcons::icon(icon, AppColors::color(AppColors::white)));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedWidth(44);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 36px; }"
                                    " QPushButton:disabled { background: transparent; }"));
    return b;
}

} // namespace

KhoPageBar::KhoPageBar(const QString &leadingIcon, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("khoPageBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#khoPageBar { background: %1; }").arg(AppColors::css(AppColors::navy)));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(4, 6, 8, 6);
    m_leading = iconButton(leadingIcon, this);
    m_leading->setObjectName(QStringLiteral("pageLeading"));
    // The tooltip follows the icon name: "close" reads as closing, and any other icon as going
    // back.
    m_leading->setToolTip(leadingIcon == QLatin1String("close") ? QStringLiteral("Đóng") : QStringLiteral("Quay lại"));
    connect(m_leading, &QPushButton::clicked, this, [this] {
        // The navigator is looked up at the click, not at construction, so the bar may be built
        // before it is placed in a page. Without a navigator the click does nothing.
        if (auto *nav = platform::ui::Navigator::of(this)) nav->maybePop();
    });
    m_row->addWidget(m_leading);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 700;"));
    titles->addWidget(m_title);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::css(AppColors::white, 0.7)));
    m_subtitle->hide();
    titles->addWidget(m_subtitle);
    m_row->addLayout(titles, 1);
}

void KhoPageBar::setTitles(const QString &title, const QString &subtitle) {
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    // Hidden rather than left blank, so an empty subtitle takes no height under the title.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

// Adding to the row also makes the bar the widget's parent, and so its owner.
void KhoPageBar::addWidget(QWidget *widget) { m_row->addWidget(widget); }

QPushButton *KhoPageBar::addTextButton(const QString &text, const QString &objectName) {
    auto *b = platform::ui::writtenButton(text, this);
    b->setObjectName(objectName);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    // The disabled rule dims the text to 0.45, since the plain white set for the button would
    // otherwise hide that it cannot be pressed.
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: white; font-weight: 800;"
                                    " font-size: 14px; padding: 0 10px; min-height: 36px; }"
                                    " QPushButton:disabled { color: %1; }")
                         .arg(AppColors::css(AppColors::white, 0.45)));
    m_row->addWidget(b);
    return b;
}

QPushButton *KhoPageBar::addIconButton(const QString &icon, const QString &objectName, const QString &tooltip) {
    QPushButton *b = iconButton(icon, this);
    b->setObjectName(objectName);
    b->setToolTip(tooltip);
    m_row->addWidget(b);
    return b;
}

} // namespace app

#include "moc_KhoPageBar.cpp"
