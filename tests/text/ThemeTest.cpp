/*
 * Checks the application theme by its values and by the pixels it produces. A demo page holds the
 * themed components, is shown under the applied theme, and is then measured and sampled from a
 * grabbed picture. Further tests cover label text formats, the input decoration and shadows of the
 * KhoTheme screens, and the contrast of role colours. The theme is applied to the shared
 * application object, so tests that need it apply it themselves before building widgets.
 */
#include "core/theme/AppColors.h"
#include "core/theme/AppFonts.h"
#include "TextSupport.h"
#include "core/theme/AppTheme.h"
#include "core/theme/ColorContrast.h"
#include "core/theme/KhoTheme.h"
#include "support/LogCapture.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace app;
using Role = AppTheme::Role;

namespace {


// Returns the widget with its own type, so a role can be set in the same expression that creates
// the widget and stores it in a typed pointer.
template <typename W>
W *withRole(W *w, Role role) {
    AppTheme::setRole(w, role);
    return w;
}

// Every themed component on one page.
struct Demo {
    // Owns the whole tree: widgets are created without a parent and handed to the page by the
    // layouts. The pointers below are only handles into it and are valid as long as this object
    // lives.
    QWidget page;
    QWidget *appBar = nullptr;
    QLabel *title = nullptr;
    QTabBar *tabs = nullptr;
    QPushButton *elevated = nullptr;
    QPushButton *outlined = nullptr;
    QPushButton *text = nullptr;
    QToolButton *fab = nullptr;
    QFrame *card = nullptr;
    QLineEdit *input = nullptr;
    QLineEdit *errorInput = nullptr;
    QFrame *snack = nullptr;
    QFrame *dialog = nullptr;
    QLineEdit *khoInput = nullptr;

    Demo() {
        page.resize(720, 980);
        auto *col = new QVBoxLayout(&page);
        col->setContentsMargins(0, 0, 0, 16);
        col->setSpacing(14);

        appBar = withRole(new QWidget, Role::AppBar);
        auto *bar = new QHBoxLayout(appBar);
        bar->setContentsMargins(16, 12, 16, 12);
        title = withRole(new QLabel(u8("Kho hàng")), Role::AppBarTitle);
        bar->addWidget(title);
        bar->addStretch();
        bar->addWidget(new QLabel(u8("Ca sáng")));
        col->addWidget(appBar);

        tabs = new QTabBar;
        tabs->setExpanding(true);
        for (const char *t : {"Tất cả", "Sắp hết", "Hết hàng"}) tabs->addTab(u8(t));
        col->addWidget(tabs);

        auto *body = new QVBoxLayout;
        body->setContentsMargins(16, 0, 16, 0);
        body->setSpacing(14);
        col->addLayout(body);

        auto *buttons = new QHBoxLayout;
        // No role is set here: an ordinary push button must get the elevated look by default, and
        // the size and colour checks on it depend on that.
        elevated = new QPushButton(u8("Thanh toán"));
        outlined = withRole(new QPushButton(u8("In tạm tính")), Role::OutlinedButton);
        text = withRole(new QPushButton(u8("Huỷ")), Role::TextButton);
        fab = withRole(new QToolButton, Role::Fab);
        fab->setText(u8("+"));
        auto *disabled = new QPushButton(u8("Đã khoá"));
        disabled->setEnabled(false);
        // The element type has to be spelled out, because the list mixes push buttons with a tool
        // button and no common pointer type would be deduced.
        for (QWidget *w : std::initializer_list<QWidget *>{elevated, outlined, text, disabled, fab}) buttons->addWidget(w);
        buttons->addStretch();
        body->addLayout(buttons);

        card = withRole(new QFrame, Role::Card);
        auto *cardCol = new QVBoxLayout(card);
        cardCol->setContentsMargins(16, 16, 16, 16);
        cardCol->addWidget(new QLabel(u8("Cà phê sữa đá — 29.000 đ")));
        cardCol->addWidget(AppTheme::makeDivider());
        cardCol->addWidget(new QLabel(u8("Tồn kho: 12 ly")));
        body->addWidget(card);

        body->addWidget(withRole(new QLabel(u8("TÊN MÓN")), Role::InputLabel));
        input = new QLineEdit;
        input->setPlaceholderText(u8("Nhập tên món"));
        body->addWidget(input);
        errorInput = new QLineEdit(u8("abc"));
        // Marks the field as wrong from the start, so the first picture shows the error border and
        // the second, taken after clearing it, shows the normal one.
        AppTheme::setError(errorInput, true);
        body->addWidget(errorInput);
        auto *combo = new QComboBox;
        combo->addItems({u8("Đồ uống"), u8("Món chính")});
        body->addWidget(combo);
        auto *spin = new QSpinBox;
        spin->setValue(3);
        body->addWidget(spin);

        dialog = withRole(new QFrame, Role::Dialog);
        auto *dlg = new QVBoxLayout(dialog);
        dlg->setContentsMargins(24, 20, 24, 20);
        dlg->addWidget(withRole(new QLabel(u8("Xoá sản phẩm?")), Role::DialogTitle));
        dlg->addWidget(withRole(new QLabel(u8("Sản phẩm sẽ bị ẩn khỏi thực đơn.")), Role::DialogContent));
        auto *dlgButtons = new QHBoxLayout;
        dlgButtons->addStretch();
        dlgButtons->addWidget(withRole(new QPushButton(u8("Huỷ")), Role::TextButton));
        dlgButtons->addWidget(new QPushButton(u8("Xoá")));
        dlg->addLayout(dlgButtons);
        body->addWidget(dialog);

        khoInput = new QLineEdit;
        // The decoration is a value built first and then applied to an existing field; it styles
        // this field on top of the general theme.
        KhoTheme::inputDecoration(u8("Đơn giá nhập"), {.suffixText = u8("đ")}).applyTo(khoInput);
        body->addWidget(khoInput);

        snack = withRole(new QFrame, Role::SnackBar);
        auto *snackRow = new QHBoxLayout(snack);
        snackRow->setContentsMargins(16, 14, 16, 14);
        snackRow->addWidget(new QLabel(u8("✅ Đã lưu sản phẩm")));
        body->addWidget(snack);
        body->addStretch();
    }

