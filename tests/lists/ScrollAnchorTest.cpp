// Lists that a feed redraws: the row under the pointer (else the first in view) keeps its place through every
// kind of redraw the pages use, keyed rows keep their widgets, and the lazy card list keeps each card on its item.
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/KeyedRows.h"
#include "shared/widgets/LazyCardList.h"
#include "shared/widgets/ScrollAnchor.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <map>

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

using namespace app;

namespace {

// Every event waiting, so that a check sees the list as it stays.
void drain() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QStringList keysOf(int from, int to) {
    QStringList keys;
    for (int i = from; i < to; ++i) keys << QStringLiteral("r%1").arg(i);
    return keys;
}

// Rows of four heights, their key as their text.
QLabel *rowOf(const QString &key) {
    auto *row = new QLabel(key);
    row->setFixedHeight(30 + int(qHash(key) % 4) * 12);
    return row;
}

// The keyed row shown at `point` of the viewport.
QString keyAt(QScrollArea *area, QPoint point) {
    for (QWidget *w = area->viewport()->childAt(point); w; w = w->parentWidget())
        if (!ScrollAnchor::keyOf(w).isEmpty()) return ScrollAnchor::keyOf(w);
    return {};
}

// Discarded, or in a discarded widget.
bool discarded(const QWidget *w) {
    for (; w; w = w->parentWidget())
        if (w->property("discarded").toBool()) return true;
    return false;
}

int topOf(QScrollArea *area, const QString &key) {
    for (QWidget *w : area->widget()->findChildren<QWidget *>())
        if (ScrollAnchor::keyOf(w) == key && !discarded(w)) return w->mapTo(area->viewport(), QPoint(0, 0)).y();
    return INT_MIN;
}

// A page of keyed rows over a stretch in a shown scroll area.
struct List {
    QScrollArea area;
    QVBoxLayout *column = nullptr;
    std::unique_ptr<KeyedRows> rows;

    List() {
        area.setWidgetResizable(true);
        area.setWidget(page());
        area.resize(300, 400);
        area.show();
    }
    QWidget *page() {
        auto *page = new QWidget;
        column = new QVBoxLayout(page);
        column->addStretch(1);
        rows = std::make_unique<KeyedRows>(column);
        return page;
    }
    void setKeys(const QStringList &keys) {
        rows->setRows(keys, [&](int i) { return rowOf(keys[i]); });
    }
};

// How a page redraws its list.
enum class Redraw { KeyedRows, EveryRowAnew, NewPage };

struct AnchorCase {
    const char *name;
    Redraw redraw;
    QStringList after; // the keys after the redraw
    bool pointer;      // the pointer over the list (else the first row in view is kept)
};

void PrintTo(const AnchorCase &c, std::ostream *out) { *out << c.name; }

class AnchorOnRedraw : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorOnRedraw, TheRowInViewStaysWhereItWas) {
    const AnchorCase c = GetParam();
    List list;
    list.setKeys(keysOf(0, 40));
    drain();
    QScrollBar *bar = list.area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 800);
    bar->setValue(700);
    const QPoint point = c.pointer ? QPoint(150, 230) : QPoint(150, 0);
    QCursor::setPos(c.pointer ? list.area.viewport()->mapToGlobal(point) : QPoint(-100, -100));
    const QString key =
        c.pointer ? keyAt(&list.area, point) : ScrollAnchor::keyOf(ScrollAnchor::itemAt(&list.area, {}));
    ASSERT_FALSE(key.isEmpty());
    const int top = topOf(&list.area, key);
    {
        ScrollAnchor keep(&list.area);
        EXPECT_EQ(keep.key(), key);
        switch (c.redraw) {
        case Redraw::KeyedRows:
            list.setKeys(c.after);
            break;
        case Redraw::EveryRowAnew:
            clearLayout(list.column);
            for (const QString &k : c.after) {
                QLabel *row = rowOf(k);
                ScrollAnchor::setKey(row, k);
                list.column->addWidget(row);
            }
            list.column->addStretch(1);
            break;
        case Redraw::NewPage: {
            QWidget *old = list.area.takeWidget();
            list.area.setWidget(list.page());
            old->deleteLater();
            list.setKeys(c.after);
            break;
        }
        }
    }
    EXPECT_EQ(topOf(&list.area, key), top) << "as the redraw ends";
    drain();
    EXPECT_EQ(topOf(&list.area, key), top) << "once the events are handled";
    if (c.pointer) { EXPECT_EQ(keyAt(&list.area, point).toStdString(), key.toStdString()); }
    QCursor::setPos(QPoint(-100, -100));
}

