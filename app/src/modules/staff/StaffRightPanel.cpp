/*
 * Shows counts over a list of staff members as cards in a scrolling column of fixed width. The
 * constructor builds the scroll area and the column once, then calls setMembers() with an empty
 * list so that the panel has content before data arrives. Each setMembers() call empties the
 * column and builds the cards anew from the counts of StaffRules. statRow() also stores its text
 * as a property, which rows() reads back.
 */
#include "modules/staff/StaffRightPanel.h"

#include "core/theme/AppColors.h"
#include "modules/staff/StaffRules.h"
#include "modules/staff/StaffWidgets.h"
#include "shared/widgets/Restyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app::staff {

namespace {

// A card with a title and a glyph.
QFrame *rightCard(const QString &name, const QString &glyph, const QString &title, QWidget *parent,
                  QVBoxLayout *&body) {
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    // The style selects the card by its object name. A QLabel is a QFrame too, so a rule for the
    // type would draw the border around the labels inside as well.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                            .arg(name, AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(glyphLabel(glyph, 16, card));
    titleRow->addWidget(heading(title, 14, card), 1);
    col->addLayout(titleRow);
    // Hands the card's column to the caller, so the rows it adds come under the title row.
    body = col;
    return card;
}

// A row with a coloured dot, a label and a value in the dot's colour.
QWidget *statRow(const QString &label, const QString &value, const QColor &color, QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("statRow"));
    // Label and value as one text, such as "Tổng NV=5", so rows() need not look into the child
    // labels.
    row->setProperty("statText", label + QLatin1Char('=') + value);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(new StatusDot(color, 8, row), 0, Qt::AlignVCenter);
    auto *l = new QLabel(label, row);
    l->setWordWrap(true); // a long role's name goes on over lines in the panel's fixed width
    l->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::css(AppColors::ink)));
    h->addWidget(l, 1);
    auto *v = new QLabel(value, row);
    v->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 800;").arg(AppColors::css(color)));
    h->addWidget(v);
    return row;
}

} // namespace

StaffRightPanel::StaffRightPanel(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("staffRightPanel"));
    setFixedWidth(kWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A low window scrolls the cards (a long role's name takes more than one line).
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(clearScrollAreaStyle());
    auto *cards = new QWidget(scroll);
    m_col = new QVBoxLayout(cards);
    scroll->setWidget(cards);
    outer->addWidget(scroll);
    m_col->setContentsMargins(0, 16, 16, 16);
    m_col->setSpacing(12);
    // An empty list gives the first card with three zeros and no role card.
    setMembers({});
}

// Cards and rows are created with the panel as parent, but adding them to a layout moves them to
// the widget that layout manages: cards to the scrolled widget, rows to their card.
void StaffRightPanel::setMembers(const QList<StaffMember> &members) {
    // Without this, each call would add another set of cards below the old ones.
    clearLayout(m_col);
    QVBoxLayout *body = nullptr;
    m_col->addWidget(
        rightCard(QStringLiteral("overviewCard"), QStringLiteral("📊"), QStringLiteral("Tổng quan"), this, body));
    const int total = int(members.size());
    const int onShift = onShiftCount(members);
    body->addWidget(
        statRow(QStringLiteral("Tổng NV"), QString::number(total), AppColors::color(AppColors::deepNavy), this));
    body->addWidget(statRow(QStringLiteral("Đang làm ca"), QString::number(onShift),
                            AppColors::color(AppColors::staff::onShift), this));
    // Both numbers come from the same list, so the difference cannot be negative: 5 members with 2
    // on shift leave 3.
    body->addWidget(statRow(QStringLiteral("Chưa vào ca"), QString::number(total - onShift),
                            AppColors::color(AppColors::staff::offShift), this));
    if (!members.isEmpty()) {
        // This call points body at the second card, so the rows added below go there and no longer
        // to the first one.
        m_col->addWidget(rightCard(QStringLiteral("byRoleCard"), QStringLiteral("🪪"), QStringLiteral("Theo vai trò"),
                                   this, body));
        for (const RoleCount &r : roleCounts(members))
            body->addWidget(
                statRow(r.role, QString::number(r.count), AppColors::color(AppColors::staff::roleDot), this));
    }
    // Takes up the spare height, so the cards keep to the top of a tall window.
    m_col->addStretch(1);
}

QStringList StaffRightPanel::rows() const {
    QStringList out;
    // isHidden asks about the row itself, whereas isVisible would also be false for a row whose
    // parents are not shown.
    for (QWidget *row : findChildren<QWidget *>(QStringLiteral("statRow")))
        if (!row->isHidden()) out.append(row->property("statText").toString());
    return out;
}

} // namespace app::staff

#include "moc_StaffRightPanel.cpp"