    // The colour a few pixels inside the widget's top-left corner, on the page's picture.
    QColor colourIn(const QImage &shot, QWidget *w, QPoint inset = {6, 6}) const {
        // Widget positions are in logical pixels but the grabbed image is in device pixels, so the
        // point is scaled. At a ratio of 2, a widget at (16, 100) with inset (6, 6) is read at
        // (44, 212).
        const QPoint p = w->mapTo(&page, inset) * shot.devicePixelRatio();
        return shot.pixelColor(p);
    }
};

} // namespace

TEST(AppTheme, EveryReadBuildsAnEqualTheme) {
    // Two separate reads must compare equal as a whole. The palette checks that follow tie the
    // theme to the named colours, so swapping two roles is noticed even though both reads would
    // still agree.
    const ThemeData a = AppTheme::lightTheme(), b = AppTheme::lightTheme();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.palette.color(QPalette::Window), AppColors::color(AppColors::cream));
    EXPECT_EQ(a.palette.color(QPalette::WindowText), AppColors::color(AppColors::ink));
    EXPECT_EQ(a.palette.color(QPalette::Highlight), AppColors::color(AppColors::navy));
    EXPECT_EQ(a.palette.color(QPalette::PlaceholderText), AppColors::color(AppColors::mutedGrey));
}

