// A sheet as tall as its content with its rows in a fitting body: as tall as its rows while the window holds them,
// and past that only the rows scroll, its action in view under them; it follows rows that come after it opened and a
// window that grows or shrinks.
#include "support/AppEnvironment.h"
#include "support/NavigatorWindow.h"
#include "support/TextFit.h"

#include "platform/ui/BottomSheet.h"
#include "platform/ui/ModalLayer.h"
#include "shared/widgets/SheetBody.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform::ui;
using testsupport::waitUntil;

namespace {

class RowsSheet : public QWidget {
public:
    explicit RowsSheet(int rows) {
        auto *outer = new QVBoxLayout(this);
        outer->addWidget(new QLabel(QStringLiteral("Chọn nhân viên"), this));
        m_rows = app::addFittingBody(outer, this, 4);
        addRows(rows);
        save = new QPushButton(QStringLiteral("Lưu"), this);
        outer->addWidget(save);
    }
    void addRows(int n) {
        for (int i = 0; i < n; ++i) {
            auto *row = new QLabel(QStringLiteral("Nhân viên %1").arg(m_rows->count() + 1));
            row->setFixedHeight(40);
            m_rows->addWidget(row);
        }
    }
    QPushButton *save = nullptr;

private:
    QVBoxLayout *m_rows;
};

class SheetBody : public ::testing::TestWithParam<bool> {
protected:
    SheetBody() {
        window.nav->addRoute(QStringLiteral("/home"), [](const RouteSettings &) { return new QWidget; });
        window.nav->start(QStringLiteral("/home"));
        window.show();
    }
    QWidget *panel() const { return qobject_cast<ModalLayer *>(window.nav->currentRoute())->panel(); }
    QScrollArea *rows() const { return sheet->findChild<QScrollArea *>(QStringLiteral("sheetFormScroll")); }
    // Of the routes' room, below the window's band for notices.
    int most() const {
        const int room = window.nav->routeRect().height();
        return GetParam() ? room : room * 9 / 16;
    }

    void open(int rowCount) {
        sheet = new RowsSheet(rowCount);
        SheetOptions options;
        options.scrollControlled = GetParam();
        showBottomSheet(window.nav->currentRoute(), sheet, options);
        ASSERT_TRUE(waitUntil([&] { return window.nav->depth() == 2 && sheet->isVisible(); }));
    }
    // Whole and at rest: every row shows, the sheet no taller than it needs.
    bool showsEveryRow() const {
        return rows()->verticalScrollBar()->maximum() == 0 && rows()->height() == rows()->widget()->height() &&
               panel()->height() < most() && problems().isEmpty();
    }
    // The sheet takes the most it may and only its rows scroll, its action in view.
    bool rowsScroll() const {
        return rows()->verticalScrollBar()->maximum() > 0 && panel()->height() == most() && problems().isEmpty();
    }
    QList<testsupport::FitProblem> problems() const {
        QList<testsupport::FitProblem> out = testsupport::scrollsWithRoomToGrow(window.nav->currentRoute());
        if (auto p = testsupport::actionOutOfView(sheet->save, window.nav->currentRoute())) out << *p;
        return out;
    }
    QString describe() const {
        return QStringLiteral("panel %1 of at most %2, rows %3 of %4; %5")
            .arg(panel()->height())
            .arg(most())
            .arg(rows()->height())
            .arg(rows()->widget()->height())
            .arg(testsupport::describe(problems()));
    }

    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
    testsupport::NavigatorWindow window{{800, 600}};
    RowsSheet *sheet = nullptr;
};

TEST_P(SheetBody, IsAsTallAsItsRowsUpToTheRoomItsSheetMayTakeThenOnlyTheRowsScroll) {
    open(3);
    EXPECT_TRUE(waitUntil([&] { return showsEveryRow(); })) << describe().toStdString();

    // Rows that come after it opened make it grow, up to the room; then they scroll under the title.
    sheet->addRows(40);
    EXPECT_TRUE(waitUntil([&] { return rowsScroll(); })) << describe().toStdString();

    // A window that grows gives the rows its room, one that shrinks takes it back.
    window.resize(800, 4000);
    EXPECT_TRUE(waitUntil([&] { return showsEveryRow(); })) << describe().toStdString();
    window.resize(800, 600);
    EXPECT_TRUE(waitUntil([&] { return rowsScroll(); })) << describe().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetBody, ::testing::Bool(), [](const ::testing::TestParamInfo<bool> &info) {
    return std::string(info.param ? "UpToTheWindow" : "UpToItsShare");
});

} // namespace
