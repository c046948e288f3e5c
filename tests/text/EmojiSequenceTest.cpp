// Emoji sequences (a skin tone, a joined family or person, a flag, a selector) draw as one picture of the
// colour-emoji font in every kind of widget the screens use, and ordinary text keeps its own font and width.
#include "TextSupport.h"
#include "core/theme/AppEmoji.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/PaintedText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolTip>
#include <functional>
#include <memory>

namespace {

constexpr int kPixels = 24;

QFont textFont() {
    QFont f = QApplication::font();
    f.setPixelSize(kPixels);
    return f;
}

int colourDistance(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Where an image of a widget showing a text differs from the same widget showing none: the text's ink.
struct Ink {
    QRect box;
    QImage image;  // the box's pixels
};

Ink inkOf(const QImage &with, const QImage &without) {
    Ink ink;
    if (with.size() != without.size()) return ink;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (colourDistance(with.pixelColor(x, y), without.pixelColor(x, y)) >= 24) ink.box |= QRect(x, y, 1, 1);
    ink.image = with.copy(ink.box);
    return ink;
}

// How far two inks' pixels lie apart on average (0: the same picture), laid over each other at their top left.
double pictureDistance(const Ink &a, const Ink &b) {
    const int w = std::min(a.box.width(), b.box.width()), h = std::min(a.box.height(), b.box.height());
    if (w <= 0 || h <= 0) return 255 * 3;
    qint64 sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sum += colourDistance(a.image.pixelColor(x, y), b.image.pixelColor(x, y));
    return double(sum) / (w * h);
}

// The sequence drawn by the emoji font alone (it holds every part, so it joins them), on `background`.
Ink pictureInk(const QString &text, const QColor &background) {
    QImage blank(160, 80, QImage::Format_ARGB32_Premultiplied);
    blank.fill(background);
    QImage drawn = blank;
    QPainter p(&drawn);
    p.setFont(app::AppEmoji::font(kPixels));
    p.drawText(drawn.rect(), Qt::AlignCenter, text);
    p.end();
    return inkOf(drawn, blank);
}

// How many glyphs of the emoji font `text` is drawn with (a variation selector it lacks comes from another font,
// as nothing).
int emojiGlyphsOf(const QString &text) {
    QTextLayout layout(text, app::AppEmoji::font(kPixels));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun &run : layout.glyphRuns())
        if (run.rawFont().familyName() == QLatin1String(app::AppEmoji::kFamily)) glyphs += int(run.glyphIndexes().size());
    return glyphs;
}

// A widget that paints its text itself, as cards, charts and rails do.
class Painted : public QWidget {
public:
    void setText(const QString &text) {
        m_text = text;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setFont(font());
        app::PaintedText::draw(p, this, rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// One kind of widget: made shown with the text font, and how it is given a text.
struct Kind {
    const char *name;
    std::function<QWidget *()> make;
    std::function<void(QWidget *, const QString &)> show;
};

template <typename W>
Kind simpleKind(const char *name, std::function<void(W *)> setUp = {}) {
    return {name,
            [setUp] {
                auto *w = new W;
                if (setUp) setUp(w);
                return w;
            },
            [](QWidget *w, const QString &text) { static_cast<W *>(w)->setText(text); }};
}

QList<Kind> kinds() {
    return {
        simpleKind<QLabel>("label"),
        {"rich label", [] { auto *l = new QLabel; l->setTextFormat(Qt::RichText); return static_cast<QWidget *>(l); },
         [](QWidget *w, const QString &text) {
             static_cast<QLabel *>(w)->setText(text.isEmpty() ? QString() : u8("<b>") + text.toHtmlEscaped() + u8("</b>"));
         }},
        simpleKind<QLineEdit>("line edit", [](QLineEdit *e) { e->setFrame(false); }),
        {"text edit",
         [] {
             auto *e = new QTextEdit;
             e->setFrameShape(QFrame::NoFrame);
             e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             return static_cast<QWidget *>(e);
         },
         [](QWidget *w, const QString &text) { static_cast<QTextEdit *>(w)->setPlainText(text); }},
        simpleKind<QPushButton>("button"),
        {"combo box", [] { return static_cast<QWidget *>(new QComboBox); },
         [](QWidget *w, const QString &text) {
             auto *c = static_cast<QComboBox *>(w);
             c->clear();
             c->addItem(text);
         }},
        {"list view", [] { auto *l = new QListWidget; l->setFrameShape(QFrame::NoFrame); return static_cast<QWidget *>(l); },
         [](QWidget *w, const QString &text) {
             auto *l = static_cast<QListWidget *>(w);
             l->clear();
             l->addItem(text);
             l->doItemsLayout();  // laid out now rather than on the next turn of the event loop
         }},
        simpleKind<app::ElidedLabel>("elided label"),
        simpleKind<Painted>("painted text"),
        // A style sheet's family, as the store picker's greeting asks for Outfit (bundled or not).
        simpleKind<QLabel>("style sheet label",
                           [](QLabel *l) {
                               l->setStyleSheet(QStringLiteral("font-family: Outfit; font-size: %1px;").arg(kPixels));
                           }),
    };
}

struct Sequence {
    const char *name;
    QString text;
};

const QList<Sequence> kSequences = {
    {"thumb with a skin tone", u8("👍🏽")},
    {"joined family", u8("👨‍👩‍👧")},
    {"cook with a skin tone", u8("🧑🏽‍🍳")},
    {"flag", u8("🇻🇳")},
    {"heart with the emoji selector", u8("❤️")},
};

// The shown tool tip's label.
QLabel *toolTipLabel() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) return qobject_cast<QLabel *>(w);
    return nullptr;
}

void expectOnePicture(const std::string &where, const Ink &ink, const QString &text, const QImage &blank) {
    ASSERT_FALSE(ink.box.isEmpty()) << where << ": nothing drawn";
    const Ink picture = pictureInk(text, blank.pixelColor(ink.box.center()));
    // The picture as the emoji font draws it alone: as wide and as high (a part beside it would widen it) and the
    // same pixels (a plain thumb where the brown thumb should be is far from it).
    EXPECT_NEAR(ink.box.width(), picture.box.width(), 2) << where;
    EXPECT_NEAR(ink.box.height(), picture.box.height(), 2) << where;
    EXPECT_LT(pictureDistance(ink, picture), 30) << where;
}

// Every substitution the start-up put in place, taken away for the life of the object.
class WithoutFallback {
public:
    WithoutFallback() {
        for (const QString &name : QFont::substitutions()) QFont::removeSubstitutions(name);
    }
    ~WithoutFallback() { app::AppEmoji::installFallback(); }
};

} // namespace

TEST(EmojiSequences, DrawAsOnePictureInEveryKindOfWidget) {
    for (const Sequence &s : kSequences) {
        // The emoji font joins the sequence on its own: the picture compared with is one glyph.
        ASSERT_EQ(emojiGlyphsOf(s.text), 1) << s.name;
        for (const Kind &kind : kinds()) {
            const std::string where = std::string(kind.name) + ", " + s.name;
            std::unique_ptr<QWidget> w(kind.make());
            w->setFont(textFont());
            w->setFixedSize(240, 64);
            w->show();
            kind.show(w.get(), QString());
            const QImage blank = w->grab().toImage();
            kind.show(w.get(), s.text);
            expectOnePicture(where, inkOf(w->grab().toImage(), blank), s.text, blank);
        }
        // A tool tip: the label the toolkit shows.
        QToolTip::showText(QPoint(100, 100), s.text);
        QLabel *tip = toolTipLabel();
        ASSERT_TRUE(tip) << s.name;
        tip->setFont(textFont());
        tip->adjustSize();
        const QImage withTip = tip->grab().toImage();
        tip->setText(QString());
        expectOnePicture(std::string("tool tip, ") + s.name, inkOf(withTip, tip->grab().toImage()), s.text,
                         tip->grab().toImage());
        QToolTip::hideText();
    }
}

TEST(EmojiSequences, OrdinaryTextKeepsItsFontAndWidth) {
    struct Text {
        const char *name;
        QString text;
    };
    const QList<Text> texts = {
        {"name with digits and signs", u8("Nguyễn Thị Bảy #12 * 0912 345 678")},
        {"decomposed marks", u8("Ba\u0300n Ca\u0300 \u00CDt \u0111a\u0301")},
    };
    struct Family {
        const char *name;
        QStringList families;
    };
    const QList<Family> fonts = {
        {"the application's", QApplication::font().families()},
        {"Outfit", {u8("Outfit")}},
        {"monospace", {u8("monospace")}},
    };
    const auto fontOf = [](const Family &family) {
        QFont f = textFont();
        f.setFamilies(family.families);
        return f;
    };
    const auto labelImage = [](const QFont &font, const QString &text) {
        QLabel label(text);
        label.setFont(font);
        label.setFixedSize(520, 48);
        return label.grab().toImage();
    };

    struct Drawn {
        qreal width;
        QImage image;
    };
    QList<Drawn> now;
    for (const Family &f : fonts)
        for (const Text &t : texts)
            now.append({QFontMetricsF(fontOf(f)).horizontalAdvance(t.text), labelImage(fontOf(f), t.text)});
    const qreal thumbNow = QFontMetricsF(textFont()).horizontalAdvance(u8("👍🏽"));

    WithoutFallback before;
    int i = 0;
    for (const Family &f : fonts)
        for (const Text &t : texts) {
            const std::string where = std::string(f.name) + " font, " + t.name;
            const QFont font = fontOf(f);
            EXPECT_DOUBLE_EQ(now[i].width, QFontMetricsF(font).horizontalAdvance(t.text)) << where;
            EXPECT_EQ(now[i].image, labelImage(font, t.text)) << where;
            ++i;
        }
    // What the set-up mends: without it the thumb and its skin tone stand side by side.
    EXPECT_GT(QFontMetricsF(textFont()).horizontalAdvance(u8("👍🏽")), thumbNow * 1.5);
}