TEST(AppTheme, AppliesWithoutWarningsAndDrawsTheComponents) {
    app::AppFonts::registerOutfit(); // without the fetched files it names its fallback once: not a warning
    // Capturing starts after the font registration and before the theme is applied, so it collects
    // what applying the theme, building the page and painting it report.
    testsupport::LogCapture log;
    // The theme has to be in place before the demo page is built and measured.
    AppTheme::apply(qApp);
    Demo demo;
    demo.page.show();
    // The navy border sampled further down belongs to the focused state, so this field must hold
    // the focus when the picture is taken.
    demo.input->setFocus();
    const QString path = testsupport::saveScreenshot(&demo.page, QStringLiteral("theme_components"));
    QStringList warnings = log.lines();
    // Only lines equal to this platform message are dropped; any other line fails the test.
    warnings.removeAll(QStringLiteral("This plugin does not support propagateSizeHints()"));  // offscreen platform
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(path));

    // Sizes and type of the component defaults.
    EXPECT_GE(demo.elevated->minimumSizeHint().height(), 52);
    EXPECT_GE(demo.outlined->minimumSizeHint().height(), 48);
    EXPECT_GE(demo.text->minimumSizeHint().height(), 44);
    EXPECT_EQ(demo.elevated->font().pixelSize(), 18);
    EXPECT_EQ(demo.outlined->font().pixelSize(), 15);
    EXPECT_EQ(demo.outlined->font().weight(), QFont::DemiBold);
    EXPECT_EQ(demo.title->font().pixelSize(), 20);
    EXPECT_EQ(demo.title->font().weight(), QFont::ExtraBold);
    // Qt stores letter spacing in steps of 1/64, so -0.3 comes back as about -0.297 and needs the
    // tolerance.
    EXPECT_NEAR(demo.title->font().letterSpacing(), -0.3, 0.01);
    EXPECT_EQ(demo.fab->iconSize(), QSize(24, 24));
    ASSERT_NE(qobject_cast<QGraphicsDropShadowEffect *>(demo.fab->graphicsEffect()), nullptr);

    // The colours actually reach the screen.
    const QImage shot = demo.page.grab().toImage();
    // At x = 2 the point lies in the 16 pixel side margin of the body, where no component covers
    // the page background.
    EXPECT_EQ(demo.colourIn(shot, &demo.page, {2, 970}), AppColors::color(AppColors::cream));
    EXPECT_EQ(demo.colourIn(shot, demo.appBar), AppColors::color(AppColors::navy));
    // Points are taken near the left edge at half height: this avoids the rounded corners as well
    // as the centred caption.
    EXPECT_EQ(demo.colourIn(shot, demo.elevated, {8, demo.elevated->height() / 2}), AppColors::color(AppColors::orange));
    EXPECT_EQ(demo.colourIn(shot, demo.card, {10, demo.card->height() / 2}), AppColors::color(AppColors::white));
    EXPECT_EQ(demo.colourIn(shot, demo.snack, {8, demo.snack->height() / 2}), AppColors::color(AppColors::navy));
    EXPECT_EQ(demo.colourIn(shot, demo.dialog, {10, demo.dialog->height() / 2}), AppColors::color(AppColors::cream));
    // An inset of 0 reads the outermost pixel column, which is the border, and half height keeps
    // clear of the corners.
    EXPECT_EQ(demo.colourIn(shot, demo.errorInput, {0, demo.errorInput->height() / 2}), AppColors::color(AppColors::red));
    EXPECT_EQ(demo.colourIn(shot, demo.input, {0, demo.input->height() / 2}), AppColors::color(AppColors::navy));  // focused
    EXPECT_EQ(demo.colourIn(shot, demo.khoInput, {10, demo.khoInput->height() / 2}), QColor::fromRgba(KhoTheme::fill));

    // Back to normal once the error is cleared.
    AppTheme::setError(demo.errorInput, false);
    // A picture does not follow later changes, so the page has to be grabbed again. The field is
    // not focused, so the neutral line colour is expected, not navy.
    const QImage after = demo.page.grab().toImage();
    EXPECT_EQ(demo.colourIn(after, demo.errorInput, {0, demo.errorInput->height() / 2}), AppColors::color(AppColors::line));
}

// A label shows a text from the store's data as written, whatever it holds; a label made rich on purpose, and
// Qt's own dialogs, keep their markup.
TEST(AppTheme, LabelsShowTheirTextAsWrittenUnlessMadeRich) {
    AppTheme::apply(qApp);
    QWidget page;
    auto *col = new QVBoxLayout(&page);
    auto *name = new QLabel(u8("Trà đào <S> & <b>Combo</b>"));
    auto *rich = new QLabel(u8("Yêu cầu: <b>Lan</b>"));
    // Set explicitly before the page is shown; the theme must respect this choice while turning
    // the untouched label above into plain text.
    rich->setTextFormat(Qt::RichText);
    col->addWidget(name);
    col->addWidget(rich);
    page.show();
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(rich->textFormat(), Qt::RichText);
    // What is painted is the text itself: as wide as the plain text, not as its markup would be.
    EXPECT_GE(name->sizeHint().width(), name->fontMetrics().horizontalAdvance(name->text()));

    QMessageBox box(QMessageBox::Information, u8("Tiêu đề"), u8("<b>đậm</b>"));
    box.show();
    // Starts as false, so the test also fails if the message box has no label with this text, not
    // only when its format was changed to plain.
    bool richKept = false;
    for (QLabel *l : box.findChildren<QLabel *>())
        if (l->text() == u8("<b>đậm</b>")) richKept = l->textFormat() != Qt::PlainText;
    EXPECT_TRUE(richKept);
}

