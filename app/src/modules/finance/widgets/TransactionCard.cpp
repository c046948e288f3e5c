/*
 * Shows one finance record as a card and turns a long press or a far enough swipe to the left into
 * a call of the delete action. The visible card is a child, m_face, that setOffset slides over
 * this widget, which paints the red strip and the bin in the space set free. A press starts the
 * timer, a move either cancels it or becomes a swipe, and the release decides and springs the face
 * back. The card never removes itself: it calls m_onDelete at most once per press and leaves the
 * rest to the owner. Text and colours go through render, both at construction and on setRecord.
 */
#include "modules/finance/widgets/TransactionCard.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/finance/FinanceText.h"
#include "modules/finance/providers/FinanceClock.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace app::cashbook {

namespace {

// Paints its own rounded navy tint, since the two labels inside have no background. Its tap action
// is set by render after construction.
class AutoTag : public TapArea {
public:
    explicit AutoTag(QWidget *parent) : TapArea(parent) {
        setObjectName(QStringLiteral("autoTag"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(6, 1, 6, 1);
        row->setSpacing(3);
        auto *text = styledLabel(QStringLiteral("Auto"), 10, QFont::Bold, AppColors::css(AppColors::navy), this);
        auto *icon = new QLabel(this);
        icon->setPixmap(
            AppIcons::pixmap(QStringLiteral("info"), AppColors::color(AppColors::navy), 11, devicePixelRatioF()));
        row->addWidget(text);
        row->addWidget(icon);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::translucent(AppColors::navy, 26));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

QColor recordColor(const FinanceRecordModel &r) {
    return AppColors::color(r.isIncome() ? AppColors::green : AppColors::red);
}

// The type's arrow, drawn once per colour and direction.
QPixmap arrowFor(bool income, qreal dpr) {
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1@%2").arg(income).arg(dpr);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, AppIcons::pixmap(income ? QStringLiteral("arrow_down") : QStringLiteral("arrow_up"),
                                                AppColors::color(income ? AppColors::green : AppColors::red), 22, dpr));
    return *it;
}

// Uses the palette and not a style sheet, so a card that gets another record can change its
// colours cheaply and repeatedly.
void setTextColor(QWidget *w, const QColor &color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

// The white card with its border and the type's tile; the labels sit to the right of the tile.
class CardFace : public QWidget {
public:
    // Shared by the painting here and by the left margin of the card's row, which must leave the
    // tile's space free.
    static constexpr int kTile = 40;
    using QWidget::QWidget;
    // A plain field: setting it does not repaint, so render calls update() on the face afterwards.
    bool income = true;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::color(AppColors::line), 1));
        p.setBrush(AppColors::color(AppColors::white));
        // Half a pixel inwards puts the 1 wide pen fully inside the widget; on the bare rectangle
        // its outer half would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        const QRectF tile(12, (height() - kTile) / 2.0, kTile, kTile);
        QColor tint = AppColors::color(income ? AppColors::green : AppColors::red);
        tint.setAlphaF(0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(tile, 10, 10);
        // The arrow is 22 in size, so stepping back 11 both ways from the tile's centre places it
        // in the middle.
        p.drawPixmap(tile.center() - QPointF(11, 11), arrowFor(income, devicePixelRatioF()));
    }
};

} // namespace

// Answers a reference to a single value shared by all cards. Writing to it changes the hold time
// from the next press on, because mousePressEvent reads it each time.
int &TransactionCard::longPressMs() {
    static int ms = 500;
    return ms;
}

