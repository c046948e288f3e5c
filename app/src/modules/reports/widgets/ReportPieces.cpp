/*
 * Builds the report screen's widgets in code, styled by per-widget style sheets with colours from
 * AppColors. The free functions create a widget under the given parent and return it ready for a
 * layout, and they build on each other: the labels share one styling helper, and the loading and
 * figure cards start from the same white card. FitText paints its own text and picks the font size
 * at paint time. HeroCard and SmallStat are filled after construction through setValue, and
 * HeroCard passes its value to a FitText.
 */
#include "modules/reports/widgets/ReportPieces.h"

#include "platform/ui/WrittenText.h"
#include "shared/widgets/PaintedText.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::reports {

namespace {
// Both the colour overloads and the wrapping variant end here, so a change of the shared label
// style belongs in this place. An empty object name is skipped, which leaves the label unnamed.
QLabel *styledReportLabel(QLabel *l, int px, int weight, const QString &cssColor, const QString &objectName) {
    if (!objectName.isEmpty()) l->setObjectName(objectName);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                         .arg(cssColor)
                         .arg(px)
                         .arg(weight));
    return l;
}
} // namespace

// Takes the colour as style sheet text, which lets callers pass one with an opacity, as the header
// cards do with white at 0.75.
QLabel *label(const QString &text, int px, int weight, const QString &cssColor, QWidget *parent,
              const QString &objectName) {
    return styledReportLabel(new QLabel(text, parent), px, weight, cssColor, objectName);
}

QLabel *nameLabel(const QString &text, int px, int weight, QRgb color, QWidget *parent, const QString &objectName) {
    QLabel *label = styledReportLabel(new QLabel(text, parent), px, weight, AppColors::css(color), objectName);
    // Wrapping makes the label's height depend on its width, so a long name makes its row taller
    // instead of wider.
    label->setWordWrap(true);
    return label;
}

QLabel *label(const QString &text, int px, int weight, QRgb color, QWidget *parent, const QString &objectName) {
    return label(text, px, weight, AppColors::css(color), parent, objectName);
}

QFrame *card(QWidget *parent, QVBoxLayout **inner, int radius) {
    auto *c = new QFrame(parent);
    c->setObjectName(QStringLiteral("reportCard"));
    c->setAttribute(Qt::WA_StyledBackground);
    // The selector names the object because QLabel is itself a QFrame: a plain QFrame rule would
    // put the border and background on the labels inside too. A card that is given another object
    // name loses this style.
    c->setStyleSheet(QStringLiteral("QFrame#reportCard { background: %1; border: 1px solid %2; border-radius: %3px; }")
                         .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::reports::cardLine))
                         .arg(radius));
    auto *col = new QVBoxLayout(c);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(6);
    // `inner` may be null when the caller does not need the column; the layout belongs to the card
    // either way.
    if (inner) *inner = col;
    return c;
}

QLabel *iconTile(const QString &icon, QRgb color, int size, QWidget *parent) {
    auto *tile = new QLabel(parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    // Integer arithmetic: a tile of 30 gets an icon of 30 * 5 / 9 = 16 and a corner radius of 30 /
    // 4 = 7. The parent must not be null, as its pixel ratio is read for a sharp icon.
    tile->setPixmap(AppIcons::pixmap(icon, AppColors::color(color), size * 5 / 9, parent->devicePixelRatioF()));
    tile->setStyleSheet(
        QStringLiteral("background: %1; border-radius: %2px;").arg(AppColors::css(color, 0.12)).arg(size / 4));
    return tile;
}

QWidget *sectionHeader(const QString &icon, const QString &title, QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(iconTile(icon, AppColors::reports::navy, 30, w));
    // The stretch of 1 gives the title all the width left beside the fixed tile.
    row->addWidget(label(title, 15, 800, AppColors::reports::navy, w, QStringLiteral("reportSectionTitle")), 1);
    return w;
}

// Unlike in `card`, both out pointers are written without a check and must not be null.
QWidget *scrollingColumn(QWidget *parent, const QString &name, QWidget **content, QVBoxLayout **column, int top) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The page takes the viewport's width, so wrapped labels reflow on a resize. With the
    // horizontal bar off, content that cannot get that narrow is not reachable by a bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    *content = new QWidget(scroll);
    (*content)->setObjectName(name + QStringLiteral("Content"));
    *column = new QVBoxLayout(*content);
    (*column)->setContentsMargins(16, top, 16, 24);
    (*column)->setSpacing(10);
    // The scroll area takes ownership of the page here, and QScrollArea needs the page's layout to
    // be in place before this call.
    scroll->setWidget(*content);
    return scroll;
}

