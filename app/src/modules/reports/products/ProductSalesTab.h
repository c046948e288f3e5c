#pragma once
// The report screen's "Sản phẩm" tab: the period controls, the categories sold as pills ("Tất cả" first), and the
// period's best sellers as ranked cards. A period pill clears the category; stepping or picking keeps it.
#include "core/repositories/DashboardRepository.h"
#include "modules/reports/tabs/ReportTab.h"
#include "modules/reports/widgets/PeriodControls.h"

#include <functional>
#include <optional>

class QVBoxLayout;

class QScrollArea;

namespace app::reports {

struct ProductLoad {
    QList<TopProduct> top;
    QStringList categories;
};

class ProductSalesTab : public ReportTab {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 220;
    static constexpr int kStaggerMs = 40;

    explicit ProductSalesTab(QWidget *parent = nullptr);
    void reload() override;
    bool followsSales() const override { return true; }

    ReportPeriodBar *periodBar() const { return m_bar; }
    std::optional<QString> category() const { return m_category; }
    // "Tất cả" (none) or a category; reloads.
    void chooseCategory(std::optional<QString> category);
    const ProductLoad &held() const { return m_held; }

    static QCoro::Task<ProductLoad> fetch(ReportRange range, std::optional<QString> category);
    // What reload() reads with: fetch, unless a test puts other reads in (empty: fetch).
    using Fetcher = std::function<QCoro::Task<ProductLoad>(ReportRange, std::optional<QString>)>;
    static Fetcher &fetcherForTests();

private:
    void apply(ProductLoad load);
    void rebuild(bool motion = true);
    QWidget *categoryRow(QWidget *parent);

    ReportPeriodBar *m_bar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    std::optional<QString> m_category;
    ProductLoad m_held;
};

} // namespace app::reports
