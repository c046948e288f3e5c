/*
 * Lists the hub's tabs in a fixed-width card and marks the current one. khoProTabs() is the shared
 * source of labels, icons and descriptions, read by the hub's tab bar as well as by this panel.
 * The constructor makes one empty frame per tab, and render() fills the frames again from
 * m_current whenever setCurrent() brings a different index. The panel only displays: it sends no
 * choice back.
 */
#include "modules/kho_chuyen_nghiep/screens/KhoProSidePanel.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "core/theme/ShadowStyle.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

using namespace khopro;

// Built at the first call and then shared by reference for the life of the program. The position
// in the list is the tab index used by the hub, its pageFor() and the rows here, so the order is
// part of the contract.
const QList<KhoProTab> &khoProTabs() {
    static const QList<KhoProTab> tabs{
        {QStringLiteral("Tổng quan"), QStringLiteral("dashboard"), QStringLiteral("Tổng hợp kho chuyên nghiệp")},
        {QStringLiteral("Nguyên liệu"), QStringLiteral("egg"), QStringLiteral("Quản lý nguyên liệu đầu vào")},
        {QStringLiteral("Công thức"), QStringLiteral("menu_book"), QStringLiteral("Định lượng & công thức chế biến")},
        {QStringLiteral("Sản xuất"), QStringLiteral("factory"), QStringLiteral("Lệnh sản xuất & chế biến")},
        {QStringLiteral("Báo cáo"), QStringLiteral("bar_chart"), QStringLiteral("Phân tích giá vốn & tồn kho")},
    };
    return tabs;
}

KhoProSidePanel::KhoProSidePanel(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("khoProSidePanel"));
    setFixedWidth(kWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 16, 16, 16);
    QVBoxLayout *col = nullptr;
    QFrame *card = whiteCard(this, &col, QStringLiteral("khoProPanelCard"));
    ShadowStyle::apply(card, KhoTheme::cardShadow());
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("factory"), AppColors::color(palette::purple), 22, devicePixelRatioF()));
    head->addWidget(icon);
    head->addWidget(textLabel(QStringLiteral("Kho Chuyên Nghiệp"), 16, 800, palette::navy, card), 1);
    col->addLayout(head);
    auto *rule = new QFrame(card);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(palette::cardLine)));
    col->addWidget(rule);
    // The frames last as long as the panel; only their content is replaced. Each needs a unique
    // object name because render() uses it as the style selector.
    for (int i = 0; i < khoProTabs().size(); ++i) {
        auto *row = new QFrame(card);
        row->setObjectName(QStringLiteral("panelRow%1").arg(i));
        m_rows << row;
        col->addWidget(row);
    }
    outer->addWidget(card);
    outer->addStretch(1);
    render();
}

// The early return avoids rebuilding the rows when the tab hasn't changed. An index that matches
// no row would leave them all unmarked.
void KhoProSidePanel::setCurrent(int index) {
    if (index == m_current) return;
    m_current = index;
    render();
}

void KhoProSidePanel::render() {
    for (int i = 0; i < m_rows.size(); ++i) {
        QFrame *row = m_rows[i];
        const KhoProTab &tab = khoProTabs()[i];
        const bool on = i == m_current;
        // The old layout must go first, since a widget accepts no second layout while it has one.
        // Deleting it leaves the labels alive, so they are removed separately. In the first pass
        // both steps find nothing.
        delete row->layout();
        // Direct children only: a deeper widget is deleted with its parent and would otherwise be
        // deleted twice.
        qDeleteAll(row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        row->setProperty("selected", on);
        // The name selector keeps the background on the row itself; a bare rule would pass down to
        // the labels inside.
        row->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                               .arg(row->objectName(), on ? AppColors::css(palette::purpleTint) : QStringLiteral("transparent")));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(10, 8, 10, 8);
        h->setSpacing(10);
        auto *icon = new QLabel(row);
        icon->setPixmap(AppIcons::pixmap(tab.icon, AppColors::color(on ? palette::navy : palette::grey), 20,
                                         devicePixelRatioF()));
        h->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(textLabel(tab.label, 14, on ? 800 : 500, on ? palette::navy : palette::text, row,
                                   QStringLiteral("panelTitle")));
        QLabel *desc = textLabel(tab.description, 12, 400, palette::subtle, row);
        desc->setWordWrap(true);
        texts->addWidget(desc);
        h->addLayout(texts, 1);
        // Just the current row gets the dot. A radius of 4 on an 8-pixel square makes it a circle.
        if (on) {
            auto *dot = new QLabel(row);
            dot->setObjectName(QStringLiteral("panelDot"));
            dot->setFixedSize(8, 8);
            dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppColors::css(palette::navy)));
            h->addWidget(dot, 0, Qt::AlignVCenter);
        }
    }
}

} // namespace app

#include "moc_KhoProSidePanel.cpp"
