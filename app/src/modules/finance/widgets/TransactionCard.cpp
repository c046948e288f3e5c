#include "modules/finance/widgets/TransactionCard.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/finance/FinanceText.h"
#include "modules/finance/providers/FinanceClock.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/TapArea.h"

#include <QHBoxLayout>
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

// A one-line label that cuts its text with an ellipsis to the width it is given.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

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

} // namespace

int &TransactionCard::longPressMs() {
    static int ms = 500;
    return ms;
}

TransactionCard::TransactionCard(FinanceRecordModel record, std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent), m_record(std::move(record)), m_onDelete(std::move(onDelete)), m_longPress(new QTimer(this)),
      m_spring(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("transactionCard_") + m_record.id);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_face = new QWidget(this);
    m_face->setObjectName(QStringLiteral("cardFace"));
    m_face->setAttribute(Qt::WA_StyledBackground);
    m_face->setStyleSheet(QStringLiteral("#cardFace { background: %1; border-radius: 14px; border: 1px solid %2; }")
                              .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
    auto *row = new QHBoxLayout(m_face);
    row->setContentsMargins(12, 10, 14, 10);
    row->setSpacing(12);
    m_tile = new QLabel(m_face);
    m_tile->setFixedSize(40, 40);
    m_tile->setAlignment(Qt::AlignCenter);
    row->addWidget(m_tile);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(4);
    m_title = new ElidedLabel(m_face);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setFont(pixelFont(m_title->font(), 14, QFont::DemiBold));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::ink)));
    middle->addWidget(m_title);
    auto *sub = new QHBoxLayout;
    sub->setSpacing(6);
    m_autoTag = new AutoTag(m_face);
    static_cast<AutoTag *>(m_autoTag)->onTap = [this] { showAutoNotice(); };
    m_time = styledLabel(QString(), 11, QFont::Normal, AppColors::css(AppColors::mutedGrey), m_face);
    m_time->setObjectName(QStringLiteral("cardTime"));
    sub->addWidget(m_autoTag);
    sub->addWidget(m_time);
    sub->addStretch(1);
    middle->addLayout(sub);
    row->addLayout(middle, 1);

    m_amount = styledLabel(QString(), 15, QFont::Bold, QString(), m_face);
    m_amount->setObjectName(QStringLiteral("cardAmount"));
    row->addWidget(m_amount);

    m_longPress->setSingleShot(true);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (!m_pressed || m_swiping || !m_onDelete) return;
        m_consumed = true;
        m_onDelete();
    });
    m_spring->setEasingCurve(QEasingCurve::OutBack);
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOffset(v.toInt()); });

    render(financeNow());
}

void TransactionCard::setRecord(FinanceRecordModel record, const QDateTime &now) {
    m_record = std::move(record);
    render(now);
}

void TransactionCard::render(const QDateTime &now) {
    const QColor color = recordColor(m_record);
    QColor tint = color;
    tint.setAlphaF(0.1);
    m_tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(AppColors::css(tint)));
    m_tile->setPixmap(AppIcons::pixmap(m_record.isIncome() ? QStringLiteral("arrow_down") : QStringLiteral("arrow_up"),
                                       color, 22, devicePixelRatioF()));
    const QString fallback = m_record.isIncome() ? QStringLiteral("Thu tiền") : QStringLiteral("Chi tiền");
    m_title->setText(m_record.description.value_or(fallback));
    m_autoTag->setVisible(m_record.isAuto);
    m_time->setText(m_record.recordedAt.toLocalTime().toString(QStringLiteral("HH:mm")) + QStringLiteral("  •  ") +
                    _dayLabel(m_record.recordedAt, now));
    m_amount->setText(signedAmountText(m_record));
    m_amount->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(color)));
    updateGeometry();
}

QString TransactionCard::titleText() const { return m_title->text(); }
QString TransactionCard::timeText() const { return m_time->text(); }
QString TransactionCard::amountText() const { return m_amount->text(); }

QSize TransactionCard::sizeHint() const { return {320, m_face->sizeHint().height() + 8}; }
QSize TransactionCard::minimumSizeHint() const { return {120, m_face->sizeHint().height() + 8}; }

void TransactionCard::resizeEvent(QResizeEvent *) { setOffset(m_offset); }

void TransactionCard::setOffset(int offset) {
    m_offset = offset;
    m_face->setGeometry(offset, 4, width(), height() - 8);
    update();
}

void TransactionCard::paintEvent(QPaintEvent *) {
    if (m_offset >= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0, 4, 0, -4);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::translucent(AppColors::red, 26));
    p.drawRoundedRect(area, 14, 14);
    const QPixmap bin =
        AppIcons::pixmap(QStringLiteral("delete"), AppColors::color(AppColors::red), 24, devicePixelRatioF());
    p.drawPixmap(QPointF(area.right() - 24 - 20, area.center().y() - 12), bin);
}

void TransactionCard::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_onDelete) return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_swiping = false;
    m_consumed = false;
    m_pressAt = event->position().toPoint();
    m_spring->stop();
    m_longPress->start(longPressMs());
}

void TransactionCard::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressed) return QWidget::mouseMoveEvent(event);
    const QPoint d = event->position().toPoint() - m_pressAt;
    if (!m_swiping && d.manhattanLength() > 8) {
        m_longPress->stop();
        m_swiping = d.x() < 0 && std::abs(d.x()) > std::abs(d.y());
    }
    if (m_swiping) setOffset(std::clamp(d.x(), -width(), 0));
}

void TransactionCard::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_pressed) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    m_longPress->stop();
    const bool completed = m_swiping && -m_offset >= width() * kSwipeShare;
    m_swiping = false;
    if (m_offset != 0) springBack();
    if (completed && !m_consumed && m_onDelete) m_onDelete();
}

void TransactionCard::springBack() {
    m_spring->stop();
    const int ms = platform::ui::Motion::duration(250);
    if (ms <= 0) return setOffset(0);
    m_spring->setDuration(ms);
    m_spring->setStartValue(m_offset);
    m_spring->setEndValue(0);
    m_spring->start();
}

void TransactionCard::showAutoNotice() {
    platform::ui::Snack::hide(this);
    const QString text = QStringLiteral("Tự động từ: ") + m_record.description.value_or(QStringLiteral("giao dịch")) +
                         QStringLiteral(". Không thể xóa thủ công.");
    platform::ui::Snack::show(this, text,
                              {.durationMs = 3000,
                               .background = AppColors::color(AppColors::navy),
                               .icon = AppIcons::icon(QStringLiteral("info"), Qt::white, 18)});
}

} // namespace app::cashbook