const QStringList kAbove = QStringList{QStringLiteral("n1"), QStringLiteral("n2")} + keysOf(0, 40);
const QStringList kFewerAbove = keysOf(3, 40);

INSTANTIATE_TEST_SUITE_P(
    Redraws, AnchorOnRedraw,
    ::testing::Values(AnchorCase{"keyedRowsAddedAboveUnderThePointer", Redraw::KeyedRows, kAbove, true},
                      AnchorCase{"keyedRowsAddedAboveFirstInView", Redraw::KeyedRows, kAbove, false},
                      AnchorCase{"keyedRowsRemovedAbove", Redraw::KeyedRows, kFewerAbove, true},
                      AnchorCase{"everyRowAnewAddedAbove", Redraw::EveryRowAnew, kAbove, true},
                      AnchorCase{"newPageAddedAbove", Redraw::NewPage, kAbove, true}),
    [](const ::testing::TestParamInfo<AnchorCase> &info) { return std::string(info.param.name); });

// At its top a list stays there: rows come above (a newest-first list) show, the first of them at the top. With
// room to lend above, none is lent there.
TEST(ScrollAnchor, AListAtItsTopShowsTheRowsThatCameFirst) {
    for (const bool pointer : {false, true}) {
        SCOPED_TRACE(pointer ? "the pointer on a row" : "the pointer away");
        List list;
        list.setKeys(keysOf(0, 40));
        drain();
        QScrollBar *bar = list.area.verticalScrollBar();
        ASSERT_EQ(bar->value(), 0);
        QCursor::setPos(pointer ? list.area.viewport()->mapToGlobal(QPoint(150, 60)) : QPoint(-100, -100));
        const int top = topOf(&list.area, QStringLiteral("r0"));
        {
            ScrollAnchor keep(&list.area);
            list.setKeys(kAbove);
        }
        drain();
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(topOf(&list.area, QStringLiteral("n1")), top) << "the newest row where the first one was";
        EXPECT_GT(topOf(&list.area, QStringLiteral("r0")), top);
        QCursor::setPos(QPoint(-100, -100));
    }

    QScrollArea area;
    area.setWidgetResizable(true);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *above = new ScrollSlack(ScrollSlack::Edge::Above, page);
    column->addWidget(above);
    KeyedRows rows(column, 1);
    column->addStretch(1);
    area.setWidget(page);
    area.resize(300, 400);
    area.show();
    QStringList keys = QStringList{QStringLiteral("section")} + keysOf(0, 16);
    const auto set = [&] {
        rows.setRows(keys, [&](int i) {
            QLabel *row = rowOf(keys[i]);
            if (keys[i] == QStringLiteral("section")) row->setFixedHeight(185);
            return row;
        });
    };
    set();
    drain();
    const QPoint point(150, topOf(&area, QStringLiteral("r2")) + 5);
    QCursor::setPos(area.viewport()->mapToGlobal(point));
    ASSERT_EQ(keyAt(&area, point), QStringLiteral("r2"));
    {
        ScrollAnchor keep(&area);
        keys.removeOne(QStringLiteral("section"));
        set();
    }
    drain();
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
    EXPECT_EQ(above->room(), 0) << "no gap above the rows";
    EXPECT_LT(topOf(&area, QStringLiteral("r0")), 30);
    QCursor::setPos(QPoint(-100, -100));
}