QPushButton *flatButton(const QString &text, const QString &icon, QWidget *parent, const QString &objectName) {
    const QRgb navy = AppColors::reports::navy;
    auto *b = platform::ui::writtenButton(text, parent);
    b->setObjectName(objectName);
    if (!icon.isEmpty()) b->setIcon(AppIcons::icon(icon, AppColors::color(navy), 18));
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; font-weight: 700;"
                                    " font-size: 14px; min-height: 36px; padding: 0 12px; }")
                         .arg(AppColors::css(navy)));
    return b;
}

// The error text starts empty and the retry button has no action yet; both are returned for the
// caller to set. They are children of `view`, so the pointers last only as long as it does.
CloudErrorView cloudErrorView(const QString &title, const QString &prefix, QWidget *parent) {
    CloudErrorView out;
    out.view = new QWidget(parent);
    out.view->setObjectName(prefix + QStringLiteral("Error"));
    auto *col = new QVBoxLayout(out.view);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(8);
    // This stretch and the equal one at the end keep the group vertically centred.
    col->addStretch(1);
    auto *cloud = new QLabel(out.view);
    cloud->setPixmap(AppIcons::pixmap(QStringLiteral("cloud_off"), AppColors::color(AppColors::mutedGrey), 48,
                                      out.view->devicePixelRatioF()));
    col->addWidget(cloud, 0, Qt::AlignHCenter);
    QLabel *heading = label(title, 15, 800, AppColors::deepNavy, out.view);
    heading->setAlignment(Qt::AlignCenter);
    col->addWidget(heading);
    out.text = label(QString(), 12, 500, AppColors::reports::red, out.view, prefix + QStringLiteral("ErrorText"));
    out.text->setAlignment(Qt::AlignCenter);
    out.text->setWordWrap(true);
    out.text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(out.text);
    out.retry = flatButton(QStringLiteral("Thử lại"), QStringLiteral("refresh"), out.view, prefix + QStringLiteral("Retry"));
    col->addWidget(out.retry, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return out;
}

QWidget *loadingCard(QWidget *parent) {
    QVBoxLayout *col = nullptr;
    QFrame *c = card(parent, &col);
    c->setObjectName(QStringLiteral("reportCard"));
    c->setFixedHeight(140);
    col->addStretch(1);
    col->addWidget(new BusyRing(AppColors::color(AppColors::reports::navy), 28, c), 0, Qt::AlignCenter);
    col->addStretch(1);
    c->setAccessibleName(QStringLiteral("reportLoadingCard"));
    return c;
}

// ---- FitText

FitText::FitText(int maxPx, int weight, QRgb color, QWidget *parent)
    : QWidget(parent), m_maxPx(maxPx), m_weight(weight), m_color(color) {
    // The width comes from the layout alone. If the text's length counted, a long value would
    // widen the widget instead of shrinking the type.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // A line of the largest size, accents included.
    QFont f = font();
    f.setWeight(QFont::Weight(weight));
    f.setPixelSize(maxPx);
    // The height stays that of the largest size, so the lines below do not move when the text
    // shrinks. For 26 the lower bound is 26 + 26 / 3 = 34.
    setFixedHeight(qMax(maxPx + maxPx / 3, QFontMetrics(f).height()));
}

void FitText::setText(const QString &text) {
    m_text = text;
    setAccessibleName(text);
    // A repaint is enough, because neither the fixed height nor the size hint depends on the text.
    update();
}

// Tries each size from the largest down and returns the first whose advance fits. If a text took 5
// pixels of width per pixel of size, a maximum of 26 in a width of 100 would give 20. An empty
// text gets the maximum. 6 is the floor and is returned without measuring.
int FitText::fittedPixelSize() const {
    QFont f = font();
    f.setWeight(QFont::Weight(m_weight));
    for (int px = m_maxPx; px > 6; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(m_text) <= width()) return px;
    }
    return 6;
}

