// The cut-text finder the page tests use: each kind of fault it must see in a small window, and what it must leave
// alone (a text marked as one that may shorten, a list that scrolls down, a row of chips that scrolls sideways, a
// control a list scrolls out from under a floating button).
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/FloatingActionDock.h"
#include "shared/widgets/PaintedText.h"
#include "platform/ui/SidewaysScroll.h"
#include "platform/ui/WrittenText.h"
#include "support/AppEnvironment.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using testsupport::FitProblem;

namespace {

// Builds small windows that hold either one known fault or a look-alike that is fine, and compares
// what the finders in testsupport report with what was built in. The window tests keep one order:
// an AppEnvironment first, then the widgets, show, a few turns of the event loop, and only then
// the check, because the finders judge the geometry the layouts have really given. A table of
// builders drives the broadest test; the others cover floating buttons, messages that push
// controls, data texts and dialog actions. The list of data texts outlives a window, so the test
// that sets it empties it at its end. The WrittenText tests check plain round trips: a text is
// converted for a widget or tool tip and must read back unchanged.
const QString kLong = QStringLiteral("Cà phê muối kem phô mai Đà Lạt size lớn đặc biệt");

// A list (scrolls down) whose one card holds `card`.
QScrollArea *listOf(QWidget *card, QWidget *parent) {
    // The content follows the list's width but is never made smaller than its own minimum. A tall
    // card therefore scrolls down, while a card whose minimum is wider than the list runs past its
    // side.
    auto *list = new QScrollArea(parent);
    list->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // The layout moves the card under `content`, whatever parent it was made with, so callers may
    // pass a card with another parent or none.
    column->addWidget(card);
    // The list takes ownership of `content` here. Its layout is already in place, as QScrollArea
    // requires for the content to be sized and shown properly.
    list->setWidget(content);
    return list;
}

// A widget that paints `text` in its whole width, as a text that may shorten or not.
class Painted : public QWidget {
public:
    // The fit is passed on unchanged at each paint: the same long text is a fault as Whole and
    // accepted as MayShorten, which is the pair of cases in the table below.
    Painted(QString text, app::PaintedText::Fit fit, QWidget *parent)
        : QWidget(parent), m_text(std::move(text)), m_fit(fit) {
        setFixedHeight(24);
    }

protected:
    // The text is in no label and no text property, so a finder can learn of it only through
    // PaintedText while the widget paints.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        app::PaintedText::draw(p, this, rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text, m_fit);
    }

private:
    QString m_text;
    app::PaintedText::Fit m_fit;
};

// A list of `rows` buttons under a floating button whose dock gives the list room under its end.
void listUnderFloatingButton(QWidget *w, QVBoxLayout *c, int rows) {
    auto *host = new QWidget(w);
    // The caller's column ends in a stretch that shares the spare height with the host, so this
    // minimum keeps the list at a useful height in a 200 px window.
    host->setMinimumHeight(150);
    auto *hostColumn = new QVBoxLayout(host);
    hostColumn->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget;
    auto *buttons = new QVBoxLayout(page);
    // With 12 rows the buttons need far more than the host's height, so the last ones can be
    // reached only by scrolling.
    for (int i = 0; i < rows; ++i) buttons->addWidget(new QPushButton(QStringLiteral("Bàn %1").arg(i), page));
    hostColumn->addWidget(listOf(page, host));
    // Made after the list and as its sibling, so it stacks above the list and does not scroll with
    // it.
    auto *add = new QPushButton(QStringLiteral("Thêm"), host);
    add->setFixedSize(200, 36);
    app::FloatingActionDock::attach(add, host);
    c->addWidget(host, 1);
}

// A widget that paints a name over lines it broke itself, at the given places.
class PaintedLines : public QWidget {
public:
    PaintedLines(QString name, QList<int> breaks, QWidget *parent)
        : QWidget(parent), m_name(std::move(name)), m_breaks(std::move(breaks)) {
        // One row of 24 px for each piece, and there is one piece more than there are breaks: two
        // breaks give 3 rows, 72 px.
        setFixedHeight(24 * (int(m_breaks.size()) + 1));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        int from = 0, y = 0;
        // The name's length is added as a last break so that the tail is painted too. For "Sân
        // thượng 10" with breaks {4, 10} the pieces are 0-4, 4-10 and 10-13, which trimmed read
        // "Sân", "thượng" and "10". Breaks must rise and stay within the name.
        for (const int to : m_breaks + QList<int>{int(m_name.size())}) {
            // Each piece goes out with the whole name and its start in it; from the piece alone
            // nobody could tell whether the break fell between words or inside one.
            app::PaintedText::drawPart(p, this, QRectF(0, y, width(), 24), Qt::AlignLeft | Qt::AlignVCenter,
                                       m_name.mid(from, to - from).trimmed(), m_name, from);
            from = to;
            y += 24;
        }
    }

private:
    QString m_name;
    QList<int> m_breaks;
};

