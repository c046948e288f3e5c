#include "modules/pos/widgets/ProductCard.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/utils/DecimalText.h"
#include "core/utils/MoneyText.h"
#include "modules/pos/PosText.h"
#include "modules/pos/widgets/PosControls.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Tap.h"
#include "platform/ui/PressKind.h"
#include "shared/widgets/NetworkImage.h"
#include "shared/widgets/PaintedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <algorithm>
#include <cmath>

namespace app::pos {

namespace {

constexpr int kRadius = 14;

// The room a text keeps from the card's edge, by the card's width step (below 160, below 260, wider); the corner
// (stock badge, count or plus) stands this far from the top and right edges, its minus button 26 px high.
int textPad(int step) { return step == 0 ? 8 : step == 1 ? 10 : 12; }
int cornerPad(int step) { return step == 0 ? 6 : 8; }
constexpr int kCornerHeight = 26;
constexpr int kBorder = 2;     // the border stays in view
constexpr int kGap = 4;        // between the corner, the picture's icon and the name
constexpr int kNameMinPx = 9;  // a word wider than a line makes the name smaller, down to this
constexpr int kPriceMinPx = 9; // a price too wide even then wraps between its groups of digits
int iconMin(int step) { return step == 0 ? 20 : step == 1 ? 28 : 36; }
int stepOf(int width) { return width < 160 ? 0 : width < 260 ? 1 : 2; }

QFont sized(QFont font, int px, QFont::Weight weight) {
    font.setPixelSize(px);
    font.setWeight(weight);
    return font;
}

// `text` broken between words into lines of at most `width`, at most two: the second one cuts what it cannot hold
// with an ellipsis. A word is never broken; the name takes the largest size from `px` down at which its longest
// word fits a line (only a word too wide even then is cut).
struct NameLayout {
    QFont font;
    QStringList lines;  // as drawn
    QStringList wanted; // each line's words before an ellipsis cut them
    int lineHeight = 0;
    int height() const { return int(lines.size()) * lineHeight; }
};

NameLayout layOutName(const QString &text, const QFont &base, int px, int width) {
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    NameLayout out;
    for (;; --px) {
        out.font = sized(base, px, QFont::Bold);
        const QFontMetrics fm(out.font);
        int widest = 0;
        for (const QString &w : words) widest = std::max(widest, fm.horizontalAdvance(w));
        if (widest <= width || px <= kNameMinPx) break;
    }
    const QFontMetrics fm(out.font);
    out.lineHeight = fm.height();
    for (int i = 0; i < words.size();) {
        if (out.lines.size() == 1) { // the second line takes the rest
            out.wanted << QStringList(words.mid(i)).join(QLatin1Char(' '));
            out.lines << fm.elidedText(out.wanted.last(), Qt::ElideRight, width);
            break;
        }
        QString line = words[i++];
        while (i < words.size() && fm.horizontalAdvance(line + QLatin1Char(' ') + words[i]) <= width)
            line += QLatin1Char(' ') + words[i++];
        out.wanted << line;
        out.lines << fm.elidedText(line, Qt::ElideRight, width);
    }
    return out;
}

// The price whole: on one line at the largest size from `px` down to kPriceMinPx at which it fits, else at that
// size on as many lines as it needs, broken after a group of digits ("1.234." / "567.890 đ").
struct PriceLayout {
    QFont font;
    QStringList lines;
    int lineHeight = 0;
    int height() const { return int(lines.size()) * lineHeight; }
};

PriceLayout layOutPrice(const QString &text, const QFont &base, int px, int width) {
    PriceLayout out;
    for (;; --px) {
        out.font = sized(base, px, QFont::ExtraBold);
        if (QFontMetrics(out.font).horizontalAdvance(text) <= width || px <= kPriceMinPx) break;
    }
    const QFontMetrics fm(out.font);
    out.lineHeight = fm.height();
    QStringList pieces; // each ends after a "." or before the space of " đ"
    QString piece;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') && !piece.isEmpty()) {
            pieces << piece;
            piece.clear();
        }
        piece += c;
        if (c == QLatin1Char('.')) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty()) pieces << piece;
    QString line;
    for (const QString &p : pieces) {
        if (!line.isEmpty() && fm.horizontalAdvance(line + p) > width) {
            out.lines << line;
            line = p.trimmed();
        } else {
            line += p;
        }
    }
    if (!line.isEmpty()) out.lines << line;
    return out;
}

