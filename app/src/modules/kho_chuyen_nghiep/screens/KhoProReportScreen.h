#pragma once
// The hub's "Báo cáo" tab: a period ("Từ" → "Đến", or the last 7 / 30 days) and three reports of it: "Food
// Cost" (cost per local day, oldest first), "Tiêu thụ" (per ingredient and unit kind) and "Sản lượng" (the
// orders scheduled in it, five counters). Logs are read from `from` to `to` + 24 h as instants; orders by their
// local dates [date(from), date(to + 1 day)). Each report shows the answer of its latest query only; a failed
// query shows "Lỗi: …".
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"
#include "modules/kho_chuyen_nghiep/rules/ProductionReports.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProTabPage.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace app {

class BusyRing;

// The reads of the reports (the repository's unless a test gives its own).
struct ReportQueries {
    std::function<QCoro::Task<QList<FoodCostDay>>(QDateTime, QDateTime)> foodCost;
    std::function<QCoro::Task<QList<IngredientConsumption>>(QDateTime, QDateTime)> consumption;
    std::function<QCoro::Task<QList<ProductionOrderModel>>(QDateTime, QDateTime)> orders;
};

// One report: a ring while its latest query runs, then what the answer draws, or "Lỗi: …".
class ReportPane : public QWidget {
    Q_OBJECT
public:
    // Runs the query for a period and answers a drawer of its result.
    using Query = std::function<QCoro::Task<std::function<void(QVBoxLayout *)>>(QDateTime, QDateTime)>;
    ReportPane(Query query, const QString &name, QWidget *parent = nullptr);
    void load(const QDateTime &from, const QDateTime &to);
    // "loading", "error" or "shown".
    QString state() const;
    // Texts of the labels drawn (in order).
    QStringList texts() const;

private:
    static QCoro::Task<> run(QPointer<ReportPane> self, QDateTime from, QDateTime to, int seq);
    Query m_query;
    int m_seq = 0;
    QStackedWidget *m_stack;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QLabel *m_error;
};

class KhoProReportScreen : public KhoProTabPage {
    Q_OBJECT
public:
    explicit KhoProReportScreen(QWidget *parent = nullptr, ReportQueries queries = {});

    QDateTime from() const { return m_from; }
    QDateTime to() const { return m_to; }
    std::optional<int> quickDays() const { return m_quickDays; }
    QPushButton *fromChip() const { return m_fromChip; }
    QPushButton *toChip() const { return m_toChip; }
    QPushButton *quickChip(int days) const { return days == 30 ? m_quick30 : m_quick7; }
    QTabBar *tabs() const { return m_tabs; }
    ReportPane *pane(int index) const { return m_panes.value(index); }

    void setQuick(int days);
    // A picked day (local midnight) for the start (`start`) or the end.
    void setPicked(bool start, const QDate &day);

private:
    static QCoro::Task<> runPick(QPointer<KhoProReportScreen> self, bool start);
    void periodChanged();

    QDateTime m_from;
    QDateTime m_to;
    std::optional<int> m_quickDays;
    QPushButton *m_fromChip = nullptr;
    QPushButton *m_toChip = nullptr;
    QPushButton *m_quick7 = nullptr;
    QPushButton *m_quick30 = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<ReportPane *> m_panes;
};

} // namespace app
