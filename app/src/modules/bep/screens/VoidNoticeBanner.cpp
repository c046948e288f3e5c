/*
 * Keeps the order-change notices and shows them in two places, a details box and a pulsing header
 * button. Both views hold a pointer to the same VoidNotices and redraw from unread() whenever it
 * emits changed, so they agree on what is left to read. Notices leave the unread list when they
 * are acknowledged or when the hide timer fires, and both ways add their ids to one dismissed set.
 * The notices object has to outlive the views that point to it.
 */
#include "modules/bep/screens/VoidNoticeBanner.h"

#include "core/theme/AppColors.h"
#include "shared/widgets/ClearLayout.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace app::bep {

namespace C = AppColors::kitchenBoard;
using AppColors::css;

// ------------------------------------------------------------------------------------------------ the notices

int &VoidNotices::autoHideMs() {
    // Returned by reference so a caller can set another delay. The value is read when the
    // countdown starts, so a change does not affect one already running.
    static int ms = 30000;
    return ms;
}

VoidNotices::VoidNotices(QObject *parent) : QObject(parent) {
    m_hide.setSingleShot(true);
    connect(&m_hide, &QTimer::timeout, this, [this] {
        // Dismisses what the list holds when the timer fires, which may differ from what it held
        // when the countdown began.
        for (const VoidNoticeModel &n : m_notices) m_dismissed.insert(n.id);
        emit changed();
    });
}

// Replaces the whole list but leaves the dismissed ids alone, so a notice delivered again after
// being dismissed stays hidden.
void VoidNotices::setNotices(const QList<VoidNoticeModel> &notices) {
    m_notices = notices;
    // Receiving the same number of notices again lets the countdown run on, so repeated refreshes
    // do not keep postponing it. Going from 2 to 3 notices restarts the full delay.
    if (notices.size() != m_lastCount) {
        m_lastCount = notices.size();
        m_hide.start(autoHideMs());
    }
    emit changed();
}

QList<VoidNoticeModel> VoidNotices::unread() const {
    QList<VoidNoticeModel> out;
    for (const VoidNoticeModel &n : m_notices)
        if (!m_dismissed.contains(n.id)) out << n;
    return out;
}

// Dismisses the whole list, including notices the box only counts: with 5 unread, 3 are drawn and
// all 5 are dismissed.
void VoidNotices::acknowledge() {
    for (const VoidNoticeModel &n : m_notices) m_dismissed.insert(n.id);
    emit changed();
}

// ------------------------------------------------------------------------------------------------ the details

VoidNoticeBanner::VoidNoticeBanner(VoidNotices *notices, QWidget *parent) : QFrame(parent), m_notices(notices) {
    setObjectName(QStringLiteral("voidBanner"));
    // The id selector keeps the background and border on the box itself, while the QLabel rule
    // colours the texts inside it.
    setStyleSheet(QStringLiteral("#voidBanner { background: %1; border: 1px solid %2; border-radius: 10px; }"
                                 " QLabel { color: %3; }")
                      .arg(css(C::voidBanner), css(C::waiting), css(C::text)));
    auto *glow = new QGraphicsDropShadowEffect(this); // opened over the board
    glow->setBlurRadius(24);
    glow->setOffset(0, 4);
    glow->setColor(AppColors::color(C::waiting));
    setGraphicsEffect(glow);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("⚠️ THÔNG BÁO SỬA ĐƠN"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    title->setWordWrap(true);
    header->addWidget(title, 1);
    m_ack = new QPushButton(QStringLiteral("Đã hiểu ✓"), this);
    m_ack->setFlat(true);
    m_ack->setStyleSheet(QStringLiteral("QPushButton { min-height: 24px; color: %1; background: transparent; border: none;"
                                        " padding: 0 6px; font-weight: bold; }")
                             .arg(css(C::done)));
    connect(m_ack, &QPushButton::clicked, m_notices, &VoidNotices::acknowledge);
    header->addWidget(m_ack);
    column->addLayout(header);
    // The lines have their own layout, apart from the header, so render() can clear them without
    // touching the title or the button.
    m_lines = new QVBoxLayout;
    column->addLayout(m_lines);
    connect(m_notices, &VoidNotices::changed, this, &VoidNoticeBanner::render);
    // Draws the notices that were already there, since changed is only heard from now on.
    render();
}

void VoidNoticeBanner::render() {
    clearLayout(m_lines);
    const QList<VoidNoticeModel> visible = m_notices->unread();
    // At most three notices are drawn, with two labels each. Five unread give six labels and a
    // last line with "+2".
    for (qsizetype i = 0; i < visible.size() && i < 3; ++i) {
        const VoidNoticeModel &n = visible[i];
        auto *label = new QLabel(n.shortLabel(), this);
        label->setStyleSheet(QStringLiteral("font-weight: bold;"));
        addLine(label);
        QString detail = n.tableLabel + QStringLiteral("  [") + n.reason + QStringLiteral("]");
        if (!n.staffName.isEmpty()) detail += QStringLiteral(" — ") + n.staffName;
        auto *sub = new QLabel(detail, this);
        sub->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(css(C::dim)));
        addLine(sub);
    }
    if (visible.size() > 3) addLine(new QLabel(QStringLiteral("+%1 thông báo khác").arg(visible.size() - 3), this));
    // Sent after every redraw, even one that leaves no lines, so a listener can fit the box to its
    // new height.
    emit linesChanged();
}

