// Dialogs with the application's theme in the windows a café uses (1024×768 and larger): a question, the product
// editor's "Xoá sản phẩm?" and the everyday dialogs of the stock and the tables need no scroll bar and show every
// text and button whole; a message that appears in an open dialog makes room for itself below what stands above it,
// which stays where it was; only a dialog taller than its window scrolls, to its buttons.
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "platform/ui/NoticeBand.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include "modules/ban/screens/voids/ReasonDialog.h"
#include "modules/kho/screens/AdjustStockDialog.h"
#include "modules/kho/screens/ProductEditorSheet.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalLayer.h"
#include "shared/widgets/SheetBody.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform::ui;
using testsupport::waitUntil;

namespace {

// Starts a dialog's task; `done` tells when it has answered.
template <typename T>
std::shared_ptr<testsupport::detail::RunState<T>> start(QCoro::Task<T> task) {
    auto st = std::make_shared<testsupport::detail::RunState<T>>();
    testsupport::detail::drive<T>(std::move(task), st);
    return st;
}
std::shared_ptr<testsupport::detail::RunState<bool>> start(QCoro::Task<> task) {
    auto st = std::make_shared<testsupport::detail::RunState<bool>>();
    testsupport::detail::driveVoid(std::move(task), st);
    return st;
}

class DialogFit : public ::testing::Test {
protected:
    DialogFit() {
        window.nav->addRoute(QStringLiteral("/home"), [](const RouteSettings &) { return new QWidget; });
        window.nav->start(QStringLiteral("/home"));
        window.show();
        home = window.nav->currentRoute();
    }
    ModalLayer *layer() const { return qobject_cast<ModalLayer *>(window.nav->currentRoute()); }
    QWidget *panel() const { return layer()->panel(); }
    QScrollArea *scroll() const { return panel()->findChild<QScrollArea *>(); }
    // Waits for a dialog above the `depth` routes below it.
    void waitForDialog(int depth) {
        ASSERT_TRUE(waitUntil([&] {
            return window.nav->depth() == depth + 1 && layer() && layer()->objectName() == QLatin1String("dialogLayer") &&
                   panel()->height() > 0;
        }));
        QApplication::processEvents();
    }
    // The dialog on top shows all of its content: no scroll bar, nothing cut, every button inside the panel.
    void expectWhole(const QString &shot = {}) {
        QApplication::processEvents();
        ASSERT_TRUE(scroll());
        EXPECT_FALSE(scroll()->verticalScrollBar()->isVisible()) << "a scroll bar";
        EXPECT_EQ(scroll()->widget()->height(), scroll()->viewport()->height()) << "content beyond the panel";
        const QList<testsupport::FitProblem> problems = testsupport::textFitProblems(panel());
        EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
        for (QPushButton *b : panel()->findChildren<QPushButton *>()) {
            if (!b->isVisible()) continue;
            const QRect box(b->mapTo(scroll()->viewport(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(scroll()->viewport()->rect().contains(box)) << b->text().toStdString();
        }
        if (!shot.isEmpty()) testsupport::saveScreenshot(&window, shot);
    }
    static QString sizeText(QSize s) { return QStringLiteral("%1×%2").arg(s.width()).arg(s.height()); }

    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
    testsupport::NavigatorWindow window{{1280, 800}};
    QWidget *home = nullptr;
};

const QSize kWindows[] = {{1280, 800}, {1024, 768}, {1366, 768}, {1920, 1080}};

TEST_F(DialogFit, QuestionsNeedNoScrollBarAndShowTheirButtonsWhole) {
    const struct {
        const char *name, *title, *message, *action;
    } cases[] = {
        {"short", "Xoá sản phẩm?", "\"Cà phê\" sẽ bị ẩn khỏi danh sách. Lịch sử tồn kho vẫn được lưu.", "Xoá"},
        {"long", "Huỷ bàn VIP sân thượng 12?",
         "Tất cả món đã gọi của bàn sẽ bị huỷ, kể cả những món bếp đang làm. Bếp sẽ nhận được thông báo huỷ, phiếu "
         "huỷ được in ra tại quầy và lý do huỷ được ghi vào nhật ký của quán. Hành động này không thể hoàn tác.",
         "Huỷ bàn"},
    };
    for (const QSize size : kWindows) {
        window.resize(size);
        for (const auto &c : cases) {
            SCOPED_TRACE((QString::fromLatin1(c.name) + " at " + sizeText(size)).toStdString());
            auto answer = start(confirm(home, QString::fromUtf8(c.title), QString::fromUtf8(c.message),
                                        QString::fromUtf8(c.action), {.destructive = true}));
            waitForDialog(1);
            expectWhole(size == QSize(1280, 800) ? QStringLiteral("dialogs_question_%1").arg(c.name) : QString());
            window.nav->pop();
            ASSERT_TRUE(waitUntil([&] { return answer->done; }));
        }
    }
}

// The product editor's question, as the editor opens it. Its message wraps at a different word as the product's
// name grows: one character at a time, so every name whose message needs just the room a scroll bar would take is
// among them.
TEST_F(DialogFit, TheProductEditorsDeleteQuestionFitsWhateverTheName) {
    const QString full = QString::fromUtf8("Cà phê sữa đá Sài Gòn pha phin truyền thống ly lớn");
    const auto ask = [&](const QString &name, const QString &shot) {
        SCOPED_TRACE(name.toStdString());
        app::StockItem item;
        item.id = QStringLiteral("p-1");
        item.name = name;
        item.unit = QStringLiteral("ly");
        auto editor = start(app::ProductEditorSheet::open(home, item));
        ASSERT_TRUE(waitUntil([&] { return window.nav->depth() == 2; }));
        QApplication::processEvents();
        window.nav->currentRoute()->findChild<app::ProductEditorSheet *>()->confirmDelete();
        waitForDialog(2);
        EXPECT_EQ(panel()->findChild<QLabel *>(QStringLiteral("alertTitle"))->text(), QString::fromUtf8("Xoá sản phẩm?"));
        expectWhole(shot);
        window.nav->pop();
        window.nav->pop();
        ASSERT_TRUE(waitUntil([&] { return editor->done; }));
    };
    for (qsizetype n = 2; n <= full.size(); ++n) ask(full.left(n), n == full.size() ? "dialogs_product_delete" : "");
    for (const QSize size : kWindows) {
        SCOPED_TRACE(sizeText(size).toStdString());
        window.resize(size);
        ask(QString::fromUtf8("Cà phê "), {});
        ask(full, {});
    }
}

TEST_F(DialogFit, AMessageThatAppearsInAnOpenDialogGetsItsRoom) {
    for (const QSize size : kWindows) {
        SCOPED_TRACE(sizeText(size).toStdString());
        window.resize(size);
        auto *dialog = new AlertDialog(QString::fromUtf8("Thêm danh mục mới"));
        auto *body = new QWidget;
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        auto *field = new QLineEdit(body);
        col->addWidget(field);
        auto *error = new QLabel(QString::fromUtf8("Vui lòng nhập tên danh mục"), body);
        error->setWordWrap(true);
        error->hide();
        col->addWidget(error);
        dialog->setContent(body);
        dialog->addAction(QString::fromUtf8("Hủy"), std::any());
        dialog->addButton(QString::fromUtf8("Thêm"), AlertDialog::Primary);
        auto answer = start(showDialog(home, dialog));
        waitForDialog(1);
        expectWhole();
        const int before = panel()->height();
        const QPoint fieldAt = field->mapTo(&window, QPoint(0, 0));
        error->show();
        ASSERT_TRUE(waitUntil([&] { return panel()->height() > before; })) << "the panel grows for the message";
        expectWhole();
        EXPECT_EQ(field->mapTo(&window, QPoint(0, 0)), fieldAt) << "what stands above the message moved";
        error->hide();
        ASSERT_TRUE(waitUntil([&] { return panel()->height() == before; }));
        EXPECT_EQ(field->mapTo(&window, QPoint(0, 0)), fieldAt) << "what stands above the message moved";
        window.nav->pop();
        ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    }
}

// The stock's adjustment and the tables' reason question, as a café meets them.
TEST_F(DialogFit, EverydayDialogsFit) {
    app::StockItem item;
    item.id = QStringLiteral("p-2");
    item.name = QString::fromUtf8("Sữa tươi thanh trùng không đường");
    item.unit = QString::fromUtf8("hộp");
    item.stockQty = 24;
    item.minStock = 6;
    app::ban::ReasonDialogSetup reasons;
    reasons.objectName = QStringLiteral("cancelItemDialog");
    reasons.title = QString::fromUtf8("Huỷ món đã gửi bếp");
    reasons.icon = QStringLiteral("cancel");
    reasons.accent = 0xFFEF4444;
    reasons.confirmColor = 0xFFEF4444;
    reasons.lines = {QString::fromUtf8("Món này bếp đã nhận. Chọn lý do để ghi vào nhật ký huỷ món.")};
    reasons.summaryName = QString::fromUtf8("Lẩu hải sản chua cay đặc biệt");
    reasons.summaryLine = QString::fromUtf8("Số lượng: 2 • 2.500.000 đ");
    reasons.choicesLabel = QString::fromUtf8("Lý do *");
    reasons.choices = {QString::fromUtf8("Khách đổi ý"), QString::fromUtf8("Nhập nhầm món"),
                       QString::fromUtf8("Bếp hết nguyên liệu"), QString::fromUtf8("Món ra quá lâu"),
                       QString::fromUtf8("Khác")};
    reasons.checkText = QString::fromUtf8("Tính hao phí nguyên liệu (món đã làm)");
    reasons.cancelLabel = QString::fromUtf8("Quay lại");
    reasons.confirmLabel = QString::fromUtf8("Xác nhận huỷ món");
    const struct {
        const char *name;
        std::function<std::function<bool()>()> open; // opens the dialog; gives "it has answered"
    } dialogs[] = {
        {"adjust_stock",
         [&] {
             auto t = start(app::AdjustStockDialog::open(home, item));
             return std::function<bool()>([t] { return t->done; });
         }},
        {"reason",
         [&] {
             auto t = start(app::ban::ReasonDialog::ask(home, reasons));
             return std::function<bool()>([t] { return t->done; });
         }},
    };
    for (const QSize size : {QSize(1024, 768), QSize(1280, 800)}) {
        window.resize(size);
        for (const auto &d : dialogs) {
            SCOPED_TRACE((QString::fromLatin1(d.name) + " at " + sizeText(size)).toStdString());
            const std::function<bool()> answered = d.open();
            waitForDialog(1);
            expectWhole(size == QSize(1024, 768) ? QStringLiteral("dialogs_%1").arg(d.name) : QString());
            window.nav->pop();
            ASSERT_TRUE(waitUntil(answered));
        }
    }
}

// In a window too low for it, a dialog still scrolls to its buttons (and only then shows a scroll bar).
TEST_F(DialogFit, ADialogTallerThanTheWindowStillScrolls) {
    window.resize(500, 320);
    auto *dialog = new AlertDialog(QString::fromUtf8("Cam kết trách nhiệm"));
    auto *reasons = new QWidget;
    auto *col = new QVBoxLayout(reasons);
    for (int i = 0; i < 12; ++i) col->addWidget(new QPushButton(QStringLiteral("Lý do hao phí %1").arg(i + 1)));
    dialog->setContent(reasons);
    QPushButton *agree = dialog->addAction(QString::fromUtf8("Đồng ý huỷ bàn"), true, AlertDialog::Destructive);
    start(showDialog(home, dialog));
    waitForDialog(1);
    EXPECT_LE(panel()->geometry().bottom(), 320);
    EXPECT_TRUE(scroll()->verticalScrollBar()->isVisible());
    scroll()->ensureWidgetVisible(agree, 0, 0);
    EXPECT_TRUE(panel()->rect().contains(QRect(agree->mapTo(panel(), QPoint(0, 0)), agree->size())));
}

// A dialog or a sheet as tall as its content, its rows in a fitting body above its button: with room, nothing scrolls
// and the panel grows for rows that come; in a window too low for them, only the rows scroll and the button stays
// in view.
TEST_F(DialogFit, AFittingBodyScrollsAloneAboveItsButton) {
    const QString line = QString::fromUtf8("Nguyên liệu bị hao hụt do rửa, lặt, cắt gọt, xương; phần bị mất đi gọi là "
                                           "hao phí sơ chế, được tính vào giá vốn của món và giá bán trên menu.");
    for (const bool sheet : {false, true}) {
        SCOPED_TRACE(sheet ? "sheet" : "dialog");
        window.resize(1280, 800);
        auto *content = new QWidget;
        auto *outer = new QVBoxLayout(content);
        QVBoxLayout *rows = app::addFittingBody(outer, content, 8);
        const auto addRows = [&](int count) {
            for (int i = 0; i < count; ++i) {
                auto *row = new QLabel(line, content);
                row->setWordWrap(true);
                rows->addWidget(row);
            }
        };
        addRows(3);
        auto *ok = new QPushButton(QString::fromUtf8("Đã hiểu"), content);
        outer->addWidget(ok);
        auto answer = sheet ? start(showBottomSheet(home, content, {.scrollControlled = true}))
                            : start(showDialog(home, content));
        ASSERT_TRUE(waitUntil([&] { return window.nav->depth() == 2 && layer() && panel()->height() > 0; }));
        auto *body = content->findChild<QScrollArea *>(QStringLiteral("sheetFormScroll"));
        QScrollArea *whole = scroll();
        ASSERT_TRUE(body && whole && whole->widget() == content);
        const auto scrolls = [](QScrollArea *a) { return a->verticalScrollBar()->maximum() > 0; };
        const auto inView = [&] { return !testsupport::actionOutOfView(ok, layer()).has_value(); };

        ASSERT_TRUE(waitUntil([&] { return !scrolls(body) && !scrolls(whole) && inView(); })) << "scrolls with room";
        const int before = panel()->height();
        addRows(3);
        ASSERT_TRUE(waitUntil([&] {
            return panel()->height() > before && !scrolls(body) && !scrolls(whole) && inView();
        })) << "the panel grows for its rows";

        // Routes 240 high, below the band for notices (lower in a window this low).
        window.resize(600, 240 + platform::ui::NoticeBand::kLowHeight);
        ASSERT_TRUE(waitUntil([&] { return scrolls(body) && panel()->geometry().bottom() < 240; }))
            << "the rows scroll in a low window";
        EXPECT_FALSE(scrolls(whole)) << "the panel scrolls as a whole";
        EXPECT_TRUE(inView()) << testsupport::actionOutOfView(ok, layer())->toString().toStdString();
        window.nav->pop();
        ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    }
}

} // namespace

namespace {

// A list that asks for all its rows' height and scrolls by itself where it gets less.
class RowsList : public QScrollArea {
public:
    explicit RowsList(int rows) {
        auto *body = new QWidget;
        auto *col = new QVBoxLayout(body);
        for (int i = 0; i < rows; ++i) col->addWidget(new QPushButton(QStringLiteral("Lý do %1").arg(i + 1)));
        setWidget(body);
        setWidgetResizable(true);
    }
    QSize sizeHint() const override { return {300, widget()->sizeHint().height() + 2}; }
    QSize minimumSizeHint() const override { return {300, 80}; }
};

// In the low windows of a small screen (routes 488 or 548 high under the band), a dialog taller than its room keeps
// its buttons in view: the margins around it and its own empty space (a stretch, a list that scrolls by itself) give
// way first. One whose texts and controls alone are taller scrolls, its panel widened for the scroll bar: nothing is
// cut sideways.
TEST_F(DialogFit, ItsButtonsStayInViewBeforeItsEmptySpaceInALowWindow) {
    const QString message = QString::fromUtf8("Vui lòng gọi Quản lý nhập mã PIN 4 số duyệt thao tác nhạy cảm này.");
    const struct {
        const char *name;
        std::function<QWidget *()> body;
        bool scrolls;
    } cases[] = {
        {"empty space between its parts",
         [] {
             auto *w = new QWidget;
             auto *col = new QVBoxLayout(w);
             col->setContentsMargins(0, 0, 0, 0);
             col->addSpacerItem(new QSpacerItem(0, 320, QSizePolicy::Minimum, QSizePolicy::Expanding));
             auto *keys = new QWidget(w);
             keys->setFixedSize(200, 230);
             col->addWidget(keys, 0, Qt::AlignHCenter);
             return w;
         },
         false},
        {"a list that scrolls by itself", [] { return static_cast<QWidget *>(new RowsList(16)); }, false},
        {"rows that cannot give, at least 400 wide",
         [] {
             auto *w = new QWidget;
             w->setMinimumWidth(400);
             auto *col = new QVBoxLayout(w);
             for (int i = 0; i < 16; ++i) {
                 auto *row = new QPushButton(QStringLiteral("Lý do hao phí %1").arg(i + 1), w);
                 row->setMinimumHeight(40);
                 col->addWidget(row);
             }
             return w;
         },
         true},
    };
    for (const QSize size : {QSize(800, 540), QSize(500, 600), QSize(1024, 540)}) {
        window.resize(size);
        for (const auto &c : cases) {
            SCOPED_TRACE((QString::fromLatin1(c.name) + " at " + sizeText(size)).toStdString());
            auto *dialog = new AlertDialog(QString::fromUtf8("Quản lý phê duyệt"));
            auto *body = new QWidget;
            auto *col = new QVBoxLayout(body);
            col->setContentsMargins(0, 0, 0, 0);
            auto *text = new QLabel(message, body);
            text->setWordWrap(true);
            col->addWidget(text);
            col->addWidget(c.body(), 1);
            dialog->setContent(body);
            QPushButton *cancel = dialog->addAction(QString::fromUtf8("Huỷ bỏ"), std::any());
            auto answer = start(showDialog(home, dialog, {.barrierDismissible = false, .maxWidth = 360}));
            waitForDialog(1);
            const QRect room = window.nav->routeRect();
            EXPECT_TRUE(room.contains(panel()->geometry().translated(room.topLeft())));
            const QList<testsupport::FitProblem> problems = testsupport::textFitProblems(panel());
            EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
            if (c.scrolls) {
                EXPECT_TRUE(scroll()->verticalScrollBar()->isVisible());
                EXPECT_GE(scroll()->widget()->width(), 400) << "cut sideways by its scroll bar";
            } else {
                EXPECT_FALSE(scroll()->verticalScrollBar()->isVisible()) << "scrolls while it has space to give";
                const auto out = testsupport::actionOutOfView(cancel, layer());
                EXPECT_FALSE(out.has_value()) << out->toString().toStdString();
            }
            if (size == QSize(800, 540))
                testsupport::saveScreenshot(&window, QStringLiteral("dialogs_low_%1").arg(&c - cases));
            window.nav->pop();
            ASSERT_TRUE(waitUntil([&] { return answer->done; }));
        }
    }
}

} // namespace