// The row in view went, and the one after it: the first row after them keeps its place, also with rows come above;
// when every row it knew went, the scroll value stays.
TEST(ScrollAnchor, WhenTheRowInViewIsGoneARowThatStaysHoldsThePlace) {
    List list;
    list.setKeys(keysOf(0, 40));
    drain();
    QScrollBar *bar = list.area.verticalScrollBar();
    bar->setValue(700);
    QCursor::setPos(QPoint(-100, -100));
    QStringList keys = keysOf(0, 40);
    const qsizetype at = keys.indexOf(ScrollAnchor::keyOf(ScrollAnchor::itemAt(&list.area, {})));
    ASSERT_GE(at, 0);
    const QString stays = keys[at + 2];
    const int top = topOf(&list.area, stays);
    {
        ScrollAnchor keep(&list.area);
        keys.remove(at, 2);
        keys.prepend(QStringLiteral("n1"));
        list.setKeys(keys);
    }
    EXPECT_EQ(topOf(&list.area, stays), top) << "as the redraw ends";
    drain();
    EXPECT_EQ(topOf(&list.area, stays), top) << "once the events are handled";

    const int value = bar->value();
    {
        ScrollAnchor keep(&list.area);
        list.setKeys(keysOf(100, 140));
    }
    drain();
    EXPECT_EQ(bar->value(), value);
}

// A list redrawn while out of view (a tab not open) finds its row again when it is shown: twice redrawn there, a
// row added above each time; and when that row went meanwhile, the row after it keeps its place.
TEST(ScrollAnchor, AListRedrawnOutOfViewKeepsItsPlaceWhenShownAgain) {
    List list;
    list.setKeys(keysOf(0, 40));
    drain();
    list.area.verticalScrollBar()->setValue(700);
    QCursor::setPos(QPoint(-100, -100));
    const QString key = ScrollAnchor::keyOf(ScrollAnchor::itemAt(&list.area, {}));
    const int top = topOf(&list.area, key);
    list.area.hide();
    QStringList keys = keysOf(0, 40);
    for (const QString &added : {QStringLiteral("n1"), QStringLiteral("n2")}) {
        ScrollAnchor keep(&list.area);
        EXPECT_EQ(keep.key(), key);
        keys.prepend(added);
        list.setKeys(keys);
    }
    drain();
    list.area.show();
    EXPECT_EQ(topOf(&list.area, key), top) << "as it is shown";
    drain();
    EXPECT_EQ(topOf(&list.area, key), top) << "once the events are handled";

    // Hidden again, the row in view (cut off at the top) goes: the row after it keeps its place.
    list.area.verticalScrollBar()->setValue(list.area.verticalScrollBar()->value() + 10);
    drain();
    const QString cut = ScrollAnchor::keyOf(ScrollAnchor::itemAt(&list.area, {}));
    ASSERT_LT(topOf(&list.area, cut), 0);
    const QString next = keys[keys.indexOf(cut) + 1];
    const int nextTop = topOf(&list.area, next);
    list.area.hide();
    {
        ScrollAnchor keep(&list.area);
        keys.removeOne(cut);
        list.setKeys(keys);
    }
    list.area.show();
    drain();
    EXPECT_EQ(topOf(&list.area, next), nextTop);
}

