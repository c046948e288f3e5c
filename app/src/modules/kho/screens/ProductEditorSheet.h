#pragma once
// `_EditProductSheet`: adds a product or changes one — name, sell and cost price, minimum stock, kitchen station,
// category (fixed chips, "Topping", the categories the store's products use and the sheet's own), unit, picture and
// topping links.
//
// Saving checks the fields (messages under them), runs the picture step (a new picture is uploaded once and its
// address kept for the sheet's retries), then writes: adding creates the product with one id made when the sheet
// opened (a retry re-sends it), editing writes the whole column set. After a successful write the replaced or
// removed picture of the product is deleted, the sheet closes and a message says what happened. Failures show in
// the picture area's error line ("Upload ảnh lỗi: …", "Lỗi lưu: …", "Lỗi: …" of hiding) and keep every input.
#include "core/services/products/DishImageSearch.h"
#include "core/services/products/ProductImageService.h"
#include "modules/kho/models/StockItem.h"
#include "modules/kho/repository/ToppingLinkRepository.h"
#include "modules/kho/widgets/ProductImageSection.h"

#include <QFrame>
#include <QPointer>
#include <QSet>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace app {

class FlowLayout;

class ProductEditorSheet : public QFrame {
    Q_OBJECT
public:
    static inline const QStringList kFixedCategories = {QStringLiteral("Đồ ăn"), QStringLiteral("Đồ uống"),
                                                        QStringLiteral("Tráng miệng"), QStringLiteral("Combo"),
                                                        QStringLiteral("Nguyên liệu")};
    static inline const QStringList kUnits = {QStringLiteral("phần"), QStringLiteral("ly"),  QStringLiteral("tô"),
                                              QStringLiteral("cái"),  QStringLiteral("hộp"), QStringLiteral("kg"),
                                              QStringLiteral("g"),    QStringLiteral("lít")};
    static inline const QStringList kToppingUnits = {QStringLiteral("viên"),  QStringLiteral("phần"),
                                                     QStringLiteral("ml"),    QStringLiteral("g"),
                                                     QStringLiteral("muỗng"), QStringLiteral("thìa")};

    explicit ProductEditorSheet(std::optional<StockItem> product, QWidget *parent = nullptr);
    ~ProductEditorSheet() override;

    // Opens the sheet (full height allowed) over `context`.
    static QCoro::Task<> open(QWidget *context, std::optional<StockItem> product);

    bool isEdit() const { return m_product.has_value(); }
    QString productId() const { return m_productId; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *priceField() const { return m_price; }
    QLineEdit *costField() const { return m_cost; }
    QLineEdit *minStockField() const { return m_minStock; }
    QString priceLabel() const;
    QString fieldError(const QString &field) const; // "name", "price", "cost", "minStock"
    QString category() const { return m_category; }
    QString unit() const { return m_unit; }
    QString toppingUnit() const { return m_toppingUnit; }
    QString stationCode() const { return m_station; }
    bool isTopping() const { return m_topping; }
    QStringList customCategories() const { return m_customCategories; }
    // The chip labels of a group ("station", "category", "unit") and which is selected.
    QStringList chips(const QString &group) const;
    QString selectedChip(const QString &group) const;
    void tapChip(const QString &group, const QString &label);
    // The typed category (trimmed) becomes the category: a chip already shown under that name, however its
    // accents were typed, is chosen; any other name is added as a custom chip.
    void addCustomCategory(const QString &name);
    void removeCustomCategory(const QString &name);
    // The categories the store's products use, besides the fixed ones, are offered as the sheet's own.
    void offerStoreCategories(const QList<StockItem> &items);
    ProductImageSection *imageSection() const { return m_image; }
    const ProductImageState &imageState() const { return m_imageState; }
    DishImageSearch &dishSearch() { return m_search; }
    bool isSaving() const { return m_saving; }
    QPushButton *saveButton() const { return m_save; }
    QString headerName() const;
    // Topping links: the line of a main product, the section of a topping.
    QString linkedLine() const;    // "" when hidden
    QStringList linkChips() const; // "<name>" or "✓ <name>"
    bool isLinkSectionShown() const;

    void save();
    void pickImage(bool camera);
    void clearImage();
    void searchImage();
    void confirmDelete();
    void toggleProductLink(const QString &productId);
    // The custom-category dialog ("Thêm").
    void askCustomCategory();

private:
    QWidget *buildFields();
    QWidget *buildChips();
    void renderChips();
    void renderImage();
    void renderLinks();
    void setSaving(bool saving);
    void loadLinks();
    static QCoro::Task<> runSave(QPointer<ProductEditorSheet> self);
    static QCoro::Task<> runPick(QPointer<ProductEditorSheet> self, bool camera);
    static QCoro::Task<> runSearch(QPointer<ProductEditorSheet> self, QString name);
    static QCoro::Task<> runDelete(QPointer<ProductEditorSheet> self);
    static QCoro::Task<> runLoadToppings(QPointer<ProductEditorSheet> self, QString productId);
    static QCoro::Task<> runLoadMainProducts(QPointer<ProductEditorSheet> self, QString toppingId);
    static QCoro::Task<> runToggleLink(QPointer<ProductEditorSheet> self, QString productId, QString toppingId,
                                       bool link);
    static QCoro::Task<> runAskCategory(QPointer<ProductEditorSheet> self);

    std::optional<StockItem> m_product;
    QString m_productId; // kept across the sheet's retries
    bool m_wasTopping = false;
    QString m_category;
    QString m_unit = QStringLiteral("phần");
    QString m_toppingUnit = QStringLiteral("viên");
    QString m_station = QStringLiteral("bep_nong");
    bool m_topping = false;
    QStringList m_customCategories;
    QSet<QString> m_droppedCategories; // taken off this sheet's list by their remove mark (composed names)
    bool m_saving = false;

    // picture
    ProductImageState m_imageState;
    std::optional<QString> m_pickedFile;  // the new picture came from this file
    std::optional<QString> m_uploadedUrl; // the new picture's upload, not yet saved with the product
    ProductImageService m_images;
    DishImageSearch m_search;

    // topping links
    ToppingLinkRepository m_links;
    bool m_linksLoading = false;
    QString m_linksError;
    QList<ToppingOption> m_linkedToppings;
    QList<MainProductOption> m_mainProducts;
    QSet<QString> m_linkedProducts;

    QLabel *m_headerName = nullptr;
    ProductImageSection *m_image;
    QLineEdit *m_name;
    QLineEdit *m_price;
    QLineEdit *m_cost;
    QLineEdit *m_minStock;
    QLabel *m_priceLabel;
    QHash<QString, QLabel *> m_errors;
    QWidget *m_stationRow;
    FlowLayout *m_categoryFlow;
    QLabel *m_unitTitle;
    FlowLayout *m_unitFlow;
    QHash<QString, QList<QPushButton *>> m_chipButtons;
    QWidget *m_linkSection;
    QLabel *m_linkState;
    FlowLayout *m_linkFlow;
    QLabel *m_linkedLine;
    QPushButton *m_delete = nullptr;
    QPushButton *m_save;
    QLabel *m_saveNotice = nullptr;
};

} // namespace app
