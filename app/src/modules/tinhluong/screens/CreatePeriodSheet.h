#pragma once
// "Tạo kỳ lương mới": a name (this month's "Tháng M/YYYY" at first), the first and last day (this month's at
// first; dates from 1 Jan 2024 to 1 Jan 2030), "Tạo kỳ lương". Picking a first day names the period after its
// month, unless a name of the user's own is typed. A created period reloads the period list and closes the sheet;
// a refused one shows "Lỗi: …" and keeps the entries. The period id is kept while a creation's outcome is unknown
// (the notice under the fields says so), whatever is edited, so a period that landed unseen is not made twice;
// when that id holds a period with another name or dates, the list reloads, the sheet stays open and says what
// was stored, and creating again makes a new period.
#include "core/repositories/KeptSave.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace app::tinhluong {

class CreatePeriodSheet : public QWidget {
    Q_OBJECT
public:
    explicit CreatePeriodSheet(QWidget *parent = nullptr);
    static CreatePeriodSheet *open(QWidget *context);

    QDate fromDate() const { return m_from; }
    QDate toDate() const { return m_to; }
    QString name() const;
    // What a pick in the date pickers does.
    void setFromDate(const QDate &day);
    void setToDate(const QDate &day);
    // Opens the picker of the first or last day (at the tile's date, within the allowed dates).
    void pickFrom();
    void pickTo();
    // "Tạo kỳ lương": nothing for a blank name or while a creation runs.
    void submit();
    bool isBusy() const { return m_busy; }
    QLabel *saveNotice() const { return m_notice; }

    static const QDate firstAllowed;
    static const QDate lastAllowed;

private:
    static QCoro::Task<> pick(QPointer<CreatePeriodSheet> self, bool from, QDate initial);
    static QCoro::Task<> create(QPointer<CreatePeriodSheet> self, QString from, QString name, QString to,
                                QString periodId);
    void render();
    void setBusy(bool busy);

    QDate m_from;
    QDate m_to;
    rows::KeptSaveId m_kept;
    QString m_autoName; // the last name the sheet gave; any other text was typed and stays
    bool m_busy = false;
    QLineEdit *m_name = nullptr;
    QLabel *m_notice = nullptr;
    QPushButton *m_fromTile = nullptr;
    QPushButton *m_toTile = nullptr;
    QPushButton *m_create = nullptr;
    QWidget *m_ring = nullptr;
};

} // namespace app::tinhluong