// A table's tile: its name wrapped in the middle, and (occupied) a small people icon in its top-right corner.
QPushButton *tableTile(QWidget *parent, const QString &name, bool iconInItsOwnRow) {
    auto *tile = new QPushButton(parent);
    auto *column = new QVBoxLayout(tile);
    // Known margins make the places below countable: the column is 12 px narrower than the tile,
    // and the name needs 16 px less than the tile, so it stays on one line with 4 px to spare.
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(0);
    auto *label = new QLabel(name, tile);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // As wide as the name and its padding.
    const int width = label->fontMetrics().horizontalAdvance(name) + 16;
    // The size is fixed so that the window's layout cannot widen the tile and move the centred
    // name out from under the icon.
    tile->setFixedSize(width, 64);
    auto *people = new QLabel(tile);
    QPixmap icon(12, 12);
    icon.fill(Qt::red);
    people->setPixmap(icon);
    // Without a layout nobody else sizes this label, so it must take the size of its 12 px icon
    // itself.
    people->adjustSize();
    // In its own row the icon is laid out above the name and cannot meet it. Otherwise it spans
    // from width - 18 to width - 6, while the centred name ends near width - 8, so the icon lies
    // over about the last 10 px of the text.
    if (iconInItsOwnRow)
        column->addWidget(people, 0, Qt::AlignRight);
    else
        people->move(width - 18, 4);
    column->addWidget(label);
    auto *guests = new QLabel(QStringLiteral("Có khách"), tile);
    guests->setAlignment(Qt::AlignCenter);
    column->addWidget(guests);
    // The guests label is a later child and would stack above the icon; raising puts the icon over
    // both labels.
    people->raise();
    return tile;
}

// One window of the table: how to fill it and what the finder must say about it.
struct Case {
    const char *name;
    // Gets an empty 300 x 200 window and its column. A widget put in the column is laid out; one
    // only given the window as parent stays where the builder puts it.
    std::function<void(QWidget *window, QVBoxLayout *column)> build;
    // Empty means the finder must report nothing at all. A kind means at least one problem of that
    // kind must be there, and other kinds beside it do not fail the case.
    std::optional<FitProblem::Kind> expected;
};