// A line shown at once (not at the layout's next turn), so the box's height counts it from now on.
void VoidNoticeBanner::addLine(QLabel *line) {
    line->setObjectName(QStringLiteral("noticeLine"));
    line->setWordWrap(true);
    m_lines->addWidget(line);
    line->show();
}

QStringList VoidNoticeBanner::lineTexts() const {
    QStringList texts;
    for (int i = 0; i < m_lines->count(); ++i)
        if (auto *l = qobject_cast<QLabel *>(m_lines->itemAt(i)->widget())) texts << l->text();
    return texts;
}

// ------------------------------------------------------------------------------------------------ the header's place

VoidNoticeButton::VoidNoticeButton(VoidNotices *notices, QWidget *parent) : QPushButton(parent), m_notices(notices) {
    setObjectName(QStringLiteral("voidNoticeButton"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Thông báo sửa đơn"));
    setStyleSheet(
        QStringLiteral("QPushButton { min-height: 28px; border-radius: 14px; padding: 0 8px; font-weight: bold;"
                       " font-size: 13px; color: %1; background: %2; border: 1px solid %3; }")
            .arg(css(C::text), css(C::voidBanner), css(C::waiting)));
    // A two-digit sample is measured after the style sheet is set, so font and padding count. With
    // that as the minimum width, going from 9 to 10 notices does not widen the button. render()
    // replaces the sample below.
    setText(QStringLiteral("⚠️ 88 sửa đơn"));
    setMinimumWidth(sizeHint().width());
    QSizePolicy policy = sizePolicy();
    // The hidden button keeps its place in the layout, so its neighbours do not shift when it
    // comes and goes.
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    auto *fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(1.0);
    setGraphicsEffect(fade);
    m_pulse = new QPropertyAnimation(fade, "opacity", this);
    // Opacity falls from 1.0 to 0.45 at 700 ms and is back at 1.0 at 1400 ms. Equal start and end
    // values let the endless loop repeat without a jump.
    m_pulse->setStartValue(1.0);
    m_pulse->setKeyValueAt(0.5, 0.45);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(1400);
    m_pulse->setEasingCurve(QEasingCurve::InOutQuad);
    m_pulse->setLoopCount(-1);
    connect(m_notices, &VoidNotices::changed, this, &VoidNoticeButton::render);
    render();
}

bool VoidNoticeButton::pulsing() const { return m_pulse->state() == QAbstractAnimation::Running; }

void VoidNoticeButton::render() {
    const qsizetype unread = m_notices->unread().size();
    setText(QStringLiteral("⚠️ %1 sửa đơn").arg(unread));
    setVisible(unread > 0);
    if (unread > 0) {
        // While the pulse runs, a new count changes only the text and the fade goes on from where
        // it is.
        if (!pulsing()) m_pulse->start();
    } else if (pulsing()) {
        m_pulse->stop();
        // Stopping leaves the opacity wherever the fade had reached, perhaps 0.45, so it is set
        // back to full. The cast relies on the effect installed in the constructor.
        static_cast<QGraphicsOpacityEffect *>(graphicsEffect())->setOpacity(1.0);
    }
}

} // namespace app::bep

#include "moc_VoidNoticeBanner.cpp"
