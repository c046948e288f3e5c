#pragma once
// The member's sheet for disputing a payslip: a subject ("Vấn đề khác" until another is picked), a description
// and "Gửi khiếu nại". After a send it shows "Khiếu nại đã gửi thành công!", then runs the caller's callback and
// closes. A failed send keeps the text and shows "Lỗi gửi khiếu nại: …".
//
//   DisputeSheet::open(this, record, [] { container.invalidate(myPayslipsProvider); });
#include "modules/tinhluong/models/PayrollRecordModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace app {
class FieldError;
}

namespace app::tinhluong {

class DisputeSheet : public QWidget {
    Q_OBJECT
public:
    DisputeSheet(PayrollRecordModel record, std::function<void()> onSent, QWidget *parent = nullptr);
    // Shows the sheet over the window of `context`.
    static DisputeSheet *open(QWidget *context, PayrollRecordModel record, std::function<void()> onSent);

    QString selectedField() const { return m_field; }
    void selectField(const QString &field);
    void setMessage(const QString &text);
    // "Gửi khiếu nại": a blank description is refused under the field; nothing while a send runs.
    void submit();
    // The refusal shown under the description; empty when none.
    QString errorText() const;
    bool isSending() const { return m_sending; }
    bool isSent() const { return m_sent; }

    // How long the confirmation stays before the callback and the close (tests shorten it).
    static int confirmationMs;

private:
    static QCoro::Task<> submitFlow(QPointer<DisputeSheet> self, PayrollRecordModel record, QString field,
                                    QString message);
    void setSending(bool sending);
    void showSent();

    PayrollRecordModel m_record;
    std::function<void()> m_onSent;
    QString m_field = QStringLiteral("other");
    bool m_sending = false;
    bool m_sent = false;
    QWidget *m_form = nullptr;
    QWidget *m_confirmation = nullptr;
    QList<QPushButton *> m_chips;
    QPlainTextEdit *m_message = nullptr;
    FieldError *m_error = nullptr;
    QPushButton *m_send = nullptr;
    QWidget *m_ring = nullptr;
};

} // namespace app::tinhluong