// The table holds only functions, so no widget is made when it is initialised; Qt allows widgets
// only once the application object exists, and the builders run after that.
const Case kCases[] = {
    {"a label squeezed by its row",
     [](QWidget *w, QVBoxLayout *c) {
         auto *row = new QHBoxLayout;
         auto *name = new QLabel(kLong, w);
         // A plain label asks for the full width of its text as its minimum. Ignoring the hint
         // lets the row give it less, which is how the text comes to be cut here.
         name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
         row->addWidget(name, 1);
         row->addWidget(new QLabel(QStringLiteral("1.234.567.890 đ"), w));
         c->addLayout(row);
     },
     FitProblem::Wider},
    {"a name an elided label cuts",
     [](QWidget *w, QVBoxLayout *c) {
         auto *row = new QHBoxLayout;
         row->addWidget(new app::ElidedLabel(kLong, w), 1);
         row->addWidget(new QLabel(QStringLiteral("1.234.567.890 đ"), w));
         c->addLayout(row);
     },
     FitProblem::Shortened},
    {"a note marked as one that may shorten",
     [](QWidget *w, QVBoxLayout *c) {
         auto *row = new QHBoxLayout;
         auto *note = new app::ElidedLabel(kLong, w);
         // This property is all that sets this case apart from the one before: the name is
         // shortened in the same row, but here that is allowed.
         note->setProperty("elides", true);
         row->addWidget(note, 1);
         row->addWidget(new QLabel(QStringLiteral("1.234.567.890 đ"), w));
         c->addLayout(row);
     },
     std::nullopt},
    {"a painted name too wide for its box",
     [](QWidget *w, QVBoxLayout *c) { c->addWidget(new Painted(kLong, app::PaintedText::Whole, w)); },
     FitProblem::Shortened},
    {"a painted description that may shorten",
     [](QWidget *w, QVBoxLayout *c) { c->addWidget(new Painted(kLong, app::PaintedText::MayShorten, w)); },
     std::nullopt},
    {"a button outside its window",
     [](QWidget *w, QVBoxLayout *c) {
         auto *b = new QPushButton(QStringLiteral("Lưu"), w);
         // From x = 260 with 80 px of width it ends at 340, 40 px past the 300 px window. Being in
         // no layout, it is not pulled back in.
         b->setGeometry(260, 20, 80, 30); // not laid out: it stands past the window's right edge
         c->addStretch(0);
     },
     FitProblem::Outside},
    {"a list that scrolls its last row out from under the floating button",
     [](QWidget *w, QVBoxLayout *c) { listUnderFloatingButton(w, c, 12); }, std::nullopt},
    {"a button a style-sheet minimum lets its row squeeze",
     [](QWidget *w, QVBoxLayout *c) {
         auto *row = new QHBoxLayout;
         for (const char *text : {"Tất cả bàn", "● Đang có khách", "● Bàn trống", "Nhỏ"}) {
             auto *b = new QPushButton(QString::fromUtf8(text), w);
             // The style sheet's minimum takes the place of the one the button works out from its
             // text, so the row may squeeze the four buttons below what their words need.
             b->setStyleSheet(QStringLiteral("QPushButton { min-width: 10px; padding: 0 14px; }"));
             row->addWidget(b);
         }
         c->addLayout(row);
     },
     FitProblem::Wider},
    {"wrapped lines in a box too low for them",
     [](QWidget *w, QVBoxLayout *c) {
         auto *note = new QLabel(kLong + QLatin1Char(' ') + kLong, w);
         note->setWordWrap(true);
         // Both long names wrap over several lines in the window's width, yet the fixed height
         // leaves 16 px, so the column cannot grow the label to fit.
         note->setFixedHeight(16);
         c->addWidget(note);
     },
     FitProblem::Taller},
    {"a card wider than its list",
     [](QWidget *w, QVBoxLayout *c) {
         // No word wrap, so the label's minimum width is the whole doubled line, and the resizable
         // content becomes wider than the list.
         auto *card = new QLabel(kLong + QLatin1Char(' ') + kLong, w);
         c->addWidget(listOf(card, w));
     },
     FitProblem::Clipped},
    {"a long list that scrolls down",
     [](QWidget *w, QVBoxLayout *c) {
         auto *card = new QWidget(w);
         auto *cards = new QVBoxLayout(card);
         // Forty rows are much taller than the window, but each fits the width, and hiding rows
         // below the edge is what a list is for.
         for (int i = 0; i < 40; ++i) cards->addWidget(new QLabel(QStringLiteral("Bàn %1").arg(i), card));
         c->addWidget(listOf(card, w));
     },
     std::nullopt},
    {"a text its parent cuts",
     [](QWidget *w, QVBoxLayout *c) {
         auto *box = new QWidget(w);
         box->setFixedHeight(30);
         auto *label = new QLabel(QStringLiteral("Thanh toán"), box);
         // The box has no layout, so the label keeps this place: it starts at 20 in a box 30 high
         // and only its top 10 px can show.
         label->move(0, 20);
         label->adjustSize();
         c->addWidget(box);
     },
     FitProblem::Clipped},
    {"tabs squeezed to equal widths",
     [](QWidget *w, QVBoxLayout *c) {
         auto *tabs = new QTabBar(w);
         tabs->setElideMode(Qt::ElideRight);
         // Every tab gets 60 px whatever its text, so the short names fit and "Khuyến mãi /
         // Voucher" does not. The expected kind is Wider, not Shortened, although the bar elides.
         tabs->setStyleSheet(QStringLiteral("QTabBar::tab { width: 60px; }"));
         for (const char *text : {"Khách", "Ví", "Khuyến mãi / Voucher"}) tabs->addTab(QString::fromUtf8(text));
         c->addWidget(tabs);
     },
     FitProblem::Wider},
    {"a row of chips that scrolls sideways",
     [](QWidget *w, QVBoxLayout *c) {
         auto *strip = new QScrollArea(w);
         strip->setWidgetResizable(true);
         strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         // The next case builds the same strip without this call and must be reported as Scrolls,
         // so the pair shows that the finder accepts sideways scrolling only where it was
         // installed.
         platform::ui::SidewaysScroll::install(strip);
         strip->setFixedHeight(60);
         auto *chips = new QWidget;
         auto *row = new QHBoxLayout(chips);
         // Eight chips with their padding are wider than the 300 px window, so the row really has
         // to scroll.
         for (int i = 0; i < 8; ++i) row->addWidget(new QPushButton(QStringLiteral("Khu vực %1").arg(i), chips));
         strip->setWidget(chips);
         c->addWidget(strip);
     },
     std::nullopt},
    {"a row of chips that scrolls sideways by its bar alone",
     [](QWidget *w, QVBoxLayout *c) {
         auto *strip = new QScrollArea(w);
         strip->setWidgetResizable(true);
         strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         strip->setFixedHeight(60);
         auto *chips = new QWidget;
         auto *row = new QHBoxLayout(chips);
         for (int i = 0; i < 8; ++i) row->addWidget(new QPushButton(QStringLiteral("Khu vực %1").arg(i), chips));
         strip->setWidget(chips);
         c->addWidget(strip);
     },
     FitProblem::Scrolls},
    {"a row of chips whose bar takes their lower edge",
     [](QWidget *w, QVBoxLayout *c) {
         auto *strip = new QScrollArea(w);
         strip->setWidgetResizable(true);
         strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         // 20 px lower than in the case before. The horizontal bar takes its height out of this,
         // and with the vertical bar off the chips' lower part cannot be scrolled into view.
         strip->setFixedHeight(40);
         auto *chips = new QWidget;
         auto *row = new QHBoxLayout(chips);
         for (int i = 0; i < 8; ++i) row->addWidget(new QPushButton(QStringLiteral("Khu vực %1").arg(i), chips));
         strip->setWidget(chips);
         c->addWidget(strip);
     },
     FitProblem::Clipped},
    {"a people icon over the end of a table's name",
     [](QWidget *w, QVBoxLayout *c) { c->addWidget(tableTile(w, QStringLiteral("Ban công 7"), false)); },
     FitProblem::Covered},
    {"a people icon in a row of its own above the name",
     [](QWidget *w, QVBoxLayout *c) { c->addWidget(tableTile(w, QStringLiteral("Ban công 7"), true)); },
     std::nullopt},
    {"a scroll bar over the right edge of a line's total and its button",
     [](QWidget *w, QVBoxLayout *c) {
         auto *line = new QWidget(w);
         line->setFixedSize(260, 40);
         auto *row = new QHBoxLayout(line);
         // With no margins the button reaches the line's right edge at 260, right under the bar.
         row->setContentsMargins(0, 0, 0, 0);
         // The stretch gives the name the spare width and pushes the total and the button to the
         // right.
         row->addWidget(new QLabel(QStringLiteral("Bạc xỉu"), line), 1);
         row->addWidget(new QLabel(QStringLiteral("987.654.321 đ"), line));
         row->addWidget(new QPushButton(QStringLiteral("+"), line));
         auto *bar = new QScrollBar(Qt::Vertical, line);
         bar->setRange(0, 100);
         // The bar covers x from 248 to 260. It is placed by hand because in the row's layout it
         // would get room of its own and cover nothing.
         bar->setGeometry(260 - 12, 0, 12, 40); // a bar placed over the content, not beside it
         bar->raise();
         c->addWidget(line);
     },
     FitProblem::Covered},
    {"a floating notice over a card's buttons",
     [](QWidget *w, QVBoxLayout *c) {
         auto *done = new QPushButton(QStringLiteral("Hoàn thành"), w);
         c->addWidget(done);
         auto *notice = new QLabel(QStringLiteral("Ban công 7: Món ăn đã sẵn sàng!"), w);
         notice->setStyleSheet(QStringLiteral("background: #16A34A; color: white; padding: 10px;"));
         // In no layout, so the column leaves no room for it: it spans x 10 to 290 and y 0 to 40,
         // over the button at the column's top.
         notice->setGeometry(10, 0, 280, 40);
         notice->raise();
     },
     FitProblem::Covered},
    {"a name wrapped inside a word",
     [](QWidget *w, QVBoxLayout *c) {
         auto *name = new QLabel(QStringLiteral("Sân thượng 10"), w);
         name->setWordWrap(true);
         // The width is too small for the word "thượng" on one line, while 80 px of height leave
         // room for several lines, so the fault to find is the broken word and not a lack of
         // height.
         name->setFixedSize(40, 80);
         c->addWidget(name);
     },
     FitProblem::BrokenWord},
    {"a painted name broken inside a word",
     [](QWidget *w, QVBoxLayout *c) {
         // "Sân / thượn / g 10"
         c->addWidget(new PaintedLines(QStringLiteral("Sân thượng 10"), {4, 9}, w));
     },
     FitProblem::BrokenWord},
    {"a painted name broken between words",
     [](QWidget *w, QVBoxLayout *c) { c->addWidget(new PaintedLines(QStringLiteral("Sân thượng 10"), {4, 10}, w)); },
     std::nullopt},
};

