/*
 * Builds a fixed card of three label and value rows that tells the user which view of the
 * operations page is open. Only the role row depends on the constructor's argument; the other
 * texts are constant. Each row also stores its text as a property, which rows() reads back.
 */
#include "modules/ops/screens/OpsRightPanel.h"

#include "core/theme/AppColors.h"
#include "modules/ops/widgets/OpsWidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace app::ops {

namespace {

// `_ORow`: a label, and a value in its colour.
QWidget *infoRow(const QString &label, const QString &value, const QColor &color, QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("opsInfoRow"));
    // rows() finds the widgets by the object name above and reads this property, so both must stay
    // as they are there.
    row->setProperty("rowText", label + QLatin1Char('=') + value);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    // The stretch of 1 gives the label the spare width and pushes the value to the right edge.
    h->addWidget(textLabel(label, 13, AppColors::color(AppColors::ops::subtle), 500, row), 1);
    h->addWidget(textLabel(value, 13, color, 700, row));
    return row;
}

} // namespace

// The role is fixed at construction and there is no setter, so a change of role needs a new panel.
OpsRightPanel::OpsRightPanel(bool isManager, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("opsRightPanel"));
    setFixedWidth(kWidth);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 16, 16, 16);
    auto *box = card(QStringLiteral("opsInfoCard"), this);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(16, 14, 16, 14);
    inner->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(lineIcon(QStringLiteral("checklist"), AppColors::color(AppColors::tabAccent::ops), 20, box));
    head->addWidget(textLabel(QStringLiteral("Vận Hành"), 15, AppColors::color(AppColors::deepNavy), 800, box), 1);
    inner->addLayout(head);
    const QColor ink = AppColors::color(AppColors::deepNavy);
    inner->addWidget(infoRow(QStringLiteral("Vai trò"),
                             isManager ? QStringLiteral("Quản lý") : QStringLiteral("Nhân viên"), ink, box));
    inner->addWidget(infoRow(QStringLiteral("Module"), QStringLiteral("Check List"), ink, box));
    inner->addWidget(infoRow(QStringLiteral("Trạng thái"), QStringLiteral("Đang hoạt động"),
                             AppColors::color(AppColors::ops::done), box));
    col->addWidget(box);
    // The stretch takes the remaining height, which keeps the card at the top.
    col->addStretch(1);
}

QStringList OpsRightPanel::rows() const {
    QStringList out;
    for (QWidget *row : findChildren<QWidget *>(QStringLiteral("opsInfoRow")))
        out << row->property("rowText").toString();
    return out;
}

} // namespace app::ops

#include "moc_OpsRightPanel.cpp"