TransactionCard::TransactionCard(FinanceRecordModel record, std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent), m_record(std::move(record)), m_onDelete(std::move(onDelete)), m_longPress(new QTimer(this)),
      m_spring(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("transactionCard_") + m_record.id);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The face is in no layout of this widget; setOffset alone places it, which is what lets it
    // slide.
    auto *face = new CardFace(this);
    m_face = face;
    auto *row = new QHBoxLayout(m_face);
    // The left margin is 12 + 40 + 12 = 64: the gap before the painted tile, the tile, and the gap
    // after it.
    row->setContentsMargins(12 + CardFace::kTile + 12, 10, 14, 10);
    row->setSpacing(12);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(4);
    m_title = new ElidedLabel(m_face);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setProperty("elides", true); // the row's description: one line, cut with "…"
    m_title->setFont(pixelFont(m_title->font(), 14, QFont::DemiBold));
    setTextColor(m_title, AppColors::color(AppColors::ink));
    middle->addWidget(m_title);
    m_sub = new QHBoxLayout;
    m_sub->setSpacing(6);
    m_time = new QLabel(m_face);
    m_time->setObjectName(QStringLiteral("cardTime"));
    m_time->setFont(pixelFont(m_time->font(), 11));
    holdInk(m_time);
    setTextColor(m_time, AppColors::color(AppColors::mutedGrey));
    m_sub->addWidget(m_time);
    m_sub->addStretch(1);
    middle->addLayout(m_sub);
    // The title column takes the spare width and gives way first; the amount keeps the width of
    // its text.
    row->addLayout(middle, 1);

    m_amount = new QLabel(m_face);
    m_amount->setObjectName(QStringLiteral("cardAmount"));
    m_amount->setFont(pixelFont(m_amount->font(), 15, QFont::Bold));
    row->addWidget(m_amount);

    m_longPress->setSingleShot(true);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        // The timer may fire just as the press ends or turns into a swipe, so the state is checked
        // again here.
        if (!m_pressed || m_swiping || !m_onDelete) return;
        // Set before the action runs, so the release that follows the long press does not ask for
        // the delete a second time.
        m_consumed = true;
        m_onDelete();
    });
    // OutBack runs a little past its end value, so on the way back to 0 the offset is above 0 for
    // a moment. paintEvent paints no strip then.
    m_spring->setEasingCurve(QEasingCurve::OutBack);
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOffset(v.toInt()); });

    render(financeNow());
}

// Reuses the widgets of the card for new data; `now` is the reference for the day's label.
void TransactionCard::setRecord(FinanceRecordModel record, const QDateTime &now) {
    m_record = std::move(record);
    render(now);
}

void TransactionCard::render(const QDateTime &now) {
    static_cast<CardFace *>(m_face)->income = m_record.isIncome();
    const QString fallback = m_record.isIncome() ? QStringLiteral("Thu tiền") : QStringLiteral("Chi tiền");
    m_title->setText(m_record.description.value_or(fallback));
    // The tag is made the first time an automatic record is shown and is kept from then on. Later
    // calls just show or hide it, so a reused card never gets a second one. Position 0 puts it in
    // front of the time.
    if (m_record.isAuto && !m_autoTag) {
        auto *tag = new AutoTag(m_face);
        tag->onTap = [this] { showAutoNotice(); };
        m_autoTag = tag;
        m_sub->insertWidget(0, tag);
    }
    if (m_autoTag) m_autoTag->setVisible(m_record.isAuto);
    m_time->setText(m_record.recordedAt.toLocalTime().toString(QStringLiteral("HH:mm")) + QStringLiteral("  •  ") +
                    _dayLabel(m_record.recordedAt, now));
    m_amount->setText(signedAmountText(m_record));
    setTextColor(m_amount, recordColor(m_record));
    m_face->update();
    // The tag and the texts can change the face's size hint, on which this card's own hint is
    // based, so the layout is told to ask again.
    updateGeometry();
}

QString TransactionCard::titleText() const { return m_title->text(); }
QString TransactionCard::timeText() const { return m_time->text(); }
QString TransactionCard::amountText() const { return m_amount->text(); }

// The 8 is the gap of 4 above and below the face; setOffset takes the same 8 off the height.
QSize TransactionCard::sizeHint() const { return {320, m_face->sizeHint().height() + 8}; }
QSize TransactionCard::minimumSizeHint() const { return {120, m_face->sizeHint().height() + 8}; }

