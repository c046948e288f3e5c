/*
 * Draws a searchable list of stock items as cards, under a header made of a search field and a
 * fixed notice. A change in allStockProvider or in the search text runs render(), which reads the
 * provider afresh, lets the load stack decide whether there is data to show, filters it into
 * m_shown and hands the matching ids to the lazy list. The card callbacks find their item in
 * m_shown by index, so that member is the state shared between filtering and drawing.
 */
#include "modules/kho_chuyen_nghiep/screens/IngredientListScreen.h"

#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeLists.h"
#include "modules/kho_chuyen_nghiep/widgets/IngredientCard.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "modules/kho_chuyen_nghiep/widgets/LoadStack.h"
#include "shared/widgets/LazyCardList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

using namespace khopro;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;

IngredientListScreen::IngredientListScreen(QWidget *parent) : KhoProTabPage(parent) {
    setObjectName(QStringLiteral("ingredientListScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // The list is made first because the load stack takes it as its content; the stack, not the
    // list, goes into the page layout.
    m_list = new LazyCardList({.stepMs = 40, .durationMs = 200, .from = {0, 0.04}});
    m_stack = new LoadStack(m_list, QStringLiteral("ingredientError"), this);
    root->addWidget(m_stack);
    m_list->setMargins(16, 12, 16, 16, 10);
    auto *head = new QWidget;
    auto *hc = new QVBoxLayout(head);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->setSpacing(10);
    m_search = new QLineEdit(head);
    m_search->setObjectName(QStringLiteral("ingredientSearch"));
    KhoTheme::inputDecoration(QStringLiteral("Tìm nguyên liệu..."),
                              {.prefix = AppIcons::icon(QStringLiteral("search"), AppColors::color(palette::grey))})
        .applyTo(m_search);
    // Typing filters again from the stock already held by the provider; it does not ask for a
    // reload.
    connect(m_search, &QLineEdit::textChanged, this, [this] { render(); });
    hc->addWidget(m_search);
    auto *notice = new QFrame(head);
    notice->setObjectName(QStringLiteral("ingredientNotice"));
    notice->setStyleSheet(QStringLiteral("#ingredientNotice { background: %1; border-radius: 10px; }")
                              .arg(AppColors::css(palette::purpleTint)));
    auto *nr = new QHBoxLayout(notice);
    nr->setContentsMargins(10, 8, 10, 8);
    auto *info = new QLabel(notice);
    info->setPixmap(AppIcons::pixmap(QStringLiteral("info"), AppColors::color(palette::purple), 16, devicePixelRatioF()));
    nr->addWidget(info);
    QLabel *noticeText = textLabel(QStringLiteral("Dùng chung với Kho Hàng. Nhập hàng qua tab Phiếu nhập."), 12, 500,
                                   palette::purple, notice);
    noticeText->setWordWrap(true);
    nr->addWidget(noticeText, 1);
    hc->addWidget(notice);
    m_list->setHeader(head);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &KhoProTabPage::scrolled);

    // The watch and the direct call come last, since render() uses the stack, the search field and
    // the list.
    ProviderContainer::instance().watch(this, allStockProvider, [this](const auto &) { render(); });
    render();
}

void IngredientListScreen::render() {
    const AsyncValue<QList<StockItem>> value = ProviderContainer::instance().read(allStockProvider);
    // Null means there is no list to draw now, so m_shown and the cards stay as the last
    // successful render left them.
    const QList<StockItem> *all = m_stack->take(value);
    if (!all) return;
    m_shown = listedIngredients(*all, m_search->text());
    // A changed item's card is made anew: its status and border are fixed at construction.
    QStringList ids;
    for (const StockItem &item : std::as_const(m_shown)) ids << item.id;
    // Both callbacks index m_shown when they run, so m_shown must be replaced before this call and
    // keep the same order and length as ids. The second callback tells the list whether an
    // existing card still matches its item.
    m_list->setItems(
        ids, [this](int i) { return new IngredientCard(m_shown[i]); },
        [this](QWidget *card, int i) { return static_cast<IngredientCard *>(card)->item() == m_shown[i]; });
}

QString IngredientListScreen::state() const { return m_stack->state(); }
QString IngredientListScreen::errorText() const { return m_stack->errorText(); }

} // namespace app

#include "moc_IngredientListScreen.cpp"
