#pragma once
// Finds what a screen cuts: visible labels, buttons, tabs and drop-downs whose text is wider or taller than the box
// it is drawn in, text-bearing widgets their parents clip, widgets a layout squeezed below their minimum size and
// layout siblings that overlap.
//
//   const auto problems = testsupport::textFitProblems(window);
//   EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
//
// A text that elides on purpose is not a problem: an `app::ElidedLabel`, or a widget with the property "elides" set
// to true (a widget that paints its text cut to its width). A name that tells something apart (an `ElidedLabel` with
// the property "identifies": a table, a product, a member) is cut when it elides while its card — the nearest
// ancestor with the property "card", or kept by key in a list — is wide enough to show it whole. Tabs keep their labels whatever their bar's elide mode.
// A list (a scroll area that scrolls down) never scrolls sideways unless it says so with the property
// "scrollsSideways" (a wide table).
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <optional>

class QWidget;

namespace testsupport {

struct FitProblem {
    enum Kind { Wider, Taller, Clipped, Squeezed, Overlaps, Overflows };
    Kind kind = Wider;
    QPointer<QWidget> widget;
    QString path;   // the widget's place below the root: named ancestors and its class
    QString text;   // the text it shows (empty for a widget without one)
    QSize need;     // what its text (or content) needs
    QSize box;      // what it has: its text box, its visible part, its size
    QString detail; // the clipping ancestor or the overlapped sibling

    QString toString() const;
};

// Every problem among the visible widgets below `root` (root included).
QList<FitProblem> textFitProblems(QWidget *root);

// Stricter: also a row that scrolls sideways and hides some of its content, unless it holds the data's own items
// (zones, categories: the property "scrollsSideways"); a row of fixed choices (filters) shows them all.
QList<FitProblem> textFitProblemsShowingEveryChoice(QWidget *root);

// `page` asks for more room than `room` (a window's place for its pages, which scrolls what does not fit): what
// makes it so. None when it fits.
std::optional<FitProblem> overflowOf(QWidget *page, QSize room, QWidget *root);

// One line per problem, for a failure message.
QString describe(const QList<FitProblem> &problems);

// The widget's place below `root`, as FitProblem::path shows it.
QString widgetPath(const QWidget *widget, const QWidget *root);

} // namespace testsupport