TEST(TextFit, FindsEachKindOfCutTextAndLeavesWhatElidesOrScrolls) {
    // Painted text is recorded only while a check reads it.
    EXPECT_FALSE(app::PaintedText::recording());
    // Made before the first window, as widgets need the application, and kept for the whole table.
    testsupport::AppEnvironment env;
    for (const Case &c : kCases) {
        // A new window for each case; it deletes the builder's widgets when the turn ends, so no
        // case sees another's.
        QWidget window;
        window.resize(300, 200);
        auto *column = new QVBoxLayout(&window);
        c.build(&window, column);
        // Added after the builder's widgets so that they keep their natural height at the top
        // instead of being spread over 200 px, which could hide a fault or make one.
        column->addStretch(1);
        window.show();
        for (int i = 0; i < 4; ++i) { // a floating button's dock places it from the event loop
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        const QList<FitProblem> problems = testsupport::textFitProblems(&window);
        if (!c.expected) {
            // Any problem of any kind fails the case, so a look-alike must pass every check the
            // finder makes, not just the one it resembles.
            EXPECT_TRUE(problems.isEmpty()) << c.name << ":\n" << testsupport::describe(problems).toStdString();
            continue;
        }
        bool found = false;
        for (const FitProblem &p : problems) found = found || p.kind == *c.expected;
        // The picture is taken only when the expected kind is missing, and here, while the window
        // still exists.
        if (!found) testsupport::saveScreenshot(&window, QString::fromUtf8(c.name));
        EXPECT_TRUE(found) << c.name << ": " << testsupport::describe(problems).toStdString();
    }
}

// A control, a label's text or a painted text that no list can move stays under a floating button: a fault.
TEST(TextFit, FindsAControlOrATextUnderAFloatingButtonThatNoListMoves) {
    testsupport::AppEnvironment env;
    // The three ways a text can be on screen: a control, a label and a painted text. Each stands
    // straight in the window with no list round it, so nobody could scroll it free.
    const std::function<QWidget *(QWidget *)> rows[] = {
        [](QWidget *w) { return new QPushButton(QStringLiteral("Chốt ca"), w); },
        [](QWidget *w) { return new QLabel(QStringLiteral("Đã nhập  2.4 Tr Đ"), w); },
        [](QWidget *w) { return new Painted(QStringLiteral("967 K Đ"), app::PaintedText::Whole, w); },
    };
    for (const auto &make : rows) {
        QWidget window;
        window.resize(300, 200);
        QWidget *row = make(&window);
        // The row spans x 180 to 300 and y 150 to 190, the window's lower right part, and ends on
        // its edge without leaving it. The painted one has a fixed height of 24, so it spans y 150
        // to 174 only.
        row->setGeometry(180, 150, 120, 40); // its text where the button floats
        auto *add = new QPushButton(QStringLiteral("Thêm"), &window);
        app::FloatingActionDock::attach(add, &window);
        window.show();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Done after the events so that the button is certainly on top when the check looks.
        add->raise();
        bool found = false;
        const QList<FitProblem> problems = testsupport::textFitProblems(&window);
        // The problem must name the row itself; a covered widget elsewhere in the window would not
        // prove the point.
        for (const FitProblem &p : problems) found = found || (p.kind == FitProblem::Covered && p.widget == row);
        EXPECT_TRUE(found) << row->metaObject()->className() << ": " << testsupport::describe(problems).toStdString();
    }
}

// A dialog whose error line pushes its button down when it shows: the button moves under the pointer.
TEST(TextFit, FindsADialogWhoseControlsMoveWhenItShowsItsMessage) {
    testsupport::AppEnvironment env;
    // The same dialog twice: without reserved room the finder must report the move, with it the
    // finder must stay silent.
    for (const bool reserved : {false, true}) {
        QWidget window;
        window.resize(400, 400);
        auto *outer = new QVBoxLayout(&window);
        auto *scroll = new QScrollArea(&window);
        scroll->setObjectName(QStringLiteral("dialogScroll"));
        scroll->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *error = new QLabel(content);
        error->setObjectName(QStringLiteral("pinError"));
        error->setWordWrap(true);
        if (reserved) { // the line keeps its room while hidden
            // The policy comes back as a copy, so the change takes effect only when it is set on
            // the label again.
            QSizePolicy keep = error->sizePolicy();
            keep.setRetainSizeWhenHidden(true);
            error->setSizePolicy(keep);
            // The label is empty, so keeping its own size would reserve almost nothing; 60 px
            // leave room for a message of some lines.
            error->setMinimumHeight(60);
        }
        // Hidden explicitly, so showing the window does not show it. The button therefore starts
        // where it stands before any error.
        error->hide();
        column->addWidget(error);
        column->addWidget(new QPushButton(QStringLiteral("Xác nhận"), content));
        column->addStretch(1);
        scroll->setWidget(content);
        outer->addWidget(scroll);
        window.show();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The check gets only the window, so it has to find the hidden message and show it by
        // itself.
        const QList<FitProblem> moved = testsupport::messageMovesControls(&window);
        if (reserved)
            EXPECT_TRUE(moved.isEmpty()) << testsupport::describe(moved).toStdString();
        else
            EXPECT_FALSE(moved.isEmpty()) << "the button moves when the error shows";
        // The check may show the message for measuring but must leave the dialog as it found it.
        EXPECT_FALSE(error->isVisible()) << "the message is hidden again";
    }
}

} // namespace