// Cards that flow in rows of three (a table grid), every card made anew on each redraw (also the later ones first,
// so that the widgets' order is not the reading order). When the card kept in view goes, a card beside it in its
// row holds the place: the next one slides into its place, or, at the row's end, the one before it stays; the rows
// do not move by a row's height.
TEST(ScrollAnchor, InAGridACardBesideTheOneThatWentHoldsItsRow) {
    struct Case {
        const char *name;
        int column;    // of the card that goes, in the row at the middle of the view
        bool pointer;  // on that card (else it is the first in view)
        int keeps;     // the column of the card that keeps its place, before the redraw
        bool reversed; // the cards made last to first
    };
    const Case cases[] = {{"the row's last card under the pointer", 2, true, 1, false},
                          {"the row's last card under the pointer, made last to first", 2, true, 1, true},
                          {"the row's first card under the pointer", 0, true, 1, false},
                          {"the row's first card under the pointer, made last to first", 0, true, 1, true},
                          {"the first card in view", 0, false, 1, false},
                          {"the first card in view, made last to first", 0, false, 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QScrollArea area;
        area.setWidgetResizable(true);
        auto *page = new QWidget;
        auto *grid = new QGridLayout(page);
        grid->setSpacing(10);
        grid->setRowStretch(100, 1);
        area.setWidget(page);
        area.resize(330, 400);
        area.show();
        QStringList keys = keysOf(0, 60);
        const auto set = [&] {
            while (QLayoutItem *item = grid->takeAt(0)) {
                if (item->widget()) discardWidget(item->widget());
                delete item;
            }
            for (qsizetype n = 0; n < keys.size(); ++n) {
                const qsizetype i = c.reversed ? keys.size() - 1 - n : n;
                auto *card = new QLabel(keys[i], page);
                card->setFixedHeight(60);
                ScrollAnchor::setKey(card, keys[i]);
                grid->addWidget(card, int(i / 3), int(i % 3));
            }
        };
        set();
        drain();
        QScrollBar *bar = area.verticalScrollBar();
        bar->setValue(topOf(&area, QStringLiteral("r30")) + bar->value() - (c.pointer ? 150 : 0));
        drain();
        const QString gone = keys[30 + c.column];
        const QString kept = keys[30 + c.keeps];
        const QPoint point = c.pointer ? QPoint(110 * c.column + 40, 170) : QPoint(-100, -100);
        QCursor::setPos(c.pointer ? area.viewport()->mapToGlobal(point) : point);
        const QString aimed =
            c.pointer ? keyAt(&area, point) : ScrollAnchor::keyOf(ScrollAnchor::itemAt(&area, QPoint(0, 0)));
        ASSERT_EQ(aimed, gone);
        const int top = topOf(&area, kept);
        {
            ScrollAnchor keep(&area);
            keys.removeOne(gone);
            set();
        }
        drain();
        EXPECT_EQ(topOf(&area, kept), top);
        if (c.pointer) {
            EXPECT_EQ(keyAt(&area, point), keys[30 + c.column]) << "the next card in its place";
        }
        QCursor::setPos(QPoint(-100, -100));
    }
}

// Groups of keyed rows, each group keyed too (a header over its rows), as a list of members and their shifts.
using GroupKeys = QList<QPair<QString, QStringList>>;

GroupKeys groupsOf(int count) {
    GroupKeys groups;
    for (int g = 0; g < count; ++g) {
        const QString group = QStringLiteral("g%1").arg(g);
        QStringList rows;
        for (int r = 0; r < 6; ++r) rows << group + QStringLiteral("r%1").arg(r);
        groups.append({group, rows});
    }
    return groups;
}

struct GroupedList {
    QScrollArea area;
    std::unique_ptr<KeyedRows> groups;
    std::map<QString, std::unique_ptr<KeyedRows>> rows; // of each group, after its header

    GroupedList() {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addStretch(1);
        groups = std::make_unique<KeyedRows>(column);
        area.setWidgetResizable(true);
        area.setWidget(page);
        area.resize(300, 400);
        area.show();
    }
    // The groups of `rebuilt` are built anew, the others keep their widget and rows by key.
    void set(const GroupKeys &keys, const QStringList &rebuilt = {}) {
        QStringList groupKeys;
        for (const auto &g : keys) groupKeys << g.first;
        const auto fill = [&](int i) {
            const QStringList &inner = keys[i].second;
            rows[keys[i].first]->setRows(inner, [&](int j) { return rowOf(inner[j]); });
        };
        groups->setRows(
            groupKeys,
            [&](int i) {
                auto *group = new QFrame;
                auto *column = new QVBoxLayout(group);
                column->addWidget(rowOf(QStringLiteral("header ") + keys[i].first));
                rows[keys[i].first] = std::make_unique<KeyedRows>(column, 1);
                fill(i);
                return group;
            },
            [&](QWidget *, int i) {
                if (rebuilt.contains(keys[i].first)) return false;
                fill(i);
                return true;
            });
    }
};

struct NestedCase {
    const char *name;
    GroupKeys after;
    QStringList rebuilt;
    QString
        kept; // the item that keeps its place: the row under the pointer, else the next of its group, else the group
};

void PrintTo(const NestedCase &c, std::ostream *out) { *out << c.name; }

class AnchorInGroups : public ::testing::TestWithParam<NestedCase> {};

// The pointer on row "g3r3" of the expanded group "g3": the row keeps its place when rows come above it in its own
// group, also when the group is built anew; when the row is gone, the next row of its group keeps its place, and
// when all its group's rows are gone, its group.
TEST_P(AnchorInGroups, TheRowUnderThePointerStaysElseOneThatStays) {
    const NestedCase c = GetParam();
    GroupedList list;
    list.set(groupsOf(6));
    drain();
    QScrollBar *bar = list.area.verticalScrollBar();
    const QPoint point(150, 200);
    bar->setValue(topOf(&list.area, QStringLiteral("g3r3")) + bar->value() - point.y() + 10);
    drain();
    QCursor::setPos(list.area.viewport()->mapToGlobal(point));
    ASSERT_EQ(keyAt(&list.area, point), QStringLiteral("g3r3"));
    EXPECT_EQ(ScrollAnchor::keyOf(ScrollAnchor::itemAt(&list.area, point)).toStdString(), "g3r3");
    const int top = topOf(&list.area, c.kept);
    {
        ScrollAnchor keep(&list.area);
        EXPECT_EQ(keep.key().toStdString(), "g3r3");
        list.set(c.after, c.rebuilt);
    }
    drain();
    EXPECT_EQ(topOf(&list.area, c.kept), top);
    QCursor::setPos(QPoint(-100, -100));
}

// A row before "g3r3" in its group and one in the group before; `newGroup`: a group of one row first.
GroupKeys withRowsAbove(GroupKeys groups, const QString &newGroup = {}) {
    groups[3].second.prepend(QStringLiteral("g3n1"));
    groups[2].second.prepend(QStringLiteral("g2n1"));
    if (!newGroup.isEmpty()) groups.prepend({newGroup, {newGroup + QStringLiteral("r0")}});
    return groups;
}

// "g3r3" gone, a row in the group before.
GroupKeys withoutTheRow(GroupKeys groups) {
    groups[3].second.removeOne(QStringLiteral("g3r3"));
    groups[2].second.prepend(QStringLiteral("g2n1"));
    return groups;
}

// Every row of "g3" gone, a row in the group before.
GroupKeys withoutItsRows(GroupKeys groups) {
    groups[3].second.clear();
    groups[2].second.prepend(QStringLiteral("g2n1"));
    return groups;
}

INSTANTIATE_TEST_SUITE_P(
    Redraws, AnchorInGroups,
    ::testing::Values(NestedCase{"rowsAddedAboveInItsGroup", withRowsAbove(groupsOf(6)), {}, QStringLiteral("g3r3")},
                      NestedCase{"itsGroupBuiltAnewBelowANewGroup",
                                 withRowsAbove(groupsOf(6), QStringLiteral("n")),
                                 {QStringLiteral("g3")},
                                 QStringLiteral("g3r3")},
                      NestedCase{
                          "theRowGoneTheNextInItsGroupStays", withoutTheRow(groupsOf(6)), {}, QStringLiteral("g3r4")},
                      NestedCase{"itsRowsGoneItsGroupStays", withoutItsRows(groupsOf(6)), {}, QStringLiteral("g3")}),
    [](const ::testing::TestParamInfo<NestedCase> &info) { return std::string(info.param.name); });

// A view's sections in a widget of their own under a head, between room lent above and below them (as the time
// clock's manager view): a section at the top goes while the page is scrolled less than its height, or a row moves
// from below the row under the pointer to above it while the page is at its end. The row under the pointer keeps
// its place; the room lent goes back once out of view, moving nothing.
struct SlackCase {
    const char *name;
    bool sectionGoes; // else a row from below moves first
};

void PrintTo(const SlackCase &c, std::ostream *out) { *out << c.name; }

class AnchorWithSlack : public ::testing::TestWithParam<SlackCase> {};

TEST_P(AnchorWithSlack, TheRowUnderThePointerKeepsItsPlaceBeyondTheScrollRange) {
    const SlackCase c = GetParam();
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    QLabel *head = rowOf(QStringLiteral("head"));
    ScrollAnchor::setKey(head, QStringLiteral("head"));
    column->addWidget(head);
    auto *sections = new QWidget(page);
    auto *inner = new QVBoxLayout(sections);
    inner->setSpacing(8);
    auto *above = new ScrollSlack(ScrollSlack::Edge::Above, sections);
    inner->addWidget(above);
    auto *below = new ScrollSlack(ScrollSlack::Edge::Below, sections);
    inner->addWidget(below);
    KeyedRows rows(inner, 1);
    column->addWidget(sections);
    column->addStretch(1);
    area.setWidget(page);
    area.resize(300, 400);
    area.show();
    QStringList keys = QStringList{QStringLiteral("section")} + keysOf(0, 16);
    const auto set = [&] {
        rows.setRows(keys, [&](int i) {
            QLabel *row = rowOf(keys[i]);
            if (keys[i] == QStringLiteral("section")) row->setFixedHeight(115);
            return row;
        });
    };
    set();
    drain();
    QScrollBar *bar = area.verticalScrollBar();
    bar->setValue(c.sectionGoes ? 30 : bar->maximum());
    drain();
    const QString pinned = c.sectionGoes ? QStringLiteral("r3") : QStringLiteral("r12");
    const int top = topOf(&area, pinned);
    ASSERT_GT(top, 0);
    ASSERT_LT(top, 380);
    QCursor::setPos(area.viewport()->mapToGlobal(QPoint(150, top + 5)));
    ASSERT_EQ(keyAt(&area, QPoint(150, top + 5)), pinned);
    {
        ScrollAnchor keep(&area);
        if (c.sectionGoes) {
            keys.removeOne(QStringLiteral("section"));
        } else {
            keys.removeOne(QStringLiteral("r14"));
            keys.insert(1, QStringLiteral("r14"));
        }
        set();
    }
    drain();
    EXPECT_EQ(topOf(&area, pinned), top);
    EXPECT_GT((c.sectionGoes ? above : below)->room(), 0);

    // Scrolled away from the room lent: it goes back, and the rows keep their places in the page.
    const int step = c.sectionGoes ? 250 : -250;
    bar->setValue(bar->value() + step);
    drain();
    EXPECT_EQ((c.sectionGoes ? above : below)->room(), 0);
    EXPECT_EQ(topOf(&area, pinned), top - step);
    QCursor::setPos(QPoint(-100, -100));
}

INSTANTIATE_TEST_SUITE_P(Redraws, AnchorWithSlack,
                         ::testing::Values(SlackCase{"aSectionAboveGoesNearTheTop", true},
                                           SlackCase{"aRowFromBelowMovesAboveAtTheEnd", false}),
                         [](const ::testing::TestParamInfo<SlackCase> &info) { return std::string(info.param.name); });

TEST(KeyedRows, KeepsTheRowOfEveryKeyAndChangesOnlyWhatChanged) {
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    column->addWidget(new QLabel(QStringLiteral("header")));
    column->addStretch(1);
    KeyedRows rows(column, 1);
    QStringList updated;
    const auto update = [&](const QStringList &keys) {
        return [&updated, keys](QWidget *, int i) {
            updated << keys[i];
            return keys[i] != QStringLiteral("c"); // "c" is made anew
        };
    };
    const QStringList first{"a", "b", "c", "d"};
    EXPECT_TRUE(rows.setRows(first, [&](int i) { return rowOf(first[i]); }));
    const QList<QWidget *> before = rows.rows();
    EXPECT_FALSE(rows.setRows(
        first, [&](int i) { return rowOf(first[i]); }, [](QWidget *, int) { return true; }));
    EXPECT_EQ(rows.rows(), before) << "the same list keeps every row";

    const QStringList next{"e", "d", "a", "c"}; // new, moved, kept, made anew; "b" gone
    EXPECT_TRUE(rows.setRows(
        next, [&](int i) { return rowOf(next[i]); }, update(next)));
    EXPECT_EQ(updated, (QStringList{"d", "a", "c"}));
    EXPECT_EQ(rows.row("d"), before[3]);
    EXPECT_EQ(rows.row("a"), before[0]);
    EXPECT_NE(rows.row("c"), before[2]);
    EXPECT_TRUE(before[1]->property("discarded").toBool());
    EXPECT_TRUE(before[2]->property("discarded").toBool());
    QStringList order;
    for (int i = 0; i < column->count(); ++i)
        if (auto *label = qobject_cast<QLabel *>(column->itemAt(i)->widget())) order << label->text();
    EXPECT_EQ(order, (QStringList{"header", "e", "d", "a", "c"}));
    EXPECT_EQ(ScrollAnchor::keyOf(rows.row("e")), "e");

    // A key listed twice gets two rows; listed once again, the second one goes.
    QWidget *a = rows.row("a");
    const QStringList twice{"a", "a"};
    rows.setRows(
        twice, [&](int i) { return rowOf(twice[i]); }, [](QWidget *, int) { return true; });
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.at(0), a);
    QWidget *second = rows.at(1);
    rows.setRows(
        {"a"}, [&](int) { return rowOf("a"); }, [](QWidget *, int) { return true; });
    EXPECT_EQ(rows.rows(), QList<QWidget *>{a});
    EXPECT_TRUE(second->property("discarded").toBool());
}

