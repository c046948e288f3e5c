#pragma once
// `PosScreen`: the counter page (tab 1). The products of the store in a grid with category chips and a search;
// the shared cart beside them (windows of 600 px or more: the bar's buttons and the actions go below the title and
// the search where the products' side is narrow) or in a floating bar and a sheet (narrower ones); checkout, today's
// orders, quick product creation and the add-items sheet open from here.
#include "core/models/ProductModel.h"
#include "modules/pos/cart/CartState.h"
#include "platform/state/AsyncValue.h"

#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>

class QAbstractAnimation;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QHBoxLayout;
class QVBoxLayout;

namespace app::cashbook {
class ChoicePill;
}

namespace app::pos {

class CartPanel;
class ProductCard;
class ProductGrid;
class QuickAddProductSheet;
class PosKitchenSend;

// The device clock the title's time reads (tests move it).
std::function<qint64()> &posClock();

class PosScreen : public QFrame {
    Q_OBJECT
public:
    explicit PosScreen(QWidget *parent = nullptr);

    // ---- what tests read and drive
    bool isWide() const { return m_wide; }
    static constexpr int kCartWidth = 320;
    static constexpr int kCartBarHeight = 64; // a bar of one line; a wrapped name makes it taller
    QLineEdit *searchField() const { return m_search; }
    QString selectedCategory() const { return m_category; }
    void selectCategory(const QString &category);
    QStringList chipLabels() const;
    // The category chips' row, above whatever the product list shows.
    QWidget *chipRow() const { return m_chipStrip; }
    QList<ProductCard *> cards() const;
    ProductGrid *grid() const { return m_grid; }
    QWidget *cartButton() const { return m_cartButton; }
    QWidget *clearButton() const { return m_clearGuard; }
    QWidget *cartBar() const { return m_cartBar; }
    PosKitchenSend *kitchenSend() const { return m_kitchenSend; }
    CartPanel *embeddedCart() const { return m_cartPanel; }
    QString cartButtonText() const;
    QString cartBarText() const; // the bar's texts joined by " | "
    QString emptyText() const;   // the empty state's texts joined by " | ", empty when not shown
    int landings() const { return m_landings; }
    QString clockText() const; // the title's time and date

    void _addToCart(const ProductModel &product, QPoint globalTap);
    void _openCheckout();
    void _openRecentOrders();
    void openCartSheet();
    void openQuickAdd(const QString &name);
    void openAddItems();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTopBar();
    QWidget *buildSearchBar();
    // `fromFeed`: a new product list, drawn into the cards it keeps (an unchanged list draws nothing); else the
    // person's search or category, drawn anew with the cards' entry.
    void renderProducts(bool fromFeed = false);
    void renderChips(const QStringList &labels);
    void renderCart(const CartState &cart);
    void renderClock();
    void applyLayout();
    void placeCartBar();
    void fitGridToView();
    void landed();
    QWidget *emptyState(const QString &search);

    bool m_wide = false;
    bool m_laidOut = false;
    QString m_searchText;
    QString m_category = QStringLiteral("Tất cả");
    platform::state::AsyncValue<QList<ProductModel>> m_products =
        platform::state::AsyncValue<QList<ProductModel>>::loading();
    int m_landings = 0;

    QHBoxLayout *m_root;
    QWidget *m_left;
    QWidget *m_divider;
    CartPanel *m_cartPanel;
    QLabel *m_clock;
    QWidget *m_cartButton;
    QWidget *m_clearGuard;
    QLineEdit *m_search;
    QWidget *m_productArea;
    QStackedWidget *m_productFaces;
    QLabel *m_failure;
    QWidget *m_chipStrip;
    QWidget *m_chips;
    QHBoxLayout *m_chipRow;
    QStringList m_chipLabels;
    QList<cashbook::ChoicePill *> m_pills;
    QList<ProductModel> m_drawn; // the products the grid shows, in order
    QString m_drawnCategory;
    QScrollArea *m_gridScroll;
    ProductGrid *m_grid;
    QScrollArea *m_emptyPage; // the empty view, scrolling where the products' side is low
    QWidget *m_empty;
    QVBoxLayout *m_emptyCol;
    QWidget *m_cartBar;
    bool m_barShown = false;
    QPointer<QAbstractAnimation> m_barSlide;
    PosKitchenSend *m_kitchenSend = nullptr;
};

} // namespace app::pos
