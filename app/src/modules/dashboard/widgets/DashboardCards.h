#pragma once
// The dashboard's display pieces: the header pills, the cells and card of today's figures, the low-stock card and
// the wide layout's right panel. They show what they are given and write nothing.
#include "modules/kho/models/StockItem.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace app::dashboard {

// Today's figures as the dashboard shows them (zeros before the first value).
struct TodayFigures {
    double revenue = 0;
    int orderCount = 0;
    int uniqueCustomers = 0;
    double avgPerOrder = 0;
    int voidCount = 0;
};

// The Outfit typeface at a pixel size (the platform's sans-serif when it is missing).
QFont outfitFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// A translucent pill of the dark header: icon, value in bold, label ("12 Số đơn").
class HeaderPill : public QFrame {
    Q_OBJECT
public:
    HeaderPill(const QString &icon, const QString &label, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString text() const;

private:
    QLabel *m_value;
    QLabel *m_label;
};

// One figure of today's card: the icon on a tint of the colour, the value above the label.
class TodayStat : public QFrame {
    Q_OBJECT
public:
    TodayStat(const QString &label, const QString &icon, QRgb color, QWidget *parent = nullptr);
    void setValue(const QString &value);
    void setLook(const QString &icon, QRgb color);
    QString value() const;
    QString label() const;

private:
    QLabel *m_icon;
    QLabel *m_value;
    QLabel *m_label;
    QRgb m_color;
};

// "Hôm nay" with the time of the last rebuild and five figures in three rows; a spinner before the first value.
class TodayCard : public QFrame {
    Q_OBJECT
public:
    explicit TodayCard(QWidget *parent = nullptr);
    void showFigures(const TodayFigures &figures, int lowStockCount, const QString &timeText);
    void showLoading(const QString &timeText);
    bool isLoading() const;
    TodayStat *stat(const QString &label) const;
    QString timeText() const;

private:
    QLabel *m_time;
    QWidget *m_spinner;
    QWidget *m_grid;
    QList<TodayStat *> m_stats;
};

// "Sắp hết hàng" with "Nhập thêm →" and the first three names.
class LowStockCard : public QFrame {
    Q_OBJECT
public:
    explicit LowStockCard(QWidget *parent = nullptr);
    void setItems(const QList<StockItem> &items);
    QStringList lines() const;

private:
    QVBoxLayout *m_lines;
};

// The 280-wide panel of wide windows: today's figures and up to five low-stock items.
class DashboardRightPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    explicit DashboardRightPanel(QWidget *parent = nullptr);
    void setFigures(const TodayFigures &figures);
    void setLowStock(const QList<StockItem> &items);
    // The rows' values by label ("Doanh thu" → "0 Đ" …).
    QString rowValue(const QString &label) const;
    // The low-stock lines ("Sữa — Còn 2.5 kg"); empty when the card is hidden.
    QStringList lowStockLines() const;

private:
    QVBoxLayout *m_today;
    QHash<QString, QLabel *> m_values;  // by row label
    QFrame *m_lowCard;
    QVBoxLayout *m_low;
};

} // namespace app::dashboard
