#pragma once
// `_AddItemsSheet`: the product picker over the session sheet (85 %, dragged between 50 and 95 %): search,
// category chips, product rows with touch-down adding and the flying marker, the options panel (toppings,
// flavour options, quick notes, note dialog), the draft's bar with its pulse, the draft preview and the confirm
// (one addSessionItems call; "Lỗi thêm món: …" keeps the draft).
#include "core/models/ProductModel.h"
#include "modules/ban/rules/DraftCart.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <memory>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace app {
class ChipStrip;
class KeyedRows;
}

namespace app::ban {

class AddItemsSheet : public QFrame {
    Q_OBJECT
public:
    static QCoro::Task<> open(QWidget *context, QString sessionId);
    explicit AddItemsSheet(QString sessionId, QWidget *parent = nullptr);
    ~AddItemsSheet() override;

    DraftCart &cart() { return m_cart; }
    QLineEdit *searchField() const { return m_search; }
    QStringList chips() const { return m_chipTexts; }
    // The products the list shows now, in order.
    QList<ProductModel> shownProducts() const { return m_shown; }
    QString confirmText() const;
    QString totalText() const;
    bool isSaving() const { return m_saving; }
    int flyCount() const { return m_flyCount; }

    // The user's actions (public for the tests).
    void selectCategory(const QString &category);
    void addOne(const QString &productId, QPoint fromGlobal = {});
    void removeOne(const QString &productId);
    void toggleExpanded(const QString &productId);
    bool isExpanded(const QString &productId) const { return m_expanded.contains(productId); }
    void toggleOption(const QString &productId, const QString &optionId);
    void stepTopping(const QString &productId, const Json &toppingRow, int delta);
    void toggleQuickNote(const QString &productId, const QString &chip);
    QCoro::Task<> editNote(QString productId);
    QCoro::Task<> showPreview();
    QCoro::Task<> confirm();
    // The toppings the product's row offers (none while they load).
    QList<Json> toppingsOf(const QString &productId) const { return m_toppings.value(productId); }

private:
    void render();
    void rebuild();
    void renderBar();
    QWidget *buildRow(const ProductModel &product);
    QWidget *buildPanel(const ProductModel &product, QWidget *parent);
    void follow(QString productId);
    QPoint barTarget() const;
    QList<ProductModel> products() const;

    QString m_sessionId;
    DraftCart m_cart;
    QString m_searchText;
    QString m_category = QStringLiteral("Tất cả");
    QSet<QString> m_expanded;
    bool m_saving = false;
    bool m_rendering = false, m_renderAgain = false;
    int m_flyCount = 0;
    QHash<QString, QList<Json>> m_toppings;
    QHash<QString, QObject *> m_follows;
    QStringList m_chipTexts;
    QString m_chipsChosen; // the category the chips show chosen
    QList<ProductModel> m_shown;

    QLineEdit *m_search;
    ChipStrip *m_chipRow;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list;
    std::unique_ptr<KeyedRows> m_rows;
    QWidget *m_summary;
    QLabel *m_count;
    QLabel *m_total;
    QPushButton *m_confirm;
};

// `_showDraftCartPreview`'s sheet: the draft's lines; closes with the product id whose delete was pressed.
class DraftPreviewSheet : public QFrame {
    Q_OBJECT
public:
    DraftPreviewSheet(const DraftCart &cart, const QList<ProductModel> &products, QWidget *parent = nullptr);
    QStringList lineTexts() const { return m_lines; }

private:
    QStringList m_lines;
};

} // namespace app::ban
