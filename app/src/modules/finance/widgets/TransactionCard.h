#pragma once
// One record of the cash book list: the type's arrow, the description ("Thu tiền" / "Chi tiền" without one), for
// automatic records an "Auto" tag, the local time and day, and the signed whole amount.
//
// With a delete action (manual records) a long press, or a swipe from the end edge towards the start, runs it; the
// swipe shows a light red area with a bin and the card always springs back (what happens is the action's).
// Without one the card neither swipes nor reacts to a long press.
#include "modules/finance/models/FinanceRecordModel.h"

#include <QDateTime>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QTimer;
class QVariantAnimation;

namespace app::cashbook {

class TransactionCard : public QWidget {
    Q_OBJECT
public:
    static int &longPressMs();                  // 500
    static constexpr double kSwipeShare = 0.35; // of the width, to count as a completed swipe

    TransactionCard(FinanceRecordModel record, std::function<void()> onDelete, QWidget *parent = nullptr);
    const FinanceRecordModel &record() const { return m_record; }
    // Shows `record` (same id) with day labels worked out against `now`.
    void setRecord(FinanceRecordModel record, const QDateTime &now);
    bool canDelete() const { return static_cast<bool>(m_onDelete); }
    int swipeOffset() const { return m_offset; }
    QString titleText() const;
    QString timeText() const;
    QString amountText() const;
    QWidget *autoTag() const { return m_autoTag; } // null for manual records

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render(const QDateTime &now);
    void setOffset(int offset);
    void springBack();
    void showAutoNotice();

    FinanceRecordModel m_record;
    std::function<void()> m_onDelete;
    QWidget *m_face;
    QLabel *m_title;
    QHBoxLayout *m_sub;
    QWidget *m_autoTag = nullptr; // made for automatic records only
    QLabel *m_time;
    QLabel *m_amount;
    QTimer *m_longPress;
    QVariantAnimation *m_spring;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_swiping = false;
    bool m_consumed = false;
    int m_offset = 0;
};

} // namespace app::cashbook
