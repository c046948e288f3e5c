// The wheel over a drop-down, spin box, date field or slider in a scrolling sheet: without focus it scrolls the
// sheet and leaves the value alone; once the control was clicked or tabbed into, it changes the value.
#include "UiFixture.h"

#include "support/Screenshot.h"

#include "platform/ui/WheelGuard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <functional>

using platform::ui::WheelGuard;

namespace {

// A wheel notch as the window system delivers it: to the widget under the pointer, handed to its parents while
// nobody takes it.
void turnWheel(QWidget *under, int notches) {
    // The centre is in the widget's own coordinates, so it has to be mapped to global ones for the
    // event's second position.
    const QPointF at = QRectF(under->rect()).center();
    // Qt counts 120 units of angle to a notch, and a negative y turns the wheel towards the user.
    // One notch thus gives -120, which moves the sheet down and steps a spin box from 10 to 9.
    QWheelEvent e(at, under->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    // Qt gives focus by wheel only for events marked as coming from the window system. Without the
    // mark, the check that the wheel gave no focus would prove nothing.
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(under, &e);
}

// The value is read as text so that one loop can compare four kinds of widget. It casts without
// checking, so pass it only a widget built by the same entry's make.
struct Control {
    const char *name;
    std::function<QWidget *(QWidget *)> make;
    std::function<QString(QWidget *)> value;
};

const QList<Control> &controls() {
    static const QList<Control> list = {
        {"combo",
         [](QWidget *p) {
             auto *c = new QComboBox(p);
             // The first item starts selected, so only a downward notch can change the choice; an
             // upward one would have nowhere to go.
             c->addItems({QStringLiteral("MB Bank"), QStringLiteral("Techcombank"), QStringLiteral("Vietcombank")});
             return c;
         },
         [](QWidget *w) { return static_cast<QComboBox *>(w)->currentText(); }},
        {"spin",
         [](QWidget *p) {
             auto *s = new QSpinBox(p);
             s->setRange(0, 99);
             // Kept away from both ends of the range, so a notch is not swallowed by the limit.
             s->setValue(10);
             return s;
         },
         [](QWidget *w) { return QString::number(static_cast<QSpinBox *>(w)->value()); }},
        {"date", [](QWidget *p) { return new QDateEdit(QDate(2025, 3, 10), p); },
         [](QWidget *w) { return static_cast<QDateEdit *>(w)->date().toString(Qt::ISODate); }},
        {"slider",
         [](QWidget *p) {
             auto *s = new QSlider(Qt::Horizontal, p);
             s->setRange(0, 100);
             s->setValue(50);
             return s;
         },
         [](QWidget *w) { return QString::number(static_cast<QSlider *>(w)->value()); }},
    };
    return list;
}

class WheelGuardTest : public uitest::UiTest {
protected:
    void SetUp() override {
        // Must come first: it creates root, which becomes the parent and owner of the scroll area.
        UiTest::SetUp();
        WheelGuard::install();
        area = new QScrollArea(root.get());
        area->setGeometry(0, 0, 400, 300);
        area->setWidgetResizable(true);
        auto *sheet = new QWidget;
        auto *col = new QVBoxLayout(sheet);
        col->addSpacing(200);
        for (const Control &c : controls()) {
            col->addWidget(new QLabel(QString::fromLatin1(c.name), sheet));
            QWidget *w = c.make(sheet);
            // This name is what control() searches for, so it must be unique within the sheet.
            w->setObjectName(QString::fromLatin1(c.name));
            col->addWidget(w);
        }
        // Leaves room to scroll below the last control; at the end of the range the sheet could
        // not move and the scrolling check would fail.
        col->addSpacing(600);
        area->setWidget(sheet);
        area->show();
        // Lets the layout settle so the scroll bar has its range; before that, setting 100 would
        // be clamped.
        QApplication::processEvents();
        area->verticalScrollBar()->setValue(100);
    }
    QWidget *control(const char *name) { return area->widget()->findChild<QWidget *>(QString::fromLatin1(name)); }

    QScrollArea *area = nullptr;
};

TEST_F(WheelGuardTest, WithoutFocusTheWheelScrollsTheSheetAndLeavesTheValue) {
    for (const Control &c : controls()) {
        SCOPED_TRACE(c.name);
        QWidget *w = control(c.name);
        // Scrolls before the starting position is read, so that this movement is not counted as
        // the wheel's.
        area->ensureWidgetVisible(w, 0, 60);
        const QString before = c.value(w);
        const int scrolled = area->verticalScrollBar()->value();
        turnWheel(w, 1);
        EXPECT_EQ(c.value(w), before);
        EXPECT_GT(area->verticalScrollBar()->value(), scrolled);
        EXPECT_FALSE(w->hasFocus() || w->isAncestorOf(w->window()->focusWidget())); // the wheel gave no focus
    }
}

TEST_F(WheelGuardTest, ClickedOrTabbedIntoTheWheelChangesTheValueAndTheSheetStays) {
    for (const Control &c : controls()) {
        SCOPED_TRACE(c.name);
        QWidget *w = control(c.name);
        area->ensureWidgetVisible(w, 0, 60);
        w->setFocus(Qt::TabFocusReason);
        const QString before = c.value(w);
        const int scrolled = area->verticalScrollBar()->value();
        turnWheel(w, 1);
        EXPECT_NE(c.value(w), before);
        EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
    }
    // A click focuses the drop-down too (its list opens and closes again).
    auto *combo = static_cast<QComboBox *>(control("combo"));
    // Puts focus elsewhere first, so the drop-down can only have gained it from the click.
    control("spin")->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(combo, Qt::LeftButton);
    combo->hidePopup();
    ASSERT_TRUE(combo->hasFocus() || combo->isAncestorOf(combo->window()->focusWidget()));
    // The loop's notch has already moved the choice from 0 to 1, which leaves index 2 for this one
    // to reach.
    const int index = combo->currentIndex();
    turnWheel(combo, 1);
    EXPECT_NE(combo->currentIndex(), index);
    testsupport::saveScreenshot(root.get(), QStringLiteral("wheel_guard_sheet"));
}

} // namespace