// Texts from the data read as written: a lone "&" in a button, tab or check box is a shortcut mark the app never
// uses, and a data text shown changed (its "&" doubled, or read as markup) is a fault wherever it shows.
TEST(TextFit, FindsADataTextShownOtherwiseThanWritten) {
    testsupport::AppEnvironment env;
    // Each text has its own trap: the lone "&" of a shortcut, a "<L>" that rich text takes for a
    // tag, and place markers with markup that a chain of arg() calls or a tool tip would change.
    const QString tea = QStringLiteral("Trà & Trà sữa"), size = QStringLiteral("Ly <L> & ống hút"),
                  pasta = QStringLiteral("Mì Ý %1 & %2 <b>bò</b>");
    // Must come before the checks, as the finder can call a text changed only if it knows how the
    // data wrote it.
    testsupport::setDataTexts({tea, size, pasta});
    const auto labelOf = [](const QString &text, QWidget *p) {
        auto *l = new QLabel(p);
        platform::ui::setWritten(l, text);
        return l;
    };
    // The functions capture the texts above by reference, so the table lives inside the test and
    // is used up before it ends.
    const struct {
        const char *name;
        std::function<QWidget *(QWidget *)> make;
        // True when the finder must report the made widget as Rewritten, false when it must not.
        bool fault;
    } cases[] = {
        {"a button given the name as it is",
         [](QWidget *p) { return new QPushButton(QStringLiteral("Trà & Trà sữa"), p); }, true},
        {"a button given it as written", [&](QWidget *p) { return platform::ui::writtenButton(tea, p); }, false},
        {"a check box given it as it is", [](QWidget *p) { return new QCheckBox(QStringLiteral("Trà & Trà sữa"), p); },
         true},
        {"a check box given it as written", [&](QWidget *p) { return platform::ui::writtenButton<QCheckBox>(tea, p); },
         false},
        {"a fixed label with a lone \"&\"", [](QWidget *p) { return new QPushButton(QStringLiteral("Súp & Cháo"), p); },
         true},
        {"a tab given the name as it is",
         [&](QWidget *p) {
             // The first tab is no data text, so the changed name stands on the second tab and the
             // finder has to read past the first.
             auto *bar = new QTabBar(p);
             bar->addTab(QStringLiteral("Tất cả"));
             bar->addTab(QStringLiteral("Trà & Trà sữa"));
             return bar;
         },
         true},
        {"a tab given it as written",
         [&](QWidget *p) {
             auto *bar = new QTabBar(p);
             platform::ui::addWrittenTab(bar, tea);
             return bar;
         },
         false},
        {"a label given it as it is", [&](QWidget *p) { return new QLabel(tea, p); }, false},
        {"a label given the button's doubled text",
         [&](QWidget *p) { return new QLabel(platform::ui::shortcutFree(tea), p); }, true},
        {"a rich label with the name unescaped",
         [&](QWidget *p) {
             // Read as rich text, "<L>" is taken for a tag and vanishes from what is shown, so the
             // size no longer reads as written.
             auto *l = new QLabel(QStringLiteral("<b>%1</b>").arg(size), p);
             l->setTextFormat(Qt::RichText);
             return l;
         },
         true},
        {"a rich label with the name escaped",
         [&](QWidget *p) {
             // Escaped, the name goes in as "Ly &lt;L&gt; &amp; ống hút", which rich text shows as
             // the written name.
             auto *l = new QLabel(QStringLiteral("<b>%1</b>").arg(size.toHtmlEscaped()), p);
             l->setTextFormat(Qt::RichText);
             return l;
         },
         false},
        {"a label set as written",
         [&](QWidget *p) {
             auto *l = new QLabel(p);
             platform::ui::setWritten(l, size);
             return l;
         },
         false},
        {"a painted name", [&](QWidget *p) { return new Painted(tea, app::PaintedText::Whole, p); }, false},
        {"a tool tip given the name as it is",
         [&](QWidget *p) {
             auto *l = new QLabel(QStringLiteral("Mì Ý"), p);
             // Qt guesses the format of a tool tip; the "<b>" in this text makes it markup, so the
             // tags would not be seen.
             l->setToolTip(pasta);
             return l;
         },
         true},
        {"a tool tip given it as written",
         [&](QWidget *p) {
             auto *l = new QLabel(QStringLiteral("Mì Ý"), p);
             platform::ui::setWrittenToolTip(l, pasta);
             return l;
         },
         false},
        {"a name in a chain of arg() calls",
         [&](QWidget *p) {
             // Each arg() fills the lowest marker left, and the name brings its own. After
             // arg(pasta), the 2 goes into the name's "%1" and "90 K" into each "%2", giving "Mì Ý
             // 2 & 90 K <b>bò</b>  ×90 K  %3".
             return labelOf(QStringLiteral("%1  ×%2  %3").arg(pasta).arg(2).arg(QStringLiteral("90 K")), p);
         },
         true},
        {"a name in one arg() call",
         [&](QWidget *p) {
             // One call fills all markers in a single pass and does not look into the inserted
             // texts, so the name keeps its "%1" and "%2" and the line ends in "×2  90 K".
             return labelOf(QStringLiteral("%1  ×%2  %3").arg(pasta, QStringLiteral("2"), QStringLiteral("90 K")), p);
         },
         false},
    };
    for (const auto &c : cases) {
        QWidget window;
        window.resize(400, 120);
        auto *column = new QVBoxLayout(&window);
        QWidget *w = c.make(&window);
        column->addWidget(w);
        column->addStretch(1);
        window.show();
        QCoreApplication::processEvents();
        // Only changed texts on the made widget count; a width problem or one on another widget is
        // no matter for this test.
        QList<FitProblem> rewritten;
        for (const FitProblem &p : testsupport::textFitProblems(&window))
            if (p.kind == FitProblem::Rewritten && p.widget == w) rewritten << p;
        // Compared both ways: a fault that is missed and a fault that is invented each fail the
        // case.
        EXPECT_EQ(!rewritten.isEmpty(), c.fault) << c.name << ": " << testsupport::describe(rewritten).toStdString();
    }
    // The list would otherwise stay set for tests that run later in the same process.
    testsupport::setDataTexts({});
}

