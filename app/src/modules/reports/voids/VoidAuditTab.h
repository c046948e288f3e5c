#pragma once
// The "Huỷ/Duyệt" tab: the period's cancellations from void_audit_logs, newest first, with the money lost, who
// asked, who approved and why; a cancellation that lists its items opens them in a dialog. The pills, the step bar
// and the banner stay while loading and after a failure; the banner keeps the rows held until new ones arrive.
#include "modules/reports/models/ReportPeriod.h"
#include "modules/reports/rules/VoidAudit.h"
#include "modules/reports/tabs/ReportTab.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace app {

class ReportPeriodBar;

class VoidAuditTab : public ReportTab {
    Q_OBJECT
public:
    explicit VoidAuditTab(QWidget *parent = nullptr);
    void reload() override;
    bool followsSales() const override { return true; }

    ReportPeriodBar *periodBar() const { return m_bar; }
    const QList<VoidLogRow> &rows() const { return m_rows; }
    QString bannerCaption() const;
    QString bannerTotal() const;
    QString bannerCount() const;
    // The card of row `index` (tests tap it).
    QWidget *card(int index) const;
    QScrollArea *list() const { return m_scroll; }

    // The details dialog of one row.
    static void showDetails(QWidget *context, const VoidLogRow &row);

private:
    void show(std::optional<QList<VoidLogRow>> rows);
    void renderBanner();
    void renderList(bool motion = true);

    ReportPeriodBar *m_bar = nullptr;
    QList<VoidLogRow> m_rows;
    QLabel *m_caption = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_count = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<QWidget *> m_cards;
    QLabel *m_errorText = nullptr;
};

} // namespace app
