/*
 * Builds the widgets shared by the settings pages and writes a single store setting. The factories
 * hand each widget to a Qt parent, which owns it, and leave the caller to place it in a layout.
 * Colours are written into style sheets on the widgets, so changing one later means replacing that
 * widget's whole sheet. The setting write looks up the store first, then the repository, and lets
 * exceptions reach the caller.
 */
#include "modules/settings/screens/SettingsParts.h"

#include "core/providers/AppProviders.h"
#include "core/repositories/AppSettingsRepository.h"
#include "core/repositories/StoreCalls.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "platform/ui/Tap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::settings {

QFrame *makePageBar(QWidget *page, const QString &title, bool withBack) {
    auto *bar = new QFrame(page);
    AppTheme::setRole(bar, AppTheme::Role::AppBar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    if (withBack) {
        auto *back = new QPushButton(bar);
        back->setObjectName(QStringLiteral("pageBack"));
        back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), AppColors::color(AppColors::white)));
        back->setFlat(true);
        back->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 36px; }"));
        back->setFixedWidth(44);
        // The navigator is looked up on the click, since the page may not sit in one yet while the
        // bar is being built; without one the click does nothing. The page is also the context
        // object, so the connection ends with it.
        QObject::connect(back, &QPushButton::clicked, page, [page] {
            if (auto *nav = platform::ui::Navigator::of(page)) nav->maybePop();
        });
        row->addWidget(back);
    } else {
        // The 8 px margin plus these 8 give the title 16 px on the left, the same as on the right.
        row->addSpacing(8);
    }
    auto *label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("pageTitle"));
    AppTheme::setRole(label, AppTheme::Role::AppBarTitle);
    // The stretch goes to the title, so widgets that a page adds to this row later, as the log
    // page does, end up at the right edge.
    row->addWidget(label, 1);
    return bar;
}

QWidget *makeSectionHeader(const QString &icon, const QString &title, QRgb color, QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(4, 12, 4, 4);
    row->setSpacing(8);
    auto *pic = new QLabel(w);
    pic->setPixmap(AppIcons::pixmap(icon, AppColors::color(color), 18));
    row->addWidget(pic);
    row->addWidget(makeText(title, color, 14, true, w), 1);
    return w;
}

// The frame is styled through its object name. A caller that renames it must set a matching style
// sheet, as the store card does, or the background and border are lost.
QFrame *makeCard(QWidget *parent, QVBoxLayout **layout, int padding) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("settingsCard"));
    card->setStyleSheet(QStringLiteral("QFrame#settingsCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                            .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(padding, padding, padding, padding);
    v->setSpacing(8);
    // The caller may pass null if it has no use for the body layout.
    if (layout) *layout = v;
    return card;
}

QLabel *makeText(const QString &text, QRgb color, int pixelSize, bool bold, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // shop and member names show as written ("<b>", "&")
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                             .arg(AppColors::css(color))
                             .arg(pixelSize)
                             .arg(bold ? 700 : 400));
    return label;
}

SettingsTile::SettingsTile(const QString &icon, QRgb color, const QString &title, const QString &subtitle,
                           QWidget *parent)
    : QFrame(parent) {
    setCursor(Qt::PointingHandCursor);
    platform::ui::Tap::on(this, [this] { emit tapped(); });
    // Tiles are selected by a property because pages give them object names of their own, such as
    // backupTile. It is set before the sheet, as Qt does not restyle a widget when a dynamic
    // property changes later.
    setProperty("settingsTile", true);
    setStyleSheet(QStringLiteral("QFrame[settingsTile=\"true\"] { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(12);
    auto *pic = new QLabel(this);
    pic->setFixedSize(36, 36);
    pic->setAlignment(Qt::AlignCenter);
    pic->setPixmap(AppIcons::pixmap(icon, AppColors::color(color), 20));
    pic->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(AppColors::css(color, 0.12)));
    row->addWidget(pic);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = makeText(title, AppColors::deepNavy, 14, true, this);
    m_subtitle = makeText(subtitle, AppColors::mutedGrey, 12, false, this);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The texts take the spare width, which pushes the chevron to the right edge.
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(this);
    chevron->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), AppColors::color(AppColors::mutedGrey), 18));
    row->addWidget(chevron);
}

void SettingsTile::setTitleColor(QRgb color) {
    // This replaces the sheet from makeText(), so size and weight are repeated; without them the
    // title would fall back to the default font.
    m_title->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 700; background: transparent;")
                               .arg(AppColors::css(color)));
}

void SettingsTile::setSubtitle(const QString &text, QRgb color, bool italic) {
    m_subtitle->setText(text);
    // As with the title, the size of 12 px has to be written again along with the new colour.
    m_subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-style: %2; background: transparent;")
                                  .arg(AppColors::css(color), italic ? QStringLiteral("italic") : QStringLiteral("normal")));
}

QString SettingsTile::subtitle() const { return m_subtitle->text(); }

// Key and value are taken by value, so they live in the coroutine frame across the awaits. The
// shared pointer likewise keeps the repository alive until setIn() has finished.
QCoro::Task<> saveStoreSetting(QString key, QString value) {
    const QString store = co_await rows::requireStore();
    const std::shared_ptr<AppSettingsRepository> repo =
        platform::state::ProviderContainer::instance().read(settingsRepositoryProvider);
    co_await repo->setIn(store, key, value);
}

void showComingSoon(QWidget *context) {
    platform::ui::Snack::info(context, QStringLiteral("💡 Tính năng đang phát triển — sắp ra mắt!"), 4000);
}

} // namespace app::settings

#include "moc_SettingsParts.cpp"
