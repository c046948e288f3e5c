/*
 * Builds and paints the dashboard's header band. The constructor lays out a top row with the
 * titles and the two tap squares, and below it a slot that holds either the revenue figures or the
 * create-store card. After that the setters push new values into the existing widgets, and taps
 * leave as signals for the owner to act on. The band and both squares are drawn by hand in their
 * paint events, so a state they read there needs a repaint to show.
 */
#include "modules/dashboard/widgets/DashboardHeader.h"

#include "shared/widgets/PaintedText.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/utils/MoneyText.h"
#include "modules/dashboard/widgets/CreateStoreCta.h"
#include "modules/dashboard/widgets/DashboardCards.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace app::dashboard {

namespace C = AppColors::dashboard;

// A 40-px square on the header: the bell (highlighted with a badge when there are items) or the "VL" letters.
class TapSquare : public TapArea {
public:
    // The widget is 42 px wide and the painted square 40: paintSquare leaves 1 px free on each
    // side.
    explicit TapSquare(QWidget *parent) : TapArea(parent) { setFixedSize(42, 42); }

protected:
    // Takes the caller's open painter instead of making its own, so that a paint event can go on
    // drawing its letters, icon or badge over the face with the same painter. It leaves
    // antialiasing on and no pen set, so text drawn afterwards needs a pen first.
    void paintSquare(QPainter &p, QColor face) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintSquare(p, AppColors::translucent(AppColors::warmOrange, 255));
        p.setPen(Qt::white);
        p.setFont(outfitFont(15, QFont::ExtraBold));
        PaintedText::draw(p, this, rect(), Qt::AlignCenter, QStringLiteral("VL"));
    }
};

// Reuses the square's size, tap handling and face but replaces the whole paint event, so the "VL"
// letters are not drawn here. A count above 0 switches to the alert face and adds the badge; at 0
// or below the icon is dimmed and no badge appears.
class BellButton : public TapSquare {
public:
    explicit BellButton(QWidget *parent) : TapSquare(parent) {}
    // A plain field: whoever changes it must also call update(), as setLowStockCount does.
    int count = 0;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const bool alert = count > 0;
        paintSquare(p, alert ? AppColors::translucent(C::bellAlert, 60) : AppColors::translucent(AppColors::white, 30));
        if (!alert) p.setOpacity(0.75);
        // 11 px on each side centres the 20 px icon in the 42 px widget. The pixmap is asked for
        // at the screen's pixel ratio to stay sharp on dense displays.
        p.drawPixmap(QRect(11, 11, 20, 20), AppEmoji::pixmap(QStringLiteral("🔔"), 20, devicePixelRatioF()));
        // The dimming is meant for the icon alone, so opacity goes back to full before anything
        // else is drawn.
        p.setOpacity(1);
        if (!alert) return;
        const QString badge = count > 99 ? QStringLiteral("99+") : QString::number(count);
        QFont f = outfitFont(10, QFont::Bold);
        p.setFont(f);
        // The badge grows with its text but is never narrower than its height of 16, so one digit
        // gives a circle. Text 6 px wide needs 14 and gets 16; text 20 px wide gets 28, and the
        // box then starts at x = 42 - 28 = 14, flush with the right edge.
        const int w = qMax(16, QFontMetrics(f).horizontalAdvance(badge) + 8);
        const QRectF box(width() - w, 0, w, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::color(AppColors::red));
        p.drawRoundedRect(box, 8, 8);
        p.setPen(Qt::white);
        PaintedText::draw(p, this, box, Qt::AlignCenter, badge);
    }
};

// The store's name in a pill: as wide as the name on one line, and over more lines where its line is narrower.
class NamePill : public QLabel {
public:
    explicit NamePill(QWidget *parent) : QLabel(parent) {
        setObjectName(QStringLiteral("storePill"));
        setTextFormat(Qt::PlainText); // the store's name as written
        setWordWrap(true);
        setContentsMargins(9, 2, 9, 2);
    }
    // A word-wrapping QLabel would by itself suggest a narrower, wrapped shape. Asking for the
    // full one-line width keeps the name on one line while there is room: a name 100 px wide asks
    // for 100 + 9 + 9 + 2 = 120. The height is then worked out for that same width.
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        const int width = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2;
        return {width, heightForWidth(width)};
    }
};

namespace {

// The colour is set through a style sheet, so a later setStyleSheet on the returned label replaces
// it and must name the colour again.
QLabel *label(const QString &text, QFont font, QColor color, QWidget *parent, bool elide = false) {
    auto *l = elide ? new ElidedLabel(text, parent) : new QLabel(text, parent);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(color)));
    return l;
}

} // namespace

