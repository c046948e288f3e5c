#include "modules/kho_chuyen_nghiep/screens/IngredientListScreen.h"

#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeLists.h"
#include "modules/kho_chuyen_nghiep/widgets/IngredientCard.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/LazyCardList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

using namespace khopro;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;

IngredientListScreen::IngredientListScreen(QWidget *parent) : KhoProTabPage(parent) {
    setObjectName(QStringLiteral("ingredientListScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    root->addWidget(m_stack);

    auto *loading = new QWidget(m_stack);
    auto *lc = new QVBoxLayout(loading);
    lc->addWidget(new BusyRing(AppColors::color(palette::purple), 28, loading), 0, Qt::AlignCenter);
    m_stack->addWidget(loading);
    m_error = textLabel(QString(), 14, 500, palette::red, m_stack, QStringLiteral("ingredientError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_stack->addWidget(m_error);

    m_list = new LazyCardList({.stepMs = 40, .durationMs = 200, .from = {0, 0.04}}, m_stack);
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
    m_stack->addWidget(m_list);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &KhoProTabPage::scrolled);

    ProviderContainer::instance().watch(this, allStockProvider, [this](const auto &) { render(); });
    render();
}

void IngredientListScreen::render() {
    const AsyncValue<QList<StockItem>> value = ProviderContainer::instance().read(allStockProvider);
    const QList<StockItem> *all = value.valueOrNull();
    if (!all) {
        if (value.hasError() && !value.isLoading()) {
            m_error->setText(QStringLiteral("Lỗi: ") + value.errorText());
            m_stack->setCurrentIndex(1);
        } else {
            m_stack->setCurrentIndex(0);
        }
        return;
    }
    m_shown = listedIngredients(*all, m_search->text());
    m_stack->setCurrentIndex(2);
    // Cards are made anew: an item's status and border are fixed at construction.
    m_list->setItems(int(m_shown.size()), [this](int i) { return new IngredientCard(m_shown[i]); },
                     [](QWidget *, int) { return false; });
}

QString IngredientListScreen::state() const {
    static const char *names[] = {"loading", "error", "list"};
    return QString::fromLatin1(names[m_stack->currentIndex()]);
}

QString IngredientListScreen::errorText() const { return m_error->text(); }

} // namespace app
