// A box that moves what stands beside a text below it rather than cutting it: the widest arrangement that shows
// everything whole at the given width, the narrowest one below that, and a parent may always narrow it that far.
#include "shared/widgets/ReflowBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace app;

namespace {

void handleEvents() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

struct Header {
    QWidget window;
    ReflowBox *box = new ReflowBox(&window);
    QLabel *name = new QLabel(QStringLiteral("Bàn dài gia đình"), box);
    QLabel *badge = new QLabel(QStringLiteral("MỚI"), box);
    QPushButton *print = new QPushButton(QStringLiteral("In phiếu"), box);

    Header() {
        name->setWordWrap(true);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(box);
        column->addStretch();
        using Cell = ReflowBox::Cell;
        box->setArrangements({{{Cell{{name}, 1}, Cell{{badge}}, Cell{{print}}}},
                              {{Cell{{name}, 1}, Cell{{badge}}}, {Cell{{print}, 1}}},
                              {{Cell{{name}, 1}}, {Cell{{badge}}}, {Cell{{print}, 1}}}});
        window.show();
    }
    int at(int width) {
        window.resize(width, 300);
        handleEvents();
        return box->current();
    }
    bool whole() const {
        const int nameNeed = name->fontMetrics().horizontalAdvance(name->text());
        return name->height() >= name->heightForWidth(name->width()) && print->width() >= print->sizeHint().width() &&
               (box->current() == 2 || name->width() >= nameNeed);
    }
};

TEST(ReflowBox, TakesTheWidestArrangementThatShowsEverythingWhole) {
    Header h;
    const int name = ReflowBox::need(h.name), badge = h.badge->sizeHint().width(), print = h.print->sizeHint().width();
    const int oneRow = name + badge + print + 12, twoRows = name + badge + 6;
    const struct {
        int width;
        int arrangement;
    } cases[] = {{oneRow + 40, 0}, {oneRow, 0}, {oneRow - 1, 1}, {twoRows, 1}, {twoRows - 1, 2}, {40, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(h.at(c.width), c.arrangement);
        if (c.width >= h.box->minimumSizeHint().width()) {
            EXPECT_EQ(h.box->width(), c.width); // a parent narrows it to there
            EXPECT_TRUE(h.whole());
        }
    }
    // Back to wide: the first arrangement again.
    EXPECT_EQ(h.at(oneRow + 40), 0);
    // A longer text no longer fits beside the others: the box moves them below by itself.
    h.badge->setText(QStringLiteral("TRỄ 30P! TRỄ 30P!"));
    handleEvents();
    EXPECT_EQ(h.box->current(), 1);
}

} // namespace
