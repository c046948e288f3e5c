#pragma once
// "Chọn Mẫu In": the ready-made templates in three tabs, "Hoá Đơn" (receipt presets), "Bếp Nóng" and "Bếp Nước
// (Bar)" (the kitchen presets for each station). A tab starts on its first preset ("standard_kitchen" for the
// kitchen tabs) and keeps its selection while the page is open; "Dùng mẫu này" applies the selected preset to
// the store (a receipt preset first records the replaced template in the history) and closes the page.
#include "modules/bill_printer/models/TemplatePresets.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QStackedWidget;
class QTabBar;

namespace app::bill_printer {

class GalleryTab;

class TemplateGalleryScreen : public QWidget {
    Q_OBJECT
public:
    explicit TemplateGalleryScreen(QWidget *parent = nullptr);

    static constexpr int kWideAbove = 700;

    // The selections, per tab: 0 receipt, 1 hot kitchen, 2 bar.
    QString selectedId(int tab) const;
    GalleryTab *tab(int index) const;
    QTabBar *tabBar() const { return m_tabs; }

    // "Máy in cầm tay, nhỏ gọn" (58mm), "Máy in văn phòng, khổ lớn" (a4), else "Máy in quầy, phổ biến nhất";
    // the size is lower-cased first.
    static QString paperHint(const QString &paperSize);

private:
    void selectBill(const BillPreset &preset);
    void selectKitchen(int tab, const KitchenPreset &preset);
    void renderTabs();
    static QCoro::Task<> applyBill(QPointer<TemplateGalleryScreen> self, BillPreset preset);
    static QCoro::Task<> applyKitchen(QPointer<TemplateGalleryScreen> self, KitchenPreset preset, QString station);

    QList<BillPreset> m_billPresets;
    std::optional<QString> m_billId;
    std::optional<BillBlockTemplate> m_billTemplate;
    QString m_kitchenIds[2];
    KitchenTicketTemplate m_kitchenTemplates[2];
    QTabBar *m_tabs;
    QStackedWidget *m_stack;
    QList<GalleryTab *> m_bodies;
};

} // namespace app::bill_printer
