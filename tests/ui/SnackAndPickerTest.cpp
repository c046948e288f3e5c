// Floating messages (replacement, duration, colours) and the Vietnamese date and time pickers.
#include "UiFixture.h"

#include "support/Async.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalLayer.h"
#include "platform/ui/Motion.h"
#include "platform/ui/NoticeBand.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Snack.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace platform::ui;
using testsupport::waitUntil;
using uitest::track;

namespace {

class SnackTest : public uitest::UiTest {};

TEST_F(SnackTest, NewMessageReplacesTheOldOneAndLeavesAfterItsDuration) {
    nav->start("/home");
    QWidget *home = nav->currentRoute();
    Snack::info(home, "Đang đồng bộ…", 60'000);
    QWidget *first = Snack::current(home);
    ASSERT_TRUE(first);
    QPointer<QWidget> firstGuard(first);
    Snack::error(home, "Lỗi: Mất kết nối", 80);
    EXPECT_EQ(Snack::currentText(home), "Lỗi: Mất kết nối");
    ASSERT_TRUE(waitUntil([&] { return firstGuard.isNull(); }));
    EXPECT_EQ(root->findChildren<QFrame *>("velicoSnack").size(), 1);

    // Still there right after showing; gone once its (shortened) duration has passed.
    EXPECT_NE(Snack::current(home), nullptr);
    ASSERT_TRUE(waitUntil([&] { return Snack::current(home) == nullptr; }));

    // It belongs to the window: closing the page that showed it keeps it in view.
    nav->pushNamed("/detail");
    Snack::success(nav->currentRoute(), "Đã huỷ phiếu và hoàn kho", 60'000);
    nav->pop();
    EXPECT_EQ(Snack::currentText(home), "Đã huỷ phiếu và hoàn kho");
    Snack::hide(home);
    EXPECT_EQ(Snack::current(home), nullptr);
}

// Over an open sheet or dialog a message covers none of its buttons, fields and texts; with the sheet gone it is
// back at the bottom.
TEST_F(SnackTest, OverASheetOrADialogItCoversNoControlNorText) {
    nav->start("/home");
    QWidget *home = nav->currentRoute();
    const auto snackArea = [&] {
        QWidget *s = Snack::current(home);
        return s ? QRect(s->mapTo(root.get(), QPoint(0, 0)), s->size()) : QRect();
    };
    const auto covered = [&](QWidget *panel) {
        QStringList out;
        for (QWidget *w : panel->findChildren<QWidget *>()) {
            const auto *label = qobject_cast<QLabel *>(w);
            const bool text = label && !label->text().isEmpty();
            if (!w->isVisible() || !(qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || text))
                continue;
            if (QRect(w->mapTo(root.get(), QPoint(0, 0)), w->size()).intersects(snackArea()))
                out << w->objectName();
        }
        return out.join(QStringLiteral(", ")).toStdString();
    };
    const QRect atBottom = [&] {
        Snack::error(home, "Lỗi: Không tìm thấy tài khoản", 60'000);
        return snackArea();
    }();
    Snack::hide(home);

    // A sheet whose field and button fill its lower part, as a form's do, under its title and the field's caption.
    auto *form = new QWidget;
    auto *col = new QVBoxLayout(form);
    auto *title = new QLabel("Thêm nhân viên");
    title->setObjectName("title");
    col->addWidget(title);
    auto *caption = new QLabel("Số điện thoại nhân viên");
    caption->setObjectName("caption");
    col->addWidget(caption);
    auto *phone = new QLineEdit;
    phone->setObjectName("phone");
    col->addWidget(phone);
    auto *submit = new QPushButton("Thêm vào quán");
    submit->setObjectName("submit");
    submit->setMinimumHeight(52);
    col->addWidget(submit);
    track(showBottomSheet(home, form));
    ASSERT_TRUE(waitUntil([&] { return submit->isVisible(); }));
    Snack::error(form, "Không tìm thấy tài khoản với số 0909000000.\nNhân viên cần tự đăng ký tài khoản trước.",
                 60'000);
    ASSERT_TRUE(Snack::current(home));
    EXPECT_EQ(covered(form), "");
    EXPECT_LE(snackArea().bottom(), submit->mapTo(root.get(), QPoint(0, 0)).y());
    testsupport::saveScreenshot(root.get(), "snack_over_sheet");
    // The sheet goes: the message goes back to the bottom.
    closeSheet(form);
    ASSERT_TRUE(waitUntil([&] { return snackArea().bottom() == atBottom.bottom(); }));

    // A dialog whose buttons are at the bottom of the window: the message stands above them.
    root->resize(500, 260);
    auto *dialog = new AlertDialog("Lỗi Kết Nối", "Không thể mở két: máy in không trả lời.");
    dialog->addAction("Đồng ý", std::any(), AlertDialog::Primary);
    track(showDialog(home, dialog));
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    Snack::success(home, "Đã gửi lệnh mở két tiền.", 60'000);
    EXPECT_EQ(covered(dialog), "");
    testsupport::saveScreenshot(root.get(), "snack_over_dialog");
}

// Over a page a message keeps clear of the button that stays at its bottom, also when the page opens after the
// message, and covers the buttons its list scrolls by as before.
TEST_F(SnackTest, OverAPageItKeepsClearOfTheButtonsThatStayInPlace) {
    nav->start("/home");
    QWidget *home = nav->currentRoute();
    Snack::error(home, "Không tìm thấy tài khoản với số 0999888777.", 60'000);
    const auto snackArea = [&] {
        QWidget *s = Snack::current(home);
        return s ? QRect(s->mapTo(root.get(), QPoint(0, 0)), s->size()) : QRect();
    };
    const QRect atBottom = snackArea();

    auto *roles = new QWidget;
    auto *col = new QVBoxLayout(roles);
    auto *list = new QScrollArea;
    list->setWidgetResizable(true);
    auto *cards = new QWidget;
    auto *cardCol = new QVBoxLayout(cards);
    for (int i = 0; i < 30; ++i) cardCol->addWidget(new QPushButton(QStringLiteral("Vai trò %1").arg(i)));
    list->setWidget(cards);
    col->addWidget(list, 1);
    auto *create = new QPushButton("+  Tạo vai trò");
    create->setMinimumHeight(52);
    col->addWidget(create, 0, Qt::AlignRight);
    nav->push(roles);
    ASSERT_TRUE(waitUntil([&] { return create->isVisible(); }));
    const QRect button(create->mapTo(root.get(), QPoint(0, 0)), create->size());
    ASSERT_TRUE(waitUntil([&] { return !snackArea().intersects(button); }));
    EXPECT_GT(snackArea().bottom(), button.top() - 60); // right above it, not above the list's buttons
    testsupport::saveScreenshot(root.get(), "snack_over_page");

    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return snackArea() == atBottom; }));
}

// A page that keeps a band for notices (as the shell does): the window's notices stand in it — a short one on one
// line at its own size, a long one wrapped at a smaller size, an endless one shortened and marked, one with an action,
// a message in a window of its own above the window's own — and nothing of the page moves when they come or go, nor
// lies under them. A sheet opened over the page has the notice over it, clear of its controls, and gives it back to
// the band; a page pushed over it (no band) has it at the bottom, clear of the button that stays there.
TEST_F(SnackTest, OverAPageWithABandNoticesStandInTheBand) {
    Motion::setInstant(false); // notices that fade in and out
    const auto instant = qScopeGuard([] { Motion::setInstant(true); });
    root->resize(560, 640);
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *band = new NoticeBand(QColor(0x1C, 0x21, 0x51), page);
    col->addWidget(band);
    auto *title = new QLabel("Sơ đồ bàn");
    title->setObjectName("title");
    col->addWidget(title);
    auto *list = new QScrollArea;
    list->setWidgetResizable(true);
    auto *cards = new QWidget;
    auto *cardCol = new QVBoxLayout(cards);
    for (int i = 0; i < 20; ++i) cardCol->addWidget(new QPushButton(QStringLiteral("Bàn %1").arg(i + 1)));
    list->setWidget(cards);
    col->addWidget(list, 1);
    auto *add = new QPushButton("Thêm bàn");
    add->setObjectName("add");
    col->addWidget(add, 0, Qt::AlignRight);
    nav->push(page);
    ASSERT_TRUE(waitUntil([&] { return add->isVisible() && band->isVisible(); }));
    QApplication::processEvents();

    const auto onScreen = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    // Where everything of the page is, on the screen.
    const auto shapes = [&] {
        QList<QPair<QWidget *, QRect>> out;
        for (QWidget *w : page->findChildren<QWidget *>())
            if (w->isVisible()) out.append({w, onScreen(w)});
        return out;
    };
    const auto noneLeft = [&] { return root->findChildren<QLabel *>("snackText").isEmpty(); };
    const auto textOf = [](QWidget *notice) { return notice->findChild<QLabel *>("snackText"); };
    const auto pixels = [](const QLabel *label) { return QFontInfo(label->font()).pixelSize(); };
    const QList<QPair<QWidget *, QRect>> before = shapes();
    const QRect bandArea = onScreen(band);

    const QString shortText = "✓ Đã xong phiếu Ban công 7";
    const QString longText =
        "Phòng VIP tầng hai cạnh cửa sổ nhìn ra sông Sài Gòn, bàn 11 của khách quen: Món ăn đã sẵn "
        "sàng, mời mang ra ngay!";
    const QString endless = longText + QString(" Món ăn đã sẵn sàng!").repeated(8);
    const QString failed = "Lỗi in hoá đơn Bàn 5: Thu Ngân: Không kết nối được máy in";
    int ownPixels = 0;
    enum Fit { OneLine, Wrapped, Shortened };
    const struct {
        const char *name;
        QString text;
        Fit fit;
        QString action = {};
        QString ownWindow = {}; // a message in a window of its own beside it
    } cases[] = {
        {"short", shortText, OneLine},
        {"long", longText, Wrapped},
        {"endless", endless, Shortened},
        {"action", longText, Wrapped, "Hoàn tác"},
        // Two in the band: a line each.
        {"own_window", shortText, OneLine, {}, failed},
        {"own_window_long", longText, Shortened, {}, failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *notice = Snack::show(page, c.text, {.durationMs = 60'000, .actionLabel = c.action, .onAction = [] {}});
        QWidget *own =
            c.ownWindow.isEmpty()
                ? nullptr
                : Snack::show(page, c.ownWindow, {.kind = SnackKind::Error, .durationMs = 60'000, .ownWindow = true});
        ASSERT_TRUE(waitUntil([&] { return notice->isVisible() && (!own || own->isVisible()); }));
        EXPECT_TRUE(shapes() == before) << "the page moved as the notice came";
        ASSERT_TRUE(waitUntil([&] { return anim::opacity(notice) >= 1.0; }));
        EXPECT_TRUE(bandArea.contains(onScreen(notice)));
        EXPECT_TRUE(shapes() == before) << "the page moved while the notice showed";
        const QList<testsupport::FitProblem> problems = testsupport::textFitProblems(root.get());
        EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
        QLabel *label = textOf(notice);
        EXPECT_EQ(Snack::currentText(page), own ? c.ownWindow : c.text);
        switch (c.fit) {
        case OneLine:
            EXPECT_EQ(label->text(), c.text);
            EXPECT_LT(label->fontMetrics().boundingRect(label->rect(), Qt::TextWordWrap, c.text).height(),
                      2 * label->fontMetrics().height())
                << "one line";
            if (!own) ownPixels = pixels(label);
            break;
        case Wrapped:
            EXPECT_EQ(label->text(), c.text) << "whole";
            EXPECT_LT(pixels(label), ownPixels) << "wrapped at a smaller size";
            EXPECT_FALSE(label->property("elides").toBool());
            break;
        case Shortened:
            EXPECT_TRUE(label->property("elides").toBool()) << "shortened, and marked";
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
            EXPECT_EQ(label->toolTip(), c.text);
            break;
        }
        if (!c.action.isEmpty()) {
            auto *action = notice->findChild<QPushButton *>("snackAction");
            ASSERT_TRUE(action);
            EXPECT_EQ(action->text(), c.action);
            EXPECT_GE(action->width(), action->sizeHint().width()) << "the action stays whole";
        }
        if (own) {
            // Both in the band, the one in a window of its own first; it covers no control of the page either.
            EXPECT_TRUE(bandArea.contains(own->geometry()));
            EXPECT_LT(own->geometry().bottom(), onScreen(notice).top());
            EXPECT_EQ(Snack::currentTexts(page), (QStringList{c.ownWindow, c.text}));
            for (const auto &[w, area] : before) {
                if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w)) {
                    EXPECT_FALSE(area.intersects(own->geometry())) << w->objectName().toStdString();
                }
            }
        }
        testsupport::saveScreenshot(root.get(), QStringLiteral("snack_in_band_%1").arg(QString::fromLatin1(c.name)));
        Snack::hide(page);
        ASSERT_TRUE(waitUntil(noneLeft));
        EXPECT_TRUE(shapes() == before) << "the page moved as the notice went";
    }

    // A sheet opens over the page while a notice shows: the notice stands over it, clear of its controls, and goes
    // back into the band when the sheet closes.
    QWidget *notice = Snack::show(page, longText, {.durationMs = 60'000});
    auto *form = new QWidget;
    auto *formCol = new QVBoxLayout(form);
    auto *phone = new QLineEdit;
    formCol->addWidget(phone);
    auto *submit = new QPushButton("Thêm vào quán");
    submit->setMinimumHeight(52);
    formCol->addWidget(submit);
    track(showBottomSheet(page, form));
    ASSERT_TRUE(waitUntil([&] { return submit->isVisible() && !bandArea.contains(onScreen(notice)); }));
    EXPECT_FALSE(onScreen(notice).intersects(onScreen(submit)));
    EXPECT_FALSE(onScreen(notice).intersects(onScreen(phone)));
    EXPECT_EQ(textOf(notice)->text(), longText);
    closeSheet(form);
    ASSERT_TRUE(waitUntil([&] { return bandArea.contains(onScreen(notice)); }));

    // A page pushed over it has no band: the notice at the bottom, clear of its button; back in the band after.
    auto *detail = new QWidget;
    auto *detailCol = new QVBoxLayout(detail);
    detailCol->addStretch(1);
    auto *save = new QPushButton("Lưu");
    save->setMinimumHeight(52);
    detailCol->addWidget(save);
    nav->push(detail);
    ASSERT_TRUE(waitUntil([&] { return save->isVisible() && !bandArea.contains(onScreen(notice)); }));
    EXPECT_FALSE(onScreen(notice).intersects(onScreen(save)));
    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return bandArea.contains(onScreen(notice)); }));
    EXPECT_TRUE(shapes() == before);
}

// A message in a window of its own (a failed print) and the window's own message (what was saved) show at once:
// the first stands above the second, whichever came first, and goes back to the bottom once the second has gone.
TEST_F(SnackTest, AMessageInAWindowOfItsOwnStandsAboveTheWindowsMessage) {
    nav->start("/home");
    QWidget *home = nav->currentRoute();
    const auto onScreen = [](QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    for (const bool ownFirst : {true, false}) {
        SCOPED_TRACE(ownFirst ? "own window first" : "window's message first");
        const auto showOwn = [&] {
            return Snack::show(home, "Lỗi in phiếu bếp Bep-2 (Bàn 5): Bếp Nóng: Không kết nối được",
                               {.kind = SnackKind::Error, .durationMs = 60'000, .ownWindow = true});
        };
        QWidget *own = ownFirst ? showOwn() : nullptr;
        const QRect atBottom = own ? onScreen(own) : QRect();
        QWidget *inside = Snack::show(home, "🔥Đã gửi bếp Đợt 2 — 4 món", {.durationMs = 60'000});
        if (!own) own = showOwn();
        ASSERT_TRUE(own->isWindow() && !inside->isWindow());
        EXPECT_LT(onScreen(own).bottom(), onScreen(inside).top());
        if (ownFirst) {
            // The window's message replaced by a short one: still below; once that goes, the other is back down.
            QWidget *next = Snack::show(home, "Lỗi: Mất kết nối", {.kind = SnackKind::Error, .durationMs = 50});
            EXPECT_LT(onScreen(own).bottom(), onScreen(next).top());
            ASSERT_TRUE(waitUntil([&] { return onScreen(own) == atBottom; }));
        }
        Snack::hide(home);
        ASSERT_TRUE(waitUntil([&] { return Snack::current(home) == nullptr; }));
    }
}

TEST_F(SnackTest, KindsHaveTheirColoursAndScreenshots) {
    nav->start("/home");
    QWidget *home = nav->currentRoute();
    EXPECT_EQ(SnackDuration::Standard, 4000);
    EXPECT_EQ(SnackDuration::Short, 2000);
    EXPECT_EQ(SnackDuration::KitchenReady, 5000);
    EXPECT_EQ(SnackDuration::TableError, 6000);
    EXPECT_EQ(SnackDuration::KitchenSendFailed, 8000);
    const struct {
        SnackKind kind;
        QRgb rgb;
        const char *text;
        const char *shot;
    } kinds[] = {
        {SnackKind::Error, 0xFFC62828, "❌ Lỗi thanh toán: Mất kết nối", "ui_snack_error"},
        {SnackKind::Success, 0xFF2E7D32, "✅ Đã lưu thiết kế hoá đơn", "ui_snack_success"},
        {SnackKind::Neutral, 0xFF1E1C5E, "🔄 Vai trò của bạn đã đổi sang: cashier", "ui_snack_neutral"},
    };
    for (const auto &k : kinds) {
        QWidget *snack = Snack::show(home, QString::fromUtf8(k.text), {.kind = k.kind, .durationMs = 60'000});
        QApplication::processEvents();
        const QImage img = snack->grab().toImage();
        EXPECT_EQ(img.pixelColor(img.width() / 2, 3).rgb(), k.rgb) << k.shot;
        testsupport::saveScreenshot(root.get(), k.shot);
    }
}

class PickerTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        nav->start("/home");
        home = nav->currentRoute();
    }
    QPushButton *button(const char *name) { return nav->currentRoute()->findChild<QPushButton *>(name); }
    QWidget *home = nullptr;
};

TEST_F(PickerTest, DatePickerIsVietnameseClampsAndReturnsTheChoice) {
    auto r = track(showDatePicker(home, {.initialDate = QDate(2019, 6, 1), .firstDate = QDate(2020, 1, 1),
                                         .lastDate = QDate(2020, 3, 31)}));
    QWidget *layer = nav->currentRoute();
    auto *cal = layer->findChild<QCalendarWidget *>("pickerCalendar");
    ASSERT_TRUE(cal);
    EXPECT_EQ(cal->selectedDate(), QDate(2020, 1, 1));  // moved into the range
    EXPECT_EQ(layer->findChild<QLabel *>("pickerMonth")->text(), "Tháng 1, 2020");
    EXPECT_EQ(layer->findChild<QLabel *>("pickerValue")->text(), "Thứ Tư, 01/01/2020");
    EXPECT_EQ(layer->findChild<QLabel *>("pickerHelp")->text(), "Chọn ngày");
    EXPECT_EQ(button("pickerCancel")->text(), "Huỷ");
    EXPECT_FALSE(layer->findChild<QToolButton *>("pickerPrevMonth")->isEnabled());
    QTest::mouseClick(layer->findChild<QToolButton *>("pickerNextMonth"), Qt::LeftButton);
    EXPECT_EQ(layer->findChild<QLabel *>("pickerMonth")->text(), "Tháng 2, 2020");
    cal->setSelectedDate(QDate(2020, 2, 29));
    testsupport::saveScreenshot(root.get(), "ui_date_picker");
    QTest::mouseClick(button("pickerConfirm"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return r->done; }));
    EXPECT_EQ(*r->value, QDate(2020, 2, 29));

    auto cancelled = track(showDatePicker(home));
    QTest::mouseClick(button("pickerCancel"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cancelled->done; }));
    EXPECT_FALSE(cancelled->value->has_value());
}

TEST_F(PickerTest, TimeAndRangePickers) {
    auto t = track(showTimePicker(home, {.initialTime = QTime(9, 30)}));
    auto *hour = nav->currentRoute()->findChild<QSpinBox *>("pickerHour");
    ASSERT_TRUE(hour);
    EXPECT_EQ(hour->value(), 9);
    hour->setValue(17);
    QTest::mouseClick(button("pickerConfirm"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return t->done; }));
    EXPECT_EQ(*t->value, QTime(17, 30));

    auto range = track(showDateRangePicker(home, {.firstDate = QDate(2025, 1, 1), .lastDate = QDate(2025, 12, 31)}));
    auto *cal = nav->currentRoute()->findChild<QCalendarWidget *>("pickerCalendar");
    EXPECT_FALSE(button("pickerConfirm")->isEnabled());
    emit cal->clicked(QDate(2025, 3, 10));
    emit cal->clicked(QDate(2025, 3, 4));   // before the start: a new start
    emit cal->clicked(QDate(2025, 3, 12));
    EXPECT_EQ(nav->currentRoute()->findChild<QLabel *>("pickerValue")->text(), "04/03/2025 – 12/03/2025");
    QTest::mouseClick(button("pickerConfirm"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return range->done; }));
    EXPECT_EQ(*range->value, (DateRange{QDate(2025, 3, 4), QDate(2025, 3, 12)}));
}

} // namespace
