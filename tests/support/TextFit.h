#pragma once
// Finds what a screen cuts: visible labels, buttons, tabs and drop-downs whose text is wider or taller than the box
// it is drawn in, text a widget paints (`app::PaintedText`) shortened or clipped, text-bearing widgets their parents
// clip, widgets a layout squeezed below their minimum size, layout siblings that overlap, controls outside their
// window, controls and texts under a floating button that their list cannot scroll them out from, and a dialog that
// needs a scroll bar in a window of 1024×768 or more. Also what covers a text or a control (a widget painted after it that is not
// its parent: an icon, a floating notice, a scroll bar, a badge) and a name wrapped inside a word.
//
//   const auto problems = testsupport::textFitProblems(window);
//   EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
//
// Whole is the default: a text is shortened only where its widget is marked as one that may (the property "elides":
// a note, an address, a long description; painted text drawn as `PaintedText::MayShorten`, a product card's name
// after its lines). An `app::ElidedLabel` without the mark is a name or a figure: cut, it is a problem.
// Tabs keep their labels whatever their bar's elide mode.
// A list (a scroll area that scrolls down) never scrolls sideways unless it says so with the property
// "scrollsSideways" (a wide table); a row that scrolls sideways has `platform::ui::SidewaysScroll` (its bar, a plain
// wheel, a drag).
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace testsupport {

struct FitProblem {
    enum Kind {
        Wider, Taller, Clipped, Squeezed, Overlaps, Overflows, Shortened, Outside, Covered, Scrolls, Moves,
        Rewritten, BrokenWord, OutOfView
    };
    Kind kind = Wider;
    QPointer<QWidget> widget;
    QString path;   // the widget's place below the root: named ancestors and its class
    QString text;   // the text it shows (empty for a widget without one)
    QSize need;     // what its text (or content) needs
    QSize box;      // what it has: its text box, its visible part, its size
    QString detail; // the clipping ancestor or the overlapped sibling

    QString toString() const;
};

// Texts of the store's data (a café's names with "&", "%1", "<b>", say) that every view must show as written: a
// widget whose text, painted text or tool tip holds one of them changed — its "&" read as a shortcut mark, doubled,
// read as markup, or its markers ("%1") replaced by a chain of arg() calls — is a problem (Rewritten). A tool tip
// reads as Qt shows it (`platform::ui::readToolTip`). Besides, any button, tab, check box or group box whose text
// holds a lone "&" shows a shortcut mark, which the app never uses: a problem whatever the data. None by default.
void setDataTexts(const QStringList &texts);

// Every problem among the visible widgets below `root` (root included).
QList<FitProblem> textFitProblems(QWidget *root);

// Stricter: also a row that scrolls sideways and hides some of its content, unless it holds the data's own items
// (zones, categories: the property "scrollsSideways"); a row of fixed choices (filters) shows them all.
QList<FitProblem> textFitProblemsShowingEveryChoice(QWidget *root);

// `page` asks for more room than `room` (a window's place for its pages, which scrolls what does not fit): what
// makes it so. None when it fits.
std::optional<FitProblem> overflowOf(QWidget *page, QSize room, QWidget *root);

// A dialog (a layer of `platform::ui::showDialog`) below `root` whose controls move when it shows its message (a
// hidden error line under its fields: a `FieldError`, a label named "…Error" or "…error"): each
// such line is shown with a one-line message and the controls' places compared, then hidden again.
QList<FitProblem> messageMovesControls(QWidget *root);

// A sheet's or dialog's action (`action`, a button of the layer `layer`) that is not whole in view as the layer
// opens: below the window, or inside a part of the layer that must scroll to show it (only the content scrolls; the
// actions stay in view). None when it shows whole.
std::optional<FitProblem> actionOutOfView(QWidget *action, QWidget *layer);

// In a window with room for the layer (a laptop's maximised window): the layer scrolls as a whole (its outer scroll
// bar shows), or a list inside it scrolls while the layer could still grow for its rows.
QList<FitProblem> scrollsWithRoomToGrow(QWidget *layer);

// One line per problem, for a failure message.
QString describe(const QList<FitProblem> &problems);

// The widget's place below `root`, as FitProblem::path shows it.
QString widgetPath(const QWidget *widget, const QWidget *root);

} // namespace testsupport
