#pragma once
// The three tabs of the template configuration: the list grouped by role (`_ListTab`), the built-in packs
// (`_PresetsTab`) and the read-only overview of whom the templates target (`_PermissionTab`). The list and the
// overview follow `opsTemplatesProvider` and `opsStoreRolesProvider` (a roles cell that is loading or failed
// counts with its last list).
#include "modules/ops/models/OpsRoleModel.h"
#include "modules/ops/models/OpsTaskTemplateModel.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace app {
class BusyButton;
}

namespace app::ops {

class OpsConfigScreen;

// A tab drawn from the templates and the roles: its states (loading, "Lỗi: …") and the list.
class TemplatesPage : public QWidget {
    Q_OBJECT
public:
    TemplatesPage(OpsConfigScreen *screen, const QString &name, QWidget *parent = nullptr);
    // "loading", "error", "empty" or "list".
    QString bodyState() const { return m_state; }
    // The group names in order (tests).
    QStringList groupNames() const;

protected:
    void start();
    virtual void renderTemplates(const QList<OpsTaskTemplateModel> &templates, const QList<OpsRoleModel> &roles) = 0;
    virtual QWidget *emptyView() = 0;

    QPointer<OpsConfigScreen> m_screen;
    QVBoxLayout *m_column = nullptr;
    QScrollArea *m_scroll = nullptr;

private:
    void render();

    QString m_state;
    QList<OpsRoleModel> m_lastRoles;
};

class TemplateListTab : public TemplatesPage {
    Q_OBJECT
public:
    explicit TemplateListTab(OpsConfigScreen *screen, QWidget *parent = nullptr);

protected:
    void renderTemplates(const QList<OpsTaskTemplateModel> &templates, const QList<OpsRoleModel> &roles) override;
    QWidget *emptyView() override;
};

class PermissionTab : public TemplatesPage {
    Q_OBJECT
public:
    explicit PermissionTab(OpsConfigScreen *screen, QWidget *parent = nullptr);

protected:
    void renderTemplates(const QList<OpsTaskTemplateModel> &templates, const QList<OpsRoleModel> &roles) override;
    QWidget *emptyView() override;
};

class PresetsTab : public QWidget {
    Q_OBJECT
public:
    explicit PresetsTab(OpsConfigScreen *screen, QWidget *parent = nullptr);
    // The "Nạp" button of a pack.
    BusyButton *seedButton(const QString &pack) const;
    int cardCount() const;
};

} // namespace app::ops
