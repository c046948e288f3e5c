#include "modules/pos/widgets/ProductCard.h"

#include "shared/widgets/PaintedText.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/utils/DecimalText.h"
#include "core/utils/MoneyText.h"
#include "modules/pos/PosText.h"
#include "modules/pos/widgets/PosControls.h"
#include "platform/ui/Motion.h"
#include "shared/widgets/NetworkImage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>
#include <cmath>

namespace app::pos {

namespace {

constexpr int kRadius = 14;

// The card's top edge that its corner (stock badge, count or plus) takes.
constexpr int kCornerRoom = 36;

// `text` broken at spaces into lines of at most `width` (a word wider than a line breaks where the line ends), at
// most `maxLines` of them: the last one holds the rest (drawn cut with an ellipsis where it does not fit).
QStringList nameLines(const QString &text, const QFontMetrics &fm, int width, int maxLines) {
    QStringList lines;
    QString rest = text.trimmed();
    while (!rest.isEmpty()) {
        if (int(lines.size()) == maxLines - 1 || fm.horizontalAdvance(rest) <= width) {
            lines << rest;
            break;
        }
        int cut = int(rest.size());
        while (cut > 1 && fm.horizontalAdvance(rest.left(cut)) > width) --cut;
        const int space = int(rest.left(cut + 1).lastIndexOf(QLatin1Char(' ')));
        if (space > 0) cut = space;
        lines << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    return lines;
}

// The name and price over the lower part's dark gradient.
class CardText : public QWidget {
public:
    CardText(const ProductCard *card, QWidget *parent) : QWidget(parent), m_card(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int w = width(), h = height();
        const int step = w < 160 ? 0 : w < 260 ? 1 : 2;
        const int pad = step == 0 ? 8 : step == 1 ? 10 : 12;
        QFont name = font();
        name.setPixelSize(step == 0 ? 12 : step == 1 ? 14 : 16);
        name.setWeight(QFont::Bold);
        QFont price = font();
        price.setPixelSize(step == 0 ? 12 : step == 1 ? 13 : 15);
        price.setWeight(QFont::ExtraBold);
        const QFontMetrics pm(price);
        const QFontMetrics nm(name);
        const QRect priceBox(pad, h - pad - pm.height(), w - 2 * pad, pm.height());
        // The name takes the lines it needs, up to the room below the corner's badges; only a name longer than
        // that is cut with an ellipsis.
        const int lineWidth = w - 2 * pad;
        const int room = priceBox.top() - 2 - kCornerRoom;
        const int maxLines = qMax(2, room / nm.height());
        const QStringList lines = nameLines(m_card->product().name, nm, lineWidth, maxLines);
        const int top = priceBox.top() - 2 - int(lines.size()) * nm.height();

        // The dark gradient under the texts starts above the name, however many lines it takes.
        const qreal shadeTop = qMin(h * 0.45, qMax(0.0, top - h * 0.15));
        QLinearGradient shade(0, shadeTop, 0, h);
        shade.setColorAt(0, AppColors::translucent(AppColors::black, 0));
        shade.setColorAt(1, AppColors::translucent(AppColors::black, 170));
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        p.setClipPath(clip);
        p.fillRect(rect(), shade);
        p.setPen(AppColors::color(AppColors::white));
        p.setFont(price);
        PaintedText::draw(p, this, priceBox, Qt::AlignLeft | Qt::AlignVCenter, m_card->priceText());
        p.setFont(name);
        int y = top;
        for (int i = 0; i < lines.size(); ++i) {
            const bool cutHere = i == maxLines - 1; // only the name's last line may end with "…"
            PaintedText::draw(p, this, QRect(pad, y, lineWidth, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              lines.at(i), cutHere ? PaintedText::MayShorten : PaintedText::Whole);
            y += nm.height();
        }
    }

private:
    const ProductCard *m_card;
};

// A round button of the corner that takes its own presses (the card's tap and long press stay out of it).
class MinusButton : public QWidget {
public:
    MinusButton(QColor color, std::function<void()> action, QWidget *parent)
        : QWidget(parent), m_color(std::move(color)), m_action(std::move(action)) {
        setObjectName(QStringLiteral("cardMinus"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(26, 26);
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
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override {
        e->accept();
        if (rect().contains(e->position().toPoint()) && m_action) m_action();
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
    const CategoryStyle style = categoryStyle(m_product.category);
    m_picture = new NetworkImage(
        0, kRadius,
        [style](QPainter &p, const QRectF &r) {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, style.color.lighter(135));
            g.setColorAt(1, style.color);
            p.fillRect(r, g);
            const int size = int(std::min(r.width(), r.height()) * 0.36);
            const QRectF icon(r.center().x() - size / 2.0, r.center().y() - size * 0.8, size, size);
            p.drawPixmap(icon.toRect(), AppEmoji::pixmap(style.emoji, size));
        },
        this);
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_picture->setUrl(m_product.imageUrl.value_or(QString()));
    m_overlay = new CardText(this, this);

    switch (stockStateOf(m_product)) {
    case StockState::out:
        m_badge = new StockBadge(QStringLiteral("Hết"), AppColors::color(AppColors::pos::outOfStock),
                                 AppColors::color(AppColors::pos::outOfStockFill), this);
        break;
    case StockState::low:
        m_badge = new StockBadge(quantityText(m_product.stockQty),
                                 AppColors::color(AppColors::pos::lowStock),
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
    m_press = new QTimer(this);
    m_press->setSingleShot(true);
    m_press->setInterval(kLongPressMs);
    connect(m_press, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        if (onLongPress) onLongPress();
    });
    if (isOutOfStock()) platform::ui::anim::setOpacity(this, 0.45);
    setCount(0);
}

bool ProductCard::isOutOfStock() const { return stockStateOf(m_product) == StockState::out; }

QString ProductCard::stockText() const { return m_badge ? m_badge->text() : QString(); }

QString ProductCard::priceText() const { return fmtVnd(std::trunc(m_product.sellPrice)); }

int ProductCard::step() const { return width() < 160 ? 0 : width() < 260 ? 1 : 2; }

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

void ProductCard::place() {
    const int pad = step() == 0 ? 6 : 8;
    const QRect inside = rect().adjusted(2, 2, -2, -2); // the border stays in view
    m_picture->setGeometry(inside);
    m_overlay->setGeometry(inside);
    if (m_badge) {
        m_badge->adjustSize();
        m_badge->move(pad, pad);
        m_badge->raise();
    }
    m_corner->adjustSize();
    m_corner->move(width() - pad - m_corner->width(), pad);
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

void ProductCard::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    m_longPressed = false;
    m_press->start();
}

void ProductCard::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(event);
    const bool pending = m_press->isActive();
    m_press->stop();
    if (!pending || m_longPressed || !rect().contains(event->position().toPoint())) return;
    if (isOutOfStock()) return;
    if (onTap) onTap(event->globalPosition().toPoint());
}

} // namespace app::pos

#include "moc_ProductCard.cpp"