DashboardHeader::DashboardHeader(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardHeader"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 22);
    col->setSpacing(16);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(6);
    // The store's name, whole: a long one goes on over more lines.
    m_title = label(QString(), outfitFont(22, QFont::ExtraBold), Qt::white, this);
    m_title->setWordWrap(true);
    // An explicit minimum overrides the label's own minimum size, so a long word in the title
    // cannot force the whole header wider.
    m_title->setMinimumWidth(1);
    titles->addWidget(m_title);
    // The pill and the date on one line where they fit; else the date goes below, and a long store name goes on
    // over more lines in its pill.
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("pillLine"));
    auto *flow = new FlowLayout(line, 8, 6);
    m_pill = new NamePill(line);
    m_pill->setFont(outfitFont(11, QFont::Bold));
    m_pill->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 9px;")
                              .arg(AppColors::css(AppColors::warmOrange, 0.85)));
    flow->addWidget(m_pill);
    m_date = label(QString(), outfitFont(12), AppColors::translucent(AppColors::white, 170), line);
    flow->addWidget(m_date);
    titles->addWidget(line);
    // The titles take all the spare width; the squares keep their fixed size and, aligned to the
    // top, stay in place when the title wraps.
    top->addLayout(titles, 1);
    m_bell = new BellButton(this);
    m_bell->setObjectName(QStringLiteral("lowStockBell"));
    m_bell->onTap = [this] { emit bellTapped(); };
    top->addWidget(m_bell, 0, Qt::AlignTop);
    m_avatar = new TapSquare(this);
    m_avatar->setObjectName(QStringLiteral("settingsAvatar"));
    m_avatar->onTap = [this] { emit avatarTapped(); };
    top->addWidget(m_avatar, 0, Qt::AlignTop);
    col->addLayout(top);

    // The slot shared by the figures and the create-store card; setHasStore switches between them.
    m_bottom = new QVBoxLayout;
    m_bottom->setSpacing(0);
    m_figures = new QWidget(this);
    auto *fig = new QVBoxLayout(m_figures);
    fig->setContentsMargins(0, 0, 0, 0);
    fig->setSpacing(6);
    fig->addWidget(label(QStringLiteral("DOANH THU HÔM NAY"), outfitFont(11, QFont::Bold),
                         AppColors::translucent(AppColors::white, 150), m_figures));
    m_revenue = label(fmtVnd(0.0), outfitFont(30, QFont::ExtraBold), Qt::white, m_figures);
    fig->addWidget(m_revenue);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    QLabel *ready = label(QStringLiteral("● Sẵn sàng"), outfitFont(12, QFont::Bold), AppColors::color(C::ready), m_figures);
    // Replaces the sheet set by label(), hence the repeated text colour.
    ready->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 13px; padding: 4px 10px;")
                             .arg(AppColors::css(C::ready), AppColors::css(C::ready, 0.15)));
    pills->addWidget(ready);
    m_orders = new HeaderPill(QStringLiteral("receipt"), QStringLiteral("Số đơn"), m_figures);
    m_customers = new HeaderPill(QStringLiteral("people"), QStringLiteral("Khách"), m_figures);
    pills->addWidget(m_orders);
    pills->addWidget(m_customers);
    pills->addStretch(1);
    fig->addLayout(pills);
    m_bottom->addWidget(m_figures);
    col->addLayout(m_bottom);
}

void DashboardHeader::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, AppColors::color(C::header));
    g.setColorAt(1, AppColors::color(C::headerDeep));
    QPainterPath path;
    // The path starts 30 px above the widget, so the top corners, with a radius of 28, are cut off
    // and the band meets the top edge square. Only the bottom corners look round.
    path.addRoundedRect(QRectF(rect()).adjusted(0, -30, 0, 0), 28, 28);
    p.fillPath(path, g);
}

void DashboardHeader::setTitle(const QString &title, const QString &pill, const QString &date) {
    m_title->setText(title);
    m_pill->setText(pill);
    m_date->setText(date);
}

void DashboardHeader::setLowStockCount(int count) {
    m_bell->count = count;
    m_bell->update();
}

// May be called repeatedly with the same value: an existing card is kept, and the figures are only
// hidden, so they hold their last values for when a store appears.
void DashboardHeader::setHasStore(bool hasStore) {
    m_figures->setVisible(hasStore);
    if (hasStore) {
        // deleteLater keeps the card alive until control is back in the event loop, so this can be
        // called from a handler of createStoreRequested while the card's own callback is still
        // running. The pointer is cleared at once so that a following setHasStore(false) builds a
        // new card.
        if (m_cta) m_cta->deleteLater();
        m_cta = nullptr;
        return;
    }
    if (m_cta) return;
    m_cta = new CreateStoreCta([this] { emit createStoreRequested(); }, this);
    m_bottom->addWidget(m_cta);
}

void DashboardHeader::setFigures(double revenue, int orderCount, int uniqueCustomers) {
    m_revenue->setText(fmtVnd(revenue));
    m_orders->setValue(QString::number(orderCount));
    m_customers->setValue(QString::number(uniqueCustomers));
}

QString DashboardHeader::title() const { return m_title->text(); }
QString DashboardHeader::pill() const { return m_pill->text(); }
QString DashboardHeader::date() const { return m_date->text(); }
int DashboardHeader::bellCount() const { return m_bell->count; }
bool DashboardHeader::bellHighlighted() const { return m_bell->count > 0; }
// isVisibleTo asks whether the figures would show if the header did, so the answer is right even
// before the window is shown. Without a store the text is empty.
QString DashboardHeader::revenueText() const { return m_figures->isVisibleTo(this) ? m_revenue->text() : QString(); }
QStringList DashboardHeader::pillTexts() const { return {m_orders->text(), m_customers->text()}; }
QWidget *DashboardHeader::bell() const { return m_bell; }
QWidget *DashboardHeader::avatar() const { return m_avatar; }

} // namespace app::dashboard

#include "moc_DashboardHeader.cpp"