// The name on at most two lines, white over the dark gradient. Cut after its second line on purpose ("elides").
class NameLabel : public QLabel {
public:
    NameLabel(const QString &name, QWidget *parent) : QLabel(name, parent) {
        setObjectName(QStringLiteral("productName"));
        setProperty("elides", true);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setLines(NameLayout layout) {
        m_layout = std::move(layout);
        setFont(m_layout.font);
        updateGeometry();
        update();
    }
    const QStringList &lines() const { return m_layout.lines; }
    QSize sizeHint() const override {
        return {QFontMetrics(m_layout.font).horizontalAdvance(text()), m_layout.height()};
    }
    QSize minimumSizeHint() const override { return {0, m_layout.height()}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(AppColors::color(AppColors::white));
        p.setFont(m_layout.font);
        // Only the second line may end cut: a name is shortened after two lines, never a word inside the first.
        for (int i = 0; i < int(m_layout.wanted.size()); ++i)
            PaintedText::draw(p, this, QRect(0, i * m_layout.lineHeight, width(), m_layout.lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, m_layout.wanted.at(i),
                              i == 1 ? PaintedText::MayShorten : PaintedText::Whole);
    }

private:
    NameLayout m_layout;
};

// The price, white over the dark gradient, whole: the card lays it out to its width (`layOutPrice`).
class PriceLabel : public QLabel {
public:
    PriceLabel(const QString &price, QWidget *parent) : QLabel(price, parent) {
        setObjectName(QStringLiteral("productPrice"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setLines(PriceLayout layout) {
        m_layout = std::move(layout);
        setFont(m_layout.font);
        updateGeometry();
        update();
    }
    const QStringList &lines() const { return m_layout.lines; }
    QSize sizeHint() const override {
        const QFontMetrics fm(m_layout.font);
        int widest = 0;
        for (const QString &line : m_layout.lines) widest = std::max(widest, fm.horizontalAdvance(line));
        return {widest, m_layout.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(AppColors::color(AppColors::white));
        p.setFont(m_layout.font);
        int y = 0;
        for (const QString &line : m_layout.lines) {
            PaintedText::draw(p, this, QRect(0, y, width(), m_layout.lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                              line);
            y += m_layout.lineHeight;
        }
    }

private:
    PriceLayout m_layout;
};

// The dark gradient under the texts, from a little above the name's top to the card's foot.
class Shade : public QWidget {
public:
    explicit Shade(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void setTextTop(int top) {
        m_textTop = top;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int h = height();
        const qreal shadeTop = qMin(h * 0.45, qMax(0.0, m_textTop - h * 0.15));
        QLinearGradient shade(0, shadeTop, 0, h);
        shade.setColorAt(0, AppColors::translucent(AppColors::black, 0));
        shade.setColorAt(1, AppColors::translucent(AppColors::black, 170));
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        p.setClipPath(clip);
        p.fillRect(rect(), shade);
    }

private:
    int m_textTop = 0;
};

// A round button of the corner that takes its own presses (the card's tap and long press stay out of it). A class of
// its own: the press guard knows a card's parts by their class, and a second press where it went is not the card's.
class MinusButton : public QWidget {
    Q_OBJECT
public:
    MinusButton(QColor color, std::function<void()> action, QWidget *parent)
        : QWidget(parent), m_color(std::move(color)), m_action(std::move(action)) {
        setObjectName(QStringLiteral("cardMinus"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(26, 26);
        platform::ui::setCounts(this);
        platform::ui::Tap::on(this, [this] {
            if (const auto act = m_action) act();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        p.drawPixmap(QRect(5, 5, 16, 16),
                     AppIcons::pixmap(QStringLiteral("remove"), Qt::white, 16, devicePixelRatioF()));
    }

private:
    QColor m_color;
    std::function<void()> m_action;
};

// The count pill "xN" (pops in from 60 %) or, at 0, the small plus circle.
class CountPill : public QLabel {
public:
    CountPill(QColor color, QWidget *parent) : QLabel(parent) {
        setObjectName(QStringLiteral("cardCount"));
        setAlignment(Qt::AlignCenter);
        setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 11px; padding: 0 8px;"
                                     " font-size: 12px; font-weight: 800; }")
                          .arg(AppColors::css(color), AppColors::css(AppColors::white)));
        setFixedHeight(22);
    }
};

class PlusDot : public QWidget {
public:
    explicit PlusDot(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("cardPlus"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::translucent(AppColors::white, 220));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        p.drawPixmap(
            QRect(4, 4, 14, 14),
            AppIcons::pixmap(QStringLiteral("add"), AppColors::color(AppColors::pos::accent), 14, devicePixelRatioF()));
    }
};

} // namespace

ProductCard::ProductCard(ProductModel product, QWidget *parent) : QFrame(parent), m_product(std::move(product)) {
    setObjectName(QStringLiteral("productCard"));
    setAccessibleName(m_product.name);
    setCursor(Qt::PointingHandCursor);
    platform::ui::setCounts(this); // each tap adds one
    const CategoryStyle style = categoryStyle(m_product.category);
    m_picture = new NetworkImage(
        0, kRadius,
        [this, style](QPainter &p, const QRectF &r) {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, style.color.lighter(135));
            g.setColorAt(1, style.color);
            p.fillRect(r, g);
            // The category's icon between the corner and the name (the picture starts at the border).
            if (!m_iconRect.isEmpty())
                p.drawPixmap(m_iconRect.translated(-kBorder, -kBorder),
                             AppEmoji::pixmap(style.emoji, m_iconRect.width()));
        },
        this);
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_picture->setUrl(m_product.imageUrl.value_or(QString()));
    m_shade = new Shade(this);
    m_name = new NameLabel(m_product.name, this);
    m_price = new PriceLabel(priceText(), this);

    switch (stockStateOf(m_product)) {
    case StockState::out:
        m_badge = new StockBadge(QStringLiteral("Hết"), AppColors::color(AppColors::pos::outOfStock),
                                 AppColors::color(AppColors::pos::outOfStockFill), this);
        break;
    case StockState::low:
        m_badge = new StockBadge(quantityText(m_product.stockQty), AppColors::color(AppColors::pos::lowStock),
                                 AppColors::color(AppColors::pos::lowStockFill), this);
        break;
    case StockState::none:
        break;
    }
    if (m_badge) m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_corner = new QWidget(this);
    auto *row = new QHBoxLayout(m_corner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // A tap adds (not out of stock; the product flies from where the finger lifted); a long press asks for the
    // add-items sheet, and its release adds nothing.
    auto *tap = platform::ui::Tap::on(this);
    tap->tapped = [this](const platform::ui::TapPoint &at) {
        if (isOutOfStock()) return;
        if (const auto add = onTap) add(at.global);
    };
    tap->longPressMs = kLongPressMs;
    tap->longPressed = [this] {
        if (const auto hold = onLongPress) hold();
    };
    if (isOutOfStock()) platform::ui::anim::setOpacity(this, 0.45);
    setCount(0);
}

bool ProductCard::isOutOfStock() const { return stockStateOf(m_product) == StockState::out; }

QString ProductCard::stockText() const { return m_badge ? m_badge->text() : QString(); }

QString ProductCard::priceText() const { return fmtVnd(std::trunc(m_product.sellPrice)); }

void ProductCard::setCount(int count) {
    const bool popped = count > 0 && count != m_count;
    m_count = count;
    auto *row = static_cast<QHBoxLayout *>(m_corner->layout());
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setProperty("discarded", true);
            w->deleteLater();
        }
        delete item;
    }
    const QColor color = categoryStyle(m_product.category).color;
    if (count > 0) {
        row->addWidget(new MinusButton(
            color,
            [this] {
                if (onMinus) onMinus();
            },
            m_corner));
        auto *pill = new CountPill(color, m_corner);
        pill->setText(QStringLiteral("x") + QString::number(count));
        row->addWidget(pill);
        if (popped) {
            // The corner is sized by hand (place()): it follows the pill as it grows, and the pill keeps no cap.
            const int full = pill->sizeHint().width();
            auto *grow = new QPropertyAnimation(pill, "maximumWidth", pill);
            grow->setStartValue(int(full * 0.6));
            grow->setEndValue(full);
            grow->setDuration(platform::ui::Motion::duration(200));
            connect(grow, &QVariantAnimation::valueChanged, this, [this] { place(); });
            connect(grow, &QAbstractAnimation::finished, pill, [this, pill] {
                pill->setMaximumWidth(QWIDGETSIZE_MAX);
                place();
            });
            grow->start(QAbstractAnimation::DeleteWhenStopped);
        }
    } else {
        row->addWidget(new PlusDot(m_corner));
    }
    for (QWidget *child : m_corner->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->property("discarded").toBool()) child->show();
    place();
    update();
}

int ProductCard::step() const { return stepOf(width()); }

QLabel *ProductCard::nameLabel() const { return m_name; }

QStringList ProductCard::nameLines() const { return static_cast<const NameLabel *>(m_name)->lines(); }

QLabel *ProductCard::priceLabel() const { return m_price; }

int ProductCard::namePx(int step) { return step == 0 ? 12 : step == 1 ? 14 : 16; }

int ProductCard::pricePx(int step) { return step == 0 ? 12 : step == 1 ? 13 : 15; }

int ProductCard::cornerFoot(int width, int cornerWidth) const {
    const int cp = cornerPad(stepOf(width));
    int foot = cp + kCornerHeight;
    // The stock label goes under the count where both do not fit side by side.
    if (m_badge && cp + m_badge->sizeHint().width() + kGap + cornerWidth + cp > width)
        foot += kGap + m_badge->sizeHint().height();
    return foot;
}

int ProductCard::neededHeight(int width) const {
    // The grid asks at every layout pass: the answer is kept for the last width (and corner).
    const int cornerNow = m_corner->sizeHint().width();
    if (width == m_neededFor.width() && cornerNow == m_neededFor.height()) return m_needed;
    m_neededFor = QSize(width, cornerNow);
    const int step = stepOf(width);
    const int pad = textPad(step);
    const int textWidth = width - 2 * (kBorder + pad);
    const NameLayout name = layOutName(m_product.name, font(), namePx(step), textWidth);
    const PriceLayout price = layOutPrice(priceText(), font(), pricePx(step), textWidth);
    // The corner as wide as with a count of two digits ("− x99": the minus button, the pill and its padding), so a
    // count that grows does not change the grid.
    const int pill = QFontMetrics(sized(font(), 12, QFont::ExtraBold)).horizontalAdvance(QStringLiteral("x99")) + 16;
    const int corner = std::max(cornerNow, kCornerHeight + 4 + pill);
    return m_needed = cornerFoot(width, corner) + kGap + iconMin(step) + kGap + name.height() + 2 + price.height() + pad + kBorder;
}

int ProductCard::lowestHeight(int width) const { return neededHeight(width) - iconMin(stepOf(width)) - kGap; }

void ProductCard::place() {
    const int w = width(), h = height(), s = step();
    const int cp = cornerPad(s), pad = textPad(s);
    const QRect inside = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    m_picture->setGeometry(inside);
    m_shade->setGeometry(inside);
    m_corner->adjustSize();
    m_corner->move(w - cp - m_corner->width(), cp);
    const int foot = cornerFoot(w, m_corner->width());
    if (m_badge) {
        m_badge->adjustSize();
        if (foot > cp + kCornerHeight)
            m_badge->move(cp, cp + kCornerHeight + kGap);
        else
            m_badge->move(cp, cp + (kCornerHeight - m_badge->height()) / 2);
    }

    // The price at the foot, the name's lines above it, the category's icon in what is left above the name.
    const int textX = kBorder + pad, textWidth = w - 2 * (kBorder + pad);
    PriceLayout price = layOutPrice(priceText(), font(), pricePx(s), textWidth);
    const int priceTop = h - kBorder - pad - price.height();
    m_price->setGeometry(textX, priceTop, textWidth, price.height());
    static_cast<PriceLabel *>(m_price)->setLines(std::move(price));
    NameLayout name = layOutName(m_product.name, font(), namePx(s), textWidth);
    const int nameTop = priceTop - 2 - name.height();
    m_name->setGeometry(textX, nameTop, textWidth, name.height());
    static_cast<NameLabel *>(m_name)->setLines(std::move(name));
    static_cast<Shade *>(m_shade)->setTextTop(nameTop - kBorder);

    const int bandTop = foot + kGap, bandBottom = nameTop - kGap;
    const int size = std::min(int(std::min(w, h) * 0.36), bandBottom - bandTop);
    // A low card (a low grid) shows no icon rather than a speck of one.
    if (size >= iconMin(s) * 2 / 3) {
        // A little above the centre, inside the band.
        const int top = std::clamp(int(h / 2.0 - size * 0.8), bandTop, bandBottom - size);
        m_iconRect = QRect((w - size) / 2, top, size, size);
    } else {
        m_iconRect = QRect();
    }
    m_picture->update();
    for (QWidget *above : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_price)}) above->raise();
    if (m_badge) m_badge->raise();
    m_corner->raise();
}

void ProductCard::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    place();
}

void ProductCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(AppColors::color(AppColors::white));
    if (m_count > 0)
        p.setPen(QPen(categoryStyle(m_product.category).color, 2.5));
    else
        p.setPen(QPen(AppColors::color(AppColors::pos::cardEdge), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
}

} // namespace app::pos

#include "ProductCard.moc"
#include "moc_ProductCard.cpp"
