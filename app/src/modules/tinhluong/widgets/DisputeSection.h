#pragma once
// The managers' part of a record page: the record's disputes (payrollDisputesProvider), newest first, under
// "Phản hồi nhân viên" with a red "N mới" badge while some are open. Nothing shows while loading, after a
// failed read or without disputes. An open dispute offers "Trả lời" (a dialog; the reply resolves it) and
// "Bỏ qua" (dismisses it); a failure shows "Lỗi: …" and changes nothing on screen.
#include <velico/Json.h>

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;
class QLabel;
class QPushButton;

namespace app::tinhluong {

class DisputeSection : public QWidget {
    Q_OBJECT
public:
    // `onChanged` runs after a reply or dismissal (besides reading the record's disputes again), e.g. to read
    // the store's open-dispute count again.
    explicit DisputeSection(QString recordId, std::function<void()> onChanged = {}, QWidget *parent = nullptr);
    QString recordId() const { return m_recordId; }

private:
    void render();
    QString m_recordId;
    std::function<void()> m_onChanged;
    QVBoxLayout *m_body = nullptr;
};

class DisputeTile : public QFrame {
    Q_OBJECT
public:
    DisputeTile(Json row, std::function<void()> onChanged, QWidget *parent = nullptr);
    const Json &row() const { return m_row; }
    bool isOpen() const;
    // The reply dialog ("Trả lời khiếu nại").
    void _showReply();
    // "Bỏ qua": dismisses at once, without asking.
    void _dismiss();

private:
    static QCoro::Task<> sendReply(QPointer<DisputeTile> self, QPointer<QWidget> dialog, QString id, QString reply,
                                   std::function<void()> onChanged);
    static QCoro::Task<> dismissFlow(QPointer<DisputeTile> self, QString id, std::function<void()> onChanged);
    void setBusy(bool busy);

    Json m_row;
    std::function<void()> m_onChanged;
    QPushButton *m_reply = nullptr;
    QPushButton *m_dismiss = nullptr;
};

} // namespace app::tinhluong
