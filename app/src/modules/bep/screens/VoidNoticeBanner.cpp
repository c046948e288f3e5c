#include "modules/bep/screens/VoidNoticeBanner.h"

#include "core/theme/AppColors.h"
#include "shared/widgets/ClearLayout.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::bep {

namespace C = AppColors::kitchenBoard;
using AppColors::css;

int &VoidNoticeBanner::autoHideMs() {
    static int ms = 30000;
    return ms;
}

VoidNoticeBanner::VoidNoticeBanner(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("voidBanner"));
    setStyleSheet(QStringLiteral("#voidBanner { background: %1; border: 1px solid %2; border-radius: 10px; }"
                                 " QLabel { color: %3; }")
                      .arg(css(C::voidBanner), css(C::waiting), css(C::text)));
    auto *glow = new QGraphicsDropShadowEffect(this); // it floats over the board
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
    connect(m_ack, &QPushButton::clicked, this, [this] {
        for (const VoidNoticeModel &n : m_notices) m_dismissed.insert(n.id);
        render();
    });
    header->addWidget(m_ack);
    column->addLayout(header);
    m_lines = new QVBoxLayout;
    column->addLayout(m_lines);

    m_hide.setSingleShot(true);
    connect(&m_hide, &QTimer::timeout, this, [this] {
        for (const VoidNoticeModel &n : m_notices) m_dismissed.insert(n.id);
        render();
    });
    hide();
}

void VoidNoticeBanner::setNotices(const QList<VoidNoticeModel> &notices) {
    m_notices = notices;
    if (notices.size() != m_lastCount) {
        m_lastCount = notices.size();
        m_hide.start(autoHideMs());
    }
    render();
}

void VoidNoticeBanner::render() {
    clearLayout(m_lines);
    QList<VoidNoticeModel> visible;
    for (const VoidNoticeModel &n : m_notices)
        if (!m_dismissed.contains(n.id)) visible << n;
    setVisible(!visible.isEmpty());
    for (qsizetype i = 0; i < visible.size() && i < 3; ++i) {
        const VoidNoticeModel &n = visible[i];
        auto *label = new QLabel(n.shortLabel(), this);
        label->setObjectName(QStringLiteral("noticeLine"));
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("font-weight: bold;"));
        m_lines->addWidget(label);
        QString detail = n.tableLabel + QStringLiteral("  [") + n.reason + QStringLiteral("]");
        if (!n.staffName.isEmpty()) detail += QStringLiteral(" — ") + n.staffName;
        auto *sub = new QLabel(detail, this);
        sub->setObjectName(QStringLiteral("noticeLine"));
        sub->setWordWrap(true);
        sub->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(css(C::dim)));
        m_lines->addWidget(sub);
    }
    if (visible.size() > 3) {
        auto *more = new QLabel(QStringLiteral("+%1 thông báo khác").arg(visible.size() - 3), this);
        more->setObjectName(QStringLiteral("noticeLine"));
        m_lines->addWidget(more);
    }
}

QStringList VoidNoticeBanner::lineTexts() const {
    QStringList texts;
    for (int i = 0; i < m_lines->count(); ++i)
        if (auto *l = qobject_cast<QLabel *>(m_lines->itemAt(i)->widget())) texts << l->text();
    return texts;
}

} // namespace app::bep

#include "moc_VoidNoticeBanner.cpp"