// A stock list whose first items are sold out and sorted in above the cards shown: every built card still shows
// its own item (none takes its neighbour's data), and the card under the pointer is the same card, in place.
TEST(LazyCardList, CardsFollowTheirItemsAndTheItemInViewStays) {
    LazyCardList list({.stepMs = 0, .durationMs = 0});
    list.resize(300, 400);
    list.show();
    QStringList keys = keysOf(0, 60);
    int built = 0;
    const auto setKeys = [&] {
        list.setItems(
            keys,
            [&](int i) {
                ++built;
                return rowOf(keys[i]);
            },
            [&](QWidget *card, int i) {
                static_cast<QLabel *>(card)->setText(keys[i]);
                return true;
            });
    };
    setKeys();
    drain();
    QScrollBar *bar = list.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    drain();
    QPoint point(150, 200);
    while (point.y() < 260 && !qobject_cast<QLabel *>(list.viewport()->childAt(point))) point.ry() += 4; // not a gap
    QCursor::setPos(list.viewport()->mapToGlobal(point));
    QWidget *under = list.viewport()->childAt(point);
    ASSERT_NE(qobject_cast<QLabel *>(under), nullptr);
    const QString key = static_cast<QLabel *>(under)->text();
    const int top = under->mapTo(list.viewport(), QPoint(0, 0)).y();
    const int builtBefore = built;

    keys.prepend(QStringLiteral("n2"));
    keys.prepend(QStringLiteral("n1"));
    setKeys();
    drain();
    EXPECT_EQ(list.viewport()->childAt(point), under);
    EXPECT_EQ(under->mapTo(list.viewport(), QPoint(0, 0)).y(), top);
    EXPECT_EQ(static_cast<QLabel *>(under)->text(), key);
    EXPECT_EQ(built, builtBefore + 2) << "only the new items get cards";
    for (int i = 0; i < list.builtCount(); ++i) EXPECT_EQ(static_cast<QLabel *>(list.cardAt(i))->text(), keys[i]);
    QCursor::setPos(QPoint(-100, -100));
}

} // namespace
