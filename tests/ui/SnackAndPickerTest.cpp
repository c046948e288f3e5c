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

// A window without the band for notices: they stand at its bottom edge, clear of the controls there.
class SnackWithoutBandTest : public uitest::UiTest {
protected:
    bool noticeBand() const override { return false; }
};

// The window's messages take turns: a new one shows at once, the one it covers waits (hidden, its time stopped) and
// comes back once the new one has gone; the same message again shows once; messages of a group are told together.
TEST_F(SnackTest, MessagesTakeTurnsAndEachIsSeen) {
    nav->start("/home");
    QWidget *home = nav->currentRoute();
    QPointer<QWidget> first = Snack::info(home, "Đang đồng bộ…", 60'000);
    ASSERT_TRUE(first && first->isVisible());
    Snack::error(home, "Lỗi: Mất kết nối", 80);
    EXPECT_EQ(Snack::currentText(home), "Lỗi: Mất kết nối");
    EXPECT_EQ(Snack::currentTexts(home), (QStringList{"Lỗi: Mất kết nối", "Đang đồng bộ…"}));
    EXPECT_FALSE(first->isVisible()) << "the covered one waits";
    // Once the error's time is over, the first one is back; one message on view at a time.
    ASSERT_TRUE(waitUntil([&] { return Snack::currentText(home) == "Đang đồng bộ…"; }));
    EXPECT_TRUE(first->isVisible());
    ASSERT_TRUE(waitUntil([&] { return root->findChildren<QFrame *>("velicoSnack").size() == 1; }));

    // The same message again: that one, once.
    EXPECT_EQ(Snack::info(home, "Đang đồng bộ…", 60'000), first.data());
    EXPECT_EQ(Snack::currentTexts(home), QStringList{"Đang đồng bộ…"});
    Snack::hide(home);
    EXPECT_EQ(Snack::current(home), nullptr);

    // It belongs to the window: closing the page that showed it keeps it in view.
    nav->pushNamed("/detail");
    Snack::success(nav->currentRoute(), "Đã huỷ phiếu và hoàn kho", 60'000);
    nav->pop();
    EXPECT_EQ(Snack::currentText(home), "Đã huỷ phiếu và hoàn kho");
    Snack::hide(home);
    EXPECT_EQ(Snack::current(home), nullptr);

    // Three at once: each is seen in turn, whole, the last one first.
    for (const char *text : {"A: một", "B: hai", "C: ba"}) Snack::info(home, QString::fromUtf8(text), 30);
    QStringList seen;
    ASSERT_TRUE(waitUntil([&] {
        const QString now = Snack::currentText(home);
        if (!now.isEmpty() && (seen.isEmpty() || seen.last() != now)) seen << now;
        return Snack::current(home) == nullptr && Snack::currentTexts(home).isEmpty();
    }));
    EXPECT_EQ(seen, (QStringList{"C: ba", "B: hai", "A: một"}));

    // Tickets done together: one notice naming every table, each once, in the order they came.
    const SnackOptions ready{.durationMs = 60'000,
                             .group = QStringLiteral("kitchenReady"),
                             .joined = [](const QStringList &labels) {
                                 return labels.join(QStringLiteral(", ")) + QStringLiteral(": Món ăn đã sẵn sàng!");
                             }};
    for (const char *label : {"B11", "B12", "Sân vườn 3", "B12"}) {
        SnackOptions options = ready;
        options.part = QString::fromUtf8(label);
        Snack::show(home, options.part + QStringLiteral(": Món ăn đã sẵn sàng!"), options);
    }
    EXPECT_EQ(Snack::currentTexts(home), QStringList{"B11, B12, Sân vườn 3: Món ăn đã sẵn sàng!"});
    Snack::hide(home);
}

// Without a band, over an open sheet or dialog a message covers none of its buttons, fields and texts; with the sheet
// gone it is back at the bottom.
TEST_F(SnackWithoutBandTest, OverASheetOrADialogItCoversNoControlNorText) {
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
TEST_F(SnackWithoutBandTest, OverAPageItKeepsClearOfTheButtonsThatStayInPlace) {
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

// The window's band for notices: its messages stand in it one at a time — a short one on one line at its own size, a
// long one wrapped at a smaller size, an endless one in parts (each whole, marked, one after the other), one with an
// action, a message in a window of its own — and nothing of a page, a sheet over it or a page pushed over it moves
// when they come or go, nor lies under them.
TEST_F(SnackTest, InTheBandMessagesStandWholeAndMoveNothing) {
    Motion::setInstant(false); // notices that fade in and out
    const auto instant = qScopeGuard([] { Motion::setInstant(true); });
    root->resize(560, 640);
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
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
    QWidget *band = nav->noticeBand();
    ASSERT_TRUE(band);
    ASSERT_TRUE(waitUntil([&] { return add->isVisible() && band->isVisible(); }));
    QApplication::processEvents();

    const auto onScreen = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    // Where everything of the window's routes is, on the screen.
    const auto shapes = [&] {
        QList<QPair<QWidget *, QRect>> out;
        for (QWidget *w : nav->findChildren<QWidget *>())
            if (w->isVisible() && w != band && !band->isAncestorOf(w) && w->objectName() != "velicoSnack" &&
                !w->window()->inherits("platform::ui::AnchoredFrame"))
                out.append({w, onScreen(w)});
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
    enum Fit { OneLine, Wrapped, InParts };
    const struct {
        const char *name;
        QString text;
        Fit fit;
        QString action = {};
        bool ownWindow = false;
    } cases[] = {
        {"short", shortText, OneLine},
        {"long", longText, Wrapped},
        {"endless", endless, InParts},
        {"action", longText, Wrapped, "Hoàn tác"},
        {"own_window", failed, OneLine, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SnackOptions options{.durationMs = 60'000, .actionLabel = c.action, .onAction = [] {}};
        if (c.ownWindow) {
            options.kind = SnackKind::Error;
            options.ownWindow = true;
        }
        QWidget *notice = Snack::show(page, c.text, options);
        ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
        EXPECT_TRUE(shapes() == before) << "the page moved as the notice came";
        ASSERT_TRUE(waitUntil([&] {
            return c.ownWindow ? notice->windowOpacity() >= 1.0 : anim::opacity(notice) >= 1.0;
        }));
        EXPECT_TRUE(bandArea.contains(notice->isWindow() ? notice->geometry() : onScreen(notice)));
        EXPECT_TRUE(shapes() == before) << "the page moved while the notice showed";
        const QList<testsupport::FitProblem> problems = testsupport::textFitProblems(root.get());
        EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
        QLabel *label = textOf(notice);
        EXPECT_EQ(Snack::currentText(page), c.text);
        EXPECT_FALSE(label->property("elides").toBool()) << "never shortened";
        EXPECT_FALSE(label->text().contains(QChar(0x2026)));
        switch (c.fit) {
        case OneLine:
            EXPECT_EQ(label->text(), c.text);
            EXPECT_LT(label->fontMetrics().boundingRect(label->rect(), Qt::TextWordWrap, c.text).height(),
                      2 * label->fontMetrics().height())
                << "one line";
            if (!c.ownWindow) ownPixels = pixels(label);
            break;
        case Wrapped:
            EXPECT_EQ(label->text(), c.text) << "whole";
            EXPECT_LT(pixels(label), ownPixels) << "wrapped at a smaller size";
            break;
        case InParts: {
            // Every part shows whole, marked with its place, and together they read the whole text.
            const int parts = label->property("parts").toInt();
            ASSERT_GE(parts, 2);
            EXPECT_EQ(label->toolTip(), c.text);
            QStringList read;
            for (int i = 1; i <= parts; ++i) {
                const QString mark = QStringLiteral(" (%1/%2)").arg(i).arg(parts);
                ASSERT_TRUE(label->text().endsWith(mark)) << label->text().toStdString();
                read << label->text().chopped(mark.size());
                EXPECT_TRUE(testsupport::textFitProblems(root.get()).isEmpty());
                if (i < parts) {
                    // the next part comes when the message's time for this one is over
                    auto *time = notice->findChild<QTimer *>("snackTime");
                    ASSERT_TRUE(time);
                    time->start(0);
                    const QString was = label->text();
                    ASSERT_TRUE(waitUntil([&] { return label->text() != was; }));
                }
            }
            EXPECT_EQ(read.join(' ').simplified(), c.text.simplified());
            break;
        }
        }
        if (!c.action.isEmpty()) {
            auto *action = notice->findChild<QPushButton *>("snackAction");
            ASSERT_TRUE(action);
            EXPECT_EQ(action->text(), c.action);
            EXPECT_GE(action->width(), action->sizeHint().width()) << "the action stays whole";
            EXPECT_GE(action->height(), 36) << "the action takes a finger's press on the band's row";
        }
        testsupport::saveScreenshot(root.get(), QStringLiteral("snack_in_band_%1").arg(QString::fromLatin1(c.name)));
        Snack::hide(page);
        ASSERT_TRUE(waitUntil(noneLeft));
        EXPECT_TRUE(shapes() == before) << "the page moved as the notice went";
    }

    // A sheet over the page: the notice stays in the band, above the sheet's backdrop, over none of its controls.
    auto *form = new QWidget;
    auto *formCol = new QVBoxLayout(form);
    auto *phone = new QLineEdit;
    formCol->addWidget(phone);
    auto *submit = new QPushButton("Thêm vào quán");
    submit->setMinimumHeight(52);
    formCol->addWidget(submit);
    track(showBottomSheet(page, form, {.scrollControlled = true}));
    ASSERT_TRUE(waitUntil([&] { return submit->isVisible(); }));
    QWidget *layer = nav->currentRoute();
    const QRect sheetArea = onScreen(layer);
    EXPECT_GE(sheetArea.top(), bandArea.bottom() + 1) << "the sheet leaves the band's room";
    const QRect submitAt = onScreen(submit);
    QWidget *notice = Snack::show(form, longText, {.durationMs = 60'000});
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
    EXPECT_TRUE(bandArea.contains(onScreen(notice)));
    EXPECT_EQ(onScreen(submit), submitAt) << "the sheet moved as the notice came";
    EXPECT_EQ(textOf(notice)->text(), longText);
    closeSheet(form);
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute() == page; }));
    EXPECT_TRUE(bandArea.contains(onScreen(notice)));

    // A page pushed over it: the notice stays in the band, clear of the page's button.
    auto *detail = new QWidget;
    auto *detailCol = new QVBoxLayout(detail);
    detailCol->addStretch(1);
    auto *save = new QPushButton("Lưu");
    save->setMinimumHeight(52);
    detailCol->addWidget(save);
    nav->push(detail);
    ASSERT_TRUE(waitUntil([&] { return save->isVisible(); }));
    EXPECT_TRUE(bandArea.contains(onScreen(notice)));
    EXPECT_GE(onScreen(detail).top(), bandArea.bottom() + 1);
    nav->pop();
    EXPECT_TRUE(waitUntil([&] { return shapes() == before; })) << "the page is back as it was";
    Snack::hide(page);
}

// In a low window (800×540, a small screen less a window manager's bars) the band is lower and the routes get the
// rest: a short message stands on its line whole at its own size, a longer one whole (at a smaller size where
// it needs), an endless one in parts; nothing of the page, nor of a tall sheet over it, moves when they come or go. A window from
// 600 px high keeps the band of two lines.
TEST_F(SnackTest, InALowWindowTheBandIsLower) {
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel("Sơ đồ bàn");
    col->addWidget(title);
    col->addStretch(1);
    auto *add = new QPushButton("Thêm bàn");
    col->addWidget(add, 0, Qt::AlignRight);
    nav->push(page);
    QWidget *band = nav->noticeBand();
    ASSERT_TRUE(band);
    const auto onScreen = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const struct {
        QSize size;
        int band;
    } windows[] = {{{800, 540}, NoticeBand::kLowHeight}, {{1024, 540}, NoticeBand::kLowHeight},
                   {{800, 600}, NoticeBand::kHeight}, {{500, 600}, NoticeBand::kHeight}};
    for (const auto &w : windows) {
        SCOPED_TRACE(QStringLiteral("%1×%2").arg(w.size.width()).arg(w.size.height()).toStdString());
        root->resize(w.size);
        ASSERT_TRUE(waitUntil([&] { return add->isVisible() && nav->routeRect().top() == w.band; }));
        EXPECT_EQ(band->height(), w.band);
        EXPECT_EQ(nav->routeRect().height(), w.size.height() - w.band);
        EXPECT_EQ(onScreen(page).top(), onScreen(band).bottom() + 1) << "the page starts under the band";
    }

    root->resize(800, 540);
    ASSERT_TRUE(waitUntil([&] { return nav->routeRect().top() == NoticeBand::kLowHeight; }));
    auto *form = new QWidget;
    auto *formCol = new QVBoxLayout(form);
    for (int i = 0; i < 20; ++i) formCol->addWidget(new QLineEdit(QStringLiteral("Dòng %1").arg(i + 1)));
    auto *submit = new QPushButton("Lưu cấu hình");
    formCol->addWidget(submit);
    const auto shapes = [&] {
        QList<QPair<QWidget *, QRect>> out;
        for (QWidget *w : nav->findChildren<QWidget *>())
            if (w->isVisible() && w != band && !band->isAncestorOf(w) && w->objectName() != "velicoSnack")
                out.append({w, onScreen(w)});
        return out;
    };
    const QString shortText = "✓ Đã xong phiếu Ban công 7";
    const QString longText = "Phòng VIP tầng hai cạnh cửa sổ nhìn ra sông Sài Gòn, bàn 11 của khách quen: Món ăn đã "
                             "sẵn sàng, mời mang ra ngay!";
    const QString endless = longText + QString(" Món ăn đã sẵn sàng!").repeated(24);
    for (const bool overSheet : {false, true}) {
        SCOPED_TRACE(overSheet ? "over a tall sheet" : "over the page");
        if (overSheet) {
            track(showBottomSheet(page, form, {.scrollControlled = true}));
            ASSERT_TRUE(waitUntil([&] { return submit->isVisible(); }));
            QApplication::processEvents();
        }
        const auto before = shapes();
        int ownPixels = 0;
        for (const QString &text : {shortText, longText, endless}) {
            SCOPED_TRACE(text.left(20).toStdString());
            QWidget *notice = Snack::show(page, text, {.durationMs = 60'000});
            ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
            EXPECT_TRUE(onScreen(band).contains(onScreen(notice)));
            EXPECT_TRUE(shapes() == before) << "moved as the notice came";
            // What shows: the page, or the sheet over it (the page under the sheet is hidden by it).
            const QList<testsupport::FitProblem> problems =
                testsupport::textFitProblems(overSheet ? nav->currentRoute() : root.get());
            EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
            auto *label = notice->findChild<QLabel *>("snackText");
            ASSERT_TRUE(label);
            const int pixels = QFontInfo(label->font()).pixelSize();
            EXPECT_GE(pixels, 10);
            if (text == shortText) {
                EXPECT_EQ(label->text(), text);
                ownPixels = pixels;
            } else if (text == longText) {
                EXPECT_EQ(label->text(), text) << "whole";
                EXPECT_LE(pixels, ownPixels);
            } else {
                EXPECT_GE(label->property("parts").toInt(), 2);
                EXPECT_TRUE(label->text().endsWith(QStringLiteral(" (1/%1)").arg(label->property("parts").toInt())));
                if (overSheet) testsupport::saveScreenshot(root.get(), "snack_low_window");
            }
            Snack::hide(page);
            ASSERT_TRUE(waitUntil([&] { return root->findChildren<QLabel *>("snackText").isEmpty(); }));
            EXPECT_TRUE(shapes() == before) << "moved as the notice went";
        }
    }
    nav->pop();
}

// A message in a window of its own (a failed print) and the window's own message (what was saved) take turns in the
// band, whichever came first: the last one shows, the other waits and comes back after it.
TEST_F(SnackTest, AMessageInAWindowOfItsOwnTakesItsTurnInTheBand) {
    nav->start("/home");
    QWidget *home = nav->currentRoute();
    const QRect row = [&] {
        QWidget *band = nav->noticeBand();
        return QRect(band->mapToGlobal(QPoint(0, 0)), band->size());
    }();
    const auto onScreen = [](QWidget *w) {
        return w->isWindow() ? w->geometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    };
    const QString failed = "Lỗi in phiếu bếp Bep-2 (Bàn 5): Bếp Nóng: Không kết nối được";
    const QString sent = "🔥Đã gửi bếp Đợt 2 — 4 món";
    for (const bool ownFirst : {true, false}) {
        SCOPED_TRACE(ownFirst ? "own window first" : "window's message first");
        const auto showOwn = [&] {
            return Snack::show(home, failed, {.kind = SnackKind::Error, .durationMs = 60'000, .ownWindow = true});
        };
        const auto showInside = [&] { return Snack::show(home, sent, {.durationMs = 50}); };
        QPointer<QWidget> first = ownFirst ? showOwn() : showInside();
        QPointer<QWidget> second = ownFirst ? showInside() : showOwn();
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(second->isVisible());
        EXPECT_TRUE(row.contains(onScreen(second)));
        EXPECT_FALSE(first->isVisible()) << "one at a time";
        if (ownFirst) {
            // The short one goes; the failed print is back in the band.
            ASSERT_TRUE(waitUntil([&] { return first->isVisible() && second.isNull(); }));
            EXPECT_TRUE(row.contains(onScreen(first)));
            EXPECT_EQ(Snack::currentText(home), failed);
            Snack::hide(home);
        } else {
            // The failed print waits nothing: it shows now, the short one comes back after it has gone.
            EXPECT_EQ(Snack::currentTexts(home), (QStringList{failed, sent}));
            Snack::hide(home);
            ASSERT_TRUE(waitUntil([&] { return first.isNull() || first->isVisible(); }));
        }
        ASSERT_TRUE(waitUntil([&] { return Snack::current(home) == nullptr && Snack::currentTexts(home).isEmpty(); }));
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
