/*
 * Offers a list of staff members as tappable rows in a bottom sheet and hands the tapped one to a
 * callback. open() creates the sheet and shows it, and the constructor builds its whole content
 * once: a row per member, or a single notice when the list is empty. A click on a row goes through
 * pick(), which closes the sheet before it runs the callback.
 */
#include "modules/staff/StaffPickerSheet.h"

#include "core/models/RoleNames.h"
#include "shared/widgets/LayoutButton.h"
#include "shared/widgets/SheetBody.h"
#include "core/theme/AppColors.h"
#include "modules/staff/StaffRules.h"
#include "modules/staff/StaffWidgets.h"
#include "platform/ui/BottomSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::staff {

StaffPickerSheet *StaffPickerSheet::open(QWidget *context, QList<StaffMember> members, QColor color, QString shiftName,
                                         Pick onPick) {
    auto *sheet = new StaffPickerSheet(std::move(members), std::move(color), std::move(shiftName), std::move(onPick));
    // As tall as its rows, up to the window; past that the rows scroll under the title.
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    platform::ui::showBottomSheet(context, sheet, options);
    return sheet;
}

StaffPickerSheet::StaffPickerSheet(QList<StaffMember> members, QColor color, QString shiftName, Pick onPick,
                                   QWidget *parent)
    : QWidget(parent), m_members(std::move(members)), m_onPick(std::move(onPick)) {
    setObjectName(QStringLiteral("staffPickerSheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 0, 20, 20);
    col->setSpacing(8);
    col->addWidget(platform::ui::makeDragHandle(this));
    auto *title = heading(QStringLiteral("Thêm vào ") + shiftName, 18, this);
    title->setObjectName(QStringLiteral("pickerTitle"));
    col->addWidget(title);
    col->addWidget(mutedLine(QStringLiteral("Chọn nhân viên chưa được phân ca"), this));
    // From here on col is the layout that addFittingBody returns, so the notice or the rows go
    // into the body while the handle, the title and the muted line stay above it.
    col = addFittingBody(col, this, 8);
    // Reads the field and not the parameter: members was moved into m_members by the initialiser
    // list and no longer holds the rows.
    if (m_members.isEmpty()) {
        auto *done = new QLabel(QStringLiteral("Tất cả nhân viên đã có ca rồi 🎉"), this);
        done->setObjectName(QStringLiteral("pickerAllAssigned"));
        done->setAlignment(Qt::AlignCenter);
        done->setStyleSheet(
            QStringLiteral("color: %1; font-size: 14px; padding: 20px;").arg(AppColors::css(AppColors::mutedGrey)));
        col->addWidget(done);
        return;
    }
    for (const StaffMember &m : m_members) {
        auto *row = new LayoutButton(this); // as tall as a long name's lines
        row->setObjectName(QStringLiteral("pickRow_") + m.id);
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(60);
        row->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 12px;"
                                          " padding: 0; text-align: left; min-height: 56px; }"
                                          " QPushButton:pressed { background: %1; }")
                               .arg(AppColors::css(AppColors::cream)));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(6, 6, 6, 6);
        h->setSpacing(12);
        h->addWidget(new InitialCircle(initialOf(m.displayName), color, 40, row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(m.displayName, row);
        name->setWordWrap(true);
        name->setStyleSheet(
            QStringLiteral("color: %1; font-size: 15px; font-weight: 700;").arg(AppColors::css(AppColors::ink)));
        auto *role = mutedLine(roleDisplayName(m.role), row);
        texts->addWidget(name);
        texts->addWidget(role);
        h->addLayout(texts, 1);
        auto *plus = new QLabel(QStringLiteral("⊕"), row);
        plus->setStyleSheet(QStringLiteral("color: %1; font-size: 24px; font-weight: 700;").arg(AppColors::css(color)));
        h->addWidget(plus);
        // Lets presses on the texts land on the row button itself. findChildren searches
        // recursively and InitialCircle is a QLabel, so the circle, the name, the role and the
        // plus are all covered.
        for (QLabel *l : row->findChildren<QLabel *>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The click handler keeps its own copy, so it does not depend on m, which is only a
        // reference into m_members.
        const StaffMember member = m;
        connect(row, &QPushButton::clicked, this, [this, member] { pick(member); });
        col->addWidget(row);
    }
}

// The callback is copied to the stack first, because the call after closeSheet must not read a
// field of a sheet that is being closed. An empty callback is skipped, and the sheet closes all
// the same.
void StaffPickerSheet::pick(const StaffMember &member) {
    const Pick onPick = m_onPick;
    platform::ui::closeSheet(this);
    if (onPick) onPick(member);
}

} // namespace app::staff

#include "moc_StaffPickerSheet.cpp"
