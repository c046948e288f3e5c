// The table's session sheet reads its lines again after every write of its own, another device's change and any
// other read: scrolled into its middle, it keeps the row under the pointer in place and its footer on show
// throughout. A line's note field follows another device's note unless the person has typed into it: a tapped
// quick note leaves no keyboard in the field, and a field holding the focus but not typed into follows too.
#include "FloorScreenWorld.h"

#include "modules/ban/kitchen_send/SendKitchenButton.h"
#include "modules/ban/screens/session/TableSessionSheet.h"

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace floorlive;
using app::ban::TableSessionSheet;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Counts the times a widget was hidden.
class HideCounter : public QObject {
public:
    explicit HideCounter(QWidget *watched) : QObject(watched) { watched->installEventFilter(this); }
    int hides = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Hide) ++hides;
        return false;
    }
};

class SessionSheetLive : public FloorPage {
protected:
    void SetUp() override {
        FloorPage::SetUp();
        env.container().overrideWith(app::ban::kitchenModuleActiveProvider,
                                     platform::state::Provider<bool>([](platform::state::Ref) { return true; }));
        zone = seedZone(store, QString::fromUtf8("Trong nhà"));
        const QString table = seedTable(store, zone, QString::fromUtf8("Bàn 5"));
        session = openSession(table, 4);
    }
    void TearDown() override {
        QCursor::setPos(QPoint(-100, -100));
        FloorPage::TearDown();
    }
    // The floor at `size`, the sheet opened from the table's card with `rows` rows.
    TableSessionSheet *openSheet(QSize size, int rows) {
        open(size);
        window.activateWindow();
        EXPECT_TRUE(waitUntil([&] { return card(QString::fromUtf8("Bàn 5")) && card(QString::fromUtf8("Bàn 5"))->isOccupied(); }))
            << "the table's card, occupied";
        if (!card(QString::fromUtf8("Bàn 5"))) return nullptr;
        card(QString::fromUtf8("Bàn 5"))->tap();
        EXPECT_TRUE(waitUntil([&] { return shown<TableSessionSheet>() && shown<TableSessionSheet>()->rows().size() == rows; }))
            << (shown<TableSessionSheet>() ? shown<TableSessionSheet>()->rows().size() : -1) << " rows shown";
        return shown<TableSessionSheet>();
    }
    QString note(const QString &line) {
        return scalar("SELECT coalesce(note, '') FROM public.ban_session_items WHERE id = $1", {line});
    }
    // The row of a line (by its first stored id) in the sheet.
    static QWidget *rowCard(TableSessionSheet *sheet, const QString &line) {
        for (QWidget *w : sheet->findChildren<QWidget *>(QStringLiteral("sessionRow")))
            if (w->property("rowId").toString() == line && !w->property("discarded").toBool()) return w;
        return nullptr;
    }
    // The shown row of a line (by its first stored id) as last read.
    static std::optional<app::ban::ShownRow> shownRow(TableSessionSheet *sheet, const QString &line) {
        for (const app::ban::ShownRow &r : sheet->rows())
            if (r.storedIds.first() == line) return r;
        return std::nullopt;
    }
    static QPushButton *chip(QWidget *row, const QString &text) {
        if (!row) return nullptr;
        for (QPushButton *b : row->findChildren<QPushButton *>(QStringLiteral("quickNote")))
            if (b->text() == text) return b;
        return nullptr;
    }

    QString zone;
    QString session;
};

