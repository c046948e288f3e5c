#pragma once
// Disputes of payslips (`payroll_disputes`), handled as the rows the back end answers (column maps).
//
//   QList<Json> rows = co_await repo.fetchDisputes(recordId);             // newest first
//   co_await repo.sendDispute(record, "other", "Thiếu 2 giờ ngày 5");     // the record's own member only
//   co_await repo.answerDispute(disputeId, "Đã cộng bù");                 // payroll managers, open ones only
#include "modules/tinhluong/models/PayrollRecordModel.h"
#include "platform/backend/RepositoryBase.h"

#include <velico/Json.h>

#include <QList>
#include <QString>

namespace app::tinhluong {

class PayrollDisputeRepository : public platform::backend::RepositoryBase {
public:
    // Its calls go through `client` (nullptr: the shared client, looked up at each call).
    explicit PayrollDisputeRepository(platform::backend::BackendClient *client = nullptr) : m_client(client) {}

    // All columns of the record's disputes, created_at descending. A failed read prints
    // "[TinhLuong] fetchDisputes error: …" and throws.
    QCoro::Task<QList<Json>> fetchDisputes(QString recordId);
    // How many disputes are open in the current store (0 without a store) / about one record. A failed read
    // prints "[TinhLuong] <read> error: …" and throws.
    QCoro::Task<int> countOpenInStore();
    QCoro::Task<int> countOpenForRecord(QString recordId);
    // Sends a dispute about `record` (the message is trimmed; the server fills in store, staff name, sender and
    // "open"). Answers the stored row. An empty message: "Vui lòng mô tả vấn đề".
    QCoro::Task<Json> sendDispute(PayrollRecordModel record, QString field, QString message);
    // Resolves an open dispute with the trimmed reply / dismisses it; "Khiếu nại đã được xử lý" when it is no
    // longer open.
    QCoro::Task<Json> answerDispute(QString disputeId, QString reply);
    QCoro::Task<Json> dismissDispute(QString disputeId);

private:
    platform::backend::BackendClient *m_client;
};

} // namespace app::tinhluong
