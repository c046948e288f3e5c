#pragma once
// The dark header band of the dashboard: title, store pill and date, the low-stock bell with its badge, the "VL"
// square (settings), and below either today's revenue with its pills or the create-store card.
#include "modules/dashboard/widgets/CreateStoreCta.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace app::dashboard {

class HeaderPill;
class BellButton;
class NamePill;
class TapSquare;

class DashboardHeader : public QWidget {
    Q_OBJECT
public:
    explicit DashboardHeader(QWidget *parent = nullptr);

    void setTitle(const QString &title, const QString &pill, const QString &date);
    void setLowStockCount(int count);
    // Without a store the create-store card replaces the figures.
    void setHasStore(bool hasStore);
    void setFigures(double revenue, int orderCount, int uniqueCustomers);

    QString title() const;
    QString pill() const;
    QString date() const;
    int bellCount() const;
    bool bellHighlighted() const;
    QString revenueText() const;
    QStringList pillTexts() const;
    CreateStoreCta *createStoreCta() const { return m_cta; }
    QWidget *bell() const;
    QWidget *avatar() const;

signals:
    void bellTapped();
    void avatarTapped();
    void createStoreRequested();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *m_title;
    NamePill *m_pill;
    QLabel *m_date;
    BellButton *m_bell;
    TapSquare *m_avatar;
    QVBoxLayout *m_bottom;
    QWidget *m_figures;
    QLabel *m_revenue;
    HeaderPill *m_orders;
    HeaderPill *m_customers;
    QPointer<CreateStoreCta> m_cta;
};

} // namespace app::dashboard