// What a shortcut-reading widget is given, and what it reads back.
TEST(WrittenText, DoublesEveryAmpersandAndReadsItBack) {
    const struct {
        const char *text, *label;
    } cases[] = {{"Trà & Trà sữa", "Trà && Trà sữa"}, {"A&&B", "A&&&&B"}, {"&", "&&"}, {"Bàn 1", "Bàn 1"}, {"", ""}};
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Every "&" is doubled by itself, also one that already stands in a pair: "A&&B" becomes
        // "A&&&&B". Leaving pairs alone would make it read back as "A&B".
        EXPECT_EQ(platform::ui::shortcutFree(text), QString::fromUtf8(c.label)) << c.text;
        EXPECT_EQ(platform::ui::readAs(platform::ui::shortcutFree(text)), text) << c.text;
    }
    // The same round trip through a real button: set as written, then read back with a single "&".
    QPushButton button;
    platform::ui::setWritten(&button, QStringLiteral("Súp & Cháo"));
    EXPECT_EQ(platform::ui::writtenText(&button), QStringLiteral("Súp & Cháo"));
}

// A tool tip reads as written what it is given, whether or not Qt would take the text for markup; a text Qt shows
// plain stays as it is.
TEST(WrittenText, AToolTipReadsItsTextAsWritten) {
    const struct {
        const char *text;
        // True when the tip must be the very same text, false when it has to be wrapped or escaped
        // to show as written.
        bool plain;
    } cases[] = {{"Trà & Trà sữa", true},
                 {"Bàn 1", true},
                 {"Size <S>", false},
                 {"Mì Ý %1 & %2 <b>bò</b> 🍝", false},
                 {"<i>Ghi chú</i>", false},
                 {"a &lt; b \\ \"c\"", false},
                 {"<b>Hai  dấu cách\nhai dòng</b>", false},
                 {"", true}};
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString tip = platform::ui::writtenToolTip(text);
        // Both directions matter: a text that could pass for markup must be changed, and a plain
        // one must not be.
        EXPECT_EQ(tip == text, c.plain) << c.text;
        // Holds for changed and unchanged tips alike, down to the double space and the line break
        // inside "<b>", which markup would otherwise fold into single spaces.
        EXPECT_EQ(platform::ui::readToolTip(tip), text) << c.text << " as " << tip.toStdString();
    }
    // Markup not made by writtenToolTip reads without its tags, so a data text given raw to a tool
    // tip differs from what was written and can be noticed.
    EXPECT_EQ(platform::ui::readToolTip(QStringLiteral("<b>bò</b>")), QStringLiteral("bò"))
        << "markup reads as Qt shows it";
}

