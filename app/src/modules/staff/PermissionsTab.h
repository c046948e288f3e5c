#pragma once
// The second tab, "Phân quyền" (managers): the number of roles, one card per role with its modules (a tap
// opens the role manager), the sensitive action permissions and the shift configurations.
#include "core/models/StoreRole.h"
#include "modules/staff/StaffPage.h"
#include "modules/staff/StaffWidgets.h"

#include <QPointer>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace app::staff {

class ActionPermsSection;
class ShiftConfigSection;

// One role: stripe and icon in its colour, name, "n/12 module", "Chỉnh", the first five module chips and "+N".
class RoleSummaryCard : public StripeCard {
    Q_OBJECT
public:
    explicit RoleSummaryCard(const StoreRole &role, QWidget *parent = nullptr);
    QString countText() const;
    // The chip texts in order ("+N" last when present).
    QStringList chipTexts() const;
    QString iconGlyph() const;

private:
    QLabel *m_count = nullptr;
    QLabel *m_icon = nullptr;
    QStringList m_chips;
};

class PermissionsTab : public StaffPage {
    Q_OBJECT
public:
    explicit PermissionsTab(QWidget *parent = nullptr);
    // "loading", "error", "empty" or "list".
    QString state() const;
    QString bannerText() const;
    QList<RoleSummaryCard *> roleCards() const;
    ActionPermsSection *actionSection() const;
    ShiftConfigSection *shiftSection() const;

private:
    void render();

    QStackedWidget *m_stack = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_banner = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QVBoxLayout *m_sections = nullptr;
    QPointer<ActionPermsSection> m_actions;
    QPointer<ShiftConfigSection> m_shifts;
    QString m_sectionsStore;
};

} // namespace app::staff