TEST_F(SessionSheetLive, TheRowUnderThePointerAndTheFooterStayThroughWritesAnotherDeviceAndASend) {
    QStringList lines;
    for (int i = 1; i <= 12; ++i) {
        const QString dish = QString::fromUtf8("Món %1").arg(i, 2, 10, QLatin1Char('0'));
        lines << seedLine(store, session, seedProduct(store, dish), dish);
    }
    TableSessionSheet *sheet = openSheet({800, 700}, 12);
    ASSERT_NE(sheet, nullptr);
    auto *area = qobject_cast<QScrollArea *>(
        sheet->findChild<QWidget *>(QStringLiteral("sessionContent"))->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    QWidget *footer = sheet->findChild<QWidget *>(QStringLiteral("sessionFooter"));
    ASSERT_NE(footer, nullptr);
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 600; })) << bar->maximum();
    bar->setValue(bar->maximum() / 2);
    QPoint point(area->viewport()->width() / 3, area->viewport()->height() / 2);
    const auto rowAt = [&]() -> QWidget * {
        for (QWidget *w = area->viewport()->childAt(point); w; w = w->parentWidget())
            if (w->objectName() == QStringLiteral("sessionRow")) return w;
        return nullptr;
    };
    while (!rowAt() && point.y() > 0) point.ry() -= 4; // off the gap between two rows
    QCursor::setPos(area->viewport()->mapToGlobal(point));
    const QPointer<QWidget> under = rowAt();
    ASSERT_NE(under.data(), nullptr);
    const QString key = under->property("rowId").toString();
    const int index = int(lines.indexOf(key));
    ASSERT_GE(index, 3) << "rows above the one under the pointer";
    ASSERT_LE(index, 9) << "rows below it";
    const int top = under->mapTo(area->viewport(), QPoint(0, 0)).y();
    auto *footerHides = new HideCounter(footer);
    // The row keeps its top in the view; kept in place, it is still the row under the pointer.
    const auto expectInPlace = [&](const char *step, bool kept = true) {
        SCOPED_TRACE(step);
        QWidget *row = rowCard(sheet, key);
        ASSERT_NE(row, nullptr);
        if (kept) {
            EXPECT_EQ(row, under.data()) << "the row is kept, not built again";
            EXPECT_EQ(rowAt(), row);
        }
        EXPECT_EQ(row->mapTo(area->viewport(), QPoint(0, 0)).y(), top);
        EXPECT_TRUE(footer->isVisible());
        EXPECT_EQ(footerHides->hides, 0) << "the footer stayed on show";
    };
    const auto quantity = [&](const QString &line) {
        return scalar("SELECT quantity::integer::text FROM public.ban_session_items WHERE id = $1", {line});
    };

    // A step of the row under the pointer, by its own button.
    under->findChild<QToolButton *>(QStringLiteral("rowPlus"))->click();
    ASSERT_TRUE(waitUntil([&] {
        QWidget *row = rowCard(sheet, key);
        return quantity(key) == "2" && row && row->findChild<QLabel *>(QStringLiteral("rowQuantity"))->text() == "2";
    })) << "stored " << quantity(key).toStdString();
    expectInPlace("a step");

    // A quick note on it.
    QPushButton *lessHot = chip(rowCard(sheet, key), QString::fromUtf8("Ít cay"));
    ASSERT_NE(lessHot, nullptr);
    lessHot->click();
    ASSERT_TRUE(waitUntil([&] { return note(key) == QString::fromUtf8("Ít cay"); })) << note(key).toStdString();
    ASSERT_TRUE(waitUntil([&] { return shownRow(sheet, key) && shownRow(sheet, key)->item.note == QString::fromUtf8("Ít cay"); }))
        << "the sheet's read of the note";
    ASSERT_NE(sheet->noteField(key), nullptr);
    EXPECT_EQ(sheet->noteField(key)->text(), QString::fromUtf8("Ít cay"));
    expectInPlace("a note");

    // Another device (a client of its own) steps and notes rows above it, takes one away and adds a line.
    const std::unique_ptr<BackendClient> other = clientOf(w.aliceToken, store);
    const app::ban::BanRepository device{other.get(), fast};
    runSync(device.changeSessionItemQty(lines[index - 1], 1));
    runSync(device.updateItemNote(lines[index - 2], QString::fromUtf8("Thêm rau")));
    runSync(device.removeSessionItem(lines[0]));
    seedLine(store, session, seedProduct(store, QString::fromUtf8("Món 13")), QString::fromUtf8("Món 13"));
    ASSERT_TRUE(waitUntil([&] {
        return sheet->rows().size() == 12 && sheet->noteField(lines[index - 2]) &&
               sheet->noteField(lines[index - 2])->text() == QString::fromUtf8("Thêm rau") &&
               shownRow(sheet, lines[index - 1]) && shownRow(sheet, lines[index - 1])->item.quantity == 2;
    })) << sheet->rows().size() << " rows shown";
    expectInPlace("another device's changes");

    // A read again of the lines (as after a write, or a poll that brings a change) moves nothing, the previous rows
    // kept while it reads.
    env.container().invalidate(app::ban::sessionItemsProvider(session));
    ASSERT_TRUE(waitUntil([&] { return !env.container().read(app::ban::sessionItemsProvider(session)).isLoading(); }));
    expectInPlace("a read again");

    // The send: every row turns read-only (built again) and loses its note field; the rows above shrink.
    sheet->sendButton()->press();
    ASSERT_TRUE(waitUntil([&] {
        QWidget *row = rowCard(sheet, key);
        return sheet->sendButton()->unsentCount() == 0 && row && row->findChild<QToolButton *>(QStringLiteral("sentCancel"));
    })) << sheet->sendButton()->unsentCount() << " portions unsent";
    expectInPlace("the send", false);
}