namespace {

// A dialog's layer as the platform builds it: a panel, a scroll area "dialogScroll" holding the content, and the
// actions in the content (they scroll with it) or in a footer under the scroll area.
struct LayerWithActions {
    QWidget layer;
    QPushButton *action = nullptr;
    // Stays null unless the rows were asked for in a list of their own.
    QScrollArea *list = nullptr;

    // `windowHeight` limits the panel, `rows` sets how tall the content is, `footer` chooses where
    // the action stands, and `innerList` puts the rows in a short list inside the content.
    LayerWithActions(int windowHeight, int rows, bool footer, bool innerList = false) {
        layer.resize(400, windowHeight);
        auto *panel = new QWidget(&layer);
        auto *panelColumn = new QVBoxLayout(panel);
        panelColumn->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(panel);
        scroll->setObjectName(QStringLiteral("dialogScroll"));
        scroll->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // Points at the column that takes the rows: the content's own, or the inner list's when
        // there is one.
        QVBoxLayout *rowsColumn = column;
        if (innerList) { // the rows in a list of their own, 100 px high
            auto *page = new QWidget;
            rowsColumn = new QVBoxLayout(page);
            list = new QScrollArea(content);
            list->setWidgetResizable(true);
            // The fixed height stops the inner list from growing with the dialog, so it scrolls
            // even when the window has plenty of room.
            list->setFixedHeight(100);
            list->setWidget(page);
            column->addWidget(list);
        }
        for (int i = 0; i < rows; ++i) rowsColumn->addWidget(new QLabel(QStringLiteral("Món %1").arg(i)));
        action = new QPushButton(QStringLiteral("Huỷ bỏ"));
        // Added after the rows, so it stands at the end of the content and leaves the view when
        // the content is taller than the panel. Exactly one of the two branches places the button.
        if (!footer) column->addWidget(action);
        scroll->setWidget(content);
        // The stretch gives the scroll area the height the footer does not need, so the footer
        // keeps its full height under it.
        panelColumn->addWidget(scroll, 1);
        if (footer) panelColumn->addWidget(action);
        // As tall as its content, up to the window.
        panel->setGeometry(0, 0, 400, qMin(windowHeight, panel->sizeHint().height()));
        // The panel is in no layout of the layer, so it keeps the height just given to it, at most
        // `windowHeight`.
        layer.show();
        // Several turns, because laying out one level, such as the panel, can post events for the
        // scroll areas inside it.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
};

} // namespace

// An action inside the content that scrolls is out of view once the content scrolls; in a footer it stays in view.
TEST(TextFit, FindsAnActionTheContentScrollsAwayAndAListThatScrollsWithRoomToGrow) {
    testsupport::AppEnvironment env;
    {
        // Thirty rows cannot fit in 200 px, so the action after them starts below the visible
        // part.
        LayerWithActions scrolled(200, 30, false);
        const auto problem = testsupport::actionOutOfView(scrolled.action, &scrolled.layer);
        // Stops the test here if nothing was found, since the next line reads the value.
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->kind, FitProblem::OutOfView);
        bool scrolls = false;
        // Looks for the kind among all problems, as this block does not fix how many there are or
        // on which widget.
        for (const FitProblem &p : testsupport::scrollsWithRoomToGrow(&scrolled.layer))
            scrolls = scrolls || p.kind == FitProblem::Scrolls;
        EXPECT_TRUE(scrolls) << "the dialog scrolls as a whole";
    }
    {
        // Same height and rows as above, so only the action's place under the scroll area makes
        // the difference.
        LayerWithActions footer(200, 30, true);
        const auto problem = testsupport::actionOutOfView(footer.action, &footer.layer);
        // The text after << is built only when the expectation fails, and then there is a problem
        // to describe.
        EXPECT_FALSE(problem.has_value()) << problem->toString().toStdString();
    }
    {
        // Three rows and the button fit in 600 px, so nothing scrolls and both checks must stay
        // silent.
        LayerWithActions fits(600, 3, false);
        EXPECT_FALSE(testsupport::actionOutOfView(fits.action, &fits.layer).has_value());
        EXPECT_TRUE(testsupport::scrollsWithRoomToGrow(&fits.layer).isEmpty());
    }
    {
        // Six rows in a list held to 100 px in a 700-px window: it scrolls, though the dialog could grow.
        LayerWithActions held(700, 6, true, true);
        const QList<FitProblem> problems = testsupport::scrollsWithRoomToGrow(&held.layer);
        // Exactly one: the dialog's own scroll area has room enough and must not be reported
        // beside the inner list. Stopping here on another count also protects the access to the
        // first problem.
        ASSERT_EQ(problems.size(), 1) << testsupport::describe(problems).toStdString();
        EXPECT_EQ(problems[0].widget, held.list);
    }
}
