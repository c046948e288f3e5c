// The manager's shift history reads whole in a narrow column: a member's long name wraps between its words in the
// group's header and in a shift's row (the header grows for its lines), and the week's bar holds its label.
#include "LocalTimes.h"
#include "Shifts.h"
#include "modules/chamcong/ManagerView.h"
#include "modules/chamcong/ShiftWidgets.h"
#include "platform/ui/Motion.h"
#include "support/AppEnvironment.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace app;
using namespace app::chamcong;

TEST(ShiftHistoryFit, LongNamesWrapWholeAndTheWeekBarHoldsItsLabel) {
    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
    const QDateTime now = at(2026, 12, 17, 18, 0);
    const QString longNames[] = {QStringLiteral("Trần Thị Ngọc Hân Quản Lý Chi Nhánh Mười Hai"),
                                 QStringLiteral("Lê Hoàng Minh Thư Thu Ngân Ca Sáng Chủ Nhật")};
    for (const int width : {420, 560}) {
        SCOPED_TRACE(width);
        QWidget host;
        auto *col = new QVBoxLayout(&host);
        auto *bar = new NavBar(QStringLiteral("weekNavBar"), &host);
        bar->setLabel(weekLabel(at(2026, 12, 14, 0, 0)), false);
        col->addWidget(bar);
        QList<QLabel *> names;
        for (const QString &name : longNames) {
            auto *group = new EmployeeGroup(
                {name, {shift(name, at(2026, 12, 16, 10, 54), at(2026, 12, 16, 18, 54))}}, now, true, &host);
            col->addWidget(group);
            auto *open = new ShiftRow(shift(name, at(2026, 12, 17, 13, 41), std::nullopt), ShiftRow::Kind::Full,
                                      true, &host);
            open->refresh(now);
            col->addWidget(open);
            names << group->findChild<QLabel *>(QStringLiteral("groupName"))
                  << open->findChild<QLabel *>(QStringLiteral("shiftStaffName"));
        }
        col->addStretch(1);
        // The column the page gives them: its width, and the height its rows ask for at that width.
        host.setFixedWidth(width);
        host.resize(width, qMax(host.heightForWidth(width), host.minimumSizeHint().height()));
        host.show();
        for (QLabel *name : names) ASSERT_TRUE(name);
        const auto problems = testsupport::textFitProblems(&host);
        EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
        testsupport::saveScreenshot(&host, QStringLiteral("shift_history_%1").arg(width));
    }
}