TEST_F(SessionSheetLive, ANoteFieldFollowsAnotherDeviceUnlessTypedInto) {
    const QString soup =
        seedLine(store, session, seedProduct(store, QString::fromUtf8("Phở bò")), QString::fromUtf8("Phở bò"));
    const QString tea =
        seedLine(store, session, seedProduct(store, QString::fromUtf8("Trà đá")), QString::fromUtf8("Trà đá"));
    TableSessionSheet *sheet = openSheet({420, 800}, 2);
    ASSERT_NE(sheet, nullptr);
    const std::unique_ptr<BackendClient> other = clientOf(w.aliceToken, store);
    const app::ban::BanRepository device{other.get(), fast};
    const auto field = [&](const QString &line) { return sheet->noteField(line); };
    // The field's text ("<no field>" when the row shows none) and whether it holds the keyboard.
    const auto shows = [&](const QString &line) {
        QLineEdit *f = field(line);
        return f ? f->text() : QStringLiteral("<no field>");
    };
    const auto focused = [&](const QString &line) { return field(line) && field(line)->hasFocus(); };
    const auto focus = [&](const QString &line) {
        ASSERT_TRUE(waitUntil([&] { return field(line) && field(line)->isVisible(); })) << "the note field on show";
        field(line)->setFocus();
        ASSERT_TRUE(waitUntil([&] { return focused(line); })) << "the field takes the keyboard";
    };
    const auto storedHere = [&](const QString &line) {
        const std::optional<app::ban::ShownRow> row = shownRow(sheet, line);
        return row ? row->item.note.value_or(QString()) : QString();
    };
    const auto type = [&](const QString &line, const QString &text) {
        ASSERT_NO_FATAL_FAILURE(focus(line));
        for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, field(line), Qt::Key_unknown, QString(c), Qt::NoModifier);
    };

    {
        SCOPED_TRACE("a quick note tapped after typing");
        ASSERT_NO_FATAL_FAILURE(type(soup, QString::fromUtf8("Ít hành")));
        ASSERT_NE(rowCard(sheet, soup), nullptr);
        QPushButton *noIce = chip(rowCard(sheet, soup), QString::fromUtf8("Không đá"));
        ASSERT_NE(noIce, nullptr);
        QTest::mouseClick(noIce, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return note(soup) == QString::fromUtf8("Ít hành, Không đá"); })) << note(soup).toStdString();
        EXPECT_EQ(shows(soup), QString::fromUtf8("Ít hành, Không đá"));
        EXPECT_FALSE(focused(soup)) << "the chip leaves no keyboard in the field";
        runSync(device.updateItemNote(soup, QString::fromUtf8("Thêm rau")));
        EXPECT_TRUE(waitUntil([&] { return shows(soup) == QString::fromUtf8("Thêm rau"); })) << shows(soup).toStdString();
    }
    {
        SCOPED_TRACE("a field with the focus, not typed into");
        ASSERT_NO_FATAL_FAILURE(focus(soup));
        runSync(device.updateItemNote(soup, QString::fromUtf8("Ít cay")));
        EXPECT_TRUE(waitUntil([&] { return shows(soup) == QString::fromUtf8("Ít cay"); })) << shows(soup).toStdString();
        EXPECT_TRUE(focused(soup));
    }
    {
        SCOPED_TRACE("a field typed into keeps its text, and writes it as it loses the focus");
        ASSERT_NO_FATAL_FAILURE(type(tea, QString::fromUtf8("Ít đá")));
        runSync(device.updateItemNote(tea, QString::fromUtf8("Nhiều đá")));
        // The sheet has drawn what it read (its rows and fields change together).
        ASSERT_TRUE(waitUntil([&] { return storedHere(tea) == QString::fromUtf8("Nhiều đá"); })) << storedHere(tea).toStdString();
        EXPECT_EQ(shows(tea), QString::fromUtf8("Ít đá"));
        EXPECT_TRUE(focused(tea));
        ASSERT_NO_FATAL_FAILURE(focus(soup));
        ASSERT_TRUE(waitUntil([&] { return note(tea) == QString::fromUtf8("Ít đá"); })) << note(tea).toStdString();
        ASSERT_TRUE(waitUntil([&] { return storedHere(tea) == QString::fromUtf8("Ít đá"); })) << storedHere(tea).toStdString();
        // Saved, it follows again.
        runSync(device.updateItemNote(tea, QString::fromUtf8("Không đá")));
        EXPECT_TRUE(waitUntil([&] { return shows(tea) == QString::fromUtf8("Không đá"); })) << shows(tea).toStdString();
    }
}

} // namespace
