#pragma once
// "Trả lương": the member's name and three ways to pay — "Tiền mặt" ("cash"), "Chuyển khoản" ("transfer"),
// "MoMo" ("momo"). A choice closes the sheet with its method; dismissing it answers none.
//
//   std::optional<QString> method = co_await PaySheet::choose(this, record.staffName);
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app::tinhluong {

class PaySheet : public QWidget {
    Q_OBJECT
public:
    explicit PaySheet(const QString &staffName, QWidget *parent = nullptr);
    static QCoro::Task<std::optional<QString>> choose(QWidget *context, QString staffName);
};

} // namespace app::tinhluong
