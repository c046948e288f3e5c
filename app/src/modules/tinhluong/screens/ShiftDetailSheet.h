#pragma once
// A member's closed shifts of a period in the current store, newest first: the day, clock-in → clock-out, the
// worked hours (whole minutes) and "Đi muộn" for a late arrival. "Không có ca nào trong kỳ này" when there are
// none; a failed read shows "Lỗi: …".
#include "modules/tinhluong/rules/ShiftAggregation.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace app::tinhluong {

class ShiftDetailSheet : public QWidget {
    Q_OBJECT
public:
    ShiftDetailSheet(QString userId, QString staffName, QString fromDate, QString toDate, QWidget *parent = nullptr);
    // Opens at 60 % of the height, dragged between 30 % and 90 %.
    static ShiftDetailSheet *open(QWidget *context, QString userId, QString staffName, QString fromDate,
                                  QString toDate);

    bool isLoading() const { return m_loading; }
    const QList<ShiftRow> &shifts() const { return m_shifts; }

    // "08:00 → 16:30"-style hours of a shift: whole minutes ÷ 60 with one decimal ("8.5h").
    static QString workedText(const ShiftRow &shift);

private:
    static QCoro::Task<> _load(QPointer<ShiftDetailSheet> self, QString userId, QString fromDate, QString toDate);
    void render();

    bool m_loading = true;
    QString m_error;
    QList<ShiftRow> m_shifts;
    QVBoxLayout *m_list = nullptr;
};

} // namespace app::tinhluong
