#pragma once
// The page on which a store's roles are defined: the role list with each role's modules editable in place,
// templates for a store without roles, and the sheet that creates or edits a role.
#include "core/models/StoreRole.h"

#include <QFrame>
#include <QPushButton>
#include <QWidget>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;
class QLabel;
class QLineEdit;
class QSlider;
class QProgressBar;
class QGridLayout;

namespace app {

namespace roles {
struct RoleTemplate;
}

class RoleManagerScreen : public QWidget {
    Q_OBJECT
public:
    explicit RoleManagerScreen(QWidget *parent = nullptr);
    // Pushes the page over the navigator of `context`; once it is closed, the store roles are read again (chips,
    // badges and drop-downs show the edited roles).
    static QCoro::Task<> pushFrom(QPointer<QWidget> context);
    QString storeId() const;
    // Reloads the role list (every change of the page ends here).
    void reload();
    // Opens the sheet for a new role (the floating button).
    void openCreateSheet();

private:
    void render();
    QVBoxLayout *m_body = nullptr;
};

// One template of the empty state: tapping creates the role.
class RoleTemplateChip : public QPushButton {
    Q_OBJECT
public:
    RoleTemplateChip(const roles::RoleTemplate &tpl, QString storeId, std::function<void()> onCreated,
                     QWidget *parent = nullptr);
    bool isBusy() const { return m_busy; }

private:
    static QCoro::Task<> create(QPointer<RoleTemplateChip> self, QString color, QString icon, QStringList modules,
                                QString name, QString storeId);
    void setBusy(bool busy);
    QString m_name;
    QString m_icon;
    QString m_color;
    QStringList m_modules;
    QString m_storeId;
    std::function<void()> m_onCreated;
    bool m_busy = false;
};

// A role: collapsed header with edit and delete; expanded grid of the modules and "Lưu quyền".
class RoleCard : public QFrame {
    Q_OBJECT
public:
    RoleCard(StoreRole role, QString storeId, std::function<void()> onChanged, QWidget *parent = nullptr);
    const StoreRole &role() const { return m_role; }
    const QStringList &workingModules() const { return m_modules; }
    void setRole(StoreRole role);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    void toggleModule(const QString &key);
    void save();
    void askDelete();

private:
    static QCoro::Task<> saveModules(QPointer<RoleCard> self, QStringList modules, QString roleId, QString name);
    static QCoro::Task<> deleteFlow(QPointer<RoleCard> self, QString roleId, QString name, QString storeId);
    void applyColor();
    void refresh();
    StoreRole m_role;
    QString m_storeId;
    std::function<void()> m_onChanged;
    QStringList m_modules;
    bool m_expanded = false;
    bool m_saving = false;
    QLabel *m_subtitle = nullptr;
    QLabel *m_countLabel = nullptr;
    QWidget *m_details = nullptr;
    QList<QPushButton *> m_tiles;
    QPushButton *m_saveButton = nullptr;
};

// The sheet that creates a role (no role given) or edits one.
class RoleEditSheet : public QWidget {
    Q_OBJECT
public:
    RoleEditSheet(QString storeId, std::optional<StoreRole> role, std::function<void()> onSaved,
                  QWidget *parent = nullptr);
    // "#rrggbb" of the current hue, saturation and lightness.
    QString colorText() const;
    void setHsl(double hue, double saturation, double lightness);
    void save();
    QString errorText() const;

private:
    static QCoro::Task<> saveFlow(QPointer<RoleEditSheet> self);
    void refreshColor();
    void refreshSliderTracks();
    QString m_storeId;
    std::optional<StoreRole> m_role;
    std::function<void()> m_onSaved;
    QString m_icon;
    double m_hue = 0;
    double m_saturation = 0;
    double m_lightness = 0;
    QStringList m_modules;
    bool m_saving = false;
    QLineEdit *m_name = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_preview = nullptr;
    QList<QPushButton *> m_iconButtons;
    QSlider *m_hueSlider = nullptr;
    QSlider *m_satSlider = nullptr;
    QSlider *m_lightSlider = nullptr;
    QPushButton *m_saveButton = nullptr;
};

} // namespace app