TEST(KhoTheme, InputDecorationShowsOnlyWhatIsGiven) {
    // With a hint alone, the field must gain no action, child label, layout or right margin, since
    // leftovers of absent options would shift the text.
    QLineEdit plain;
    KhoTheme::inputDecoration(u8("Tìm nguyên liệu")).applyTo(&plain);
    EXPECT_EQ(plain.placeholderText(), u8("Tìm nguyên liệu"));
    EXPECT_TRUE(plain.actions().isEmpty());
    EXPECT_TRUE(plain.findChildren<QLabel *>().isEmpty());
    EXPECT_EQ(plain.layout(), nullptr);
    EXPECT_EQ(plain.textMargins().right(), 0);
    EXPECT_EQ(plain.palette().color(QPalette::PlaceholderText), QColor::fromRgba(KhoTheme::hintGrey));

    QLineEdit full;
    // Created without a parent; applying the decoration makes the field its parent, which then
    // deletes it.
    auto *unit = new QLabel(u8("kg"));
    QPixmap dot(8, 8);
    dot.fill(Qt::red);
    KhoTheme::inputDecoration(u8("Số lượng"), {.prefix = QIcon(dot), .suffix = unit, .suffixText = u8("đ")}).applyTo(&full);
    EXPECT_EQ(full.actions().size(), 1);
    // Looked up by object name because the unit is a QLabel too, so a search by type alone could
    // return the wrong one.
    const auto *suffixText = full.findChild<QLabel *>(QStringLiteral("khoSuffixText"));
    ASSERT_NE(suffixText, nullptr);
    EXPECT_EQ(suffixText->text(), u8("đ"));
    EXPECT_EQ(unit->parentWidget(), &full);
    // The right margin reserves room so that typed text does not run under the suffixes.
    EXPECT_GT(full.textMargins().right(), 0);
}

TEST(KhoTheme, Shadows) {
    const auto card = KhoTheme::cardShadow();
    // A fatal check, because the next line indexes the list.
    ASSERT_EQ(card.size(), 1);
    // The extra parentheses are required: the preprocessor does not treat braces as grouping, so
    // the commas would split the macro argument. An alpha of 13 out of 255 is about 5 %, and 8 in
    // the lighter shadow about 3 %.
    EXPECT_EQ(card[0], (BoxShadow{QColor(0, 0, 0, 13), QPointF(0, 3), 10, 0}));
    const auto subtle = KhoTheme::subtleShadow();
    ASSERT_EQ(subtle.size(), 1);
    EXPECT_EQ(subtle[0], (BoxShadow{QColor(0, 0, 0, 8), QPointF(0, 2), 6, 0}));
    EXPECT_EQ(KhoTheme::cardShadow(), card);  // a new, equal list each time
}

TEST(ColorContrast, ARoleColourReadsOnWhiteAndOnItsOwnFace) {
    const QColor white(Qt::white);
    // The ratio adds 0.05 to both luminances, so black on white gives (1 + 0.05) / (0 + 0.05) =
    // 21, and equal colours give 1.
    EXPECT_NEAR(contrastRatio(Qt::black, white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(white, white), 1.0, 0.01);
    struct Case {
        const char *color;
        bool keptAsIs; // already readable on white
    };
    for (const Case &c : {Case{"#1D4ED8", true}, Case{"#B45309", true}, Case{"#E85D20", false}, Case{"#FFF176", false},
                          Case{"#9AE6B4", false}, Case{"#FFFFFF", false}}) {
        const QColor color(QString::fromLatin1(c.color));
        const QColor shade = readableOn(color, white);
        EXPECT_GE(contrastRatio(shade, white), kTextContrast) << c.color;
        // A colour that already reads well must come back unchanged, and one that does not must
        // really differ.
        EXPECT_EQ(shade == color, c.keptAsIs) << c.color;
        // Greys and white have no hue to compare, so the check applies only to saturated colours.
        // It makes sure that a colour is darkened without drifting to another one.
        if (color.hslSaturationF() > 0) { EXPECT_NEAR(shade.hslHueF(), color.hslHueF(), 0.02) << c.color; }
        const QColor text = textOn(color);
        EXPECT_GE(contrastRatio(text, color), 4.0) << c.color;
    }
    // White stays on every template colour, as the design has it.
    for (const char *color : {"#1D4ED8", "#065F46", "#DC2626", "#92400E", "#7C3AED", "#B45309", "#374151", "#0369A1"})
        EXPECT_EQ(textOn(QColor(QString::fromLatin1(color))), white) << color;
}
