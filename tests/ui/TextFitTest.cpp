// The cut-text finder the page tests use: each kind of fault it must see in a small window, and what it must leave
// alone (a label that elides on purpose, a list that scrolls down, a row of chips that scrolls sideways).
#include "shared/widgets/ElidedLabel.h"
#include "support/AppEnvironment.h"
#include "support/TextFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using testsupport::FitProblem;

namespace {

const QString kLong = QStringLiteral("Cà phê muối kem phô mai Đà Lạt size lớn đặc biệt");

// A list (scrolls down) whose one card holds `card`.
QScrollArea *listOf(QWidget *card, QWidget *parent) {
    auto *list = new QScrollArea(parent);
    list->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(card);
    list->setWidget(content);
    return list;
}

struct Case {
    const char *name;
    std::function<void(QWidget *window, QVBoxLayout *column)> build;
    std::optional<FitProblem::Kind> expected;
};

const Case kCases[] = {
    {"a label squeezed by its row",
     [](QWidget *w, QVBoxLayout *c) {
         auto *row = new QHBoxLayout;
         auto *name = new QLabel(kLong, w);
         name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
         row->addWidget(name, 1);
         row->addWidget(new QLabel(QStringLiteral("1.234.567.890 đ"), w));
         c->addLayout(row);
     },
     FitProblem::Wider},
    {"a name that elides on purpose",
     [](QWidget *w, QVBoxLayout *c) {
         auto *row = new QHBoxLayout;
         row->addWidget(new app::ElidedLabel(kLong, w), 1);
         row->addWidget(new QLabel(QStringLiteral("1.234.567.890 đ"), w));
         c->addLayout(row);
     },
     std::nullopt},
    {"a button a style-sheet minimum lets its row squeeze",
     [](QWidget *w, QVBoxLayout *c) {
         auto *row = new QHBoxLayout;
         for (const char *text : {"Tất cả bàn", "● Đang có khách", "● Bàn trống", "Nhỏ"}) {
             auto *b = new QPushButton(QString::fromUtf8(text), w);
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
         note->setFixedHeight(16);
         c->addWidget(note);
     },
     FitProblem::Taller},
    {"a card wider than its list",
     [](QWidget *w, QVBoxLayout *c) {
         auto *card = new QLabel(kLong + QLatin1Char(' ') + kLong, w);
         c->addWidget(listOf(card, w));
     },
     FitProblem::Clipped},
    {"a long list that scrolls down",
     [](QWidget *w, QVBoxLayout *c) {
         auto *card = new QWidget(w);
         auto *cards = new QVBoxLayout(card);
         for (int i = 0; i < 40; ++i) cards->addWidget(new QLabel(QStringLiteral("Bàn %1").arg(i), card));
         c->addWidget(listOf(card, w));
     },
     std::nullopt},
    {"a text its parent cuts",
     [](QWidget *w, QVBoxLayout *c) {
         auto *box = new QWidget(w);
         box->setFixedHeight(30);
         auto *label = new QLabel(QStringLiteral("Thanh toán"), box);
         label->move(0, 20);
         label->adjustSize();
         c->addWidget(box);
     },
     FitProblem::Clipped},
    {"tabs squeezed to equal widths",
     [](QWidget *w, QVBoxLayout *c) {
         auto *tabs = new QTabBar(w);
         tabs->setElideMode(Qt::ElideRight);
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
         strip->setFixedHeight(60);
         auto *chips = new QWidget;
         auto *row = new QHBoxLayout(chips);
         for (int i = 0; i < 8; ++i) row->addWidget(new QPushButton(QStringLiteral("Khu vực %1").arg(i), chips));
         strip->setWidget(chips);
         c->addWidget(strip);
     },
     std::nullopt},
    {"a row of chips whose bar takes their lower edge",
     [](QWidget *w, QVBoxLayout *c) {
         auto *strip = new QScrollArea(w);
         strip->setWidgetResizable(true);
         strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         strip->setFixedHeight(40);
         auto *chips = new QWidget;
         auto *row = new QHBoxLayout(chips);
         for (int i = 0; i < 8; ++i) row->addWidget(new QPushButton(QStringLiteral("Khu vực %1").arg(i), chips));
         strip->setWidget(chips);
         c->addWidget(strip);
     },
     FitProblem::Clipped},
};

TEST(TextFit, FindsEachKindOfCutTextAndLeavesWhatElidesOrScrolls) {
    testsupport::AppEnvironment env;
    for (const Case &c : kCases) {
        QWidget window;
        window.resize(300, 200);
        auto *column = new QVBoxLayout(&window);
        c.build(&window, column);
        column->addStretch(1);
        window.show();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QList<FitProblem> problems = testsupport::textFitProblems(&window);
        if (!c.expected) {
            EXPECT_TRUE(problems.isEmpty()) << c.name << ":\n" << testsupport::describe(problems).toStdString();
            continue;
        }
        bool found = false;
        for (const FitProblem &p : problems) found = found || p.kind == *c.expected;
        EXPECT_TRUE(found) << c.name << ": " << testsupport::describe(problems).toStdString();
    }
}

} // namespace
