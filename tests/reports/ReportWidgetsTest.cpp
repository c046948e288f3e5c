// The report screen's controls and pieces offscreen: pills, step bar and buttons, the chip selector, the hero card's
// fitting value, the right panel's rows and the header's date.
#include "ReportTestTime.h"
#include "modules/reports/screens/ReportHeader.h"
#include "modules/reports/screens/ReportRightPanel.h"
#include "modules/reports/widgets/PeriodControls.h"
#include "modules/reports/widgets/ReportPieces.h"
#include "support/AppEnvironment.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace app;

namespace {

// Replaces the global report clock for its own lifetime. Declare it before the widgets that read
// the clock: locals are destroyed in reverse order, so the widgets go first.
struct FixedNow {
    explicit FixedNow(QDateTime now) { reportClock() = [now] { return now; }; }
    ~FixedNow() { reportClock() = nullptr; }
};

// A null point, which is also (0, 0), means the widget's centre, so a tap on the exact top-left
// pixel can't be asked for.
void tapCentre(QWidget *w, QPoint at = {}) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
}

} // namespace

TEST(ReportControls, PillsReportEveryTapAndTheBarStepsMonthsAcrossTheYear) {
    testsupport::AppEnvironment env{{.instantMotion = true}};
    // A Wednesday in March: the current month is 3 / 2025 and its week runs from Monday 03/03 to
    // Sunday 09/03.
    FixedNow now(reportLocal(2025, 3, 5, 10));
    ReportPeriodBar bar(PeriodSelection::initial(ReportPeriod::today));
    bar.resize(400, 120);
    bar.show();
    int changes = 0;
    bar.changed = [&] { ++changes; };

    tapCentre(bar.pills(), bar.pills()->pillRect(ReportPeriod::today).center());
    EXPECT_EQ(changes, 1) << "the selected pill reloads too";
    EXPECT_FALSE(bar.navBar()->isVisible());

    tapCentre(bar.pills(), bar.pills()->pillRect(ReportPeriod::month).center());
    ASSERT_TRUE(bar.navBar()->isVisible());
    EXPECT_EQ(bar.navBar()->label(), QStringLiteral("Tháng 3 / 2025"));
    EXPECT_FALSE(bar.navBar()->canGoNext());
    // A disabled step does nothing.
    tapCentre(bar.navBar()->nextButton());
    // The two pill taps only; the tap on the disabled step added nothing.
    EXPECT_EQ(changes, 2);
    EXPECT_DOUBLE_EQ(bar.navBar()->nextButton()->scale(), 1.0);

    // March goes back through February and January to December, so the year has to fall to 2024
    // with the third step.
    for (int i = 0; i < 3; ++i) tapCentre(bar.navBar()->previousButton());
    EXPECT_EQ(bar.navBar()->label(), QStringLiteral("Tháng 12 / 2024"));
    EXPECT_EQ(bar.navBar()->direction(), -1);
    EXPECT_TRUE(bar.navBar()->canGoNext());
    tapCentre(bar.navBar()->nextButton());
    EXPECT_EQ(bar.navBar()->label(), QStringLiteral("Tháng 1 / 2025"));
    EXPECT_EQ(bar.navBar()->direction(), 1);
    // Two pill taps, three steps back and one forward: 2 + 3 + 1 = 6.
    EXPECT_EQ(changes, 6);

    // The week and the month stay when the period changes.
    tapCentre(bar.pills(), bar.pills()->pillRect(ReportPeriod::week).center());
    // Stepping the months to January left the week at the clock's own, and the return to the month
    // below finds January again.
    EXPECT_EQ(bar.navBar()->label(), QStringLiteral("Tuần 10 · 03/03–09/03"));
    tapCentre(bar.pills(), bar.pills()->pillRect(ReportPeriod::month).center());
    EXPECT_EQ(bar.navBar()->label(), QStringLiteral("Tháng 1 / 2025"));
}

TEST(ReportControls, ChipsIgnoreTheSelectedChipAndLabelTheirPicker) {
    testsupport::AppEnvironment env{{.instantMotion = true}};
    FixedNow now(reportLocal(2025, 3, 5, 10));
    PeriodChipBar bar(PeriodSelection::initial(ReportPeriod::month));
    bar.show();
    int changes = 0;
    bar.changed = [&] { ++changes; };
    EXPECT_EQ(bar.pickerLabel(), QStringLiteral("Tháng này"));
    bar.chip(ReportPeriod::month)->click();
    // Unlike the pills above, a tap on the chip already selected reports no change.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(bar.chip(ReportPeriod::month)->isChecked());
    bar.chip(ReportPeriod::week)->click();
    EXPECT_EQ(changes, 1);
    // The picker names the week by its Monday, 03/03, though the clock stands at 05/03.
    EXPECT_EQ(bar.pickerLabel(), QStringLiteral("T03/03"));
    bar.chip(ReportPeriod::today)->click();
    EXPECT_FALSE(bar.pickerButton()->isVisible());
}

TEST(ReportPieces, TheHeroValueShrinksToFitAndThePanelShowsTheMarginOnlyWithIt) {
    testsupport::AppEnvironment env{{.instantMotion = true}};
    reports::HeroCard card(QStringLiteral("Hôm nay"), 0xFFFFFFFF);
    card.resize(120, 90);
    card.show();
    card.setValue(QStringLiteral("123456789.5 Tr Đ"), QStringLiteral("12 đơn"));
    // Measures the text independently in the Black weight at the fitted size; a lighter weight
    // could come out narrower and let an overflow pass.
    QFont f = card.valueText()->font();
    f.setWeight(QFont::Black);
    f.setPixelSize(card.valueText()->fittedPixelSize());
    EXPECT_LT(card.valueText()->fittedPixelSize(), 26);
    EXPECT_LE(QFontMetrics(f).horizontalAdvance(card.value()), card.valueText()->width());

    ReportRightPanel panel;
    ReportFigures none;
    panel.show(none, {});
    // The whole list is compared, so this also proves that no margin row (Biên LN) appears while
    // the income is zero.
    EXPECT_EQ(panel.rowTexts(), QStringList({"Doanh thu: 0 Đ", "Số đơn: 0", "TB/đơn: 0 Đ", "Chi phí: 0 Đ",
                                             "Lợi nhuận: 0 Đ", "Hôm nay: 0 lượt", "Doanh thu lũy kế: 0 Đ"}));
    // A loss keeps its sign in both rows: -200000 of 1000000 income is a margin of -20.0%.
    ReportFigures loss;
    loss.finance.income = 1000000;
    loss.finance.expense = 1200000;
    loss.finance.profit = -200000;
    panel.show(loss, {50000, 3});
    EXPECT_TRUE(panel.rowTexts().contains(QStringLiteral("Lợi nhuận: -200000 Đ")));
    EXPECT_TRUE(panel.rowTexts().contains(QStringLiteral("Biên LN: -20.0%")));
    EXPECT_TRUE(panel.rowTexts().contains(QStringLiteral("Hôm nay: 3 lượt")));

    // 3 March 2025 is a Monday and 9 March the Sunday that ends the same week, so both ends of the
    // weekday names are covered.
    EXPECT_EQ(reportDateText(QDate(2025, 3, 3)), QStringLiteral("Thứ Hai, 03/03"));
    EXPECT_EQ(reportDateText(QDate(2025, 3, 9)), QStringLiteral("Chủ Nhật, 09/03"));
}
