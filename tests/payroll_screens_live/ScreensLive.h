#pragma once
// The payroll screens driven like a user, offscreen, against the real back end (the payroll_live world: Lan owns
// the store, Thu is its accountant, Bình and Chi are waiters, Quang a manager; Minh owns store B).
#include "PayrollLiveHelpers.h"
#include "PayrollScreenLive.h"

#include "core/repositories/RepositoryHelpers.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/rules/PayrollClock.h"
#include "modules/tinhluong/screens/GenerationSheet.h"
#include "modules/tinhluong/screens/TinhLuongScreen.h"
#include "modules/tinhluong/widgets/DisputeSheet.h"
#include "support/WidgetProbe.h"

#include <QLabel>
#include <QTest>

namespace payrollscreens {

using namespace payrolllive;
using testsupport::runSync;
using testsupport::waitUntil;

class ScreensLive : public PayrollScreenLive {
protected:
    void SetUp() override {
        PayrollScreenLive::SetUp();
        app::tinhluong::GenerationSheet::closeDelayMs = 20;
        app::tinhluong::DisputeSheet::confirmationMs = 20;
    }
    void TearDown() override {
        app::tinhluong::setPayrollClockForTests(nullptr);
        app::tinhluong::GenerationSheet::closeDelayMs = 1000;
        app::tinhluong::DisputeSheet::confirmationMs = 1200;
        app::tinhluong::TinhLuongScreen::feedQuietMs() = 400;
        PayrollScreenLive::TearDown();
    }

    // A left click in the middle of any widget (cards, buttons).
    void tap(QWidget *w) const {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // Taps the visible widget `name` at `index` once the shown ones satisfy `ready`, in the very turn that finds
    // them: a screen that reads its data again (after a payment, or on a feed) puts its rows up anew, and a widget
    // taken a turn earlier may be gone, or its successor not shown yet.
    void tapWhenShown(const QString &name, const std::function<bool(const QList<QWidget *> &)> &ready, int index = 0) {
        QWidget *found = nullptr;
        const bool shown = waitUntil([&] {
            const QList<QWidget *> all = allVisible<QWidget>(name);
            found = ready(all) ? all.value(index) : nullptr;
            return found != nullptr;
        });
        ASSERT_TRUE(shown) << "no " << name.toStdString() << " to tap among " << allVisible<QWidget>(name).size()
                           << " shown";
        tap(found);
    }
    // The visible widget of that name, once there is one (nullptr, and a failure, when none comes).
    template <typename W>
    W *await(const QString &name, int timeoutMs = 30000) const {
        W *found = nullptr;
        if (!waitUntil([&] { return (found = visible<W>(name)) != nullptr; }, timeoutMs))
            ADD_FAILURE() << testsupport::noneShown<W>(window.get(), name);
        return found;
    }
    QString textOf(const QString &name) const {
        QLabel *l = visible<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Visible widgets of a name (cards of a list …), in layout order.
    template <typename W>
    QList<W *> allVisible(const QString &name) const {
        QList<W *> out;
        for (W *w : window->findChildren<W *>(name))
            if (w->isVisible() && !w->property("discarded").toBool()) out << w;
        return out;
    }
    // The screen narrow (as shown) and 701 px wide.
    void shots(const QString &name) {
        const QSize narrow = window->size();
        shot(name);
        window->resize(701, narrow.height());
        QApplication::processEvents();
        shot(name + QStringLiteral("_701"));
        window->resize(narrow);
        QApplication::processEvents();
    }
    void today(const QDate &day) {
        app::tinhluong::setPayrollClockForTests([day] { return QDateTime(day, QTime(9, 0)); });
    }

    // A period of the test store written directly (status and stored total as given).
    QString sqlPeriod(const QString &name, const QString &from, const QString &to, const QString &status,
                      qint64 total = 0) {
        return scalar(
            QStringLiteral("INSERT INTO public.payroll_periods (id, store_id, name, from_date, to_date, status,"
                           " total_amount, created_at) VALUES (gen_random_uuid(), $1, $2, $3, $4, $5, $6,"
                           " now()) RETURNING id"),
            {store, name, from, to, status, QString::number(total)});
    }
    // A record of `user` in a period, with its net pay (and regular pay) as given.
    QString sqlRecord(const QString &periodId, const QString &user, const QString &name, qint64 net,
                      const QString &storeId = QString()) {
        return scalar(QStringLiteral("INSERT INTO public.payroll_records (id, store_id, period_id, user_id, staff_name,"
                                     " regular_pay, gross_pay, net_pay, total_seconds) VALUES (gen_random_uuid(), $1,"
                                     " $2, $3, $4, $5, $5, $5, 28800) RETURNING id"),
                      {storeId.isEmpty() ? store : storeId, periodId, user, name, QString::number(net)});
    }
    // June 2025 with generated records for Bình and Chi (one 8-hour shift each, M1 at 25,000 đ/h).
    app::tinhluong::PayrollPeriodModel juneWithRecords() {
        shift(p.binh, local(2025, 6, 2, 8), local(2025, 6, 2, 16));
        shift(p.chi, local(2025, 6, 3, 8), local(2025, 6, 3, 16));
        const app::tinhluong::PayrollPeriodModel june =
            period(QStringLiteral("2025-06-01"), QStringLiteral("2025-06-30"), QStringLiteral("Tháng 6/2025"));
        runSync(repo.generateForPeriod(june));
        return june;
    }
    app::tinhluong::PayrollRecordModel recordModel(const QString &periodId, const QString &user) {
        return app::tinhluong::PayrollRecordModel::fromMap(recordOf(periodId, user));
    }
};

} // namespace payrollscreens