// Applies the current offset again, so the face follows the new size even in the middle of a
// swipe.
void TransactionCard::resizeEvent(QResizeEvent *) { setOffset(m_offset); }

void TransactionCard::setOffset(int offset) {
    m_offset = offset;
    // The face keeps its full width and moves out past the left edge, where this widget clips it;
    // its content is not squeezed.
    m_face->setGeometry(offset, 4, width(), height() - 8);
    update();
}

void TransactionCard::paintEvent(QPaintEvent *) {
    // The strip is needed only while the face is moved to the left. It covers the full width, and
    // the face hides the part it still lies on.
    if (m_offset >= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0, 4, 0, -4);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::translucent(AppColors::red, 26));
    p.drawRoundedRect(area, 14, 14);
    const QPixmap bin =
        AppIcons::pixmap(QStringLiteral("delete"), AppColors::color(AppColors::red), 24, devicePixelRatioF());
    // The bin is 24 wide and ends 20 before the right edge: on a card 320 wide it starts at 276.
    p.drawPixmap(QPointF(area.right() - 24 - 20, area.center().y() - 12), bin);
}

void TransactionCard::mousePressEvent(QMouseEvent *event) {
    // Without a delete action no gesture begins. m_pressed stays false, so moves and the release
    // also go to the base class.
    if (event->button() != Qt::LeftButton || !m_onDelete) return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_swiping = false;
    m_consumed = false;
    m_pressAt = event->position().toPoint();
    // Catches a card that is still springing back; otherwise the animation would go on moving the
    // face against the finger.
    m_spring->stop();
    m_longPress->start(longPressMs());
}

void TransactionCard::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressed) return QWidget::mouseMoveEvent(event);
    const QPoint d = event->position().toPoint() - m_pressAt;
    // Movement of up to 8 counts as a still hand and leaves the long press running. Past that the
    // timer stops, and the gesture is a swipe if it goes left more than up or down: (-12, 3) is
    // one, (2, 10) is not. The test runs again on later moves until a swipe is found, which then
    // lasts until the release.
    if (!m_swiping && d.manhattanLength() > 8) {
        m_longPress->stop();
        m_swiping = d.x() < 0 && std::abs(d.x()) > std::abs(d.y());
    }
    // The face follows the pointer to the left by at most its own width and never goes right of
    // its place.
    if (m_swiping) setOffset(std::clamp(d.x(), -width(), 0));
}

void TransactionCard::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_pressed) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    m_longPress->stop();
    // Worked out before springBack, which sets the offset to 0 at once when there is no animation
    // to play.
    const bool completed = m_swiping && -m_offset >= width() * kSwipeShare;
    m_swiping = false;
    if (m_offset != 0) springBack();
    // Comes last, after the press state is reset and the return has started, so the card is back
    // in order whatever the owner does with the request.
    if (completed && !m_consumed && m_onDelete) m_onDelete();
}

void TransactionCard::springBack() {
    m_spring->stop();
    const int ms = platform::ui::Motion::duration(250);
    // With no duration to play the face jumps home directly.
    if (ms <= 0) return setOffset(0);
    m_spring->setDuration(ms);
    m_spring->setStartValue(m_offset);
    m_spring->setEndValue(0);
    m_spring->start();
}

void TransactionCard::showAutoNotice() {
    // Takes down the notice already shown before the new one, so repeated taps on the tag do not
    // line up several.
    platform::ui::Snack::hide(this);
    // A record without a description is named with the general word "giao dịch" instead. Tapping
    // the tag just explains; it changes nothing on the record.
    const QString text = QStringLiteral("Tự động từ: ") + m_record.description.value_or(QStringLiteral("giao dịch")) +
                         QStringLiteral(". Không thể xóa thủ công.");
    platform::ui::Snack::show(this, text,
                              {.durationMs = 3000,
                               .background = AppColors::color(AppColors::navy),
                               .icon = AppIcons::icon(QStringLiteral("info"), Qt::white, 18)});
}

} // namespace app::cashbook

#include "moc_TransactionCard.cpp"