QSize FitText::sizeHint() const { return {60, height()}; }
QSize FitText::minimumSizeHint() const { return {10, height()}; }

void FitText::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = font();
    f.setWeight(QFont::Weight(m_weight));
    // Worked out anew on each paint, so a new width or text needs no stored size to be kept in
    // step.
    f.setPixelSize(fittedPixelSize());
    p.setFont(f);
    p.setPen(AppColors::color(m_color));
    PaintedText::draw(p, this, rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

// ---- HeroCard

HeroCard::HeroCard(const QString &labelText, QRgb dot, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("reportHeroCard"));
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the border off the child labels, and the translucent white lets the
    // background behind the card show through.
    setStyleSheet(QStringLiteral("#reportHeroCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(AppColors::css(AppColors::white, 0.1), AppColors::css(AppColors::white, 0.15)));
    // Ignoring the width hint leaves the card's width to the surrounding layout, whatever the
    // length of its texts.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    auto *dotLabel = new QLabel(this);
    dotLabel->setFixedSize(8, 8);
    // A radius of 4 on the 8-pixel square makes it a circle.
    dotLabel->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppColors::css(dot)));
    top->addWidget(dotLabel);
    m_label = label(labelText, 12, 600, AppColors::css(AppColors::white, 0.75), this);
    top->addWidget(m_label, 1);
    col->addLayout(top);
    m_value = new FitText(26, 900, AppColors::white, this);
    col->addWidget(m_value);
    m_note = label(QString(), 11, 500, AppColors::css(AppColors::white, 0.6), this);
    col->addWidget(m_note);
}

void HeroCard::setLabel(const QString &text) { m_label->setText(text); }

// Value and note are replaced together, so an empty note clears the previous one.
void HeroCard::setValue(const QString &value, const QString &note) {
    m_value->setText(value);
    m_note->setText(note);
}

// Gives the full text as set, independent of the size it is drawn at.
QString HeroCard::value() const { return m_value->text(); }
QString HeroCard::note() const { return m_note->text(); }

// ---- SmallStat

SmallStat::SmallStat(const QString &labelText, QRgb color, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportSmallStat"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(label(labelText, 11, 500, AppColors::css(AppColors::white, 0.5), this), 0, Qt::AlignHCenter);
    // Empty until the first setValue.
    m_value = label(QString(), 14, 800, color, this);
    col->addWidget(m_value, 0, Qt::AlignHCenter);
}

void SmallStat::setValue(const QString &value) { m_value->setText(value); }
QString SmallStat::value() const { return m_value->text(); }

// ---- statCard

QFrame *statCard(const QString &labelText, const QString &value, const QString &icon, QRgb color, QWidget *parent,
                 const QString &objectName, QRgb iconColor) {
    QVBoxLayout *col = nullptr;
    QFrame *c = card(parent, &col, 12);
    c->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Replaces the wider margins that `card` has set.
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(4);
    auto *iconLabel = new QLabel(c);
    // 0 can stand for "no icon colour" because as a QRgb it is fully transparent black, which
    // would draw nothing.
    iconLabel->setPixmap(AppIcons::pixmap(icon, AppColors::color(iconColor ? iconColor : color), 18, c->devicePixelRatioF()));
    col->addWidget(iconLabel);
    QLabel *v = label(value, 15, 800, color, c, objectName);
    v->setWordWrap(true);
    col->addWidget(v);
    col->addWidget(label(labelText, 11, 500, AppColors::reports::subtle, c));
    return c;
}

} // namespace app::reports

#include "moc_ReportPieces.cpp"
